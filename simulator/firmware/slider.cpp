// The slider (kind 82): its touch, its drag and its knob (see touch_actions.h and
// part_renderers.h). The entry as the page loader fills it:
//   cfg_byte[0]      data type
//   cfg_byte[1]      direction: 0 up, 1 down, 2 left, 3 right (the end the maximum lies at)
//   cfg_byte[3]      divisions of its scale (0: no scale shown)
//   cfg_int[0..5]    minimum and maximum: magnitudes 0 and 1, decimals 2 and 3, signs 4, 5
//   cfg_int[6..9]    the knob's rectangle in picture 1 (x, y, width, height on the display)
//   cfg_int[10..13]  the track's rectangle; a track of no length stands for the part's
//   slot 1           the word written (written only), slot 2 the same word read
#include <cmath>

#include "platform/rt_kernel.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"
#include "simulator/firmware/write_requests.h"

namespace {

// The slider that keeps the finger, the page it is on, the value it wrote last and the
// host's point it last took (the press leaves it turned in portrait: only a new point
// from the host is a move).
struct SliderHold {
  int32_t part = -1;
  uint8_t screen = 0, window = 0, window_open = 0;
  double written = 0;
  int32_t host_x = 0, host_y = 0;
};

}  // namespace

static SliderHold slider_hold;

static bool slider_upright(const PartEntry& p) { return p.cfg_byte[1] == 0 || p.cfg_byte[1] == 1; }
// Up and left have their minimum at the far end of the track (bottom, right).
static bool slider_from_far_end(const PartEntry& p) { return p.cfg_byte[1] == 0 || p.cfg_byte[1] == 2; }

static double slider_low(const PartEntry& p) {
  return scaled_from_int(uint32_t(p.cfg_int[0]), uint32_t(p.cfg_int[2]), uint8_t(p.cfg_int[4]));
}
static double slider_high(const PartEntry& p) {
  return scaled_from_int(uint32_t(p.cfg_int[1]), uint32_t(p.cfg_int[3]), uint8_t(p.cfg_int[5]));
}

// Where the track starts on its axis and how long it is.
static void slider_track(const PartEntry& p, double* start, double* length) {
  const bool upright = slider_upright(p);
  const int32_t at = upright ? p.cfg_int[11] : p.cfg_int[10];
  const int32_t span = upright ? p.cfg_int[13] : p.cfg_int[12];
  if (span > 0) {
    *start = at;
    *length = span;
  } else {
    *start = upright ? p.y : p.x;
    *length = upright ? p.height : p.width;
  }
  if (*length < 1) *length = 1;
}

// The value of the range that a point stands for.
static double slider_value_at(const PartEntry& p, int32_t x, int32_t y) {
  double start = 0, length = 1;
  slider_track(p, &start, &length);
  double share = ((slider_upright(p) ? y : x) - start) / length;
  share = share < 0.0 ? 0.0 : share > 1.0 ? 1.0 : share;
  if (slider_from_far_end(p)) share = 1.0 - share;
  if (p.cfg_byte[3] > 0) share = std::round(share * p.cfg_byte[3]) / p.cfg_byte[3];
  const double low = slider_low(p), high = slider_high(p);
  double v = low + share * (high - low);
  if (p.cfg_byte[0] != data_type_float) v = std::round(v);
  // Within the range whichever way round it was set.
  const double least = low < high ? low : high, most = low < high ? high : low;
  return v < least ? least : v > most ? most : v;
}

static void slider_write(int32_t part, double v) {
  const int32_t t = part_table[part].cfg_byte[0];
  double x = v;
  if (t == data_type_bcd16 || t == data_type_bcd32) x = bcd_from_value(x);
  OSSchedLock();
  value_bytes_of(t, t == data_type_float ? x : entry_in_range(t, x));
  slot_write(part, part_slot_write, x, data_type_words(t), t);
  OSSchedUnlock();
  slider_hold.written = v;
}

void slider_action(int32_t part) {
  if (part < 0 || part >= page_max_parts) return;
  const PartEntry& p = part_table[part];
  if (p.cfg_byte[0] > data_type_float) return;
  slider_write(part, slider_value_at(p, touch_point.x, touch_point.y));
  slider_hold.part = part;
  slider_hold.screen = current_screen;
  slider_hold.window = current_window;
  slider_hold.window_open = window_open;
  slider_hold.host_x = touch_press_point.x;
  slider_hold.host_y = touch_press_point.y;
}

void slider_drag() {
  SliderHold& h = slider_hold;
  if (h.part < 0) return;
  // The finger left, or another page came under it.
  if (touch_pressed == 0 || h.screen != current_screen || h.window_open != window_open ||
      (window_open == 1 && h.window != current_window) || part_table[h.part].kind != part_kind_slider) {
    h.part = -1;
    return;
  }
  // Held to the LCD and turned as a press is (touch_point_read, touch_point_turn_portrait),
  // leaving the host's point as it is.
  int32_t x = touch_press_point.x, y = touch_press_point.y;
  if (x == h.host_x && y == h.host_y) return;
  h.host_x = x;
  h.host_y = y;
  x = x < 0 ? 0 : x > lcd_columns ? int32_t(lcd_columns) : x;
  y = y < 0 ? 0 : y > lcd_rows ? int32_t(lcd_rows) : y;
  touch_point = portrait_mode == 1 ? TouchPoint{int32_t(lcd_rows) - y, x} : TouchPoint{x, y};
  const double v = slider_value_at(part_table[h.part], touch_point.x, touch_point.y);
  if (v != h.written) slider_write(h.part, v);
}

void render_slider(int32_t i) {
  PartEntry& p = part_table[i];
  const double v = p.value[2];
  p.last[2] = v;
  part_draw_state(i, 0);
  // The knob of picture 1, cut at its compiled place.
  const uint32_t size = part_state_size(i);
  uint32_t filled = 0;
  const uint16_t* store = part_picture_store(i, &filled);
  const uint64_t second = uint64_t(p.picture_offset) + size;
  if (size == 0 || p.width == 0 || second % 2 != 0 || second + size > filled) return;
  // Wide numbers: a damaged record may hold any rectangle.
  const int64_t w = p.width, held = int64_t(size / 2 / uint32_t(w)), rows = held < p.height ? held : p.height;
  const int64_t kx = int64_t(p.cfg_int[6]) - p.x, ky = int64_t(p.cfg_int[7]) - p.y;
  const int64_t kw = p.cfg_int[8], kh = p.cfg_int[9];
  if (kw <= 0 || kh <= 0 || kx < 0 || ky < 0 || kx + kw > w || ky + kh > rows) return;
  // The knob's middle at the value's place along the track, the knob kept on the part.
  const double low = slider_low(p), high = slider_high(p);
  double share = high == low || !std::isfinite(v) ? 0.0 : (v - low) / (high - low);
  share = share < 0.0 ? 0.0 : share > 1.0 ? 1.0 : share;
  if (slider_from_far_end(p)) share = 1.0 - share;
  double start = 0, length = 1;
  slider_track(p, &start, &length);
  int64_t to_x = p.x + kx, to_y = p.y + ky;
  const int64_t middle = int64_t(std::llround(start + share * length));
  if (slider_upright(p)) {
    to_y = middle - kh / 2;
    to_y = to_y < p.y ? p.y : to_y + kh > p.y + rows ? p.y + rows - kh : to_y;
  } else {
    to_x = middle - kw / 2;
    to_x = to_x < p.x ? p.x : to_x + kw > p.x + w ? p.x + w - kw : to_x;
  }
  const uint16_t* cells = store + second / 2;
  for (int64_t r = 0; r < kh; ++r) {
    lcd_put_row(int32_t(to_x), uint32_t(to_y + r), cells + (ky + r) * w + kx, uint32_t(kw), i);
  }
  lcd_back_dirty = 1;
}
