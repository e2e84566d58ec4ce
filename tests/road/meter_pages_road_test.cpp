// What the meter's pages set, on the simulated panel online: in the real editor
// (offscreen) a 480 x 320 project on a Modbus RTU link gets a meter, a bar graph and a tank
// graph from the toolbox, each watching 4x100 over 0 to 1000 as its general page sets it,
// and a scale of 0 to 1000 beside them;
// it is compiled and run in the real simulator (headless) against a libmodbus slave on a
// socat pty pair, and the needle, the bar and the tank's level move when the slave's
// register changes; a touch a quarter down the slider beside them (0 to 1000, upwards)
// writes about 750 to its word 4x200, and a drag from its middle down and up past its end
// writes the places it goes through, within the range; the knob stands where the word
// the slave reads back puts it.
#include "road_support.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/frame/main_frame.h"
#include "pages/meters/histogram.h"
#include "pages/meters/kedu.h"
#include "pages/meters/meter.h"
#include "pages/meters/meter_pages.h"
#include "pages/meters/slider.h"
#include "platform/ui/dialog.h"
#include "tests/support/script_answer.h"
#include "view/compile_commands.h"
#include "view/simulator_launcher.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using road::Place;
using road::Region;
using road::kLcdX;
using road::kLcdY;

constexpr Place kMeter = {60, 60, 160, 160};
constexpr Place kBar = {260, 60, 40, 160};
constexpr Place kTank = {340, 60, 60, 160};
constexpr Place kScale = {410, 60, 60, 160};
constexpr Place kSlider = {10, 60, 40, 160};

class MeterPagesRoad : public road::PanelRoad {
 protected:
  void SetUp() override {
    StartRoad(road::SerialChoice{}, "hr 100 0\n");
    if (HasFatalFailure()) return;
    pages::RegisterMeterPages();
  }
};

TEST_F(MeterPagesRoad, TheNeedleFollowsTheWatchedRegister) {
  ASSERT_TRUE(NewProjectWithWizard("meters"));
  ASSERT_TRUE(SetLink1(road::SerialChoice{}));
  ASSERT_TRUE(KeepBacklightOn());
  // Each part from the toolbox, its sheet opened with a double-click: the watched word and
  // the maximum on page 0, then OK.
  auto place = [&](int command, const Place& at, int address, int maximum, const char* watched = "4x100") {
    return PlaceAndSet<ui::Dialog>(0, command, at, [&](ui::Dialog& g) {
      if (address != 0) g.SetItemText(address, watched);
      g.SetItemText(maximum, "1000");
    });
  };
  using M = pages::CMeter;
  using H = pages::CHistogram;
  ASSERT_TRUE(place(53068, kMeter, M::kIdAddress, M::kIdMax));
  ASSERT_TRUE(place(53053, kBar, H::kIdAddress, H::kIdMax));
  ASSERT_TRUE(place(53075, kTank, H::kIdAddress, H::kIdMax));
  ASSERT_TRUE(place(15012, kScale, 0, pages::CKEDU::kIdMax));
  using S = pages::CSliderDlg;
  ASSERT_TRUE(place(53076, kSlider, S::kIdAddress, S::kIdMax, "4x200"));
  CompileProject();
  if (HasFatalFailure()) return;

  const fs::path frames = dir_.path() / "frames";
  auto await = [&](const char* name) { return test::ScriptAnswer::AwaitLine(frames / name); };
  // A point of the slider's middle line, `share` of its height down from its top.
  auto at = [](const char* command, double share) {
    return std::string(command) + " " + std::to_string(kLcdX + kSlider.CentreX()) + " " +
           std::to_string(kLcdY + int(kSlider.y + kSlider.h * share)) + "\nwait 200\n";
  };
  const std::string slide = at("press", 0.25) + "release\n";
  // From the middle down to three quarters, up past the top, back to three quarters.
  const std::string drag = at("press", 0.5) + at("move", 0.625) + at("move", 0.75) + at("move", -0.3) +
                           at("move", 0.75) + "release\n";
  HeadlessRun(frames, await("polled") + "png low.png\n" + await("moved") + "png high.png\n" +
                                                 slide + await("slid") + "png knob_up.png\n" + drag +
                                                 await("dragged") + "png knob_down.png\nquit\n");
  auto picture = [&](const char* name) { return road::AwaitPicture(frames / name); };

  QImage low;
  {
    // Polled a few times: the needle stands at 0.
    test::ScriptAnswer polled(frames / "polled", [&] { return slave_.answered("3 100 1") >= 3; });
    ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
    road::Pump();
    low = picture("low.png");
    ASSERT_FALSE(low.isNull()) << "the first picture";
  }
  // The scale is drawn into the screen's picture: not of one colour.
  {
    const QImage scale = Region(low, kScale);
    bool drawn = false;
    for (int y = 0; y < scale.height() && !drawn; ++y)
      for (int x = 0; x < scale.width() && !drawn; ++x) drawn = scale.pixel(x, y) != scale.pixel(0, 0);
    EXPECT_TRUE(drawn) << "the scale";
  }
  SetPlcValues("hr 100 800\n");
  test::ScriptAnswer moved(frames / "moved", test::FrameShows(frames, [&low](const QImage& frame) {
                             for (const Place& p : {kMeter, kBar, kTank})
                               if (Region(frame, p) == Region(low, p)) return false;
                             return true;
                           }));
  const QImage high = picture("high.png");
  ASSERT_FALSE(high.isNull()) << "the needle, the bar or the tank never moved";
  EXPECT_NE(Region(high, kMeter), Region(low, kMeter)) << "the needle";
  EXPECT_NE(Region(high, kBar), Region(low, kBar)) << "the bar";
  EXPECT_NE(Region(high, kTank), Region(low, kTank)) << "the tank's level";
  EXPECT_EQ(Region(high, kScale), Region(low, kScale)) << "the scale stays";
  // Below the parts nothing changed.
  constexpr Place kBelow = {0, 240, 480, 70};
  EXPECT_EQ(Region(high, kBelow), Region(low, kBelow));
  // The slider is drawn (not of one colour), and the touch on it writes its word.
  {
    const QImage slider = Region(low, kSlider);
    bool drawn = false;
    for (int y = 0; y < slider.height() && !drawn; ++y)
      for (int x = 0; x < slider.width() && !drawn; ++x) drawn = slider.pixel(x, y) != slider.pixel(0, 0);
    EXPECT_TRUE(drawn) << "the slider";
  }
  // The single-word writes to 4x200 so far.
  auto writes = [&] {
    std::vector<int> values;
    for (const std::string& line : slave_.requests())
      if (line.rfind("6 200 ", 0) == 0) values.push_back(std::stoi(line.substr(6)));
    return values;
  };
  // The knob's middle row in the slider's place: the rows of its red (160, 0, 0) body;
  // -1 when it is not there.
  auto knob = [](const QImage& frame) {
    const QImage slider = Region(frame, kSlider);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < slider.height(); ++y)
      for (int x = 0; x < slider.width(); ++x) {
        const QRgb p = slider.pixel(x, y);
        if (std::abs(qRed(p) - 160) <= 12 && qGreen(p) <= 12 && qBlue(p) <= 12) sum += y, ++n;
      }
    return n > 20 ? int(sum / n) : -1;
  };
  // The slave starts with 600 in 4x200 (3 x 200): the knob a little above the middle.
  const int atStart = knob(low);
  ASSERT_GT(atStart, 0) << "the knob";
  EXPECT_NEAR(atStart, kSlider.h * 0.4, 12);
  // The press a quarter down: a value near 750 (the track's ends lie a little inside the
  // slider), and the knob goes up with the word read back.
  QImage up;
  {
    test::ScriptAnswer written(frames / "slid", test::FrameShows(frames, [&](const QImage& frame) {
                                 return !writes().empty() && knob(frame) >= 0 && knob(frame) < atStart - 10;
                               }));
    up = picture("knob_up.png");
    ASSERT_FALSE(up.isNull()) << "the knob never went up: " << ::testing::PrintToString(writes());
  }
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_NEAR(writes()[0], 750, 30);
  EXPECT_NEAR(knob(up), kSlider.h * 0.25, 12);
  // The drag: the places it goes through, the top of the range past the slider's end, and
  // three quarters down again at the end; the knob goes down with it. The knob stands three
  // quarters down on the way too, before the top of the range: the wait is for the frame
  // after the last write, which follows the top's.
  test::ScriptAnswer dragged(frames / "dragged", test::FrameShows(frames, [&](const QImage& frame) {
                               const std::vector<int> w = writes();
                               return std::count(w.begin(), w.end(), 1000) > 0 && std::abs(w.back() - 250) <= 30 &&
                                      knob(frame) > kSlider.h * 0.7;
                             }));
  const QImage down = picture("knob_down.png");
  ASSERT_FALSE(down.isNull()) << "the drag never showed: " << ::testing::PrintToString(writes());
  const std::vector<int> w = writes();
  for (int v : w) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1000);
  }
  ASSERT_GE(w.size(), 5u) << ::testing::PrintToString(w);
  EXPECT_NEAR(w[1], 500, 30) << "the press in the middle";
  EXPECT_EQ(std::count(w.begin(), w.end(), 1000), 1) << "past the end: the top of the range once";
  EXPECT_NEAR(w.back(), 250, 30) << ::testing::PrintToString(w);
  EXPECT_NEAR(knob(down), kSlider.h * 0.75, 12);
  Commands().Launcher().Join();
  road::Pump();
}

}  // namespace
}  // namespace kv
