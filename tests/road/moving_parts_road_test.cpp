// What the graphic move's page sets, on the simulated panel online: in the real editor
// (offscreen) a new project on COM1 Modbus RTU gets a graphic move of two states watching
// 4x200 (its state, then its X offset in 4x201), set on its general page; it is compiled
// and run in the real simulator (headless) against a libmodbus slave on a socat pty pair,
// and the shape shows its second state and then moves along X when the slave's words say
// so.
#include "road_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "editor/shell/frame/main_frame.h"
#include "pages/motion/graphic_move.h"
#include "pages/motion/motion_pages.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::Place;
using road::Region;

constexpr Place kHome = {60, 80, 60, 60};
constexpr Place kMoved = {160, 80, 60, 60};
// Where nothing is drawn: the screen's own background.
constexpr Place kEmpty = {300, 220, 60, 60};

// The slave's words: the state in 4x200, the X offset in 4x201, the Y offset in 4x202.
std::string MoveValues(int state, int x) {
  return "hr 200 " + std::to_string(state) + "\nhr 201 " + std::to_string(x) + "\nhr 202 0\n";
}

class MovingPartsRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, MoveValues(0, 0));
    if (HasFatalFailure()) return;
    pages::RegisterMotionPages();
  }
};

TEST_F(MovingPartsRoad, TheGraphicMoveChangesStateAndMovesWithItsWords) {
  ASSERT_TRUE(NewProjectWithWizard("图形移动"));
  ASSERT_TRUE(SetLink1(road::SerialChoice{}));
  ASSERT_TRUE(KeepBacklightOn());
  using M = pages::CMove;
  ASSERT_TRUE(PlaceAndSet<M>(0, 53067, kHome, [](M& g) {
    g.SetItemText(M::kIdTotal, "2");
    g.SendCommand(M::kIdTotal, ui::Notify::KillFocus);
    // State 1 in red, so that the panel's two states differ beyond their texts.
    g.SetItemText(M::kIdState, "1");
    g.SetItemColor(M::kIdBackColour, 0x0000FF);
    road::Pump();
    g.SetItemText(M::kIdState, "0");
    g.SetItemText(M::kIdMoveAddress, "4x200");
  })) << ::testing::PrintToString(Messages());
  CompileBy([&] { Frame().RunCommand(kCmdCompile); });
  ASSERT_FALSE(Output().empty());
  ASSERT_EQ(Output().back(), "编译成功，数据已生成.") << ::testing::PrintToString(Output());

  const fs::path frames = dir_.path() / "frames";
  fs::create_directories(frames);
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  test::WriteFile(dir_.path() / "touch.txt", await("polled") + "png first.png\n" + await("second") +
                                                 "png second.png\n" + await("moved") + "png moved.png\nquit\n");
  setenv("QVHMI_HEADLESS", "1", 1);
  setenv("QVHMI_FRAMES", frames.c_str(), 1);
  setenv("QVHMI_SCRIPT", (dir_.path() / "touch.txt").c_str(), 1);
  auto polled = [&] {
    int reads = 0;
    for (const std::string& r : slave_.requests()) reads += r.rfind("3 ", 0) == 0 ? 1 : 0;
    return reads >= 6;
  };
  QImage first;
  {
    test::ScriptAnswer answer(frames / "polled", polled);
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    ASSERT_TRUE(road::AwaitFile(frames / "first.png", 180)) << ::testing::PrintToString(slave_.requests());
    first = road::LoadPicture(frames / "first.png");
    ASSERT_FALSE(first.isNull()) << "the first picture";
  }
  ASSERT_NE(Region(first, kHome), Region(first, kEmpty)) << "the shape is drawn at its place";
  EXPECT_EQ(Region(first, kMoved), Region(first, kEmpty));

  QImage second;
  {
    SetPlcValues(MoveValues(1, 0));
    test::ScriptAnswer answer(frames / "second", test::FrameShows(frames, [&first](const QImage& frame) {
                                return Region(frame, kHome) != Region(first, kHome);
                              }));
    ASSERT_TRUE(road::AwaitFile(frames / "second.png", 180)) << "the shape never showed its second state";
    second = road::LoadPicture(frames / "second.png");
    ASSERT_FALSE(second.isNull());
  }
  EXPECT_EQ(Region(second, kMoved), Region(second, kEmpty)) << "state 1 stays at its place";

  SetPlcValues(MoveValues(1, 100));
  test::ScriptAnswer moved(frames / "moved", test::FrameShows(frames, [&second](const QImage& frame) {
                             return Region(frame, kMoved) == Region(second, kHome);
                           }));
  ASSERT_TRUE(road::AwaitFile(frames / "moved.png", 180)) << "the shape never moved 100 pixels along X";
  const QImage last = road::LoadPicture(frames / "moved.png");
  ASSERT_FALSE(last.isNull());
  EXPECT_EQ(Region(last, kHome), Region(last, kEmpty)) << "nothing is left at the old place";
  EXPECT_EQ(Region(last, kMoved), Region(second, kHome));
}

}  // namespace
}  // namespace kv
