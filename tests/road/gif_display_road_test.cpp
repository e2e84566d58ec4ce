// What the GIF display's pages set, on the simulated panel online: in the real editor
// (offscreen) a new project on COM1 Modbus RTU gets a GIF display whose frames come from a
// GIF file of three colours, effective while coil 1 is on; it is compiled and run in the real
// simulator (headless) against a libmodbus slave on a socat pty pair. With the coil on, the
// panel plays the frames (pictures at two times show two of them); with it off, it holds the
// first frame.
#include "road_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editor/frame/main_frame.h"
#include "pages/pictures/gifhighpage.h"
#include "pages/pictures/gifmonitor.h"
#include "pages/pictures/picture_pages.h"
#include "platform/imaging/image_codec.h"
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

constexpr Place kGif = {100, 60, 120, 120};
constexpr int kInsertGifDisplay = 53059;

// The frame a picture of the panel shows in the display: 0 red, 1 green, 2 blue, -1 none.
int FrameShown(const QImage& frame) {
  const QRgb p = Region(frame, kGif).pixel(int(kGif.w / 2), int(kGif.h / 2));
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  if (r > 180 && g < 80 && b < 80) return 0;
  if (g > 180 && r < 80 && b < 80) return 1;
  if (b > 180 && r < 80 && g < 80) return 2;
  return -1;
}

std::string CoilValues(int on) { return "coil 1 " + std::to_string(on) + "\n"; }

class GifDisplayRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, CoilValues(1));
    if (HasFatalFailure()) return;
    pages::RegisterPicturePages();
  }
  // Frames of one colour each (0x00BBGGRR).
  fs::path WriteGif(const std::vector<uint32_t>& colours) {
    std::vector<imaging::RgbImage> frames;
    for (uint32_t c : colours) {
      imaging::RgbImage f;
      f.width = f.height = 8;
      for (int i = 0; i < 64; ++i) f.rgb.insert(f.rgb.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
      frames.push_back(std::move(f));
    }
    std::vector<uint8_t> gif;
    EXPECT_TRUE(imaging::EncodeGif(frames, std::vector<int>(frames.size(), 200), gif));
    const fs::path file = dir_.path() / "三色.gif";
    test::WriteFile(file, std::string(gif.begin(), gif.end()));
    return file;
  }
  // How often the slave answered the read of coil 1.
  int CoilReads() const { return slave_.answered("1 0 8"); }
};

TEST_F(GifDisplayRoad, TheGifPlaysWhileItsCoilIsOnAndHoldsItsFirstFrameWhenOff) {
  using G = pages::CGifMonitor;
  using H = pages::CGifHighpage;
  ASSERT_TRUE(NewProjectWithWizard("动画"));
  ASSERT_TRUE(SetLink1(road::SerialChoice{}));
  ASSERT_TRUE(KeepBacklightOn());
  const fs::path gif = WriteGif({0x0000FF, 0x00FF00, 0xFF0000});
  ASSERT_TRUE(PlaceAndSet<G>(0, kInsertGifDisplay, kGif, [&](ui::PropertySheet& s, G& g) {
    auto* h = dynamic_cast<H*>(s.Page(1));
    ASSERT_NE(h, nullptr);
    editor_->answers.QueueFiles({gif.string()});
    g.Click(G::kIdChoose);
    EXPECT_EQ(g.FrameCount(), 3);
    h->Click(H::kIdByBit);
    h->SetItemText(H::kIdBit, "0x1");
    h->Click(H::kIdValid1);
  }));
  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  int first = -1;
  {
    // Playing: a frame of the GIF once the coil was read, then another one later.
    test::ScriptAnswer shown(frames / "first", [&] {
      return CoilReads() >= 2 && test::FrameShows(frames, [](const QImage& f) { return FrameShown(f) >= 0; })();
    });
    SimulateHeadless(frames, await("first") + "png first.png\n" + await("later") + "png later.png\n" + await("held") +
                                 "png held.png\n" + await("still") + "png still.png\nquit\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road::AwaitFile(frames / "first.png", 180)) << ::testing::PrintToString(slave_.requests());
    first = FrameShown(road::LoadPicture(frames / "first.png"));
    ASSERT_GE(first, 0) << "the first picture shows no frame of the GIF";
  }
  {
    // The frame the panel showed when it had gone on; the script's picture comes a moment
    // later, when the three frames may have come round to the first again.
    std::atomic<int> moved{-1};
    test::ScriptAnswer answer(frames / "later", test::FrameShows(frames, [first, &moved](const QImage& f) {
                                const int now = FrameShown(f);
                                if (now < 0 || now == first) return false;
                                moved = now;
                                return true;
                              }));
    ASSERT_TRUE(road::AwaitFile(frames / "later.png", 180)) << "the GIF never went on to another frame";
    EXPECT_GE(FrameShown(road::LoadPicture(frames / "later.png")), 0);
    EXPECT_GE(moved.load(), 0);
    EXPECT_NE(moved.load(), first);
  }
  // Off: the first frame, on two pictures taken some coil reads apart. The panel's screen
  // is drawn on a cycle of its own, which on a loaded machine may come after the reads: the
  // first picture waits for a frame drawn once the coil was read off.
  SetPlcValues(CoilValues(0));
  int readsAtHold = 0;
  {
    const int before = CoilReads();
    const auto firstFrameDrawn = test::FrameShows(frames, [](const QImage& f) { return FrameShown(f) == 0; });
    test::ScriptAnswer held(frames / "held", [&] {
      if (CoilReads() < before + 3 || !firstFrameDrawn()) return false;
      readsAtHold = CoilReads();
      return true;
    });
    ASSERT_TRUE(road::AwaitFile(frames / "held.png", 180)) << "the coil was not read again";
    EXPECT_EQ(FrameShown(road::LoadPicture(frames / "held.png")), 0);
  }
  {
    test::ScriptAnswer still(frames / "still", [&] { return CoilReads() >= readsAtHold + 3; });
    ASSERT_TRUE(road::AwaitFile(frames / "still.png", 180));
    EXPECT_EQ(FrameShown(road::LoadPicture(frames / "still.png")), 0);
  }
  editor_->view->CompileCommands().Launcher().Join();
  road::Pump();
}

}  // namespace
}  // namespace kv
