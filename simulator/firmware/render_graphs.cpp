// The renderers of the trend graph and the XY graph over the trend groups' samples (see
// part_renderers.h).
#include "platform/rt_kernel.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/service_tasks.h"
#include "simulator/firmware/trend_file.h"

enum {
  graph_curve_max = 8,
  graph_drawn_groups = 10,  // only groups 0..9 are drawn
  graph_no_group = 100,
  graph_pass_ms = 150,      // the system-screen task's real time per refresh pass
  graph_startup_cycles = 10,
  xy_points_max = 60,
  trend_extra_points = 100,
};

int32_t trend_group_of_part(int32_t i) {
  const int32_t base = current_screen < project_max_screens ? page_part_count[current_screen] : 0;
  const bool window = window_open == 1 && i >= base;
  const int32_t screen = window ? current_window : current_screen;
  const int32_t part = window ? i - base : i;
  const int32_t n = trend_group_count < trend_group_max ? trend_group_count : trend_group_max;
  for (int32_t g = 0; g < n; ++g) {
    if (trend_groups[g].options[0] == screen && trend_groups[g].options[1] == part) return g;
  }
  return graph_no_group;
}

// A curve's scale from its three numbers at `s` (magnitude, sign, decimals).
static double curve_limit(const int32_t* s) { return scaled_from_int(uint32_t(s[0]), uint32_t(s[2]), uint8_t(s[1])); }

static int32_t clamped(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// Pixel row of sample s on a plot from `top`, `h` high, over min .. max (max != min).
static int32_t graph_y(double s, double min, double max, int32_t top, int32_t h) {
  const int32_t bottom = top + h - 1;
  return clamped(value_whole(bottom - (s - min) * (h - 1) / (max - min), bottom), top, bottom);
}

static int32_t graph_line_width(int32_t style) { return style >= 0 && style <= 2 ? style + 1 : 4; }

// The steps both graphs take on every pass: the clear trigger, then whether the graph is
// due; the group to draw from, or graph_no_group when nothing is to be drawn.
static int32_t graph_pass(int32_t i) {
  const int32_t g = trend_group_of_part(i);
  PartEntry& p = part_table[i];
  if (g >= graph_drawn_groups) {
    p.redraw = 0;  // the frame picture is all there is: drawn once, not on every pass
    return graph_no_group;
  }
  TrendGroup& group = trend_groups[g];
  if (alarm_startup_count_a < graph_startup_cycles) page_loaded = 0;
  if (p.value[4] == 1 && p.last[4] == 0 && page_loaded != 1) {
    for (int32_t c = 0; c < graph_curve_max; ++c) {
      for (double& s : group.samples[c]) s = 0;
    }
    OSSchedLock();
    part_draw_picture(i, 1);
    OSSchedUnlock();
    group.valid_count = 0;
  }
  // The first pass after a page load consumes it, so that only a clear trigger that rises
  // while the page is shown empties the group.
  page_loaded = 0;
  if (group.valid_count > trend_valid_max - 1) group.valid_count = trend_valid_max;
  p.last[4] = p.value[4];
  bool due = false;
  if (p.value[2] == 1) {
    p.value[0] += 1;
    due = p.redraw != 0 || !(1000.0 * p.cfg_int[70] > double(graph_pass_ms) * p.value[0]);
    if (due) {
      p.value[0] = 0;
      p.redraw = 0;
    }
  }
  p.last[2] = p.value[2];
  return due ? g : graph_no_group;
}

void render_trend_graph(int32_t i) {
  const int32_t g = graph_pass(i);
  if (g == graph_no_group) return;
  PartEntry& p = part_table[i];
  const TrendGroup& group = trend_groups[g];
  OSSchedLock();
  part_draw_picture(i, 1);
  const int32_t left = p.cfg_int[66], top = p.cfg_int[67], w = p.cfg_int[68], h = p.cfg_int[69];
  const int32_t P = p.cfg_int[1];
  double step = P == 1 ? w - 1 : double(w - 1) / double(P - 1);
  if (step < 1) step = 1;
  const bool rightwards = p.cfg_byte[2] == 0;
  const int32_t x0 = rightwards ? left : left + w - 1;
  const int32_t curves = p.cfg_byte[1] < graph_curve_max ? int32_t(p.cfg_byte[1]) : int32_t(graph_curve_max);
  for (int32_t c = 0; c < curves; ++c) {
    const int32_t* s = &p.cfg_int[2 + 8 * c];
    const double min = curve_limit(s), max = curve_limit(s + 3);
    if (!(min < max) && !(min > max)) break;  // no scale for this curve or the later ones
    const int32_t width = graph_line_width(s[6]);
    const uint32_t colour = uint32_t(s[7]);
    const double* samples = group.samples[c];
    lcd_move_to(x0, graph_y(samples[0], min, max, top, h));
    for (int32_t j = 0; j < P + trend_extra_points && j <= group.valid_count && j + 1 < trend_samples; ++j) {
      const double offset = (j + 1) * step;
      const int32_t x = value_whole(rightwards ? x0 + offset : x0 - offset, x0);
      if (rightwards ? x > left + w - 1 : x < left) break;
      lcd_line_to(x, graph_y(samples[j + 1], min, max, top, h), lcd_style_solid, width, colour, i);
    }
  }
  OSSchedUnlock();
}

void render_xy_graph(int32_t i) {
  const int32_t g = graph_pass(i);
  if (g == graph_no_group) return;
  PartEntry& p = part_table[i];
  TrendGroup& group = trend_groups[g];
  OSSchedLock();
  part_draw_picture(i, 1);
  const int32_t left = p.cfg_int[66], top = p.cfg_int[67], w = p.cfg_int[68], h = p.cfg_int[69];
  const double xmin = curve_limit(&p.cfg_int[71]), xmax = curve_limit(&p.cfg_int[74]);
  if (p.cfg_int[1] > xy_points_max) p.cfg_int[1] = xy_points_max;
  const int32_t P = p.cfg_int[1];
  const int32_t curves = p.cfg_byte[1] < graph_curve_max ? int32_t(p.cfg_byte[1]) : int32_t(graph_curve_max);
  const bool across = xmin < xmax || xmin > xmax;  // xmin = xmax: no horizontal scale, no curves
  for (int32_t c = 0; across && c < curves; ++c) {
    const int32_t* s = &p.cfg_int[2 + 8 * c];
    const double min = curve_limit(s), max = curve_limit(s + 3);
    if (!(min < max) && !(min > max)) break;
    const int32_t width = graph_line_width(s[6]);
    const uint32_t colour = uint32_t(s[7]);
    const double* Y = group.samples[2 * c];
    const double* X = group.samples[2 * c + 1];
    auto x_of = [&](double v) {
      return clamped(value_whole(left + (w - 1) * (v - xmin) / (xmax - xmin), left), left, left + w - 1);
    };
    for (int32_t j = 0; j < P && j < group.valid_count && j + 1 < trend_samples; ++j) {
      lcd_move_to(x_of(X[j]), graph_y(Y[j], min, max, top, h));
      lcd_line_to(x_of(X[j + 1]), graph_y(Y[j + 1], min, max, top, h), lcd_style_solid, width, colour, i);
    }
  }
  OSSchedUnlock();
  // Counted on every redraw; graph_pass keeps it at 254.
  if (group.valid_count < trend_valid_max + 1) ++group.valid_count;
}
