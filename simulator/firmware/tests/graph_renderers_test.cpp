// The trend graph and the XY graph: their triggers, their refresh period and how the
// samples of their trend group land on the plot.
#include <vector>

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/trend_file.h"

namespace {

constexpr int left = 10, top = 20, plot_w = 401, plot_h = 100;
constexpr uint32_t red = 0x0000FF, green = 0x00FF00;

class Graphs : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    for (TrendGroup& g : trend_groups) g = {};
    trend_group_count = 1;
    alarm_startup_count_a = 20;  // the panel is past its start
  }
  void TearDown() override {
    for (TrendGroup& g : trend_groups) g = {};
    trend_group_count = 0;
    PartTableTest::TearDown();
  }
  // Part 0 of `kind` with its plot at (10, 20), 401 x 100, one curve of 0..100 in red;
  // the read trigger on, refresh on every pass; trend group 0 belongs to it.
  static PartEntry& graph(uint8_t kind) {
    PartEntry& p = test_part_add(0, kind, 0, 0, 420, 130, 2);
    p.cfg_byte[1] = 1;
    curve(p, 0, 0, 100, red);
    p.cfg_int[66] = left, p.cfg_int[67] = top, p.cfg_int[68] = plot_w, p.cfg_int[69] = plot_h;
    p.value[2] = 1;
    p.last[4] = 0;
    return p;
  }
  static void curve(PartEntry& p, int c, int32_t min, int32_t max, uint32_t colour) {
    int32_t* s = &p.cfg_int[2 + 8 * c];
    s[0] = min, s[3] = max;
    s[7] = int32_t(colour);
  }
  static bool has(uint32_t colour, int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (lcd_get_pixel(uint32_t(x), uint32_t(y)) == colour_to_rgb565(colour)) return true;
      }
    }
    return false;
  }
  // The columns of the plot's top row the red curve reaches.
  static std::vector<int> peaks() {
    std::vector<int> xs;
    for (int x = left; x < left + plot_w; ++x) {
      if (lcd_get_pixel(uint32_t(x), top) == colour_to_rgb565(red)) xs.push_back(x);
    }
    return xs;
  }
};

TEST_F(Graphs, TrendSamplesAreSpacedAcrossThePlot) {
  struct Case {
    const char* name;
    int32_t points;
    uint8_t direction, count;
    int first_peak, spacing, last_x;
  };
  // Samples alternate 0 and 100 (newest 0), so every second sample touches the top row.
  const Case cases[] = {
      {"101 across 401 px: 4 px apart", 101, 0, 254, left + 4, 8, left + 400},
      {"1000 across 401 px: 1 px, the 255 segments the samples hold", 1000, 0, 254, left + 1, 2, left + 255},
      {"the sample count plus one segments", 1000, 0, 100, left + 1, 2, left + 101},
      {"newest at the right edge", 101, 1, 254, left + 396, 8, left + 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    PartEntry& p = graph(part_kind_trend_graph);
    p.cfg_int[1] = c.points;
    p.cfg_byte[2] = c.direction;
    TrendGroup& g = trend_groups[0];
    g.valid_count = c.count;
    for (int k = 0; k < trend_samples; ++k) g.samples[0][k] = k % 2 == 1 ? 100 : 0;
    parts_refresh_screen();  // the refresh pass picks the renderer of kind 31
    EXPECT_EQ(p.redraw, 0);
    const std::vector<int> xs = peaks();
    ASSERT_GE(xs.size(), 2u);
    if (c.direction == 0) {
      EXPECT_EQ(xs.front(), c.first_peak);
      EXPECT_EQ(xs[1] - xs[0], c.spacing);
      EXPECT_TRUE(has(red, c.last_x, c.last_x + 1, top, top + plot_h));
      EXPECT_FALSE(has(red, c.last_x + 1, left + plot_w, top, top + plot_h)) << "nothing past the last sample";
    } else {
      EXPECT_EQ(xs.back(), c.first_peak);
      EXPECT_EQ(xs[xs.size() - 1] - xs[xs.size() - 2], c.spacing);
    }
  }
}

TEST_F(Graphs, TheReadTriggerAndTheRefreshPeriodGateTheRedraw) {
  PartEntry& p = graph(part_kind_trend_graph);
  p.cfg_int[1] = 101;
  trend_groups[0].valid_count = 10;
  const uint16_t plot = 0x200;  // picture 1, the plot's background
  p.value[2] = 0;
  for (int pass = 0; pass < 20; ++pass) render_trend_graph(0);
  EXPECT_NE(lcd_get_pixel(left, top), plot) << "read trigger 0: never redrawn";
  EXPECT_EQ(p.redraw, 1);

  // A period of 1 s at 150 ms a pass: due on the 7th pass (1050 ms), then the 14th.
  p.value[2] = 1;
  p.redraw = 0;
  p.cfg_int[70] = 1;
  std::vector<int> drawn;
  for (int pass = 1; pass <= 14; ++pass) {
    lcd_reset();
    render_trend_graph(0);
    if (lcd_get_pixel(left, top) == plot) drawn.push_back(pass);
  }
  EXPECT_EQ(drawn, (std::vector<int>{7, 14}));
  p.redraw = 1;
  lcd_reset();
  render_trend_graph(0);
  EXPECT_EQ(lcd_get_pixel(left, top), plot) << "a redraw request does not wait";
}

TEST_F(Graphs, ARisingClearTriggerEmptiesTheGroup) {
  struct Case {
    const char* name;
    double last, value;
    uint32_t loaded;
    uint8_t startup;
    bool cleared;
  };
  const Case cases[] = {
      {"rises while shown", 0, 1, 0, 20, true},
      {"already 1 when the page opened", 1, 1, 0, 20, false},
      {"rises on the first pass after the load", 0, 1, 1, 20, false},
      {"the load mark is ignored while the panel starts", 0, 1, 1, 5, true},
      {"stays 0", 0, 0, 0, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lcd_reset();
    PartEntry& p = graph(part_kind_trend_graph);
    p.value[2] = 0;  // not read: only the clear draws
    p.last[4] = c.last, p.value[4] = c.value;
    page_loaded = c.loaded;
    alarm_startup_count_a = c.startup;
    TrendGroup& g = trend_groups[0];
    g.valid_count = 40;
    for (int ch = 0; ch < trend_channel_max; ++ch) g.samples[ch][3] = 7;
    render_trend_graph(0);
    EXPECT_EQ(g.samples[7][3], c.cleared ? 0 : 7);
    EXPECT_EQ(g.samples[8][3], 7) << "channels 8..15 are kept";
    EXPECT_EQ(g.valid_count, c.cleared ? 0 : 40);
    EXPECT_EQ(lcd_get_pixel(left, top) == 0x200, c.cleared) << "the empty plot";
    EXPECT_EQ(page_loaded, 0u);
    EXPECT_EQ(p.last[4], c.value);
  }
}

TEST_F(Graphs, ACurveWithoutARangeEndsTheCurves) {
  PartEntry& p = graph(part_kind_trend_graph);
  p.cfg_int[1] = 101;
  p.cfg_byte[1] = 3;
  curve(p, 1, 50, 50, green);
  curve(p, 2, 0, 100, green);
  TrendGroup& g = trend_groups[0];
  g.valid_count = 100;
  for (int ch = 0; ch < 3; ++ch) {
    for (int k = 0; k < trend_samples; ++k) g.samples[ch][k] = 50;
  }
  render_trend_graph(0);
  EXPECT_TRUE(has(red, left, left + plot_w, top, top + plot_h));
  EXPECT_FALSE(has(green, left, left + plot_w, top, top + plot_h)) << "curves 1 and 2";
}

TEST_F(Graphs, APartWithoutAGroupIsItsFrameAlone) {
  trend_groups[0].options[0] = 2;  // a group of window screen 2, part 0
  PartEntry& p = graph(part_kind_trend_graph);
  p.cfg_int[1] = 101;
  EXPECT_EQ(trend_group_of_part(0), 100);
  parts_refresh_screen();
  EXPECT_EQ(lcd_get_pixel(left, top), 0x100) << "picture 0 only";
  EXPECT_EQ(p.redraw, 0);

  // The window's first part is part 0 of its screen.
  test_part_add(1, part_kind_trend_graph, 0, 0, 4, 4, 2);
  page_part_count[0] = 1;
  window_open = 1;
  current_window = 2;
  EXPECT_EQ(trend_group_of_part(1), 0);
  EXPECT_EQ(trend_group_of_part(0), 100);
  trend_groups[0].options[1] = 1;
  EXPECT_EQ(trend_group_of_part(1), 100);
  trend_group_count = 0;
  EXPECT_EQ(trend_group_of_part(1), 100) << "no groups loaded";
}

TEST_F(Graphs, AnXYGraphDrawsAtMostSixtyPointsOfItsPairs) {
  PartEntry& p = graph(part_kind_xy_graph);
  p.cfg_int[1] = 100;
  p.cfg_int[74] = 400;  // across 0..400: one pixel a unit
  TrendGroup& g = trend_groups[0];
  g.valid_count = 200;
  for (int k = 0; k < trend_samples; ++k) {
    g.samples[0][k] = 50;  // up
    g.samples[1][k] = k;   // across
  }
  parts_refresh_screen();  // the refresh pass picks the renderer of kind 30
  EXPECT_EQ(p.cfg_int[1], 60);
  EXPECT_TRUE(has(red, left + 60, left + 61, top, top + plot_h));
  EXPECT_FALSE(has(red, left + 61, left + plot_w, top, top + plot_h));
  EXPECT_EQ(g.valid_count, 201) << "counted on every redraw";

  // No horizontal range: the empty plot.
  p.cfg_int[74] = 0;
  p.redraw = 1;
  lcd_reset();
  render_xy_graph(0);
  EXPECT_EQ(lcd_get_pixel(left, top), 0x200);
  EXPECT_FALSE(has(red, left, left + plot_w, top, top + plot_h));
}

}  // namespace
