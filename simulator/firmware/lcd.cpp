// The pixel layer: frame buffers, cell mapping, colour conversions, presenting.
#include "simulator/firmware/lcd.h"

#include <cstring>

#include "simulator/firmware/host_display.h"
#include "simulator/firmware/lcd_draw.h"

uint16_t lcd_back_buffer[lcd_cells];
uint16_t lcd_front_buffer[lcd_cells];
uint8_t lcd_back_dirty = 0;
int32_t lcd_direct_mode = 0;
uint8_t portrait_mode = 0;

static inline uint32_t dec_positive(uint32_t v) { return v > 0 ? v - 1 : v; }

static inline bool turned(int32_t owner) { return portrait_mode == 1 && owner <= lcd_owner_turn_limit; }

// Cell index of a back-buffer point, or -1 when the point is dropped.
static inline int32_t back_cell(uint32_t x, uint32_t y, int32_t owner) {
  if (x >= lcd_columns || y >= lcd_rows) return -1;
  uint32_t r = lcd_rows - 1 - y;
  if (!turned(owner)) {
    return int32_t(dec_positive(x) * lcd_rows + dec_positive(r));
  }
  if (x >= lcd_rows) return -1;
  // The point is turned: the old row becomes the column.
  return int32_t(dec_positive(r) * lcd_rows + dec_positive(x));
}

void lcd_put_pixel(uint32_t x, uint32_t y, uint32_t value, int32_t owner) {
  if (x >= lcd_columns || y >= lcd_rows) return;
  if (lcd_direct_mode != 0) {
    lcd_put_pixel_front(x, y, value, owner);
    return;
  }
  int32_t cell = back_cell(x, y, owner);
  if (cell < 0) return;
  lcd_back_buffer[cell] = uint16_t(value);
  lcd_back_dirty = 1;
}

void lcd_put_pixel_front(uint32_t x, uint32_t y, uint32_t value, int32_t owner) {
  if (x >= lcd_columns || y >= lcd_rows) return;
  uint32_t column;
  uint32_t row;
  if (portrait_mode != 1) {
    column = dec_positive(x);
    row = dec_positive(lcd_rows - 1 - y);
  } else if (owner <= lcd_owner_turn_limit) {
    if (x >= lcd_rows) return;
    column = dec_positive(y);
    row = dec_positive(x);
  } else {
    // Portrait overlays: the front-buffer writer does not mirror the row.
    column = dec_positive(x);
    row = dec_positive(y);
  }
  lcd_front_buffer[column * lcd_rows + row] = uint16_t(value);
}

uint16_t lcd_get_pixel(uint32_t x, uint32_t y) {
  int32_t cell = back_cell(x, y, lcd_owner_background);
  return cell < 0 ? 0 : lcd_back_buffer[cell];
}

void lcd_plot(uint32_t x, uint32_t y, uint32_t value) { lcd_put_pixel(x, y, value, lcd_owner_background); }

uint16_t colour_to_rgb565(uint32_t colour) {
  uint32_t red = (colour >> 3) & 0x1F;
  uint32_t green = (colour >> 10) & 0x3F;
  uint32_t blue = (colour >> 19) & 0x1F;
  return uint16_t(red << 11 | green << 5 | blue);
}

void rgb565_split(uint16_t value, uint8_t* red, uint8_t* green, uint8_t* blue) {
  *red = uint8_t(((value >> 11) & 31) << 3);
  *green = uint8_t(((value >> 5) & 63) << 2);
  *blue = uint8_t((value & 31) << 3);
}

uint16_t rgb565_pack(uint8_t red, uint8_t green, uint8_t blue) {
  return uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

int rgb_luminance(uint8_t red, uint8_t green, uint8_t blue) {
  float l = float(0.299 * red + 0.587 * green + 0.114 * blue);
  if (l > 255.0f) l = 255.0f;
  if (l < 0.0f) l = 0.0f;
  return int(l);
}

void lcd_present() {
  lcd_draw_line(lcd_columns - 1, 0, lcd_columns - 1, lcd_rows - 1, 0, lcd_owner_overlay);
  std::memcpy(lcd_front_buffer, lcd_back_buffer, sizeof lcd_front_buffer);
}

void lcd_flush_to_host() {
  for (int row = 0; row < lcd_rows; ++row) {
    for (int column = 0; column < lcd_columns; ++column) {
      host_lcd_put_pixel(column, row, lcd_front_buffer[column * lcd_rows + row]);
    }
  }
  host_display_present();
}

void lcd_reset() {
  std::memset(lcd_back_buffer, 0, sizeof lcd_back_buffer);
  std::memset(lcd_front_buffer, 0, sizeof lcd_front_buffer);
  lcd_back_dirty = 0;
  lcd_direct_mode = 0;
  portrait_mode = 0;
}
