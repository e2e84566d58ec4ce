// Integer drawing primitives of the panel: one-pixel lines, rectangles, circles and discs,
// the 3D gradient frame of keypads and system screens, and the pen with its thin, thick
// and dashed styles. Colours are 24-bit (red in the low byte); every primitive converts
// its colour once and leaves clipping to the pixel layer. The "_front" twins draw straight
// into the front buffer.
#pragma once
#include <cstdint>

extern int32_t pen_x;
extern int32_t pen_y;

// Pen styles of lcd_line_to.
enum { lcd_style_solid = 0, lcd_style_dashed = 1 };

void lcd_draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner);
void lcd_draw_line_front(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner);
// Rows y0..y1 (nothing when y0 > y1), each a line from x0 to x1.
int32_t lcd_fill_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner);
int32_t lcd_fill_rect_front(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner);
// Top, right, bottom, left.
int32_t lcd_draw_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t owner);
void lcd_draw_circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t owner);
void lcd_fill_circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour, int32_t owner);

// Gradient frame outside the rectangle x..x+w, y..y+h: darkest next to the rectangle.
void lcd_draw_shaded_frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t side_width,
                           int32_t band_height, uint32_t colour, int32_t owner);
void lcd_draw_shaded_frame_front(int32_t x, int32_t y, int32_t w, int32_t h, int32_t side_width,
                                 int32_t band_height, uint32_t colour, int32_t owner);
// Sides of the frame.
enum { lcd_side_bottom = 1, lcd_side_top = 2, lcd_side_right = 3, lcd_side_left = 4 };
// For bottom and top p is the length and q the thickness; for right and left p is the
// thickness and q the length. Other sides draw nothing.
void lcd_draw_shade_side(int32_t x, int32_t y, int32_t p, int32_t q, uint32_t colour, int32_t side, int32_t owner);
void lcd_draw_shade_side_front(int32_t x, int32_t y, int32_t p, int32_t q, uint32_t colour, int32_t side,
                               int32_t owner);

void lcd_move_to(int32_t x, int32_t y);
// Line from the pen in a style (solid width 1: thin line; solid other widths: thick;
// dashed), then the pen moves to (x, y) whatever was drawn.
void lcd_line_to(int32_t x, int32_t y, int32_t style, int32_t width, uint32_t colour, int32_t owner);
// Lines of square dabs of side 2 * floor((width - 1) / 2) + 1. A width below 1 draws
// nothing.
void lcd_draw_thick_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t width,
                         int32_t owner);
void lcd_draw_dashed_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t width,
                          int32_t owner);
