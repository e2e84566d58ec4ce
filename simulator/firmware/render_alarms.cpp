// Renderers of the alarm table, the alarm bar and the history alarm table, and the text
// cell they draw their columns with (see part_renderers.h).
#include <cstdio>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"

// Draws the active alarms and the alarm history as tables, and the active alarm messages as one
// scrolling line. A table takes its scroll offset from value[1], turns it into a first entry, and
// sends each row through alarm_columns and alarm_row_draw to draw_text_in_cell, which wraps the
// text. The tables draw only when redraw is 1, while the bar keeps its own pass count in value[0]
// and its scroll step in value[1]. Drawing runs with the scheduler locked; table_begin takes that
// lock for the tables and the table renderer gives it back.
enum {
  cell_line_max = 99,
  alarm_bar_text_max = 1999,
  history_alarm_shift = 3,   // the history alarm table draws every column this far right
  history_alarm_header_back = 56,
};

// ---- the text cell ----

int32_t cell_line_bytes(const uint8_t* text, int32_t rest, int32_t per_line, bool last) {
  // Before the last line a two-byte character is kept whole: with 5 bytes per line and three
  // pairs, the pair at bytes 4 and 5 would cross the edge, so the line takes 4.
  int32_t taken = 0;
  if (last) {
    taken = rest < per_line ? rest : per_line;
  } else {
    while (taken < per_line && taken < rest) {
      // The look at the next byte stays inside the text; a lead byte that ends the text counts as
      // a single one.
      if (taken + 1 < rest && is_gbk_pair(text[taken], text[taken + 1]) != 0) {
        if (taken + 1 >= per_line) break;  // the pair would be split: it starts the next line
        taken += 2;
      } else {
        taken += 1;
      }
    }
  }
  // The caller's line buffer holds this many bytes plus the closing zero.
  return taken < cell_line_max ? taken : cell_line_max;
}

// Wraps the text at the cell's width, left-aligned, and centres the block of lines vertically. A
// null text, a size or multiplier below 1, or a cell narrower than one character draws nothing.
void draw_text_in_cell(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, int32_t wm, int32_t hm,
                       uint32_t colour, int32_t owner) {
  if (width < 1 || height < 1 || wm < 1 || hm < 1 || text == nullptr) return;
  const int32_t g = 8 * wm, lh = 16 * hm;
  const int32_t per_line = width / g;
  if (per_line < 1) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const int32_t length = int32_t(std::strlen(text));
  // Lines needed, rounded up: 10 bytes of 8 pixels in a cell 60 wide give (80 + 59) / 60 = 2. The
  // product is 64-bit so that a long text can't overflow it.
  int32_t lines = int32_t((int64_t(length) * g + width - 1) / width);
  // Lines that don't fit the height are dropped, so a cell lower than one line stays empty.
  if (lines > height / lh) lines = height / lh;
  const int32_t top = (height - lines * lh) / 2;
  int32_t at = 0;
  for (int32_t line = 0; line < lines && at < length; ++line) {
    const int32_t n = cell_line_bytes(bytes + at, length - at, per_line, line == lines - 1);
    // In a cell one character wide a pair never fits and cell_line_bytes gives 0; the text ends
    // there.
    if (n < 1) break;
    uint8_t buffer[cell_line_max + 1];
    std::memcpy(buffer, bytes + at, size_t(n));
    buffer[n] = 0;
    lcd_draw_text(x, y + top + line * lh, wm, hm, colour, buffer, owner);
    at += n;
  }
}

// ---- shared by the tables and the bar ----

bool table_font_multipliers(uint8_t code, int32_t* wm, int32_t* hm) {
  static const int8_t across[] = {1, 1, 2, 2, 2, 3, 3};
  static const int8_t down[] = {1, 2, 1, 2, 3, 2, 3};
  // Codes 0..6 index both arrays. A higher code leaves the outputs untouched, so callers set them
  // beforehand.
  if (code > 6) return false;
  *wm = across[code];
  *hm = down[code];
  return true;
}

// A text field of a fixed size as a zero-terminated text, whether or not it holds a zero.
template <size_t N>
struct FieldText {
  char text[N + 1];
  explicit FieldText(const char (&field)[N]) {
    std::memcpy(text, field, N);
    text[N] = 0;
  }
};

struct AlarmColumns {
  bool date, time;
  int32_t date_x, time_x, message_x;
  int32_t narrow, message_w;  // date and time width; message width
};

// With X = 10, W = 310 and both columns on, the date is at 10, the time at 79 and the message at
// 147, 173 wide. With one of them the message moves to 79 but keeps its width; with neither it
// takes all of W.
static AlarmColumns alarm_columns(const PartEntry& p, int32_t shift) {
  const int32_t X = p.cfg_int[10] + shift, W = p.cfg_int[12];
  AlarmColumns c{p.cfg_byte[0] == 1, p.cfg_byte[1] == 1, X, X, X, int32_t(0.22 * W), int32_t(0.56 * W)};
  if (c.date && c.time) {
    c.time_x = int32_t(X + 0.22 * W + 1);
    c.message_x = int32_t(X + 0.44 * W + 1);
  } else if (c.date || c.time) {
    c.message_x = int32_t(X + 0.22 * W + 1);
  } else {
    c.message_w = W;
  }
  return c;
}

static void alarm_row_draw(const PartEntry& p, int32_t i, const AlarmColumns& c, const AlarmEntry& e, int32_t y,
                           int32_t rh, int32_t wm, int32_t hm) {
  const uint32_t colour = uint32_t(p.cfg_int[0]);
  if (c.date) draw_text_in_cell(c.date_x, y, c.narrow, rh, FieldText(e.date).text, wm, hm, colour, i);
  if (c.time) draw_text_in_cell(c.time_x, y, c.narrow, rh, FieldText(e.time).text, wm, hm, colour, i);
  draw_text_in_cell(c.message_x, y, c.message_w, rh, FieldText(e.message).text, wm, hm, colour, i);
}

// ---- the tables ----

int32_t alarm_table_first(int32_t count, double* offset) {
  // The corrected offset is written back, so scrolling past the end doesn't pile up: offset 9 with
  // 5 alarms becomes 4. With no alarms it can become -1, which the result turns into 0.
  if (*offset >= count) *offset = count - 1;
  const int32_t first = value_whole(*offset, 0);
  return first < 0 ? 0 : first;
}

// Gives the entry of the top row. For 20 entries and 5 rows at offset 0, oldest first starts at 15
// and counts up to 19, while newest first starts at 19 and counts down.
int32_t history_alarm_first(int32_t count, int32_t rows, double offset, bool oldest_first) {
  const int32_t shift = value_whole(offset, 0);
  if (oldest_first) {
    const int64_t s = int64_t(count) - rows + shift;
    return s < 0 ? 0 : s >= count ? (count > 0 ? count - 1 : 0) : int32_t(s);
  }
  // Newest first never starts below the entry that still fills the rows: with 20 entries and 5
  // rows that is 4, showing 4..0.
  const int64_t low = int64_t(rows < count ? rows : count) - 1, high = int64_t(count) - 1;
  int64_t s = high + shift;
  if (s < low) s = low;
  if (s > high) s = high;
  return int32_t(s);
}

// The start of a table's redraw: the request taken, the scheduler lock held and the frame
// picture drawn; true when there are rows and a font to draw them with.
static bool table_begin(int32_t i, int32_t* rows, int32_t* wm, int32_t* hm) {
  PartEntry& p = part_table[i];
  p.redraw = 0;
  p.value[0] = 0;
  *rows = p.cfg_byte[7];
  const bool text = table_font_multipliers(p.cfg_byte[2], wm, hm);
  // Still held on return, also when the result is false, so both callers must unlock after this
  // call.
  OSSchedLock();
  part_draw_picture(i, 0);
  // The test of rows also guards the callers' division by it.
  return *rows > 0 && text;
}

void render_alarm_table(int32_t i) {
  PartEntry& p = part_table[i];
  if (p.redraw != 1) return;
  int32_t rows = 0, wm = 0, hm = 0;
  const bool text = table_begin(i, &rows, &wm, &hm);
  const int32_t count = active_alarms.count < int32_t(active_alarm_max) ? active_alarms.count : int32_t(active_alarm_max);
  const int32_t first = alarm_table_first(count, &p.value[1]);
  if (text) {
    const int32_t rh = p.cfg_int[13] / rows;
    const AlarmColumns c = alarm_columns(p, 0);
    for (int32_t j = first, row = 0; j < count && row < rows; ++j, ++row) {
      alarm_row_draw(p, i, c, active_alarms.entries[j], p.cfg_int[11] + row * rh, rh, wm, hm);
    }
  }
  OSSchedUnlock();
}

void render_history_alarm(int32_t i) {
  PartEntry& p = part_table[i];
  const int32_t count = alarm_history.count < int32_t(alarm_history_max) ? alarm_history.count : int32_t(alarm_history_max);
  // With an empty history the request isn't taken, so redraw stays 1 and the table is drawn once
  // an entry exists.
  if (p.redraw != 1 || count < 1) return;
  int32_t rows = 0, wm = 0, hm = 0;
  const bool text = table_begin(i, &rows, &wm, &hm);
  if (text) {
    const int32_t rh = p.cfg_int[13] / rows;
    const AlarmColumns c = alarm_columns(p, history_alarm_shift);
    const bool oldest_first = p.cfg_byte[8] == 1;
    const int32_t s = history_alarm_first(count, rows, p.value[1], oldest_first);
    if (!oldest_first) {
      char header[24];
      std::snprintf(header, sizeof header, "%d-%d", count, s);
      draw_text_in_cell(p.x + p.width - history_alarm_header_back, p.y, c.narrow, rh, header, wm, hm,
                        uint32_t(p.cfg_int[0]), i);
    }
    for (int32_t row = 0; row < rows && row < count; ++row) {
      // The entry index runs up or down from the top row; the check below ends the table where it
      // leaves the history.
      const int32_t j = oldest_first ? s + row : s - row;
      if (j < 0 || j >= count) break;
      alarm_row_draw(p, i, c, alarm_history.entries[j], p.cfg_int[11] + row * rh, rh, wm, hm);
    }
  }
  OSSchedUnlock();
}

// ---- the alarm bar ----

// The messages of the active alarms, each followed by two blanks, without the last blank.
static int32_t alarm_bar_text(uint8_t* text, bool newest_first) {
  int32_t length = 0;
  const int32_t count = active_alarms.count < int32_t(active_alarm_max) ? active_alarms.count : int32_t(active_alarm_max);
  for (int32_t n = 0; n < count; ++n) {
    const AlarmEntry& e = active_alarms.entries[newest_first ? count - 1 - n : n];
    for (int32_t k = 0; k < alarm_message_bytes && e.message[k] != 0 && length < alarm_bar_text_max; ++k) {
      text[length++] = uint8_t(e.message[k]);
    }
    for (int b = 0; b < 2 && length < alarm_bar_text_max; ++b) text[length++] = ' ';
  }
  // Messages "AB" and "C" give "AB", two blanks, "C" and one blank, 6 characters.
  if (length > 0) --length;
  text[length] = 0;
  return length;
}

void render_alarm_bar(int32_t i) {
  PartEntry& p = part_table[i];
  p.value[0] += 1;
  // Passes are counted until their product with cfg_byte[0] reaches 10: a setting of 3 draws on
  // the fourth pass (12), and 0 never draws.
  if (p.cfg_byte[0] * p.value[0] < 10) return;
  // One buffer serves every bar, so it is filled and drawn under the same scheduler lock.
  static uint8_t text[alarm_bar_text_max + 1];
  const bool newest_first = p.cfg_byte[1] == 1;
  int32_t wm = 0, hm = 0;
  const bool shown = table_font_multipliers(p.cfg_byte[7], &wm, &hm);
  OSSchedLock();
  const int32_t length = alarm_bar_text(text, newest_first);
  const int32_t g = 8 * wm, lh = 16 * hm;
  const int32_t X = p.cfg_int[10], Y = p.cfg_int[11], W = p.cfg_int[12], H = p.cfg_int[13];
  const int32_t step = value_whole(p.value[1], 0);
  int64_t x = 0;
  if (newest_first) {
    // Newest first, the text enters from the left and moves right by one character per step. With
    // X = 0, W = 100 and 6 characters of 8 pixels it starts at -48 and starts over at step 19,
    // where x would be 104.
    x = int64_t(X) + int64_t(g) * step - int64_t(g) * length;
    if (x > X + W) {
      x = int64_t(X) - int64_t(g) * length;
      p.value[1] = 0;
    }
  } else {
    // Otherwise it enters at the right edge and moves left, starting over once its end has passed
    // X.
    x = int64_t(X) + W - int64_t(g) * step;
    if (x + int64_t(g) * length < X) {
      x = X + W;
      p.value[1] = 0;
    }
  }
  p.redraw = 0;
  part_draw_picture(i, 0);
  if (shown && length > 0) {
    lcd_draw_text_clipped(int32_t(x), X, Y + (H - lh) / 2, W, H, wm, hm, uint32_t(p.cfg_int[0]), text, 2000, i);
  }
  p.value[1] += 1;
  p.value[0] = 0;
  OSSchedUnlock();
}
