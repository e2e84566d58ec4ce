// The splash window: only with its picture and when the program allows it, centred, and
// closed by its timer alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>

#include <filesystem>

#include "editor/frame/main_frame.h"
#include "editor/frame/splash_window.h"
#include "editor/shell/app_paths.h"
#include "platform/program_dir.h"
#include "platform/ui/timers.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Each test gets a program folder of its own, so the picture exists only if the test writes it.
// SplashWindow is driven through static calls, so its window, permission and start wait outlast a
// test object and have to be put back.
class Splash : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirForTesting(program_.path().string()); }
  // Runs before the members are destroyed, so the splash is gone while timers_ and the folder
  // still exist. The permission goes back to off for the next test.
  void TearDown() override {
    SplashWindow::HideSplashScreen();
    SplashWindow::EnableSplashScreen(false);
    SetProgramDirForTesting("");
  }
  // Needs SetUp to have set the program folder, since SplashPicturePath() is resolved at the time
  // of the call. A failed save ends this helper only, not the calling test.
  void WritePicture() {
    fs::create_directories(program_.path() / "UILayer");
    QImage picture(680, 274, QImage::Format_RGB888);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString(SplashPicturePath()), "BMP"));
  }
  test::TempDir program_{"kv_splash"};
  kv::ui::ManualTimerService timers_;
};

TEST_F(Splash, NoPictureOrNoPermissionMeansNoSplash) {
  SplashWindow::EnableSplashScreen(true);
  EXPECT_FALSE(SplashWindow::ShowSplashScreen(nullptr));  // no picture
  WritePicture();
  SplashWindow::EnableSplashScreen(false);
  EXPECT_FALSE(SplashWindow::ShowSplashScreen(nullptr));
  EXPECT_EQ(SplashWindow::Current(), nullptr);
}

TEST_F(Splash, ItIsCentredAndOnlyItsTimerClosesIt) {
  WritePicture();
  SplashWindow::EnableSplashScreen(true);
  ASSERT_TRUE(SplashWindow::ShowSplashScreen(nullptr));
  EXPECT_FALSE(SplashWindow::ShowSplashScreen(nullptr));  // one at a time
  SplashWindow* splash = SplashWindow::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->size(), QSize(680, 274));
  // QRect::center() works in whole pixels and can be off by one on each axis when sizes are odd
  // and even, hence a tolerance of 1 + 1 = 2.
  const QPoint offset = splash->geometry().center() - QGuiApplication::primaryScreen()->geometry().center();
  EXPECT_LE(offset.manhattanLength(), 2);
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once, so the click and the key have been handled before the clock moves.
  QApplication::sendEvent(splash, &click);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(splash, &key);
  // The clock stands still between calls to Advance: at 2999 ms the window must still be there,
  // and the one further millisecond makes the 3000 at which it closes.
  timers_.Advance(2999);
  EXPECT_EQ(SplashWindow::Current(), splash);
  EXPECT_TRUE(splash->isVisible());
  timers_.Advance(1);
  EXPECT_EQ(SplashWindow::Current(), nullptr);
}

TEST_F(Splash, TheFrameShowsItWhileItBuildsItself) {
  // The fixture's program folder starts empty, so the device table is brought in before the frame
  // is created.
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQDevice.dll", program_.path() / "RQDevice.dll");
  WritePicture();
  SplashWindow::EnableSplashScreen(true);
  SplashWindow::SetStartWaitMs(30);  // the event loop runs meanwhile
  {
    CMainFrame frame;
    ASSERT_TRUE(frame.Create());
    ASSERT_NE(SplashWindow::Current(), nullptr);
    EXPECT_TRUE(SplashWindow::Current()->isVisible());
    // The 30 ms start wait does not move the manual clock, so the splash is still up after
    // Create() until this call.
    timers_.Advance(SplashWindow::kShowMs);
    EXPECT_EQ(SplashWindow::Current(), nullptr);
    frame.close();
  }
  // The wait is static and TearDown does not touch it, so it is set back here.
  SplashWindow::SetStartWaitMs(1000);
  SplashWindow::EnableSplashScreen(false);
  CMainFrame plain;  // the program did not allow it: none
  ASSERT_TRUE(plain.Create());
  EXPECT_EQ(SplashWindow::Current(), nullptr);
  plain.close();
}

}  // namespace
}  // namespace kv
