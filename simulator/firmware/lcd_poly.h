// Smooth shapes: the anti-aliased line that blends its edge pixels with the back buffer, a
// scan-line polygon filler outlined with that line, and the five meter needle styles.
// Everything draws for owner 0 through poly_plot and reads through poly_read_pixel.
#pragma once
#include <cstdint>

struct PolyVertex {
  int32_t x, y;
};

enum { poly_max_crossings = 12 };

struct PolyCrossings {
  int32_t count;
  int32_t x[poly_max_crossings];  // ascending
};

// Results of lcd_draw_styled_line.
enum {
  needle_ok = 0,
  needle_err_outside = -1,  // an end point outside 0..480 x 0..320
  needle_err_style = -2,    // style outside 0..5
  needle_err_same = -3,     // both end points equal
};
enum { needle_plain = 0, needle_box = 1, needle_band = 2, needle_arrowhead = 3, needle_arrow = 4, needle_none = 5 };

void poly_plot(uint32_t x, uint32_t y, uint32_t value);
uint16_t poly_read_pixel(uint32_t x, uint32_t y);

// RGB565 colour; end points in the full colour, edge pixels blended.
void lcd_draw_aa_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);
void aa_line_raster(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour);

// 24-bit colour; fewer than 3 vertices draw nothing.
void lcd_fill_polygon(int32_t count, const PolyVertex* vertices, uint32_t colour);
void poly_fill(const PolyVertex* vertices, int32_t count, uint16_t colour);
void poly_hline(int32_t x0, int32_t y, int32_t x1, uint16_t colour);
void poly_crossing_insert(PolyCrossings* list, int32_t x);
void poly_vertex_crossing(int32_t x, int32_t y, int32_t dy_prev, int32_t dy_next, uint16_t colour,
                          PolyCrossings* list);
// 1 and the crossing x in *result when row y lies within the edge's y range, else 0.
int poly_edge_crossing(int32_t y, int32_t* result, PolyVertex a, PolyVertex b);
void poly_fill_crossings(int32_t y, uint16_t colour, const PolyCrossings* list);
int32_t poly_prev_other_y(const PolyVertex* vertices, int32_t index, int32_t count, int32_t y);

// Needle from the tip (x0, y0) to the centre (x1, y1); owner and extra are not used (the
// needle is drawn for owner 0).
int lcd_draw_styled_line(double x0, double y0, double x1, double y1, int32_t owner, int32_t style, uint32_t colour,
                         int32_t extra);
