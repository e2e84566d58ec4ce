// The renderers of the history data table and the history trend (see part_renderers.h).
#include <cstdio>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/value_codecs.h"

// Shows the records of the history ring as a table of text or as curves over a time axis. Both
// renderers take the number of readable records from history_records_shown and decode single
// values with history_channel_value, which finds a channel behind the record's head by the widths
// of the channels before it. The trend first picks its range of records, then an axis whose labels
// all differ, then draws the curves. Both draw only when redraw is 1 and unlock the scheduler on
// their early exits too.
enum { history_count_max = 50000, history_type_max = 4 };

uint32_t history_records_shown() {
  HistoryCollector& h = history_collector;
  // The limit is written back to the collector, not just applied to the result.
  if (h.record_count > history_count_max) h.record_count = history_count_max;
  // Only whole records count, so readers that stay below the result stay inside the ring.
  const uint32_t fit = history_ring_size / history_record_size();
  return h.record_count < fit ? h.record_count : fit;
}

// Returns false and leaves *out untouched for an unknown channel, a record that would run past the
// ring's end or an unknown data type.
bool history_channel_value(uint32_t record, int32_t channel, double* out) {
  const HistoryCollector& h = history_collector;
  if (channel < 0 || channel >= h.item_count || channel >= history_item_max) return false;
  const uint32_t size = history_record_size();
  if (uint64_t(record + 1) * size > history_ring_size) return false;
  uint32_t at = history_record_head;
  // Types 0 and 2 take two bytes, the others four: behind channels of type 0 and 1, channel 2
  // starts 6 bytes after the head.
  for (int32_t k = 0; k < channel; ++k) at += h.items[k].data_type == 0 || h.items[k].data_type == 2 ? 2 : 4;
  const HistoryItem& item = h.items[channel];
  if (item.data_type > history_type_max) return false;
  const uint8_t* b = history_ring + uint64_t(record) * size + at;
  const uint8_t link = h.data_address.link;
  double v = 0;
  // For links 1 and 2 the port's own converter is used and gets the two bytes of each 16-bit word
  // swapped; other links pass the bytes as stored.
  if (link == 1 || link == 2) {
    const bool one = link == 1;
    switch (item.data_type) {
      case 0: v = one ? com1_bytes_to_u16(b[1], b[0]) : com2_bytes_to_u16(b[1], b[0]); break;
      case 1: v = one ? com1_bytes_to_u32(b[1], b[0], b[3], b[2]) : com2_bytes_to_u32(b[1], b[0], b[3], b[2]); break;
      case 2: v = one ? com1_bytes_to_s16(b[1], b[0]) : com2_bytes_to_s16(b[1], b[0]); break;
      case 3: v = one ? com1_bytes_to_s32(b[1], b[0], b[3], b[2]) : com2_bytes_to_s32(b[1], b[0], b[3], b[2]); break;
      default: v = one ? com1_bytes_to_float(b[1], b[0], b[3], b[2]) : com2_bytes_to_float(b[1], b[0], b[3], b[2]);
    }
  } else {
    switch (item.data_type) {
      case 0: v = bytes_to_u16(b[0], b[1]); break;
      case 1: v = bytes_to_u32(b[0], b[1], b[2], b[3]); break;
      case 2: v = bytes_to_s16(b[0], b[1]); break;
      case 3: v = bytes_to_s32(b[0], b[1], b[2], b[3]); break;
      default: v = bytes_to_float(b[0], b[1], b[2], b[3]);
    }
  }
  // Gain and offset work on the raw number, before the decimals: raw 250 with gain 2 and offset 10
  // becomes 510, and only then goes through div_pow10. Floating-point values skip that last step.
  if (item.scaling == 1) v = v * item.gain + item.offset;
  if (item.data_type != history_type_max) v = div_pow10(v, item.decimals);
  *out = v;
  return true;
}

// Decimals a channel's values are printed with.
static int32_t history_decimals(int32_t channel) {
  // The channel isn't checked here, so it must be one that history_channel_value has accepted. A
  // scaled channel prints the largest of its three decimal counts: gain 2, offset 1 and item 3
  // give 3, and the result stops at 10.
  const HistoryItem& item = history_collector.items[channel];
  const int32_t n = item.scaling != 1 ? item.decimals
                                      : max3(int32_t(item.gain_decimals % 16), int32_t(item.offset_decimals % 16),
                                             item.decimals);
  return n < 10 ? n : 10;
}

void render_history_table(int32_t i) {
  PartEntry& p = part_table[i];
  if (p.redraw != 1) return;
  p.redraw = 0;
  const uint32_t count = history_records_shown();
  OSSchedLock();
  part_draw_picture(i, 0);
  const int32_t columns = p.cfg_int[18], rows = p.cfg_byte[7];
  int32_t wm = 0, hm = 0;
  // Without columns, rows or a known font the frame picture stands alone; this also guards the
  // divisions below.
  if (columns < 1 || rows < 1 || !table_font_multipliers(p.cfg_byte[2], &wm, &hm)) {
    OSSchedUnlock();
    return;
  }
  const int32_t X = p.cfg_int[10], cw = p.cfg_int[12] / columns, rh = p.cfg_int[13] / rows;
  const bool date = p.cfg_byte[0] == 1, time = p.cfg_byte[1] == 1;
  // Date and time each take one column when shown. With X = 0 and columns 50 wide, both on put the
  // time at 53 and the data at 103; with neither the data starts at 7.
  const int32_t time_x = date ? X + cw + 3 : X + 3;
  const int32_t text_columns = (date ? 1 : 0) + (time ? 1 : 0);
  const int32_t data_x = text_columns == 2 ? X + 2 * cw + 3 : text_columns == 1 ? X + cw + 3 : X + 7;
  const uint32_t colour = uint32_t(p.cfg_int[0]);
  // Offset 0 shows the last records and a negative one scrolls back: 100 records, 10 rows and
  // offset -20 start at 70. With 4 records the start would be -6 and becomes 0.
  const int64_t from = int64_t(count) - rows + value_whole(p.value[1], 0);
  const uint32_t first = from < 0 ? 0 : uint32_t(from);
  const uint32_t size = history_record_size();
  for (int32_t u = 0; u < rows && uint32_t(u) < count && first + uint32_t(u) < count; ++u) {
    const uint32_t record = first + uint32_t(u);
    const char* r = reinterpret_cast<const char*>(history_ring + uint64_t(record) * size);
    const int32_t y = p.cfg_int[11] + u * rh;
    char text[24];
    if (date) {
      // A record begins with 10 bytes of date, then 10 of time, without closing zeros.
      std::memcpy(text, r, 10);
      text[10] = 0;
      draw_text_in_cell(X + 3, y, cw, rh, text, wm, hm, colour, i);
    }
    if (time) {
      std::memcpy(text, r + 10, 10);
      text[10] = 0;
      draw_text_in_cell(time_x, y, cw, rh, text, wm, hm, colour, i);
    }
    // The channel numbers of the data columns start at cfg_int[20]; the last condition keeps the
    // read inside that array.
    for (int32_t b = 0; b < history_collector.item_count && b + text_columns < columns && 20 + b < part_cfg_ints; ++b) {
      const int32_t channel = p.cfg_int[20 + b];
      double v = 0;
      // An unreadable channel leaves its cell empty; the other columns keep their places.
      if (!history_channel_value(record, channel, &v)) continue;
      char number[48];
      std::snprintf(number, sizeof number, "%.*f", history_decimals(channel), v);
      draw_text_in_cell(data_x + b * cw, y, cw, rh, number, wm, hm, colour, i);
    }
  }
  OSSchedUnlock();
}

// ---- the history trend ----

bool history_trend_window(uint32_t span, uint32_t period, uint32_t count, uint32_t* first, uint32_t* points) {
  // A period of 0 counts as 1, since it divides below. With span 3600, period 10 and 500 records
  // there are 360 points, and the records cover 5000, so drawing starts at record (5000 - 3600) /
  // 10 = 140. A span shorter than one period gives false.
  if (period < 1) period = 1;
  *points = span / period;
  const uint64_t covered = uint64_t(period) * count;
  *first = covered > span ? uint32_t((covered - span) / period) : 0;
  return *points >= 1;
}

static constexpr int32_t seconds_per_day = 86400;

void history_trend_label(const HistoryTrendAxis& axis, int32_t n, char label[9]) {
  // The time of day, 0 .. 86399 also for a start before midnight.
  const int64_t at = ((int64_t(axis.start) + int64_t(axis.step) * n) % seconds_per_day + seconds_per_day) % seconds_per_day;
  const uint32_t t = uint32_t(at) % uint32_t(seconds_per_day);
  // Eight characters and the closing zero fill the label's 9 bytes exactly.
  if (axis.seconds) {
    std::snprintf(label, 9, "%02u:%02u:%02u", unsigned(t / 3600), unsigned(t / 60 % 60), unsigned(t % 60));
  } else {
    std::snprintf(label, 9, "%02u:%02u", unsigned(t / 3600), unsigned(t / 60 % 60));
  }
}

// True when no two labels of the axis read the same.
static bool history_trend_labels_differ(const HistoryTrendAxis& axis) {
  // One bit for each second of the day. The array is static and shared between calls; the trend
  // renderer gets here with the scheduler locked.
  static uint8_t seen[seconds_per_day / 8];
  std::memset(seen, 0, sizeof seen);
  // Without seconds two times in the same minute read alike: steps of 30 from 00:00 give key 0
  // twice, so the axis is refused.
  const int32_t unit = axis.seconds ? 1 : 60;
  for (int32_t n = 0; n <= axis.divisions; ++n) {
    // Start and step must not be negative here, or the key would index before the array;
    // history_trend_axis gives a start of 0 .. 86399.
    const int64_t at = (int64_t(axis.start) + int64_t(axis.step) * n) % seconds_per_day;
    const int32_t key = int32_t(at) / unit;
    if (seen[key / 8] & (1u << (key % 8))) return false;
    seen[key / 8] = uint8_t(seen[key / 8] | (1u << (key % 8)));
  }
  return true;
}

// Lowers the number of divisions until the labels differ. A span of 300 in 10 divisions steps by
// 30, which repeats minutes; if seconds labels don't fit the width, it ends at 5 divisions of 60.
HistoryTrendAxis history_trend_axis(int32_t now, uint32_t span, int32_t divisions, bool seconds, int32_t width,
                                    int32_t size) {
  const int32_t back = int32_t(span % seconds_per_day);
  HistoryTrendAxis axis{((now - back) % seconds_per_day + seconds_per_day) % seconds_per_day, 0, divisions, seconds};
  for (; axis.divisions >= 1; --axis.divisions) {
    axis.step = int32_t(span / uint32_t(axis.divisions));
    axis.seconds = seconds;
    if (axis.step >= 1 && history_trend_labels_differ(axis)) return axis;
    // Seconds are tried unasked just once, at the full number of divisions, and only when each
    // division has room for nine half-size characters.
    if (seconds || axis.divisions != divisions || width / divisions < size / 2 * 9) continue;
    axis.seconds = true;
    if (axis.step >= 1 && history_trend_labels_differ(axis)) return axis;
  }
  // No division worked: the axis has the start label alone, and callers must not divide by
  // divisions.
  axis.divisions = 0;
  axis.step = 0;
  axis.seconds = seconds;
  return axis;
}

static void history_trend_labels(const PartEntry& p, int32_t i, uint32_t span) {
  const int32_t D = p.cfg_byte[20];
  // The test of D also keeps history_trend_axis from dividing the width by zero.
  if (p.cfg_byte[21] != 1 || D < 1) return;
  const uint8_t code = p.cfg_byte[23];
  const int32_t N = code == 0 ? 8 : code == 1 ? 12 : code == 3 ? 24 : 16;
  const int32_t px = p.cfg_int[66], py = p.cfg_int[67], pw = p.cfg_int[68], ph = p.cfg_int[69];
  const int32_t now = rtc_get(4) * 3600 + rtc_get(5) * 60 + rtc_get(6);
  const HistoryTrendAxis axis = history_trend_axis(now, span, D, p.cfg_byte[22] == 1, pw, N);
  for (int32_t n = 0; n <= axis.divisions; ++n) {
    char label[9];
    history_trend_label(axis, n, label);
    const int32_t length = int32_t(std::strlen(label));
    // Centres the label on its division: five characters at size 16 are 40 pixels wide and start
    // 20 to the left.
    const int32_t x = px - (N / 2 * length) / 2 + (axis.divisions > 0 ? pw / axis.divisions * n : 0), y = py + ph + 15;
    for (int32_t k = 0; k < length; ++k) {
      lcd_draw_big_digit(x + N / 2 * k, y, uint8_t(label[k]), 0, 255, N, 0, i);
    }
  }
}

void render_history_trend(int32_t i) {
  PartEntry& p = part_table[i];
  if (p.redraw != 1) return;
  p.redraw = 0;
  const uint32_t count = history_records_shown();
  const uint32_t span = uint32_t(p.cfg_byte[7]) * 3600u + uint32_t(p.cfg_byte[8]) * 60u + p.cfg_byte[9];
  uint32_t first = 0, points = 0;
  const bool plotted = history_trend_window(span, history_collector.period, count, &first, &points);
  OSSchedLock();
  part_draw_picture(i, 0);
  if (!plotted) {
    OSSchedUnlock();
    return;
  }
  history_trend_labels(p, i, span);
  const int32_t px = p.cfg_int[66], py = p.cfg_int[67], pw = p.cfg_int[68], ph = p.cfg_int[69];
  // points is at least 1 here, as a window without points has returned above.
  const double step = double(pw) / double(points);
  const int32_t curves = p.cfg_byte[1] < 8 ? p.cfg_byte[1] : 8;
  for (int32_t c = 0; c < curves; ++c) {
    const int32_t* s = &p.cfg_int[2 + 8 * c];
    const double low = scaled_from_int(uint32_t(s[0]), uint32_t(s[2]), uint8_t(s[1]));
    const double high = scaled_from_int(uint32_t(s[3]), uint32_t(s[5]), uint8_t(s[4]));
    if (!(high > low) && !(high < low)) break;  // min = max: no scale for this or later curves
    const int32_t style = s[6];
    const int32_t width = style >= 1 && style <= 3 ? style + 1 : 1;
    const uint32_t colour = uint32_t(s[7]);
    const int32_t channel = p.cfg_byte[11 + c];
    int32_t last_x = 0, last_y = 0;
    for (uint32_t j = 0; first + j < count; ++j) {
      double v = 0;
      if (!history_channel_value(first + j, channel, &v)) break;
      int32_t y = py + ph;
      if (v > high) {
        y = py;
      } else if (v > low) {
        y = value_whole(py + ph - (v - low) * (ph / (high - low)), py + ph);
      }
      const int32_t x = value_whole(px + (j + 1) * step, px);
      // The first record only sets the start of the line. Segments that end on or outside the
      // plot's side edges aren't drawn.
      if (j >= 1 && x > px && x < px + pw) {
        lcd_move_to(last_x, last_y);
        lcd_line_to(x, y, lcd_style_solid, width, colour, i);
      }
      // Kept for undrawn segments too, so the next one starts at its direct neighbour.
      last_x = x;
      last_y = y;
    }
  }
  OSSchedUnlock();
}
