// What the dynamic circle's and rectangle's pages set, on the simulated panel online: in
// the real editor (offscreen) a new project on COM1 Modbus RTU gets a dynamic circle whose
// radius follows 4x100 and a dynamic rectangle whose size follows 4x110, each set on its
// general page; it is compiled and run in the real simulator (headless) against a
// libmodbus slave on a socat pty pair, and both shapes grow when the slave's words do.
#include "road_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/frame/main_frame.h"
#include "pages/motion/dynamic_shape.h"
#include "pages/motion/motion_pages.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::Place;
using road::Region;

constexpr Place kCircle = {60, 60, 100, 100};
constexpr Place kRect = {260, 60, 100, 100};

// The slave's words: each shape's x, y, width and height from 4x100 and 4x110, the sizes
// `size`.
std::string ShapeValues(int size) {
  std::string values;
  for (int base : {100, 110})
    for (int k = 0; k < 4; ++k)
      values += "hr " + std::to_string(base + k) + " " + std::to_string(k < 2 ? 0 : size) + "\n";
  return values;
}

// The pixels of another colour than the region's bottom right corner, which neither shape
// reaches.
int Covered(const QImage& region) {
  const QRgb background = region.pixel(region.width() - 1, region.height() - 1);
  int n = 0;
  for (int y = 0; y < region.height(); ++y)
    for (int x = 0; x < region.width(); ++x) n += region.pixel(x, y) != background ? 1 : 0;
  return n;
}

class DynamicShapesRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, ShapeValues(20));
    if (HasFatalFailure()) return;
    pages::RegisterMotionPages();
  }
};

TEST_F(DynamicShapesRoad, TheCircleAndTheRectangleGrowWithTheirWords) {
  ASSERT_TRUE(NewProjectWithWizard("动态图形"));
  ASSERT_TRUE(SetLink1(road::SerialChoice{}));
  ASSERT_TRUE(KeepBacklightOn());
  using D = pages::DynamicShapePage;
  auto sizeFollows = [](const char* watched) {
    return [watched](D& g) {
      g.Click(D::kIdSize);
      g.SetItemText(D::kIdAddress, watched);
    };
  };
  ASSERT_TRUE(PlaceAndSet<D>(0, 53062, kCircle, sizeFollows("4x100"))) << ::testing::PrintToString(Messages());
  ASSERT_TRUE(PlaceAndSet<D>(0, 53063, kRect, sizeFollows("4x110"))) << ::testing::PrintToString(Messages());
  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  HeadlessRun(frames, await("polled") + "png small.png\n" + await("grown") + "png large.png\nquit\n");
  // The watched words read a few times.
  auto polled = [&] {
    int reads = 0;
    for (const std::string& r : slave_.requests()) reads += r.rfind("3 ", 0) == 0 ? 1 : 0;
    return reads >= 6;
  };
  QImage small;
  {
    test::ScriptAnswer answer(frames / "polled", polled);
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    ASSERT_TRUE(road::AwaitFile(frames / "small.png", 180)) << ::testing::PrintToString(slave_.requests());
    small = road::LoadPicture(frames / "small.png");
    ASSERT_FALSE(small.isNull()) << "the first picture";
  }
  SetPlcValues(ShapeValues(60));
  test::ScriptAnswer grown(frames / "grown", test::FrameShows(frames, [&small](const QImage& frame) {
                             for (const Place& p : {kCircle, kRect})
                               if (Region(frame, p) == Region(small, p)) return false;
                             return true;
                           }));
  ASSERT_TRUE(road::AwaitFile(frames / "large.png", 180)) << "the circle or the rectangle never grew";
  const QImage large = road::LoadPicture(frames / "large.png");
  ASSERT_FALSE(large.isNull());
  for (const Place& p : {kCircle, kRect}) {
    SCOPED_TRACE(p.x);
    EXPECT_GT(Covered(Region(small, p)), 0);
    EXPECT_GT(Covered(Region(large, p)), 4 * Covered(Region(small, p)));
  }
  constexpr Place kBelow = {0, 240, 480, 70};
  EXPECT_EQ(Region(large, kBelow), Region(small, kBelow));
}

}  // namespace
}  // namespace kv
