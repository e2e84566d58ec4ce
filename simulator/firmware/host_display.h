// The LCD pixel sink of the simulator: where the firmware's frame buffer goes to be shown.
//
// The firmware draws 480 x 320 RGB565 cells into its own front buffer and hands the whole
// buffer to the host row by row (row index 0 to 319) with host_lcd_put_row, then calls
// host_display_present once to say the frame is complete.
// The host keeps the picture as 32-bit 0x00RRGGBB pixels with rows stored bottom-up
// (buffer row 0 is the bottom line of the shown picture, the layout of a bottom-up DIB):
// front-buffer row index r lands in buffer row r. The window and the headless frame
// writer read the buffer through host_display_pixels.
//
// The buffer is written by the firmware and read by the display side without a lock; a
// shown frame may be partly updated, as on the panel.
#pragma once
#include <cstdint>

// Panel size the firmware draws at.
enum { host_lcd_columns = 480, host_lcd_rows = 320 };

int lcd_width();   // 480
int lcd_height();  // 320

// 16-bit RGB565 to 0x00RRGGBB; the low bits of each channel are not replicated.
uint32_t rgb565_to_rgb888(uint16_t value);

// Allocates the display buffer (width x height pixels, all black), replacing an existing
// one. Returns 1, or 0 when the size is not positive or memory is short.
int host_display_alloc(int width, int height);
void host_display_free();

// Stores one cell; column < width and row < height of the buffer. Returns 1, or 0
// without writing when no buffer is allocated or the cell lies outside it.
int host_lcd_put_pixel(int column, int row, uint16_t colour);
// Stores `count` cells of one row from `column` on, colours[0] first; the part of the
// span outside the buffer is dropped. Returns the number of cells stored (0 without a
// buffer).
int host_lcd_put_row(int column, int row, const uint16_t* colours, int count);

// Marks the end of a frame handed over with host_lcd_put_row: raises the frame count
// that the display side watches (the headless writer saves a frame when it changes).
void host_display_present();

// Read side. Pixels are null while no buffer is allocated.
const uint32_t* host_display_pixels();
int host_display_width();
int host_display_height();
// Number of frames presented since the program started (never reset).
uint32_t host_display_frame_count();
