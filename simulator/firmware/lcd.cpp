// The pixel layer: frame buffers, cell mapping, colour conversions, presenting.
#include "simulator/firmware/lcd.h"

#include <algorithm>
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

// Where one display row lands: the cell of point (x, y) is base + step * dec_positive(x)
// for 0 <= x < x_limit, which is the mapping of back_cell and lcd_put_pixel_front spelt
// out per row.
struct RowTarget {
  uint16_t* buffer;
  int64_t base;
  int64_t step;
  int64_t x_limit;
};

static RowTarget row_target(uint32_t y, int32_t owner, bool front) {
  const int64_t mirrored = dec_positive(lcd_rows - 1 - y);
  if (!front) {
    if (turned(owner)) return {lcd_back_buffer, mirrored * lcd_rows, 1, lcd_rows};
    return {lcd_back_buffer, mirrored, lcd_rows, lcd_columns};
  }
  if (portrait_mode != 1) return {lcd_front_buffer, mirrored, lcd_rows, lcd_columns};
  if (owner <= lcd_owner_turn_limit) return {lcd_front_buffer, int64_t(dec_positive(y)) * lcd_rows, 1, lcd_rows};
  return {lcd_front_buffer, int64_t(dec_positive(y)), lcd_rows, lcd_columns};
}

// Writes source[k * source_step] to point (x + k, y) for k = 0 .. count - 1 and returns
// the number of points that were on the display.
static int64_t row_write(int64_t x, uint32_t y, const uint16_t* source, int64_t source_step, int64_t count,
                         int32_t owner, bool front) {
  if (y >= lcd_rows || count <= 0) return 0;
  const RowTarget t = row_target(y, owner, front);
  int64_t first = x < 0 ? -x : 0;
  int64_t end = t.x_limit - x < count ? t.x_limit - x : count;
  if (first >= end) return 0;
  const int64_t drawn = end - first;
  // Points 0 and 1 share a cell: when both are written only the second one shows.
  if (x + first == 0 && first + 1 < end) ++first;
  uint16_t* out = t.buffer + t.base + t.step * int64_t(dec_positive(uint32_t(x + first)));
  const uint16_t* in = source + first * source_step;
  for (int64_t k = first; k < end; ++k) {
    *out = *in;
    out += t.step;
    in += source_step;
  }
  return drawn;
}

static void row_write_back(int64_t x, uint32_t y, const uint16_t* source, int64_t source_step, int64_t count,
                           int32_t owner) {
  const bool front = lcd_direct_mode != 0;
  if (row_write(x, y, source, source_step, count, owner, front) > 0 && !front) lcd_back_dirty = 1;
}

void lcd_put_row(int32_t x, uint32_t y, const uint16_t* cells, uint32_t count, int32_t owner) {
  row_write_back(x, y, cells, 1, count, owner);
}

void lcd_put_row_front(int32_t x, uint32_t y, const uint16_t* cells, uint32_t count, int32_t owner) {
  row_write(x, y, cells, 1, count, owner, true);
}

static void span(int32_t x0, int32_t x1, int64_t* from, int64_t* count) {
  *from = x0 < x1 ? x0 : x1;
  *count = int64_t(x0 < x1 ? x1 : x0) - *from + 1;
}

void lcd_fill_row(int32_t x0, int32_t x1, uint32_t y, uint16_t value, int32_t owner) {
  int64_t from, count;
  span(x0, x1, &from, &count);
  row_write_back(from, y, &value, 0, count, owner);
}

void lcd_fill_row_front(int32_t x0, int32_t x1, uint32_t y, uint16_t value, int32_t owner) {
  int64_t from, count;
  span(x0, x1, &from, &count);
  row_write(from, y, &value, 0, count, owner, true);
}

// A block in one value. Where a buffer column holds a display column (step lcd_rows) the
// rows y0 .. y1 are one run of cells per column, written in one go; else row by row.
static void block_fill(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint16_t value, int32_t owner, bool front) {
  if (y1 < 0 || y0 > y1 || y0 >= lcd_rows) return;
  const uint32_t top = uint32_t(y0 < 0 ? 0 : y0);
  const uint32_t bottom = uint32_t(y1 >= lcd_rows ? lcd_rows - 1 : y1);
  int64_t from, count;
  span(x0, x1, &from, &count);
  const RowTarget t = row_target(top, owner, front);
  if (t.step == 1) {
    int64_t drawn = 0;
    for (uint32_t y = top; y <= bottom; ++y) drawn += row_write(from, y, &value, 0, count, owner, front);
    if (drawn > 0 && !front) lcd_back_dirty = 1;
    return;
  }
  int64_t last = from + count - 1;
  if (from < 0) from = 0;
  if (last >= t.x_limit) last = t.x_limit - 1;
  if (from > last) return;
  // The row index of y runs against y on both landscape buffers and with it on the
  // front buffer's portrait overlays (see row_target).
  const bool mirrored = !front || portrait_mode != 1;
  const uint32_t r0 = mirrored ? dec_positive(lcd_rows - 1 - bottom) : dec_positive(top);
  const uint32_t r1 = mirrored ? dec_positive(lcd_rows - 1 - top) : dec_positive(bottom);
  for (uint32_t column = dec_positive(uint32_t(from)); column <= dec_positive(uint32_t(last)); ++column) {
    uint16_t* cell = t.buffer + size_t(column) * lcd_rows;
    std::fill(cell + r0, cell + r1 + 1, value);
  }
  if (!front) lcd_back_dirty = 1;
}

void lcd_fill_block(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint16_t value, int32_t owner) {
  block_fill(x0, x1, y0, y1, value, owner, lcd_direct_mode != 0);
}

void lcd_fill_block_front(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint16_t value, int32_t owner) {
  block_fill(x0, x1, y0, y1, value, owner, true);
}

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
  // The buffer is column-major and the host takes rows: gather a band of rows reading
  // each column's cells of the band at once, then hand the rows over.
  constexpr int band = 16;
  static_assert(lcd_rows % band == 0);
  uint16_t rows[band][lcd_columns];
  for (int first = 0; first < lcd_rows; first += band) {
    const uint16_t* in = lcd_front_buffer + first;
    for (int column = 0; column < lcd_columns; ++column, in += lcd_rows) {
      for (int k = 0; k < band; ++k) rows[k][column] = in[k];
    }
    for (int k = 0; k < band; ++k) host_lcd_put_row(0, first + k, rows[k], lcd_columns);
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
