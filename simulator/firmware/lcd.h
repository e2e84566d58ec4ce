// The pixel layer of the panel: two 480 x 320 RGB565 frame buffers, the cell mapping of
// a point for landscape and portrait panels, the colour conversions and the hand-over of
// the shown frame to the host display.
//
// Both buffers are column-major (cell = column * 320 + row index) and the row index runs
// opposite to y; see lcd_put_pixel for the exact mapping. Every drawing primitive ends in
// lcd_put_pixel (back buffer, or the front buffer in direct mode) or lcd_put_pixel_front.
#pragma once
#include <cstdint>

enum {
  lcd_columns = 480,
  lcd_rows = 320,
  lcd_cells = lcd_columns * lcd_rows,
  // Owners above this value are never turned in portrait orientation.
  lcd_owner_turn_limit = 250,
};

// Owners: who draws. Part renderers pass their part index.
enum {
  lcd_owner_background = 0,
  lcd_owner_cursor = 1,
  lcd_owner_portrait_keypad = 220,
  lcd_owner_system = 300,
  lcd_owner_overlay = 500,
};

extern uint16_t lcd_back_buffer[lcd_cells];
extern uint16_t lcd_front_buffer[lcd_cells];
extern uint8_t lcd_back_dirty;     // 1 when the back buffer changed since the last present
extern int32_t lcd_direct_mode;    // 1: lcd_put_pixel draws into the front buffer
extern uint8_t portrait_mode;      // 1: the project runs in portrait orientation

// One cell; points outside the display are dropped (negative coordinates arrive as large
// unsigned numbers). Sets lcd_back_dirty after a back-buffer write.
void lcd_put_pixel(uint32_t x, uint32_t y, uint32_t value, int32_t owner);
// The same, always into the front buffer; never touches lcd_back_dirty.
void lcd_put_pixel_front(uint32_t x, uint32_t y, uint32_t value, int32_t owner);
// The back-buffer cell that lcd_put_pixel would write for owner 0; 0 for a dropped point.
uint16_t lcd_get_pixel(uint32_t x, uint32_t y);
// lcd_put_pixel for owner 0.
void lcd_plot(uint32_t x, uint32_t y, uint32_t value);

// One display row in one pass: cells[k] goes where lcd_put_pixel (x + k, y, cells[k],
// owner) would put it, for k = 0 .. count - 1, with the same drops, the same cells (x 0
// and x 1 share a cell, the later one wins) and the same dirty flag. The "_front" twin
// writes as lcd_put_pixel_front does.
void lcd_put_row(int32_t x, uint32_t y, const uint16_t* cells, uint32_t count, int32_t owner);
void lcd_put_row_front(int32_t x, uint32_t y, const uint16_t* cells, uint32_t count, int32_t owner);
// The cells x0 .. x1 of row y (both ends included, in either order) in one value.
void lcd_fill_row(int32_t x0, int32_t x1, uint32_t y, uint16_t value, int32_t owner);
void lcd_fill_row_front(int32_t x0, int32_t x1, uint32_t y, uint16_t value, int32_t owner);
// Rows y0 .. y1 (nothing when y0 > y1), each lcd_fill_row (x0, x1, y, value, owner), in
// one pass over the buffer.
void lcd_fill_block(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint16_t value, int32_t owner);
void lcd_fill_block_front(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint16_t value, int32_t owner);

// 24-bit colour (red in bits 0..7, green 8..15, blue 16..23) to RGB565, truncating.
uint16_t colour_to_rgb565(uint32_t colour);
void rgb565_split(uint16_t value, uint8_t* red, uint8_t* green, uint8_t* blue);
uint16_t rgb565_pack(uint8_t red, uint8_t green, uint8_t blue);
// 0.299 r + 0.587 g + 0.114 b, clamped to 0..255 and truncated.
int rgb_luminance(uint8_t red, uint8_t green, uint8_t blue);

// Presenting: the black line at column 479 for owner 500, then the back buffer is copied
// over the front buffer. The caller hands the front buffer over and clears lcd_back_dirty.
void lcd_present();
// Hands the whole front buffer to the host display one row index at a time (0..319, each
// row columns 0..479), then tells the host the frame is complete.
void lcd_flush_to_host();

// Test and restart support: both buffers black, flags cleared, landscape.
void lcd_reset();
