// The records of the alarm control and the history alarm display (kinds 32, 34), the
// alarm bar (33), the history data display (77), the multi-function key (78), the flow
// block (79), the history trend graph (80) and the timer (81). Each function writes its
// fields in the order the panel's format defines, at the places common/part_record_layout.h
// names.
#include "record_builder.h"

#include <algorithm>

namespace kv::compiler {
namespace {

// The free places of a history data display's shown items hold this.
constexpr uint8_t kNoItem = 100;
constexpr int kActionScreenJump = 3;

// The head the alarm tables share with the history data display.
void TableHead(RecordBuilder& r, int32_t kind) {
  namespace f = part_record::alarm_table;
  r.Kind(kind);
  r.Byte(f::date_column, 19);
  r.Byte(f::time_column, 20);
  r.Byte(f::font_size, 21);
  r.Colour(f::text_colour, 22);
  r.Byte(f::rows, 23);
  r.Visibility(f::visibility);
}

void EncodeAlarmTable(RecordBuilder& r, int32_t kind) {
  TableHead(r, kind);
  r.Byte(part_record::alarm_table::newest_first, 27);
}

}  // namespace

void EncodeAlarmControl(RecordBuilder& r) { EncodeAlarmTable(r, part_kind_alarm_control); }
void EncodeHistoryAlarms(RecordBuilder& r) { EncodeAlarmTable(r, part_kind_history_alarms); }

// The fill area's bytes stay free for the fill area of the page slot.
void EncodeAlarmBar(RecordBuilder& r) {
  namespace f = part_record::alarm_bar;
  r.Kind(part_kind_alarm_bar);
  r.Colour(f::text_colour, 13);
  r.Byte(f::speed, 15);
  r.Byte(f::direction, 16);
  r.Byte(f::order, 17);
  r.Byte(f::font_size, 18);
  r.Visibility(f::visibility);
}

// Lines 25 + i flag the collector's data items shown as columns; their indices follow
// in ascending order, the free places hold 100.
void EncodeHistoryData(RecordBuilder& r) {
  namespace f = part_record::history_data;
  TableHead(r, part_kind_history_data);
  r.Byte(f::columns, 57);  // table columns
  const int32_t items = r.Context().historyItems;
  r.Set(f::items, uint8_t(items));
  for (int i = 0; i < f::shown_item_count; ++i) r.Set(size_t(f::shown_items + i), kNoItem);
  int shown = 0;
  for (int32_t i = 0; i < items && i <= 255 && shown < f::shown_item_count; ++i)
    if (r.Value(25 + i) == 1) r.Set(size_t(f::shown_items + shown++), uint8_t(i));
}

// Action a keeps its six lines from 46 + 6a (kind, list text, address text, value, list
// position, option) and its address from 94 + 5a; its bytes follow one another from
// first_action. Every slot is written; the address of a slot past the actions in use is a
// placeholder a new key carries, which no family need know.
void EncodeMultiFunctionKey(RecordBuilder& r) {
  namespace f = part_record::multi_function_key;
  r.Kind(part_kind_multi_function_key);
  r.Byte(f::control_on, 10);     // touch only while the control bit is valid
  r.Byte(f::control_state, 16);  // the valid state
  r.Byte(f::level_on, 17);       // touch from a user level
  r.Byte(f::level, 18);          // that level
  r.AddressIf(r.At(f::control_on) == 1, f::control_bit, 11);  // the key has no notification bit
  r.Visibility(part_record::visibility);
  r.Byte(f::text_blink, 29);
  r.Set(f::actions, uint8_t(std::clamp(r.Value(45), 0, f::action_count)));  // actions in use
  const int inUse = r.At(f::actions);
  for (int a = 0; a < f::action_count; ++a) {
    const size_t at = size_t(f::first_action + f::action_size * a);
    const int line = 46 + 6 * a;
    r.Byte(at + f::action_kind, line);
    if (r.At(at + f::action_kind) == kActionScreenJump) {
      r.Byte(at + f::action_screen, line + 3);       // target screen
      r.Byte(at + f::action_screen_mode, line + 5);  // start, previous or numbered screen
    } else {
      if (a < inUse)
        r.Address(at + f::action_address, 94 + 5 * a);  // target address
      else
        r.UnusedAddress(at + f::action_address, 94 + 5 * a);
      r.Byte(at + f::action_option, line + 5);
      r.Decimal(line + 3, at + f::action_value, at + f::action_value_sign, at + f::action_value_decimals, 2);
    }
  }
  r.Macro(f::macro, 134);
}

// Line 0 of a flow block is its border switch, not a name.
void EncodeFlowBlock(RecordBuilder& r) {
  namespace f = part_record::flow_block;
  r.Kind(part_kind_flow_block);
  r.Byte(f::orientation, 11);
  r.Colour(f::foreground, 13);
  r.Colour(f::background, 14);
  r.Colour(f::border_colour, 15);
  r.Byte(f::blocks, 10);
  r.Byte(f::speed, 12);
  r.Address(f::trigger_address, 16);  // always packed
  r.Byte(f::direction, 21);
  r.Byte(f::no_border, 0);
  r.Visibility(part_record::visibility);
}

// Curve c keeps its five lines from 10 + 5c (data source, minimum, maximum, line style,
// colour) and its pen's bytes. The Y maximum's value is spread over four free bytes.
void EncodeHistoryTrend(RecordBuilder& r) {
  namespace f = part_record::history_trend;
  r.Kind(part_kind_history_trend);
  r.Byte(f::collector, 78);
  r.Byte(f::curves, 79);
  const DecimalParts maximum = r.Split(71);
  r.Spread(maximum.value, f::y_maximum_value);
  for (int c = 0; c < part_record::pen_count; ++c) r.Byte(size_t(f::sources + c), 10 + 5 * c);  // data sources
  r.Byte(f::x_divisions, 54);  // X main divisions
  r.Byte(f::x_time, 56);       // time on the X axis
  r.Byte(f::time_format, 57);
  r.Byte(f::x_font, 58);
  for (int c = 0; c < part_record::pen_count; ++c)
    r.Pen(size_t(part_record::pens + part_record::pen_size * c), 11 + 5 * c);
  r.Byte(f::hours, 59);    // hours shown
  r.Byte(f::minutes, 60);  // minutes shown
  r.Byte(f::seconds, 61);  // seconds shown
  r.Visibility(f::visibility);
  r.Decimal(70, f::y_minimum, f::y_minimum_sign, f::y_minimum_decimals, 2);
  r.Set(f::y_maximum_sign, uint8_t(maximum.negative));
  r.Set(f::y_maximum_decimals, uint8_t(maximum.decimals >> 8));
  r.Set(f::y_maximum_decimals + 1, uint8_t(maximum.decimals));
}

// Line 0 of a timer is its run count.
void EncodeTimer(RecordBuilder& r) {
  namespace f = part_record::timer;
  r.Kind(part_kind_timer);
  r.Byte(f::macro, 1);
  r.Byte(f::by_address, 2);  // always or by address
  r.Be16(f::period, 3);      // in 100 ms
  r.Byte(f::function, 9);    // function type
  r.Be24(f::runs, 0);
  r.AddressIf(r.Value(2) == 1, f::trigger_address, 4);  // by the line's own value
}

}  // namespace kv::compiler
