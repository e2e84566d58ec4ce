// The refresh pass (see part_refresh.h).
#include "simulator/firmware/part_refresh.h"

#include <cstddef>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"

// Redraws the parts of the base screen and of an open window out of the shared `part_table`. A
// pass first erases the parts that became hidden, then draws the picture of those newly shown or
// marked and hands over to the kind's renderer, looked up here. What is on the display is
// remembered in each entry: `shown`, `enabled_shown`, `last[2]` and `ascii_shown` are compared
// with the current state to decide what to draw. Erasing and drawing report their rectangle so
// that overlapping parts can be marked, and `redraw` carries such a mark into the pass.
PartRenderer part_renderer(uint8_t kind) {
  switch (kind) {
    case part_kind_bit_button:
    case part_kind_word_button:
    case part_kind_screen_button:
    case part_kind_function_button:
    case part_kind_bit_lamp:
    case part_kind_multi_function_key: return render_bit;
    case part_kind_multi_state_button:
    case part_kind_multi_state_lamp: return render_multistate;
    case part_kind_message_display: return render_message;
    case part_kind_numeric_entry:
    case part_kind_numeric_display: return render_numeric;
    case part_kind_ascii_entry:
    case part_kind_ascii_display: return render_ascii;
    case part_kind_meter: return render_meter;
    case part_kind_time_display: return render_time;
    case part_kind_date_display: return render_date;
    case part_kind_weekday_display: return render_weekday;
    case part_kind_dynamic_circle: return render_dyn_circle;
    case part_kind_dynamic_rectangle: return render_dyn_rect;
    case part_kind_gif_display: return render_gif;
    case part_kind_picture_display: return render_picture;
    case part_kind_graphic_move: return render_graphic_move;
    case part_kind_bar_graph: return render_bar_graph;
    case part_kind_xy_graph: return render_xy_graph;
    case part_kind_trend_graph: return render_trend_graph;
    case part_kind_alarm_control: return render_alarm_table;
    case part_kind_alarm_bar: return render_alarm_bar;
    case part_kind_history_alarms: return render_history_alarm;
    case part_kind_history_data: return render_history_table;
    case part_kind_history_trend: return render_history_trend;
    case part_kind_flow_block: return render_flow_block;
    case part_kind_slider: return render_slider;
    default: return nullptr;
  }
}

// Hands the part to its kind's renderer. A kind without one is all in its picture, which
// is drawn, so nothing is left to redraw.
static void render(int32_t i) {
  // The lookup gives null for a kind without a renderer, so the pointer must be tested before the
  // call.
  if (PartRenderer r = part_renderer(part_table[i].kind)) {
    r(i);
  } else {
    part_table[i].redraw = 0;
  }
}

static bool in_kinds(uint8_t kind, const uint8_t* kinds, int n) {
  for (int k = 0; k < n; ++k) {
    if (kinds[k] == kind) return true;
  }
  return false;
}

// Hidden by its control bit, or by a level above the user's.
static bool hidden_by(const PartEntry& p, int bit_on, int polarity, double bit, int level_on, int level) {
  // Polarity 0 hides on a bit of 1, polarity 1 on a bit of 0. The comparison is exact, so a value
  // such as 2 hides in neither case.
  if (p.cfg_byte[bit_on] == 1 && p.cfg_byte[polarity] == 0 && bit == 1.0) return true;
  if (p.cfg_byte[bit_on] == 1 && p.cfg_byte[polarity] == 1 && bit == 0.0) return true;
  // The stored level counts from zero: a setting of 2 means level 3, so the part is hidden at
  // current level 2 and seen at level 3.
  return p.cfg_byte[level_on] == 1 && int32_t(p.cfg_byte[level]) + 1 > int32_t(system_params.current_level);
}

int32_t part_is_visible(int32_t i) {
  PartEntry& p = part_table[i];
  // Clearing `shown` here also keeps refresh_pass from erasing a timer, since it erases only
  // entries that still have `shown` set.
  if (p.kind == part_kind_timer) {  // a timer is never shown
    p.shown = 0;
    return 0;
  }
  // Kinds that carry visibility settings. The settings of a kind not listed are ignored and it
  // counts as visible, so a new kind with such settings must be added here.
  static const uint8_t checked[] = {1,  2,  3,  4,  6,  7,  12, 13, 14, 15, 16, 17, 19, 23, 24,
                                    25, 26, 27, 28, 30, 31, 32, 33, 34, 77, 78, 79, 80};
  if (!in_kinds(p.kind, checked, int(sizeof checked))) return 1;
  return hidden_by(p, 3, 4, p.value[part_slot_visible], 5, 6) ? 0 : 1;
}

// Works like part_is_visible, but on settings bytes 9 to 12, the enable bit and a shorter list of
// kinds. It writes nothing; the caller stores the result.
int32_t part_is_enabled(int32_t i) {
  const PartEntry& p = part_table[i];
  static const uint8_t checked[] = {1, 2, 3, 4, 6, 12, 13, 78};
  if (!in_kinds(p.kind, checked, int(sizeof checked))) return 1;
  return hidden_by(p, 9, 10, p.value[part_slot_enable], 11, 12) ? 0 : 1;
}

// A count of zero is taken as one state, which keeps the divisions in part_state_size from
// dividing by zero.
static uint32_t states(uint8_t count) { return count == 0 ? 1 : count; }

// Bytes of one state's picture, found by dividing the whole picture by the kind's number of
// states: 8000 bytes of a bit lamp give 2000 per state. The result is also the stride from one
// state to the next in part_draw_picture.
uint32_t part_state_size(int32_t i) {
  const PartEntry& p = part_table[i];
  switch (p.kind) {
    case part_kind_bit_button:
    case part_kind_bit_lamp: return p.picture_size / 4;
    case part_kind_multi_state_button:
    case part_kind_multi_state_lamp:
    case part_kind_gif_display:
    case part_kind_graphic_move: return p.picture_size / states(p.cfg_byte[1]);
    case part_kind_numeric_display:
    case part_kind_flow_block: return p.picture_size / 3;
    case part_kind_word_button:
    case part_kind_screen_button:
    case part_kind_function_button:
    case part_kind_message_display:
    case part_kind_multi_function_key:
    case part_kind_slider: return p.picture_size / 2;
    case part_kind_weekday_display: return p.picture_size / 14;
    case part_kind_picture_display: return p.picture_size / states(p.cfg_byte[7]);
    case part_kind_xy_graph:
    case part_kind_trend_graph:
    // The graphs take the size from their rectangle at two bytes a pixel, not from `picture_size`:
    // 100 by 50 gives 10000 bytes.
    case part_kind_history_trend: return uint32_t(p.width) * p.height * 2;
    default: return p.picture_size;
  }
}

// Membership goes by index alone: while a window is open, its entries follow those of the base
// screen in the table.
static bool is_window_part(int32_t i) { return window_open == 1 && i >= window_first_part(); }

// The display's width and height in the project's orientation.
static int32_t across() { return portrait_mode == 1 ? lcd_rows : lcd_columns; }
static int32_t down() { return portrait_mode == 1 ? lcd_columns : lcd_rows; }
// The limit itself is allowed: with a limit of 480, -5 becomes 0, 500 becomes 480 and 480 stays.
static int32_t clamp(int32_t v, int32_t limit) { return v < 0 ? 0 : v > limit ? limit : v; }

// `filled` must not be null. It receives the used length in bytes, although the store returned is
// addressed in 16-bit cells.
const uint16_t* part_picture_store(int32_t i, uint32_t* filled) {
  const bool window = is_window_part(i);
  *filled = window ? window_pictures_filled : screen_pictures_filled;
  return window ? window_part_pictures : screen_part_pictures;
}

void part_draw_state(int32_t i, int32_t state) {
  // States past the part's own picture are ignored. With 4000 bytes at 1000 per state, state 3
  // ends at exactly 4000 and is drawn, state 4 is not. The sum is made in 64 bits so that a large
  // state cannot wrap.
  if (state < 0 || (uint64_t(state) + 1) * part_state_size(i) > part_table[i].picture_size) return;
  part_draw_picture(i, state);
}

void part_draw_picture(int32_t i, int32_t state) {
  PartEntry& p = part_table[i];
  // The dynamic shapes have no picture.
  if (p.kind == part_kind_dynamic_circle || p.kind == part_kind_dynamic_rectangle || state < 0) return;
  const uint32_t size = part_state_size(i);
  uint32_t filled = 0;
  const uint16_t* store = part_picture_store(i, &filled);
  const uint64_t offset = uint64_t(p.picture_offset) + uint64_t(state) * size;
  // This bound is the fill of the whole store; the check against the part's own picture is in
  // part_draw_state. The offset must be even because the store is read as 16-bit cells.
  if (size == 0 || offset + size > filled || offset % 2 != 0) return;

  int32_t x = p.x, y = p.y, w = p.width, h = p.height;
  // The second picture of these graphs goes to a rectangle of its own, held in the settings,
  // instead of the part's.
  if ((p.kind == part_kind_trend_graph || p.kind == part_kind_xy_graph) && state == 1) {
    x = p.cfg_int[66];
    y = p.cfg_int[67];
    w = p.cfg_int[68];
    h = p.cfg_int[69];
  }
  x = clamp(x, across());
  w = clamp(w, across());
  y = clamp(y, down());
  h = clamp(h, down());
  // A width of zero would divide by zero in the row count. For 1000 bytes at width 50 that count
  // is 10, even if the part is 20 high.
  if (w > 0) {
    // Only the rows the state picture holds are drawn.
    const int32_t rows = int32_t(size / 2 / uint32_t(w)) < h ? int32_t(size / 2 / uint32_t(w)) : h;
    const uint16_t* cells = store + offset / 2;
    for (int32_t r = 0; r < rows; ++r) {
      lcd_put_row(x, uint32_t(y + r), cells + size_t(r) * size_t(w), uint32_t(w), lcd_owner_background);
    }
  }
  lcd_back_dirty = 1;
  parts_mark_overlapping(x, y, w, h, i, 0);
}

// Table positions include the window's origin; taking it off gives the place inside the window. A
// part at x 150 in a window at 100 gives 50. Any axis but 0 means y.
int32_t part_pos_in_window(int32_t i, int32_t axis, int32_t w) {
  int32_t ox = 0, oy = 0;
  screen_origin(w, &ox, &oy);
  return axis == 0 ? int32_t(part_table[i].x) - ox : int32_t(part_table[i].y) - oy;
}

void part_erase(int32_t x, int32_t y, int32_t w, int32_t h, int32_t i) {
  const bool window = is_window_part(i);
  const int32_t page = window ? current_window : current_screen;
  // The background is read at the position within the page, while the rows are still written at
  // the display position x, y. For a window the two differ by its origin.
  const int32_t px = window ? part_pos_in_window(i, 0, current_window) : x;
  const int32_t py = window ? part_pos_in_window(i, 1, current_window) : y;
  const ScreenRecord& r = screen_table[page < project_max_screens ? page : 0];
  // The background was drawn with its record's size cut to the display.
  const int64_t page_w = r.width > across() ? across() : r.width;
  const int64_t page_h = r.height > down() ? down() : r.height;
  w = clamp(w, across());
  h = clamp(h, down());
  // Holds one row, and `w` was cut to across() above. In portrait that is `lcd_rows`, so
  // `lcd_rows` must not exceed `lcd_columns`.
  uint16_t row[lcd_columns];
  for (int32_t k = 0; k < h; ++k) {
    for (int32_t c = 0; c < w; ++c) {
      // In landscape this is plain row order: page width 800, py 10, k 2, px 5 and c 3 give 12 *
      // 800 + 8 = 9608.
      const int64_t at = portrait_mode == 1 ? (page_w - py + k) * page_h + px + c : (int64_t(py) + k) * page_w + px + c;
      // Cells outside the background store are painted as 0 instead of being read.
      row[c] = at >= 0 && at < background_store_cells ? background_picture[at] : 0;
    }
    lcd_put_row(x, uint32_t(y + k), row, uint32_t(w), lcd_owner_background);
  }
  parts_mark_overlapping(x, y, w, h, i, 1);
}

void parts_mark_in_rect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t except) {
  const int64_t right = int64_t(x) + w, bottom = int64_t(y) + h;
  // While a window is open only its own entries are marked; those of the base screen below it are
  // left alone.
  for (int32_t i = window_open == 1 ? window_first_part() : 0; i < part_count && i < page_max_parts; ++i) {
    PartEntry& p = part_table[i];
    if (i == except) continue;
    // Edges count as overlap: for x 10 and width 20, a part starting at 30 is marked and one at 31
    // is not.
    if (p.x > right || int64_t(p.x) + p.width < x || p.y > bottom || int64_t(p.y) + p.height < y) continue;
    // Moving the last value off the current one makes the pair compare as changed, in addition to
    // the `redraw` flag.
    p.last[2] = p.value[2] + 1;
    p.redraw = 1;
  }
}

// ---- the pass ----

// What a re-enabled touchable part does to look changed.
enum class Relook { bit, plus_one, ascii, picture };

// Switches the look after the renderer; true when the part is to be processed once more.
static bool look_switch(int32_t i, Relook relook) {
  PartEntry& p = part_table[i];
  // `enabled_shown` remembers which look is on the display, so the disabled mark is drawn once at
  // the change and not on every pass.
  if (p.enabled == 0 && p.enabled_shown == 1) {
    lock_mark_draw(i);  // the disabled look
    p.enabled_shown = 0;
    return false;
  }
  if (p.enabled != 1 || p.enabled_shown != 0) return false;
  p.enabled_shown = 1;
  switch (relook) {
    // Sets the remembered value to the opposite bit, so the second round sees a difference: value
    // 1 gives 0, value 0 gives 1.
    case Relook::bit: p.last[2] = p.value[2] == 0.0 ? 1.0 : 0.0; return true;
    case Relook::plus_one: p.last[2] = p.value[2] + 1; return true;
    // The cast wraps 255 to 0, which still differs from the current first character.
    case Relook::ascii: p.ascii_shown[0] = uint8_t(p.ascii_data[0] + 1); return true;
    // These kinds get their enabled look from the picture directly, so no second round is asked
    // for.
    case Relook::picture: part_draw_picture(i, 0); return false;
  }
  return false;
}

static bool changed(const PartEntry& p) { return p.value[2] != p.last[2] || p.redraw == 1; }

static bool text_changed(const PartEntry& p) {
  // The length setting is capped at the size of the text buffers. With length 0 no character is
  // compared and only `redraw` counts.
  const int n = p.cfg_byte[15] > int(part_text_bytes) ? int(part_text_bytes) : p.cfg_byte[15];
  for (int k = 0; k < n; ++k) {
    if (p.ascii_data[k] != p.ascii_shown[k]) return true;
  }
  return p.redraw == 1;
}

// The clock displays count passes in last[2] and draw once it reaches the threshold.
static void counted(int32_t i, double threshold) {
  PartEntry& p = part_table[i];
  // With threshold 3 the counter runs 0, 1, 2, 3 and the fourth pass draws; threshold 0 draws on
  // every pass.
  if (p.last[2] >= threshold || p.redraw == 1) {
    render(i);
    p.last[2] = 0;
    p.redraw = 0;
  } else {
    p.last[2] += 1;
  }
}

static bool alarms_configured() { return bit_alarms.enabled == 1 || analog_alarms.enabled == 1; }

// The kind's share of the pass after its picture; true to process the part once more.
static bool dispatch(int32_t i, bool window) {
  PartEntry& p = part_table[i];
  switch (p.kind) {
    case part_kind_bit_button:
      render(i);
      return look_switch(i, Relook::bit);
    case part_kind_word_button:
    case part_kind_screen_button:
    case part_kind_function_button:
    case part_kind_multi_function_key: {
      // In a window the multi-function key leaves before the look switch too, so only its picture
      // is drawn; the other kinds here skip just the renderer.
      if (window && p.kind == part_kind_multi_function_key) return false;
      if (!window) render(i);
      const bool again = look_switch(i, Relook::picture);
      p.redraw = 0;
      return again;
    }
    case part_kind_multi_state_button:
      if (changed(p)) {
        render(i);
        p.redraw = 0;
      }
      return look_switch(i, Relook::plus_one);
    case part_kind_message_display:
    case part_kind_meter:
      render(i);
      p.redraw = 0;
      return false;
    case part_kind_numeric_entry:
    case part_kind_ascii_entry:
      if (p.kind == part_kind_numeric_entry ? changed(p) : text_changed(p)) {
        render(i);
        p.redraw = 0;
        // The renderer has just drawn over the disabled mark. Claiming the enabled look makes the
        // look_switch below put the mark back.
        if (p.enabled == 0) p.enabled_shown = 1;
      }
      return look_switch(i, p.kind == part_kind_numeric_entry ? Relook::plus_one : Relook::ascii);
    case part_kind_bit_lamp:
      render(i);
      return false;
    case part_kind_multi_state_lamp:
    case part_kind_numeric_display:
    case part_kind_bar_graph:
    case part_kind_slider:
      if (changed(p)) {
        render(i);
        p.redraw = 0;
        if (window && p.kind == part_kind_bar_graph) p.last[2] = p.value[2];
      }
      return false;
    case part_kind_ascii_display:
      if (text_changed(p)) {
        render(i);
        p.redraw = 0;
      }
      return false;
    case part_kind_time_display: counted(i, 3); return false;
    case part_kind_date_display: counted(i, window ? 10 : 0); return false;
    case part_kind_weekday_display:
      if (window) {
        counted(i, 10);
      } else {
        render(i);
      }
      return false;
    case part_kind_dynamic_circle:
    case part_kind_dynamic_rectangle:
    case part_kind_gif_display:
    case part_kind_picture_display:
    case part_kind_graphic_move:
    case part_kind_xy_graph:
    case part_kind_trend_graph:
    case part_kind_history_data:
    case part_kind_flow_block:
    case part_kind_history_trend:
      render(i);
      return false;
    case part_kind_alarm_control:
    case part_kind_alarm_bar:
    case part_kind_history_alarms:
      if (alarms_configured()) render(i);
      return false;
    default:
      return false;
  }
}

// Entries first .. end - 1, last first: hide what became hidden, then draw.
static void refresh_pass(int32_t first, int32_t end, bool window) {
  if (end > page_max_parts) end = page_max_parts;
  // All erasing is finished before any drawing, because part_erase paints background over whatever
  // overlaps the hidden part; drawing in the same loop could wipe a part just drawn.
  for (int32_t i = end - 1; i >= first; --i) {
    PartEntry& p = part_table[i];
    p.visible = uint8_t(part_is_visible(i));
    if (p.visible == 0 && p.shown == 1) {
      part_erase(p.x, p.y, p.width, p.height, i);
      p.shown = 0;
    }
  }
  // Going backward, the entry with the lowest index is drawn last and ends up on top where parts
  // overlap.
  for (int32_t i = end - 1; i >= first; --i) {
    // A re-enabled part is processed once more at once, in its enabled look.
    for (int round = 0; round < 2; ++round) {
      PartEntry& p = part_table[i];
      p.visible = uint8_t(part_is_visible(i));
      p.enabled = uint8_t(part_is_enabled(i));
      if (p.visible != 1) break;
      if (p.shown == 0 || p.redraw == 1) {
        part_draw_picture(i, 0);
        // The fresh picture covers the old value, so the flag is set to make the change tests in
        // dispatch pass even when the value is the same.
        p.redraw = 1;
        p.shown = 1;
        // The picture also covers a disabled mark; with this set, look_switch draws the mark again
        // for a part that is disabled.
        p.enabled_shown = 1;
      }
      if (!dispatch(i, window)) break;
    }
  }
}

void parts_refresh_screen() {
  // A screen number outside the table has no parts, and the count is cut to the entries loaded.
  const int32_t n = current_screen < project_max_screens ? page_part_count[current_screen] : 0;
  refresh_pass(0, n < part_count ? n : part_count, false);
}

// Does nothing without an open window. Otherwise it covers the window's entries, which start at
// window_first_part(), with the end cut to the entries loaded.
void parts_refresh_window() {
  if (window_open != 1 || current_window >= project_max_screens) return;
  const int32_t first = window_first_part();
  const int32_t end = first + page_part_count[current_window];
  refresh_pass(first, end < part_count ? end : part_count, true);
}
