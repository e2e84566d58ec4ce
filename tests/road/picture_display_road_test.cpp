// What the picture display's pages set, on the simulated panel online: in the real editor
// (offscreen) a new project on COM1 Modbus RTU gets a picture display by the value of 4x300
// whose two states take picture files the user keeps in a folder of their own (apart from
// the project's and the program's), chosen on the sheet's picture page; it is compiled and
// run in the real simulator (headless) against a libmodbus slave on a socat pty pair. The
// panel shows state 0's picture while the word is 0 and state 1's once the slave says 1.
#include "road_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "editor/frame/main_frame.h"
#include "pages/pictures/dayamic_mk.h"
#include "pages/pictures/dayamic_pic.h"
#include "pages/pictures/picture_pages.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/script_answer.h"
#include "tests/support/test_files.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::Place;
using road::Region;

constexpr Place kDisplay = {100, 60, 120, 120};
constexpr int kInsertPictureDisplay = 53058;

std::string StateWord(int state) { return "hr 300 " + std::to_string(state) + "\n"; }

// The picture a frame of the panel shows in the display's middle: 0 red, 1 blue, -1 other.
int PictureShown(const QImage& frame) {
  const QRgb p = Region(frame, kDisplay).pixel(int(kDisplay.w / 2), int(kDisplay.h / 2));
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  if (r > 180 && g < 80 && b < 80) return 0;
  if (b > 180 && r < 80 && g < 80) return 1;
  return -1;
}

class PictureDisplayRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, StateWord(0));
    if (HasFatalFailure()) return;
    pages::RegisterPicturePages();
  }
  // A picture of one colour in the user's own folder.
  std::string Picture(const char* name, Qt::GlobalColor colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    fs::create_directories(pictures_);
    const std::string file = (pictures_ / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(file), "BMP"));
    return file;
  }
  int WordReads() const {
    int reads = 0;
    for (const std::string& r : slave_.requests()) reads += r.rfind("3 ", 0) == 0 ? 1 : 0;
    return reads;
  }

  fs::path pictures_ = dir_.path() / "我的图片";
};

TEST_F(PictureDisplayRoad, TheWordSelectsTheStatesPictureFile) {
  using G = pages::CDayamic_Pic;
  using M = pages::CDayamic_Mk;
  ASSERT_TRUE(NewProjectWithWizard("图片"));
  ASSERT_TRUE(SetLink1(road::SerialChoice{}));
  ASSERT_TRUE(KeepBacklightOn());
  const std::string red = Picture("红.bmp", Qt::red), blue = Picture("蓝.bmp", Qt::blue);
  ASSERT_TRUE(PlaceAndSet<G>(0, kInsertPictureDisplay, kDisplay, [&](ui::PropertySheet& s, G& g) {
    auto* m = dynamic_cast<M*>(s.Page(1));
    ASSERT_NE(m, nullptr);
    g.Click(G::kIdByValue);
    g.SetItemText(G::kIdAddress, "4x300");
    for (int state = 0; state < 2; ++state) {
      g.SetItemText(G::kIdState, std::to_string(state));
      g.SendCommand(G::kIdState, ui::Notify::KillFocus);
      ASSERT_EQ(m->CurrentState(), state);
      m->Click(M::kIdFile);
      editor_->answers.QueueFiles({state == 0 ? red : blue});
      m->Click(M::kIdChoose);
      EXPECT_EQ(m->RowName(state), state == 0 ? "红" : "蓝");
    }
  }));
  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  {
    // The word read a few times with 0: state 0's red picture.
    test::ScriptAnswer zero(frames / "zero", [&] {
      return WordReads() >= 3 && test::FrameShows(frames, [](const QImage& f) { return PictureShown(f) >= 0; })();
    });
    SimulateHeadless(frames, await("zero") + "png zero.png\n" + await("one") + "png one.png\nquit\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road::AwaitFile(frames / "zero.png", 180)) << ::testing::PrintToString(slave_.requests());
    EXPECT_EQ(PictureShown(road::LoadPicture(frames / "zero.png")), 0) << "state 0 shows its red picture";
  }
  SetPlcValues(StateWord(1));
  {
    test::ScriptAnswer one(frames / "one",
                           test::FrameShows(frames, [](const QImage& f) { return PictureShown(f) == 1; }));
    ASSERT_TRUE(road::AwaitFile(frames / "one.png", 180)) << "state 1's blue picture never showed";
    EXPECT_EQ(PictureShown(road::LoadPicture(frames / "one.png")), 1);
  }
  editor_->view->CompileCommands().Launcher().Join();
  road::Pump();
}

}  // namespace
}  // namespace kv
