// The LCD pixel sink: the host copy of the firmware's front buffer (see host_display.h).
#include "simulator/firmware/host_display.h"

#include <atomic>
#include <cstdlib>

// Keeps one heap buffer of 32-bit pixels, which the put functions fill with converted colours and
// the display side reads through a plain pointer. Pointer and size change together on allocation
// and release, and a null pointer makes every store return 0. Only the frame counter is atomic.
static uint32_t* display_pixels = nullptr;
static int display_width = 0;
static int display_height = 0;
static std::atomic<uint32_t> display_frames{0};

int lcd_width() { return host_lcd_columns; }
int lcd_height() { return host_lcd_rows; }

// Kept in this file, so the row loop converts inline (the exported function may be
// interposed in a shared build and is then always called).
static inline uint32_t rgb888_of(uint16_t value) {
  // The channels are shifted, not stretched, so full white 0xFFFF becomes 0xF8FCF8.
  uint32_t red = uint32_t((value >> 11) & 0x1F) << 3;
  uint32_t green = uint32_t((value >> 5) & 0x3F) << 2;
  uint32_t blue = uint32_t(value & 0x1F) << 3;
  return red << 16 | green << 8 | blue;
}

uint32_t rgb565_to_rgb888(uint16_t value) { return rgb888_of(value); }

int host_display_alloc(int width, int height) {
  // The old buffer goes first, so pointers fetched earlier become invalid and a failed call leaves
  // no buffer at all.
  host_display_free();
  if (width <= 0 || height <= 0) return 0;
  auto* pixels = static_cast<uint32_t*>(std::calloc(size_t(width) * size_t(height), sizeof(uint32_t)));
  if (pixels == nullptr) return 0;
  display_pixels = pixels;
  display_width = width;
  display_height = height;
  return 1;
}

void host_display_free() {
  std::free(display_pixels);
  display_pixels = nullptr;
  display_width = 0;
  display_height = 0;
}

int host_lcd_put_pixel(int column, int row, uint16_t colour) {
  if (display_pixels == nullptr) return 0;
  if (column < 0 || row < 0 || column >= display_width || row >= display_height) return 0;
  display_pixels[size_t(row) * size_t(display_width) + size_t(column)] = rgb888_of(colour);
  return 1;
}

int host_lcd_put_row(int column, int row, const uint16_t* colours, int count) {
  if (display_pixels == nullptr || colours == nullptr || row < 0 || row >= display_height) return 0;
  // 64-bit sums keep column + count from overflowing. Column -2 with 5 cells gives first 0 and end
  // 3, starts at colours[2] and returns 3.
  int64_t first = column < 0 ? 0 : column;
  int64_t end = int64_t(column) + (count < 0 ? 0 : count);
  if (end > display_width) end = display_width;
  if (first >= end) return 0;
  uint32_t* out = display_pixels + size_t(row) * size_t(display_width);
  const uint16_t* in = colours + (first - column);
  for (int64_t c = first; c < end; ++c) out[c] = rgb888_of(*in++);
  return int(end - first);
}

// The release pairs with the acquire in host_display_frame_count, so a reader that sees the new
// count also sees the rows stored before it.
void host_display_present() { display_frames.fetch_add(1, std::memory_order_release); }

const uint32_t* host_display_pixels() { return display_pixels; }
int host_display_width() { return display_width; }
int host_display_height() { return display_height; }
uint32_t host_display_frame_count() { return display_frames.load(std::memory_order_acquire); }
