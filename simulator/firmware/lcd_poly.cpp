// Anti-aliased lines, polygon fill and needle styles.
#include "simulator/firmware/lcd_poly.h"

#include <cmath>

#include "simulator/firmware/lcd.h"

// All pixel writes below end in poly_plot, and blending reads its background through
// poly_read_pixel. Neither checks coordinates, so plot64, blend and poly_hline test against the
// display before the casts to unsigned.
void poly_plot(uint32_t x, uint32_t y, uint32_t value) { lcd_plot(x, y, value); }
uint16_t poly_read_pixel(uint32_t x, uint32_t y) { return lcd_get_pixel(x, y); }

// Takes 64-bit coordinates so that sums built from extreme 32-bit end points reach the range test
// without wrapping.
static inline void plot64(int64_t x, int64_t y, uint16_t value) {
  if (x < 0 || y < 0 || x >= lcd_columns || y >= lcd_rows) return;
  poly_plot(uint32_t(x), uint32_t(y), value);
}

// Blends pixel (x, y) towards the line colour with weight t (0..255 of the background).
static void blend(int64_t x, int64_t y, uint32_t w, bool rule_a, uint8_t lr, uint8_t lg, uint8_t lb, float lline) {
  if (x < 0 || y < 0 || x >= lcd_columns || y >= lcd_rows) return;
  uint8_t br, bg, bb;
  rgb565_split(poly_read_pixel(uint32_t(x), uint32_t(y)), &br, &bg, &bb);
  float lbg = float(rgb_luminance(br, bg, bb) & 0xFF);
  bool darker_bg = lbg <= lline;
  uint32_t t = (rule_a == darker_bg) ? 255 - w : w;
  auto channel = [t](uint8_t line, uint8_t back) -> uint8_t {
    double k = double(t) / 255.0;
    if (line < back) return uint8_t(line + k * (back - line));
    return uint8_t(back + k * (line - back));
  };
  poly_plot(uint32_t(x), uint32_t(y), rgb565_pack(channel(lr, br), channel(lg, bg), channel(lb, bb)));
}

// First and last step k (1..n) at which `start + k * dir` lies in 0..limit-1.
static bool visible_steps(int64_t start, int64_t dir, int64_t n, int64_t limit, int64_t* first, int64_t* last) {
  // Step 0 is left out because the caller has already plotted the start point. With start -5, dir
  // 1, n 20 and limit 10 the result is 5..14; n = 0 gives an empty range and false.
  int64_t lo = 1, hi = n;
  if (dir > 0) {
    if (-start > lo) lo = -start;
    if (limit - 1 - start < hi) hi = limit - 1 - start;
  } else {
    if (start - (limit - 1) > lo) lo = start - (limit - 1);
    if (start < hi) hi = start;
  }
  *first = lo;
  *last = hi;
  return lo <= hi;
}

// Plots both end points in the full colour and blends two neighbouring pixels per step between
// them. Clipping the step range first keeps the loop within the display size even for end points
// billions of pixels away.
void aa_line_raster(int32_t x0_in, int32_t y0_in, int32_t x1_in, int32_t y1_in, uint16_t colour) {
  int64_t x0 = x0_in, y0 = y0_in, x1 = x1_in, y1 = y1_in;
  // Ordering the ends by y leaves only x with a variable direction, and makes a line cover the
  // same pixels whichever end is given first.
  if (y1 < y0) {
    int64_t tx = x0, ty = y0;
    x0 = x1, y0 = y1, x1 = tx, y1 = ty;
  }
  plot64(x0, y0, colour);
  int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  int64_t step = x1 < x0 ? -1 : 1;
  int64_t dy = y1 - y0;
  int64_t first, last;
  if (dy == 0 || dx == 0 || dx == dy) {
    // Horizontal, vertical and diagonal lines in the full colour; only the steps on the
    // display are walked.
    int64_t n = dy == 0 ? dx : dy;
    // Only the walked axis is clipped here; plot64 rejects the pixels that miss on the other one.
    // A line of one point has n = 0 and returns with just its start pixel.
    bool on = dy == 0 ? visible_steps(x0, step, n, lcd_columns, &first, &last)
                      : visible_steps(y0, 1, n, lcd_rows, &first, &last);
    if (!on) return;
    for (int64_t k = first; k <= last; ++k) {
      plot64(dy == 0 ? x0 + k * step : (dx == 0 ? x0 : x0 + k * step), dy == 0 ? y0 : y0 + k, colour);
    }
    return;
  }
  uint8_t lr, lg, lb;
  rgb565_split(colour, &lr, &lg, &lb);
  float lline = float(rgb_luminance(lr, lg, lb) & 0xFF);
  if (dy > dx) {
    // 16.16 fixed-point slope, below 65536 because dx < dy. For dx = 1 and dy = 4 it is 16384, so
    // steps 1, 2 and 3 stay in column x0 with w = 64, 128 and 192, shifting the colour towards the
    // next column.
    uint32_t adj = uint32_t((dx << 16) / dy) & 0xFFFF;
    // Step k moves y to y0 + k; x has moved once per wrap of the 16-bit accumulator.
    if (visible_steps(y0, 1, dy - 1, lcd_rows, &first, &last)) {
      for (int64_t k = first; k <= last; ++k) {
        uint64_t total = uint64_t(k) * adj;
        int64_t x = x0 + step * int64_t(total >> 16);
        uint32_t w = uint32_t(total & 0xFFFF) >> 8;
        blend(x, y0 + k, w, true, lr, lg, lb, lline);
        blend(x + step, y0 + k, w, false, lr, lg, lb, lline);
      }
    }
  } else {
    uint32_t adj = uint32_t((dy << 16) / dx) & 0xFFFF;
    if (visible_steps(x0, step, dx - 1, lcd_columns, &first, &last)) {
      for (int64_t k = first; k <= last; ++k) {
        uint64_t total = uint64_t(k) * adj;
        int64_t y = y0 + int64_t(total >> 16);
        uint32_t w = uint32_t(total & 0xFFFF) >> 8;
        blend(x0 + k * step, y, w, true, lr, lg, lb, lline);
        blend(x0 + k * step, y + 1, w, false, lr, lg, lb, lline);
      }
    }
  }
  // The loops stop one step short, so the exact end pixel is set here, unaffected by the
  // rounded-down slope.
  plot64(x1, y1, colour);
}

void lcd_draw_aa_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour) {
  aa_line_raster(x0, y0, x1, y1, colour);
}

// Both ends are included; x0 > x1 draws nothing.
void poly_hline(int32_t x0, int32_t y, int32_t x1, uint16_t colour) {
  if (y < 0 || y >= lcd_rows) return;
  int64_t from = x0 < 0 ? 0 : x0;
  int64_t to = x1 >= lcd_columns ? lcd_columns - 1 : x1;
  for (int64_t x = from; x <= to; ++x) poly_plot(uint32_t(x), uint32_t(y), colour);
}

// Keeps the list ascending, which the pairing in poly_fill_crossings relies on. Equal values are
// all kept, since dropping one would shift the pairs after it; once the list is full, further
// crossings are ignored.
void poly_crossing_insert(PolyCrossings* list, int32_t x) {
  if (list->count >= poly_max_crossings) return;
  int32_t i = list->count;
  while (i > 0 && list->x[i - 1] >= x) {
    list->x[i] = list->x[i - 1];
    --i;
  }
  list->x[i] = x;
  ++list->count;
}

// A crossing is recorded only when the outline passes from one side of the row to the other. At a
// peak or dip both edges lie on the same side, so a single pixel is plotted and the inside/outside
// pairing stays intact.
void poly_vertex_crossing(int32_t x, int32_t y, int32_t dy_prev, int32_t dy_next, uint16_t colour,
                          PolyCrossings* list) {
  if ((dy_prev < 0 && dy_next > 0) || (dy_prev > 0 && dy_next < 0)) {
    poly_crossing_insert(list, x);
  } else {
    plot64(x, y, colour);
  }
}

// Returns 0 and leaves result untouched when the row is outside the edge; a flat edge on the row
// yields the x of a.
int poly_edge_crossing(int32_t y, int32_t* result, PolyVertex a, PolyVertex b) {
  PolyVertex lo = a, hi = b;
  if (b.y < a.y) lo = b, hi = a;
  if (y < lo.y || y > hi.y) return 0;
  int64_t d = int64_t(hi.y) - lo.y;
  if (d == 0) {
    *result = lo.x;
    return 1;
  }
  // Both factors span 33 bits, so the product and its rounding need more than 64.
  __int128 f = __int128(int64_t(hi.x) - lo.x) * (int64_t(y) - lo.y);
  int64_t half = d / 2;
  // Adding half the divisor rounds a positive quotient to nearest: from (0,0) to (10,4) at y = 1,
  // f = 10 and (10 + 2) / 4 = 3.
  f = f > 0 ? f + half : f + 1 - half;
  __int128 x = lo.x + f / d;
  *result = x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : int32_t(x);
  return 1;
}

void poly_fill_crossings(int32_t y, uint16_t colour, const PolyCrossings* list) {
  for (int32_t i = 0; i + 1 < list->count; i += 2) poly_hline(list->x[i], y, list->x[i + 1], colour);
}

// Walks backwards past vertices lying on row y, so a flat run is judged by the edge that led into
// it. Returns y itself if no other vertex leaves the row.
int32_t poly_prev_other_y(const PolyVertex* vertices, int32_t index, int32_t count, int32_t y) {
  int32_t i = index;
  for (int32_t n = 0; n < count - 1; ++n) {
    i = i == 0 ? count - 1 : i - 1;
    if (vertices[i].y != y) return vertices[i].y;
  }
  return y;
}

// Fills row by row between paired crossings (even-odd), then draws the outline. The outline must
// come last: the spans include their end pixels and would overwrite blended edges.
void poly_fill(const PolyVertex* v, int32_t count, uint16_t colour) {
  if (v == nullptr || count < 3) return;
  int32_t ymin = v[0].y, ymax = v[0].y;
  for (int32_t i = 1; i < count; ++i) {
    if (v[i].y < ymin) ymin = v[i].y;
    if (v[i].y > ymax) ymax = v[i].y;
  }
  // Rows off the display draw nothing.
  int64_t first = ymin < 0 ? 0 : ymin;
  int64_t last = ymax >= lcd_rows ? lcd_rows - 1 : ymax;
  for (int64_t row = first; row <= last; ++row) {
    int32_t y = int32_t(row);
    PolyCrossings list{};
    for (int32_t i = 0; i < count; ++i) {
      const PolyVertex& a = v[i];
      const PolyVertex& b = v[i + 1 == count ? 0 : i + 1];
      if (a.y == y && b.y == y) {
        // A flat edge adds no crossing; the vertex that ends the run decides that. For (0,0),
        // (0,5), (10,5), (10,9) row 5 gets its crossing at x = 10, as the outline arrives from
        // above and leaves below. An edge running leftwards draws nothing here and is left to the
        // outline pass.
        poly_hline(a.x, y, b.x, colour);
      } else if (a.y == y) {
        // Only the directions of the two edges count; their differences could overflow.
        int32_t yp = poly_prev_other_y(v, i, count, y);
        if (yp != y) poly_vertex_crossing(a.x, y, yp > y ? 1 : -1, b.y > y ? 1 : b.y < y ? -1 : 0, colour, &list);
      } else if ((a.y < y && y < b.y) || (b.y < y && y < a.y)) {
        int32_t x;
        if (poly_edge_crossing(y, &x, a, b)) poly_crossing_insert(&list, x);
      }
    }
    poly_fill_crossings(y, colour, &list);
  }
  for (int32_t i = 0; i < count; ++i) {
    const PolyVertex& b = v[i + 1 == count ? 0 : i + 1];
    aa_line_raster(v[i].x, v[i].y, b.x, b.y, colour);
  }
}

void lcd_fill_polygon(int32_t count, const PolyVertex* vertices, uint32_t colour) {
  poly_fill(vertices, count, colour_to_rgb565(colour));
}

// Rounds towards zero. The value must fit an int32_t, which the range check in
// lcd_draw_styled_line ensures for the end points.
static inline int32_t trunc_coord(double v) { return int32_t(v); }

static void fill_quad(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                      uint16_t colour) {
  PolyVertex q[4] = {{trunc_coord(ax), trunc_coord(ay)},
                     {trunc_coord(bx), trunc_coord(by)},
                     {trunc_coord(cx), trunc_coord(cy)},
                     {trunc_coord(dx), trunc_coord(dy)}};
  poly_fill(q, 4, colour);
}

static void styled_line_plain(double x0, double y0, double x1, double y1, uint16_t colour) {
  lcd_draw_aa_line(trunc_coord(x0), trunc_coord(y0), trunc_coord(x1), trunc_coord(y1), colour);
}

// The line and its copy shifted by (-3, -3) form the sides, so the thickness depends on direction;
// a horizontal line covers four rows.
static void styled_line_box(double x0, double y0, double x1, double y1, uint16_t colour) {
  int32_t ax = trunc_coord(x0), ay = trunc_coord(y0), bx = trunc_coord(x1), by = trunc_coord(y1);
  PolyVertex q[4] = {{ax, ay}, {bx, by}, {bx - 3, by - 3}, {ax - 3, ay - 3}};
  poly_fill(q, 4, colour);
}

static void styled_line_band(double x0, double y0, double x1, double y1, uint16_t colour) {
  double sx = x1, sy = y1, gx = x0, gy = y0;
  if (x0 < x1) sx = x0, sy = y0, gx = x1, gy = y1;
  double l = std::hypot(x1 - x0, y1 - y0);
  double a = std::atan2(sy - gy, sx - gx);
  double d = l / 2, f = d / 7;
  double h = 0.2 * (x0 - x1), k = 0.2 * (y0 - y1);
  // Steps from s back to the midpoint, f to either side, then 0.2 of the length towards (x1, y1).
  // The widest place is thus 70% of the way from (x0, y0) and about a seventh of the length
  // across: from (10,100) to (150,100) it is near x = 108, from y = 90.5 to 109.5.
  double ax = sx - d * std::cos(a) + f * std::sin(a) + 0.5 - h;
  double ay = sy - (f * std::cos(a) + d * std::sin(a) + 0.5) - k;
  double bx = sx - d * std::cos(a) - f * std::sin(a) + 0.5 - h;
  double by = sy + f * std::cos(a) - d * std::sin(a) + 0.5 - k;
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  // Both calls trace the same outline from a different first vertex. Ends and flank points must
  // alternate, or the sides would cross.
  if (ax > sx) {
    fill_quad(sx, sy, ax, ay, gx, gy, bx, by, colour);
  } else {
    fill_quad(ax, ay, gx, gy, bx, by, sx, sy, colour);
  }
}

// The tip is at (x0, y0) and (x1, y1) is the middle of the base, so the quad is really a triangle.
// Its full base is length * tan(degrees): about 14 for length 100 at 8 degrees.
static void styled_line_arrowhead(double x0, double y0, double x1, double y1, double degrees, uint16_t colour) {
  double l = std::hypot(x1 - x0, y1 - y0);
  double a = std::atan2(y0 - y1, x0 - x1);
  double angle = degrees * 0.017453292522222223;
  float w = float(std::tan(angle) * l / 2);
  fill_quad(x0, y0, x1 - w * std::sin(a), y1 + w * std::cos(a), x1, y1, x1 + w * std::sin(a), y1 - w * std::cos(a),
            colour);
}

// The head takes the first 1/4.5 of the line and the shaft starts at its base; a length of 90
// gives a head 20 long.
static void styled_line_arrow(double x0, double y0, double x1, double y1, uint16_t colour) {
  double qx = x0 + (x1 - x0) / 4.5, qy = y0 + (y1 - y0) / 4.5;
  styled_line_arrowhead(x0, y0, qx, qy, 30.0, colour);
  styled_line_plain(qx, qy, x1, y1, colour);
}

static inline bool inside(double v, double limit) { return v >= 0.0 && v <= limit; }  // false for NaN

int lcd_draw_styled_line(double x0, double y0, double x1, double y1, int32_t owner, int32_t style, uint32_t colour,
                         int32_t extra) {
  (void)owner;
  (void)extra;
  // The limits themselves are accepted, one past the last pixel, and the pixel tests drop what
  // falls there. Position errors win over style errors, and those over equal ends.
  if (!inside(x0, lcd_columns) || !inside(x1, lcd_columns) || !inside(y0, lcd_rows) || !inside(y1, lcd_rows)) {
    return needle_err_outside;
  }
  if (style < needle_plain || style > needle_none) return needle_err_style;
  if (x0 == x1 && y0 == y1) return needle_err_same;
  uint16_t value = colour_to_rgb565(colour);
  switch (style) {
    case needle_plain: styled_line_plain(x0, y0, x1, y1, value); break;
    case needle_box: styled_line_box(x0, y0, x1, y1, value); break;
    case needle_band: styled_line_band(x0, y0, x1, y1, value); break;
    case needle_arrowhead: styled_line_arrowhead(x0, y0, x1, y1, 8.0, value); break;
    case needle_arrow: styled_line_arrow(x0, y0, x1, y1, value); break;
    // needle_none passes the style check and ends here: nothing is drawn, yet needle_ok is
    // returned.
    default: break;
  }
  return needle_ok;
}
