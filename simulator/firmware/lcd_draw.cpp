// Lines, rectangles, circles, gradient frames and the pen.
//
// Coordinates are signed 32-bit and may lie anywhere: points off the display are dropped
// by the pixel layer. Loops are limited to the steps that can reach the display, so a
// line or rectangle spanning the whole 32-bit range costs no more than one across the
// screen and draws the same pixels.
#include "simulator/firmware/lcd_draw.h"

#include <cmath>

#include "simulator/firmware/lcd.h"

int32_t pen_x = 0;
int32_t pen_y = 0;

using plot_fn = void (*)(uint32_t x, uint32_t y, uint32_t value, int32_t owner);

// Largest circle radius drawn; no panel shape comes near it, and it keeps the midpoint
// loop short for nonsense radii.
static const int32_t circle_radius_limit = 65535;
// Widest pen dab; a dab this wide already covers the screen from any point on it.
static const int32_t pen_width_limit = 1024;

static inline uint32_t coord(int64_t v) { return uint32_t(v); }

// Integer Bresenham, both end points included. The major axis is x when |dx| >= |dy|.
// Steps before the major coordinate reaches the display are skipped in one jump with
// the error they would have accumulated; the walk stops once it has left the display.
static void bresenham(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t value, int32_t owner,
                      plot_fn plot) {
  int64_t dx = int64_t(x1) - x0;
  int64_t dy = int64_t(y1) - y0;
  bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  int64_t major = x_major ? x0 : y0;
  int64_t minor = x_major ? y0 : x0;
  int64_t major_end = x_major ? x1 : y1;
  int64_t big = x_major ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
  int64_t small = x_major ? (dy < 0 ? -dy : dy) : (dx < 0 ? -dx : dx);
  int64_t major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  int64_t minor_step = (x_major ? dy : dx) < 0 ? -1 : 1;
  int64_t limit = x_major ? lcd_columns : lcd_rows;
  int64_t err = small - big / 2;

  // Jump to the first step whose major coordinate lies on the display.
  int64_t skip = 0;
  if (major_step > 0 && major < 0) skip = -major;
  if (major_step < 0 && major >= limit) skip = major - (limit - 1);
  if (skip > big) return;  // never reaches the display
  if (skip > 0 && big > 0) {
    // After k steps the error is e0 + k*small - big*m with m minor steps, and it always
    // lies in (small - big, small]; that fixes m.
    __int128 s = __int128(err) + __int128(skip) * small;
    __int128 num = s - small;
    __int128 m = num > 0 ? (num + big - 1) / big : -((-num) / big);
    major += major_step * skip;
    minor += minor_step * int64_t(m);
    err = int64_t(s - m * big);
  }
  for (;;) {
    if (major_step > 0 ? major > major_end : major < major_end) break;
    if (major_step > 0 ? major >= limit : major < 0) break;  // left the display for good
    if (x_major) {
      plot(coord(major), coord(minor), value, owner);
    } else {
      plot(coord(minor), coord(major), value, owner);
    }
    if (err > 0) {
      minor += minor_step;
      err -= big;
    }
    major += major_step;
    err += small;
  }
}

void lcd_draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner) {
  bresenham(x0, y0, x1, y1, colour_to_rgb565(colour), owner, lcd_put_pixel);
}

void lcd_draw_line_front(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner) {
  bresenham(x0, y0, x1, y1, colour_to_rgb565(colour), owner, lcd_put_pixel_front);
}

// Rows off the display draw nothing: the count is of the rows that reach it.
static int32_t rows_on_display(int32_t y0, int32_t y1) {
  int64_t first = y0 < 0 ? 0 : y0;
  int64_t last = y1 >= lcd_rows ? lcd_rows - 1 : y1;
  return last < first ? 0 : int32_t(last - first + 1);
}

int32_t lcd_fill_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner) {
  lcd_fill_block(x0, x1, y0, y1, colour_to_rgb565(colour), owner);
  return rows_on_display(y0, y1);
}

int32_t lcd_fill_rect_front(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner) {
  lcd_fill_block_front(x0, x1, y0, y1, colour_to_rgb565(colour), owner);
  return rows_on_display(y0, y1);
}

int32_t lcd_draw_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner) {
  uint16_t value = colour_to_rgb565(colour);
  bresenham(x0, y0, x1, y0, value, owner, lcd_put_pixel);
  bresenham(x1, y0, x1, y1, value, owner, lcd_put_pixel);
  bresenham(x0, y1, x1, y1, value, owner, lcd_put_pixel);
  bresenham(x0, y0, x0, y1, value, owner, lcd_put_pixel);
  return 4;
}

static inline void put(int64_t x, int64_t y, uint16_t value, int32_t owner) {
  if (x < 0 || y < 0 || x >= lcd_columns || y >= lcd_rows) return;
  lcd_put_pixel(uint32_t(x), uint32_t(y), value, owner);
}

void lcd_draw_circle(int32_t cx, int32_t cy, int32_t radius, uint32_t colour, int32_t owner) {
  if (radius > circle_radius_limit) return;
  uint16_t value = colour_to_rgb565(colour);
  int64_t r = radius;
  int64_t i = 0;
  int64_t d = 1 - r;
  while (i <= r) {
    put(cx + i, cy + r, value, owner);
    put(cx + r, cy + i, value, owner);
    put(cx - r, cy + i, value, owner);
    put(cx - i, cy + r, value, owner);
    put(cx - i, cy - r, value, owner);
    put(cx - r, cy - i, value, owner);
    put(cx + r, cy - i, value, owner);
    put(cx + i, cy - r, value, owner);
    if (d < 0) {
      d += 2 * i + 3;
    } else {
      d += 2 * (i - r) + 5;
      --r;
    }
    ++i;
  }
}

void lcd_fill_circle(int32_t cx, int32_t cy, int32_t radius, uint32_t colour, int32_t owner) {
  uint16_t value = colour_to_rgb565(colour);
  int64_t r = radius;
  int64_t first = int64_t(cx) - r;
  int64_t last = int64_t(cx) + r;
  if (first < 0) first = 0;
  if (last >= lcd_columns) last = lcd_columns - 1;
  for (int64_t x = first; x <= last; ++x) {
    int64_t off = int64_t(cx) - x;
    int64_t s = int64_t(std::sqrt(double(r) * double(r) - double(off) * double(off)));
    int64_t top = cy - s;
    int64_t bottom = cy + s - 1;
    if (top < 0) top = 0;
    if (bottom >= lcd_rows) bottom = lcd_rows - 1;
    for (int64_t y = top; y <= bottom; ++y) lcd_put_pixel(uint32_t(x), uint32_t(y), value, owner);
  }
}

// A span lo..hi (either order) of one axis cut to -1 .. limit: the cut-off points would
// be dropped by the pixel layer anyway, and what is left fits 32 bits. False when the
// span misses the display.
static bool clip_span(int64_t lo, int64_t hi, int64_t limit, int32_t* from, int32_t* to) {
  if (lo > hi) {
    int64_t t = lo;
    lo = hi;
    hi = t;
  }
  if (hi < 0 || lo >= limit) return false;
  *from = int32_t(lo < -1 ? -1 : lo);
  *to = int32_t(hi > limit ? limit : hi);
  return true;
}

// One side of the gradient frame, in 64 bits so that no sum of a coordinate and a length
// overflows. Steps whose line lies wholly off the display are skipped; the grey mask of
// each step depends only on its number.
static void shade_side(int64_t x, int64_t y, int64_t p, int64_t q, uint32_t colour, int32_t side, int32_t owner,
                       plot_fn plot) {
  if (side < lcd_side_bottom || side > lcd_side_left) return;
  bool horizontal = side == lcd_side_bottom || side == lcd_side_top;
  int64_t thickness = horizontal ? q : p;
  int64_t length = horizontal ? p : q;
  if (thickness < 1) return;
  // Steps run outwards for bottom and right, inwards for top and left.
  bool outward = side == lcd_side_bottom || side == lcd_side_right;
  int64_t base = horizontal ? y : x;
  int64_t limit = horizontal ? lcd_rows : lcd_columns;
  int64_t sign = outward ? 1 : -1;
  // Line of step i sits at base + sign * i on its axis; keep the i that land on screen.
  int64_t lo = 1, hi = thickness;
  if (sign > 0) {
    if (-base > lo) lo = -base;
    if (limit - 1 - base < hi) hi = limit - 1 - base;
  } else {
    if (base - (limit - 1) > lo) lo = base - (limit - 1);
    if (base < hi) hi = base;
  }
  for (int64_t k = 0; k <= hi - lo; ++k) {
    int64_t i = outward ? lo + k : hi - k;
    uint32_t g = uint32_t(i * 255 / thickness);
    uint16_t value = colour_to_rgb565(colour & (g | g << 8 | g << 16));
    int32_t at = int32_t(base + sign * i);
    int32_t from, to;
    if (horizontal) {
      if (clip_span(x - i, x + length + i, lcd_columns, &from, &to)) bresenham(from, at, to, at, value, owner, plot);
    } else {
      if (clip_span(y - i, y + i + length, lcd_rows, &from, &to)) bresenham(at, from, at, to, value, owner, plot);
    }
  }
}

void lcd_draw_shade_side(int32_t x, int32_t y, int32_t p, int32_t q, uint32_t colour, int32_t side, int32_t owner) {
  shade_side(x, y, p, q, colour, side, owner, lcd_put_pixel);
}

void lcd_draw_shade_side_front(int32_t x, int32_t y, int32_t p, int32_t q, uint32_t colour, int32_t side,
                               int32_t owner) {
  shade_side(x, y, p, q, colour, side, owner, lcd_put_pixel_front);
}

static void shaded_frame(int64_t x, int64_t y, int64_t w, int64_t h, int64_t side_width, int64_t band_height,
                         uint32_t colour, int32_t owner, plot_fn plot) {
  shade_side(x, y + h, w, band_height, colour, lcd_side_bottom, owner, plot);
  shade_side(x, y, w, band_height, colour, lcd_side_top, owner, plot);
  shade_side(x, y, side_width, h, colour, lcd_side_left, owner, plot);
  shade_side(x + w, y, side_width, h, colour, lcd_side_right, owner, plot);
}

void lcd_draw_shaded_frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t side_width, int32_t band_height,
                           uint32_t colour, int32_t owner) {
  shaded_frame(x, y, w, h, side_width, band_height, colour, owner, lcd_put_pixel);
}

void lcd_draw_shaded_frame_front(int32_t x, int32_t y, int32_t w, int32_t h, int32_t side_width,
                                 int32_t band_height, uint32_t colour, int32_t owner) {
  shaded_frame(x, y, w, h, side_width, band_height, colour, owner, lcd_put_pixel_front);
}

void lcd_move_to(int32_t x, int32_t y) {
  pen_x = x;
  pen_y = y;
}

void lcd_line_to(int32_t x, int32_t y, int32_t style, int32_t width, uint32_t colour, int32_t owner) {
  if (style == lcd_style_solid && width == 1) {
    lcd_draw_line(pen_x, pen_y, x, y, colour, owner);
  } else if (style == lcd_style_solid) {
    lcd_draw_thick_line(pen_x, pen_y, x, y, colour, width, owner);
  } else if (style == lcd_style_dashed) {
    lcd_draw_dashed_line(pen_x, pen_y, x, y, colour, width, owner);
  }
  pen_x = x;
  pen_y = y;
}

// A float coordinate as the panel's truncating conversion gives it; false for one that
// would land off the display anyway (and whose conversion would not be defined).
static inline bool to_cell(float v, uint32_t limit, uint32_t* out) {
  if (!(v > -1.0f) || v >= float(limit)) return false;
  *out = uint32_t(v);
  return true;
}

static void dab(float px, float py, int32_t width, uint16_t value, int32_t owner) {
  for (int32_t a = 0; a < width; ++a) {
    float ha = float(a / 2);
    for (int32_t b = 0; b < width; ++b) {
      float hb = float(b / 2);
      const float xs[4] = {px - ha, px - ha, px + ha, px + ha};
      const float ys[4] = {py - hb, py + hb, py + hb, py - hb};
      for (int k = 0; k < 4; ++k) {
        uint32_t cx, cy;
        if (to_cell(xs[k], lcd_columns, &cx) && to_cell(ys[k], lcd_rows, &cy)) lcd_put_pixel(cx, cy, value, owner);
      }
    }
  }
}

// Vertical pen lines step along y; the steps before the display are jumped over and the
// walk ends below it.
static void vertical_dabs(int32_t x, int32_t y0, int32_t y1, float step, int32_t width,
                          uint16_t value, int32_t owner) {
  float t = float(y0 < y1 ? y0 : y1);
  float end = float(y0 < y1 ? y1 : y0);
  float margin = float(width);
  if (t < -margin) t += std::floor((-margin - t) / step) * step;
  while (t < end && t <= float(lcd_rows) + margin) {
    dab(float(x), t, width, value, owner);
    float next = t + step;
    if (next == t) break;
    t = next;
  }
}

// Thick (solid) and dashed pen lines share their dabs, slope and step; a dashed line
// leaves a gap of two widths after each dash.
static void pen_stroke(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t width,
                       int32_t owner, bool dashed) {
  if (width < 1) return;
  if (width > pen_width_limit) width = pen_width_limit;
  uint16_t value = colour_to_rgb565(colour);
  if (x0 == x1) {
    vertical_dabs(x0, y0, y1, dashed ? 2.0f * float(width) : 0.6f * float(width), width, value, owner);
    return;
  }
  float slope = float(double(y0) - y1) / float(double(x0) - x1);
  float step = float(std::fabs(double(x0) - x1)) / 50.0f * float(width) / 4.0f;
  float s = float(x0 < x1 ? x0 : x1);  // start of the current dash
  float t = s;
  float end = float(x0 < x1 ? x1 : x0);
  while (t < end) {
    // The y of every dab is computed from the first end point, not from the dash start.
    dab(t, (t - float(x0)) * slope + float(y0), width, value, owner);
    if (dashed && t > s + float(width)) {
      t += 2.0f * float(width);
      s = std::trunc(t);
    }
    float next = t + step;
    if (next == t) break;
    t = next;
  }
}

void lcd_draw_thick_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t width,
                         int32_t owner) {
  pen_stroke(x0, y0, x1, y1, colour, width, owner, false);
}

void lcd_draw_dashed_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t width,
                          int32_t owner) {
  pen_stroke(x0, y0, x1, y1, colour, width, owner, true);
}
