// Renderers of meters, dynamic shapes, moving pictures, bar graphs and flow blocks (see
// part_renderers.h).
#include <cmath>

#include "platform/rt_kernel.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_poly.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/screen_draw.h"

// Turns part values into needles, rectangles, positions and fills, and draws them. Dynamic shapes
// and moving pictures compare their values with last[] to see whether anything changed, erase the
// rectangle held in the part table, mark the parts it touched and store the new place there for
// the next erase. So the erase has to come before the table entry is overwritten. Values that are
// not finite are kept out of the geometry: they fall back to a minimum or leave the part where it
// was. The flow block steps through three pictures with a counter kept in its configuration bytes.
enum {
  shape_size_limit = 800,
  moved_x_limit = 480,
  moved_y_limit = 320,
  window_border = 3,
};

static const double pi = 3.1415926;

// The three numbers are places in cfg_int, not the values themselves.
static double scaled(const PartEntry& p, int magnitude, int decimals, int sign) {
  return scaled_from_int(uint32_t(p.cfg_int[magnitude]), uint32_t(p.cfg_int[decimals]), uint8_t(p.cfg_int[sign]));
}

// Equal, or both lost (NaN), so that a lost value is not redrawn on every pass.
static bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

static int64_t limited(int64_t v, int64_t low, int64_t high) { return v < low ? low : v > high ? high : v; }

static bool in_open_window(int32_t i) { return window_open == 1 && i >= window_first_part(); }

// ---- meter ----

void render_meter(int32_t i) {
  PartEntry& p = part_table[i];
  const double low = scaled(p, 0, 2, 4), high = scaled(p, 1, 3, 5);
  double v = p.value[2];
  // A lost or infinite value points the needle at the low end.
  if (!std::isfinite(v)) v = low;
  if (v > high) {
    v = high;
  } else if (v < low) {
    v = low;
  }
  part_draw_state(i, 0);
  // Without a range there is no needle, and the division below would be by zero.
  if (low == high) return;
  const double t = (v - low) / (high - low);
  const double cx = p.cfg_int[6], cy = double(p.cfg_int[7]) + 1, length = p.cfg_int[8];
  const bool reverse = p.cfg_byte[1] == 1;
  double a, tx, ty;
  switch (p.cfg_byte[2]) {
    case 0:
      // Half circle: the needle goes from the left over the top to the right as t runs from 0 to
      // 1, or back when reversed.
      a = pi * t;
      if (reverse) a = pi - a;
      tx = cx - length * std::cos(a);
      ty = cy - length * std::sin(a);
      break;
    case 1:
      // Full circle, clockwise from the top.
      a = 2 * pi * t;
      if (reverse) a = 2 * pi - a;
      tx = cx + length * std::sin(a);
      ty = cy - length * std::cos(a);
      break;
    case 2:
    case 3:
      // Both start from the bottom and turn clockwise. Dial 2 is a full circle; dial 3 sweeps
      // three quarters from lower left to lower right, so t = 0.5 gives pi, straight up.
      a = p.cfg_byte[2] == 2 ? 2 * pi * t : 1.5 * pi * t + pi / 4;
      if (reverse) a = 2 * pi - a;
      tx = cx - length * std::sin(a);
      ty = cy + length * std::cos(a);
      break;
    default: return;  // a dial without needle geometry shows the dial alone
  }
  p.last[2] = p.value[2];
  lcd_draw_styled_line(std::trunc(tx), std::trunc(ty), cx, cy, i, p.cfg_byte[7], uint32_t(p.cfg_int[9]), 0);
}

// ---- dynamic circle and rectangle ----

namespace {
// 64-bit, so that sums of positions, sizes and origins can't overflow before they are limited.
struct Box {
  int64_t x, y, w, h;
};
}  // namespace

// The new rectangle of a dynamic shape from its values, or false when nothing changed or a
// value it uses is lost (the shape then stays where it is).
static bool shape_box(PartEntry& p, bool circle, Box* out) {
  const bool by_position = p.cfg_byte[1] == 1, by_size = p.cfg_byte[2] == 1;
  // Values 0 and 1 are the position, 2 and 3 the size; a circle uses only 2. The range covers just
  // the values in use, so a change in another one triggers nothing.
  int first = by_position ? 0 : 2;
  int end = by_size ? (circle ? 3 : 4) : 2;
  bool changed = p.redraw == 1;
  for (int k = first; k < end; ++k) {
    // Checked before last or redraw is written, so a pending redraw request outlives a lost value.
    if (!std::isfinite(p.value[k])) return false;
    if (!same(p.value[k], p.last[k])) changed = true;
  }
  if (!changed) return false;
  for (int k = first; k < end; ++k) p.last[k] = p.value[k];
  p.redraw = 0;
  auto whole = [&](int k) { return int64_t(value_whole(p.value[k], 0)); };
  const int64_t hx = p.cfg_int[5], hy = p.cfg_int[6], hw = p.cfg_int[7], hh = p.cfg_int[8];
  // Starts from the current position but the home size; the cases below replace what the values
  // control.
  Box b{p.x, p.y, hw, hh};
  if (by_position && !by_size) {
    b.x = whole(0);
    b.y = whole(1);
  } else if (!by_position && circle) {
    const int64_t d = whole(2);
    b.w = b.h = d;
    // The circle grows around the centre of its home: with hx = 100, hw = 50 and diameter 20 the
    // left edge is 100 + 25 - 10 = 115.
    b.x = hx + hw / 2 - d / 2;
    b.y = hy + hh / 2 - d / 2;
  } else if (!by_position) {
    b.w = whole(2);
    b.h = whole(3);
    // The anchor is the home corner that stays put: 1 top right, 2 bottom left, 3 bottom right.
    // With anchor 1, home 100 and width 50, a new width of 30 gives x = 120, so the right edge
    // stays at 150.
    const uint8_t anchor = p.cfg_byte[9];
    if (anchor == 1 || anchor == 3) b.x = hx + hw - b.w;
    if (anchor == 2 || anchor == 3) b.y = hy + hh - b.h;
    if (anchor == 1) b.y = hy;
    if (anchor == 2) b.x = hx;
  } else {
    b.x = whole(0);
    b.y = whole(1);
    b.w = whole(2);
    b.h = circle ? b.w : whole(3);
  }
  b.w = limited(b.w, 0, shape_size_limit);
  b.h = limited(b.h, 0, shape_size_limit);
  *out = b;
  return true;
}

static void render_shape(int32_t i, bool circle) {
  PartEntry& p = part_table[i];
  // A hidden shape returns before its values are taken over, so a change still counts when it is
  // visible again.
  if (part_is_visible(i) == 0) return;
  if (p.cfg_byte[1] != 1 && p.cfg_byte[2] != 1) return;
  // Needed after drawing, when the old rectangle is marked as well as the new one.
  const Box old{p.x, p.y, p.width, p.height};
  Box b{};
  if (!shape_box(p, circle, &b)) return;
  part_erase(p.x, p.y, p.width, p.height, i);
  if (in_open_window(i)) {
    // The home rectangle holds the window origin already; positions taken from the
    // values are moved by it here. The shape stays inside the window's border.
    if (p.cfg_byte[1] == 1) {
      int32_t ox = 0, oy = 0;
      screen_origin(current_window, &ox, &oy);
      b.x += ox;
      b.y += oy;
    }
    const int64_t right = int64_t(window_rect.x) + window_rect.width - window_border;
    const int64_t bottom = int64_t(window_rect.y) + window_rect.height - window_border;
    if (b.x + b.w > right) b.w = right - b.x;
    if (b.y + b.h > bottom) b.h = bottom - b.y;
    // A shape with nothing left inside the border is not drawn; the size -1 then stores as 0
    // below.
    if (b.w < 1 || b.h < 1) b.w = b.h = -1;
  }
  // Kept within the display's coordinates, so the drawing never sees a wrapped number.
  b.x = limited(b.x, -shape_size_limit, 2 * shape_size_limit);
  b.y = limited(b.y, -shape_size_limit, 2 * shape_size_limit);
  const int32_t x = int32_t(b.x), y = int32_t(b.y), w = int32_t(b.w), h = int32_t(b.h);
  if (w > 0 && h > 0) {
    if (circle) {
      if (p.cfg_byte[7] == 1) lcd_fill_circle(x + w / 2, y + h / 2, w / 2, uint32_t(p.cfg_int[0]), i);
      if (p.cfg_byte[8] == 1) lcd_draw_circle(x + w / 2, y + h / 2, w / 2, uint32_t(p.cfg_int[1]), i);
    } else {
      if (p.cfg_byte[7] == 1) lcd_fill_rect(x, y, x + w, y + h, uint32_t(p.cfg_int[0]), i);
      if (p.cfg_byte[8] == 1) lcd_draw_rect(x, y, x + w, y + h, uint32_t(p.cfg_int[1]), i);
    }
  }
  parts_mark_in_rect(x, y, w, h, i);
  parts_mark_in_rect(int32_t(old.x), int32_t(old.y), int32_t(old.w), int32_t(old.h), i);
  // The table's fields are unsigned 16-bit, so a negative position is stored as 0.
  p.x = uint16_t(limited(x, 0, 0xFFFF));
  p.y = uint16_t(limited(y, 0, 0xFFFF));
  // Drawing runs from x to x + w with both ends included, one pixel more than w.
  p.width = uint16_t(w + 1);
  p.height = uint16_t(h + 1);
}

void render_dyn_circle(int32_t i) { render_shape(i, true); }
void render_dyn_rect(int32_t i) { render_shape(i, false); }

// ---- graphic move ----

// Position by value (modes 3..6): lowest .. highest position over the value range.
static int64_t by_value(const PartEntry& p, double v, bool reversed) {
  // Value range 0 .. 100 over positions 20 .. 220: value 25 gives 70, and 170 when reversed.
  // Values outside the range stop at its ends, and a range of one value gives the lowest position.
  const int64_t lo = p.cfg_int[2], hi = p.cfg_int[3];
  int64_t b = value_whole(v, 0);
  if (b < lo) b = lo;
  if (b > hi) b = hi;
  int64_t at = p.cfg_int[0];
  if (hi != lo) {
    double f = double(b - lo) / double(hi - lo);
    if (reversed) f = 1 - f;
    at = int64_t(double(p.cfg_int[0]) + double(int64_t(p.cfg_int[1]) - p.cfg_int[0]) * f);
  }
  if (at < p.cfg_int[0]) at = p.cfg_int[0];
  if (at > p.cfg_int[1]) at = p.cfg_int[1];
  return at;
}

// Home plus an offset, kept within low .. high.
static int64_t by_offset(int64_t home, double v, int64_t low, int64_t high) {
  int64_t at = home + value_whole(v, 0);
  if (at < low) at = low;
  if (at > high) at = high;
  return at;
}

void render_graphic_move(int32_t i) {
  PartEntry& p = part_table[i];
  const uint8_t mode = p.cfg_byte[2];
  // The third value only counts in mode 2, the one mode that moves both axes.
  if (p.redraw == 0 && same(p.value[0], p.last[0]) && same(p.value[1], p.last[1]) &&
      (mode != 2 || same(p.value[2], p.last[2]))) {
    return;
  }
  for (int k = 0; k < 3; ++k) p.last[k] = p.value[k];
  p.redraw = 0;
  // A count of 0 is taken as one state, which keeps the upper limit for s at 0.
  const int32_t states = p.cfg_byte[1] == 0 ? 1 : p.cfg_byte[1];
  int32_t s = value_whole(p.value[0], 0);
  if (s < 0) s = 0;
  if (s > states - 1) s = states - 1;
  // Uses the old rectangle, so it must run before x and y are replaced.
  part_erase(p.x, p.y, p.width, p.height, i);
  parts_mark_in_rect(p.x, p.y, p.width, p.height, i);

  // A lost position value leaves its axis where it is.
  int64_t x = p.x, y = p.y;
  const bool first_ok = std::isfinite(p.value[1]), second_ok = std::isfinite(p.value[2]);
  const int32_t* c = p.cfg_int;
  // Modes 0 to 2 add the value to the home position. Modes 3 and 5 place x by value, 4 and 6 place
  // y; 5 and 6 run in reverse.
  switch (mode) {
    case 0:
      if (first_ok) x = by_offset(c[4], p.value[1], c[0], c[1]);
      break;
    case 1:
      if (first_ok) y = by_offset(c[5], p.value[1], c[0], c[1]);
      break;
    case 2:
      if (first_ok) x = by_offset(c[4], p.value[1], c[0], c[1]);
      // With both axes moving, y has its own limits in c[2] and c[3]; in mode 1 it uses c[0] and
      // c[1].
      if (second_ok) y = by_offset(c[5], p.value[2], c[2], c[3]);
      break;
    case 3:
    case 5:
      if (first_ok) x = by_value(p, p.value[1], mode == 5);
      break;
    case 4:
    case 6:
      if (first_ok) y = by_value(p, p.value[1], mode == 6);
      break;
    default: break;
  }
  p.x = uint16_t(limited(x, 0, moved_x_limit));
  p.y = uint16_t(limited(y, 0, moved_y_limit));
  part_draw_state(i, s);
}

// ---- bar graph ----

void render_bar_graph(int32_t i) {
  const PartEntry& p = part_table[i];
  // The alarm limits come either from live values 3 and 4 or from fixed numbers in the
  // configuration.
  const bool alarm_addresses = p.cfg_byte[8] == 1;
  bar_graph_draw(p.x, p.y, p.width, p.height, p.picture_offset, p.picture_size, scaled(p, 0, 5, 10),
                 scaled(p, 1, 6, 11), scaled(p, 2, 7, 12), alarm_addresses ? p.value[3] : scaled(p, 3, 8, 13),
                 alarm_addresses ? p.value[4] : scaled(p, 4, 9, 14), p.cfg_byte[7], p.cfg_byte[1], p.value[2],
                 p.width, i);
}

// Length of the bar for v over low .. high of a bar `length` long.
static double bar_length(double v, double low, double high, double length) {
  // For equal limits one of these two tests holds for any number, so the division by zero isn't
  // reached. Otherwise 30 over 0 .. 100 on a length of 200 gives 60.
  if (v >= high) return length;
  if (v <= low) return 0;
  return (v - low) * length / (high - low);
}

void bar_graph_draw(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t picture_offset,
                    uint32_t picture_size, double minimum, double maximum, double reference, double low_alarm,
                    double high_alarm, int32_t alarm_colours, int32_t direction, double value, int32_t part_width,
                    int32_t i) {
  (void)part_width;
  PartEntry& p = part_table[i];
  OSSchedLock();
  if (!std::isfinite(value)) value = minimum;
  const bool vertical = direction == 0 || direction == 1;
  const int64_t along = vertical ? height : width;
  const int64_t n = int64_t(bar_length(value, minimum, maximum, double(along)));
  const double r = bar_length(reference, minimum, maximum, double(along));
  int32_t fill = 1;
  // Picture 0 is the background, 1 the normal fill, 2 the fill below the low limit and 3 above the
  // high one. The low limit is tested first and wins if both hold.
  if (alarm_colours == 1 && low_alarm > value) {
    fill = 2;
  } else if (alarm_colours == 1 && value > high_alarm) {
    fill = 3;
  }

  // The four pictures, each a quarter of the block, read only as far as the filled store
  // holds them.
  uint32_t filled = 0;
  const uint16_t* store = part_picture_store(i, &filled);
  const uint64_t quarter = picture_size / 4;
  const uint64_t cells = uint64_t(width > 0 ? width : 0) * uint64_t(height > 0 ? height : 0);
  // Pixels take two bytes, so a quarter must hold twice the cell count and the offset must be
  // even. If not, nothing is drawn, but the value still counts as shown.
  const bool pictures_held = width > 0 && height > 0 && picture_offset % 2 == 0 && quarter >= 2 * cells &&
                             uint64_t(picture_offset) + 4 * quarter <= filled;
  if (pictures_held) {
    // The store is indexed in 16-bit units, so the byte offset is halved: offset 1000 with
    // quarters of 800 puts picture 2 at 1300.
    auto picture = [&](int32_t k) { return store + (picture_offset + uint64_t(k) * quarter) / 2; };
    for (int32_t row = 0; row < height; ++row) {
      lcd_put_row(x, uint32_t(y + row), picture(0) + int64_t(row) * width, uint32_t(width), i);
    }
    // The fill as rows or columns [from, to) of the bar; the ends set by the reference
    // are truncated where they fall.
    int64_t from = 0, to = 0;
    const double a = double(along);
    const bool from_reference = p.cfg_byte[2] == 1;
    const bool from_end = direction == 0 || direction == 2;  // up from the bottom, left from the right
    // Without a reference the fill starts at the bar's own end; otherwise it spans reference and
    // value. On a bar of 100 filled from the left with reference 40, a length of 70 fills 40 .. 69
    // and one of 20 fills 20 .. 39.
    if (!from_reference) {
      from = from_end ? along - n : 0;
      to = from_end ? along : n;
    } else if (value > reference) {
      from = from_end ? along - n : int64_t(r);
      to = from_end ? int64_t(std::trunc(a - r - 1)) + 1 : n;
    } else {
      from = from_end ? int64_t(a - r) : n;
      to = from_end ? along - n : int64_t(std::trunc(r - 1)) + 1;
    }
    // Keeps the fill inside the picture; a range that comes out empty or backwards draws nothing.
    from = limited(from, 0, along);
    to = limited(to, 0, along);
    const uint16_t* f = picture(fill);
    if (vertical) {
      for (int64_t row = from; row < to; ++row) {
        // The fill picture is uncovered in place, not stretched: screen row and picture row are
        // the same.
        lcd_put_row(x, uint32_t(y + row), f + row * width, uint32_t(width), i);
      }
    } else if (from < to) {
      for (int32_t row = 0; row < height; ++row) {
        lcd_put_row(int32_t(x + from), uint32_t(y + row), f + int64_t(row) * width + from, uint32_t(to - from), i);
      }
    }
  }
  p.last[2] = p.value[2];
  OSSchedUnlock();
}

// ---- flow block ----

void render_flow_block(int32_t i) {
  PartEntry& p = part_table[i];
  // At value 0 the flow stands still, and only a redraw request gets past here.
  if (p.redraw == 0 && p.value[2] == 0) return;
  const uint8_t speed = p.cfg_byte[7];
  // The count must reach 8 for the next phase: speed 0 draws on every second pass, speed 2 on
  // every eighth, the others on every fourth.
  p.cfg_byte[8] = uint8_t(p.cfg_byte[8] + (speed == 0 ? 4 : speed == 2 ? 1 : 2));
  if (p.redraw == 1) {
    // A redraw request fills the count, so the block is drawn in this pass; a stopped flow also
    // goes back to phase 0.
    p.cfg_byte[8] = 8;
    if (p.value[2] == 0) p.cfg_int[3] = 0;
  }
  p.redraw = 0;
  // cfg_byte[9] marks that the first pass is done; that pass draws without waiting for the count.
  if (p.cfg_byte[9] == 0) {
    p.cfg_byte[9] = 1;
  } else if (p.cfg_byte[8] < 8) {
    return;
  }
  // Every phase drawn starts a new count, the first one too.
  p.cfg_byte[8] = 0;
  if (p.cfg_byte[0] > 1 || p.cfg_byte[2] > 1) return;
  int32_t& phase = p.cfg_int[3];
  if (phase < 0 || phase > 2) phase = 0;
  part_draw_state(i, phase);
  // Set for the next drawing. The phases run 0, 1, 2 or 0, 2, 1; adding 2 steps back by one
  // without going negative.
  phase = p.cfg_byte[2] == 0 ? (phase + 1) % 3 : (phase + 2) % 3;
}
