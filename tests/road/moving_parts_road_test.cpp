// What the graphic move's and the flow block's pages set, on the simulated panel online:
// in the real editor (offscreen) a new project on COM1 Modbus RTU gets a graphic move of
// two states watching 4x200 (its state, then its X offset in 4x201), the second with a
// picture file from the sheet's picture page, or a flow block triggered by coil 0x5, each
// set on its general page; it is compiled and run in the real simulator (headless) against
// a libmodbus slave on a socat pty pair. The shape shows its second state and then moves
// along X when the slave's words say so; the pipe stands still while its coil is off and
// flows while it is on.
#include "road_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <functional>
#include <string>

#include "editor/frame/main_frame.h"
#include "pages/buttons/button_pages.h"
#include "pages/buttons/polymorphism_picture.h"
#include "pages/motion/graphic_move.h"
#include "pages/motion/motion_pages.h"
#include "pages/motion/pipe.h"
#include "platform/ui/property_sheet.h"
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

constexpr Place kPipe = {60, 200, 160, 20};

// The pixels of the region in the state picture's yellow, as near as the panel's colours
// come to it.
int Yellow(const QImage& region) {
  int n = 0;
  for (int y = 0; y < region.height(); ++y)
    for (int x = 0; x < region.width(); ++x) {
      const QRgb p = region.pixel(x, y);
      n += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 60 ? 1 : 0;
    }
  return n;
}

class MovingPartsRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, MoveValues(0, 0));
    if (HasFatalFailure()) return;
    // The graphic move's sheet holds the multi-state text and picture pages too.
    pages::RegisterButtonPages();
    pages::RegisterMotionPages();
  }

  // The project of the wizard on COM1, `place` putting its part on screen 0, compiled.
  void CompileProject(const std::string& name, const std::function<bool()>& place) {
    ASSERT_TRUE(NewProjectWithWizard(name));
    ASSERT_TRUE(SetLink1(road::SerialChoice{}));
    ASSERT_TRUE(KeepBacklightOn());
    ASSERT_TRUE(place()) << ::testing::PrintToString(Messages());
    PanelRoad::CompileProject();
  }

  // The slave has answered `n` requests of the function (3 words, 1 coils).
  bool Polled(int function, int n) {
    const std::string head = std::to_string(function) + " ";
    int reads = 0;
    for (const std::string& r : slave_.requests()) reads += r.rfind(head, 0) == 0 ? 1 : 0;
    return reads >= n;
  }
};

TEST_F(MovingPartsRoad, TheGraphicMoveChangesStateAndMovesWithItsWords) {
  using M = pages::CMove;
  using P = pages::CPolymorphismPicture;
  // A picture of the user's own, in a folder apart from the project's and the program's.
  QImage dot(8, 8, QImage::Format_RGB32);
  dot.fill(Qt::yellow);
  const fs::path picture = dir_.path() / "dot.bmp";
  ASSERT_TRUE(dot.save(QString::fromStdString(picture.string()), "BMP"));
  CompileProject("图形移动", [&] {
    vx::VxUnit* part = PlaceFromToolbox(0, 53067, kHome);
    bool closed = false;
    EditWithSheet(0, part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<M*>(s.Page(0));
      auto* pictures = dynamic_cast<P*>(s.Page(2));
      ASSERT_TRUE(g != nullptr && pictures != nullptr);
      g->SetItemText(M::kIdTotal, "2");
      g->SendCommand(M::kIdTotal, ui::Notify::KillFocus);
      // State 1 in red with the picture, so that the panel's two states differ beyond
      // their texts.
      g->SetItemText(M::kIdState, "1");
      g->SetItemColor(M::kIdBackColour, 0x0000FF);
      road::Pump();
      ASSERT_TRUE(pictures->Click(P::kIdFile));
      editor_->answers.QueueFiles({picture.string()});
      pictures->Click(P::kIdChoose);
      g->SetItemText(M::kIdState, "0");
      g->SetItemText(M::kIdMoveAddress, "4x200");
      s.Click(ui::kIdOk);
      closed = !s.InModalLoop();
    });
    return closed;
  });
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  QImage first;
  {
    test::ScriptAnswer answer(frames / "polled", [&] { return Polled(3, 6); });
    SimulateHeadless(frames, await("polled") + "png first.png\n" + await("second") + "png second.png\n" + await("moved") +
                         "png moved.png\nquit\n");
    if (HasFatalFailure()) return;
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
  EXPECT_EQ(Yellow(Region(first, kHome)), 0);
  EXPECT_GT(Yellow(Region(second, kHome)), 100) << "state 1 shows its picture";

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

TEST_F(MovingPartsRoad, TheFlowBlockFlowsWhileItsCoilIsOn) {
  SetPlcValues("coil 5 0\n");
  using F = pages::pipe;
  CompileProject("流动块", [&] {
    return PlaceAndSet<F>(0, 53072, kPipe, [](F& g) { g.SetItemText(F::kIdTrigger, "0x5"); });
  });
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  QImage still, later;
  {
    // The coil read a few times, and a few times more: the pipe has not moved between.
    test::ScriptAnswer once(frames / "polled", [&] { return Polled(1, 4); });
    test::ScriptAnswer twice(frames / "repolled", [&] { return Polled(1, 10); });
    SimulateHeadless(frames, await("polled") + "png still.png\n" + await("repolled") + "png later.png\n" +
                         await("flowed") + "png flowing.png\n" + await("flowed_on") + "png on.png\nquit\n");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(road::AwaitFile(frames / "later.png", 180)) << ::testing::PrintToString(slave_.requests());
    still = road::LoadPicture(frames / "still.png");
    later = road::LoadPicture(frames / "later.png");
    ASSERT_FALSE(still.isNull() || later.isNull());
  }
  ASSERT_NE(Region(still, kPipe), Region(still, kEmpty)) << "the pipe is drawn at its place";
  EXPECT_EQ(Region(later, kPipe), Region(still, kPipe)) << "no flow while the coil is off";

  SetPlcValues("coil 5 1\n");
  QImage flowing;
  {
    test::ScriptAnswer answer(frames / "flowed", test::FrameShows(frames, [&still](const QImage& frame) {
                                return Region(frame, kPipe) != Region(still, kPipe);
                              }));
    ASSERT_TRUE(road::AwaitFile(frames / "flowing.png", 180)) << "the pipe never flowed";
    flowing = road::LoadPicture(frames / "flowing.png");
    ASSERT_FALSE(flowing.isNull());
  }
  // It goes on flowing: another phase follows.
  test::ScriptAnswer answer(frames / "flowed_on", test::FrameShows(frames, [&](const QImage& frame) {
                              return Region(frame, kPipe) != Region(flowing, kPipe);
                            }));
  ASSERT_TRUE(road::AwaitFile(frames / "on.png", 180)) << "the pipe stopped after one step";
  const QImage on = road::LoadPicture(frames / "on.png");
  ASSERT_FALSE(on.isNull());
  EXPECT_NE(Region(on, kPipe), Region(flowing, kPipe));
  EXPECT_EQ(Region(on, kEmpty), Region(still, kEmpty)) << "the flow stays inside the pipe";
}

}  // namespace
}  // namespace kv
