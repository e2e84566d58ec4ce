// The renderers of the part kinds: each draws one entry of `part_table`, given by its
// index, from the entry's current values and settings, and records in the entry what it
// drew so that the next refresh pass can tell whether a redraw is due. The refresh pass
// (part_refresh.h) picks the renderer of a kind and calls it under the kind's conditions.
//
//   lamps and buttons   render_bit (1, 2, 3, 4, 14, 78), render_multistate (6, 15)
//   texts and numbers   render_message (7), render_numeric (12, 16), render_ascii (13, 17)
//   clock and pictures  render_time (20), render_date (21), render_weekday (22),
//                       render_gif (25), render_picture (26)
//   geometry            render_meter (19), render_dyn_circle (23), render_dyn_rect (24),
//                       render_graphic_move (27), render_bar_graph (28), render_flow_block (79),
//                       render_slider (82)
//   alarms              render_alarm_table (32), render_alarm_bar (33), render_history_alarm (34)
//   history             render_history_table (77), render_history_trend (80)
//   graphs              render_xy_graph (30), render_trend_graph (31)
//
// Also here: the lookup through which the text and number routines of the drawing layer
// know the parts (installed at boot), the disabled look of touchable parts and the small
// number helpers the renderers share.
#pragma once
#include <cstdint>

void render_bit(int32_t part);
void render_multistate(int32_t part);
void render_message(int32_t part);
// Hexadecimal or octal for the unsigned types with number base 1 or 2, decimal otherwise.
void render_numeric(int32_t part);
void render_numeric_decimal(int32_t part);
void render_numeric_hex(int32_t part);
void render_numeric_octal(int32_t part);
void render_ascii(int32_t part);

void render_time(int32_t part);
void render_date(int32_t part);
void render_weekday(int32_t part);
void render_gif(int32_t part);
void render_picture(int32_t part);

void render_meter(int32_t part);
void render_dyn_circle(int32_t part);
void render_dyn_rect(int32_t part);
void render_graphic_move(int32_t part);
void render_bar_graph(int32_t part);
// The slider without its knob (picture 0), then the knob cut from picture 1 at the place
// along the track that value[2] stands for (slider.cpp).
void render_slider(int32_t part);
// Fills the bar of `part` at x, y, width x height from its four pictures (empty bar,
// normal fill, fill below the low alarm, fill above the high alarm): the fill runs from
// the bottom, the top, the right or the left (direction 0..3) and, when the part's
// cfg_byte[2] is 1, from the reference value. Under the scheduler lock.
void bar_graph_draw(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t picture_offset,
                    uint32_t picture_size, double minimum, double maximum, double reference, double low_alarm,
                    double high_alarm, int32_t alarm_colours, int32_t direction, double value, int32_t part_width,
                    int32_t part);
void render_flow_block(int32_t part);

// The alarm table lists the active alarms from its scroll offset value[1], the history
// alarm table the alarm history (newest first with a "count-first" header, or oldest
// first); both redraw on their redraw request, the history table only once it holds an
// entry. The alarm bar scrolls the active alarms' messages one glyph a step, a step every
// 10 / speed passes. Rows 0 or an unknown font code leave the frame picture alone.
void render_alarm_table(int32_t part);
void render_alarm_bar(int32_t part);
void render_history_alarm(int32_t part);
// The first entry the alarm table shows: an offset at or past the count becomes the last
// entry.
int32_t alarm_table_first(int32_t count, double* offset);
// The entry of the history alarm table's first row: oldest first count - rows + offset
// (at least 0), else count - 1 + offset kept within min(rows, count) - 1 .. count - 1.
int32_t history_alarm_first(int32_t count, int32_t rows, double offset, bool oldest_first);

// The history data table: the last `rows` records (scrolled by value[1]) with their date
// and time columns and then the channels that cfg_int[20 + column] names, decoded as the
// collector's data link sent them, scaled and printed with their decimals. A channel
// beyond the collector's or of a type above 4 leaves its column empty.
void render_history_table(int32_t part);
// The history trend: the collector's channels over the last span of time (span / period
// points across the plot, the last records), with time labels under the plot; a span
// shorter than one period draws the frame alone, a curve whose minimum equals its maximum
// ends the curves.
void render_history_trend(int32_t part);
// The records a span of `span` seconds covers at `period` seconds a record (at least 1):
// the points across the plot and the first record of the last span; false when the span is
// shorter than one period.
bool history_trend_window(uint32_t span, uint32_t period, uint32_t count, uint32_t* first, uint32_t* points);
// The time axis under a history trend: it ends at the clock's time `now` (seconds of the
// day) and starts `span` seconds before, with a label every span / divisions seconds,
// as HH:MM:SS when `seconds` is set, else HH:MM. Labels that would read alike (HH:MM a
// division shorter than a minute apart, or divisions of whole days) get their seconds
// where 8 characters of `size` fit between neighbours `width` pixels apart, else the axis
// takes fewer divisions, down to one label.
struct HistoryTrendAxis {
  int32_t start;      // seconds of the day of the first label
  int32_t step;       // seconds between labels
  int32_t divisions;  // labels 0 .. divisions
  bool seconds;
};
HistoryTrendAxis history_trend_axis(int32_t now, uint32_t span, int32_t divisions, bool seconds, int32_t width,
                                    int32_t size);
// Label n of the axis, 5 or 8 characters and a terminating zero.
void history_trend_label(const HistoryTrendAxis& axis, int32_t n, char label[9]);
// The records the history ring holds: the collector's count (a count above 50000 is set
// to 50000), at most what fits in the ring.
uint32_t history_records_shown();
// Channel `channel` of record `record` decoded, scaled and divided by its decimals; false
// for a channel the collector does not have, a type above 4 or a record outside the ring.
bool history_channel_value(uint32_t record, int32_t channel, double* out);
// The trend graph and the XY graph draw the samples of the trend group the trend file
// gives them (none: the frame picture alone). On every pass: a rising clear trigger bit
// (slot 4) empties channels 0..7 and shows the empty plot, except on the first pass after
// a page load; while the read trigger bit (slot 2) is 1 the graph redraws once its refresh
// period (cfg_int[70] seconds, 150 ms a pass) has passed or on its redraw request. The
// trend graph draws cfg_int[1] samples across the plot, newest at the left (cfg_byte[2]
// 0) or the right; the XY graph cfg_int[1] points (at most 60) of channel pairs 2c (up)
// and 2c + 1 (across). A curve whose minimum equals its maximum ends the curves; an XY
// graph whose horizontal minimum equals its maximum draws none.
void render_trend_graph(int32_t part);
void render_xy_graph(int32_t part);
// The trend group of a part of the base screen or of the open window; 100 for none.
int32_t trend_group_of_part(int32_t part);

// Multipliers across and down of the tables' and the bar's font codes 0..6 (1 x 1, 1 x 2,
// 2 x 1, 2 x 2, 2 x 3, 3 x 2, 3 x 3); false for any other code.
bool table_font_multipliers(uint8_t code, int32_t* wm, int32_t* hm);

// Draws `text` (zero-terminated) wrapped into the cell x, y, width x height with glyphs of
// 8 x wm by 16 x hm pixels, left-aligned and centred vertically; no double-byte character
// is split over two lines, a line holds at most 99 bytes. A width, height or multiplier
// below 1 draws nothing.
void draw_text_in_cell(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, int32_t wm, int32_t hm,
                       uint32_t colour, int32_t owner);
// Bytes of the next line of a cell: up to `per_line` of the `rest` bytes at text, one
// fewer when the last would split a double-byte character (the last line takes the rest,
// at most per_line); at most 99.
int32_t cell_line_bytes(const uint8_t* text, int32_t rest, int32_t per_line, bool last);

// Makes the drawing layer's part lookup (lcd_part.h) answer from `part_table`: entries
// below `part_count`, the window's included.
void part_lookup_install();

// The lock mark over a disabled touchable part, when the system setting shows lock marks.
void lock_mark_draw(int32_t part);

// 0 value below low, 1 equal to low, 2 strictly between, 3 equal to high, 4 above high;
// 1 for anything else (a low limit above the high one with the value between them, NaN).
int32_t limit_zone(double value, double high, double low);
// The eight-digit BCD number of a 32-bit word in local-memory byte order: b2 holds the
// two highest digits, then b3, b0 and b1.
uint32_t bcd32_to_uint(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
int32_t max3(int32_t a, int32_t b, int32_t c);
// x / 10^n for n = 1..10; x for any other n.
double div_pow10(double x, int32_t n);

// v truncated toward zero and kept within the 32-bit range; `otherwise` when v is NaN.
// The renderers turn values into picture numbers and positions only through this.
int32_t value_whole(double v, int32_t otherwise);
