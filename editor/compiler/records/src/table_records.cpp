// The records of the alarm control and the history alarm display (kinds 32, 34), the
// alarm bar (33), the history data display (77), the multi-function key (78), the flow
// block (79), the history trend graph (80) and the timer (81). Each function writes its
// fields in the order the panel's format defines; the comments give the record bytes.
#include "record_builder.h"

#include <algorithm>


namespace kv::compiler {
namespace {

// The panel reads 32 shown items of a history data display, at 40..71.
constexpr int kShownItems = 32;
constexpr uint8_t kNoItem = 100;
// A multi-function key holds at most 8 actions of 17 bytes from 46.
constexpr int kKeyActions = 8;
constexpr int kActionScreenJump = 3;
constexpr int kCurves = 8;

// The head the alarm tables share with the history data display.
void TableHead(RecordBuilder& r, int32_t kind) {
  r.Kind(kind);
  r.Byte(1, 19);    // date column
  r.Byte(2, 20);    // time column
  r.Byte(3, 21);    // font size
  r.Colour(4, 22);  // text colour
  r.Byte(7, 23);    // rows
  r.Visibility(20);
}

void EncodeAlarmTable(RecordBuilder& r, int32_t kind) {
  TableHead(r, kind);
  r.Byte(69, 27);  // newest first
}

}  // namespace

void EncodeAlarmControl(RecordBuilder& r) { EncodeAlarmTable(r, 32); }
void EncodeHistoryAlarms(RecordBuilder& r) { EncodeAlarmTable(r, 34); }

// Bytes 70..77 stay free for the fill area of the page slot.
void EncodeAlarmBar(RecordBuilder& r) {
  r.Kind(33);
  r.Colour(1, 13);  // text colour
  r.Byte(4, 15);    // speed
  r.Byte(5, 16);    // direction
  r.Byte(6, 17);    // order
  r.Byte(7, 18);    // font size
  r.Visibility(20);
}

// Lines 25 + i flag the collector's data items shown as columns; their indices follow
// from byte 40 in ascending order, the free slots hold 100.
void EncodeHistoryData(RecordBuilder& r) {
  TableHead(r, 77);
  r.Byte(38, 57);   // table columns
  const int32_t items = r.Context().historyItems;
  r.Set(39, uint8_t(items));
  for (int i = 0; i < kShownItems; ++i) r.Set(size_t(40 + i), kNoItem);
  int shown = 0;
  for (int32_t i = 0; i < items && i <= 255 && shown < kShownItems; ++i)
    if (r.Value(25 + i) == 1) r.Set(size_t(40 + shown++), uint8_t(i));
}

// Action a keeps its six lines from 46 + 6a (kind, list text, address text, value, list
// position, option) and its address from 94 + 5a; its 17 bytes start at 46 + 17a. Every
// slot is written; the address of a slot past the actions in use is a placeholder a new
// key carries, which no family need know.
void EncodeMultiFunctionKey(RecordBuilder& r) {
  r.Kind(78);
  r.Byte(16, 10);  // touch only while the control bit is valid
  r.Byte(17, 16);  // the valid state
  r.Byte(18, 17);  // touch from a user level
  r.Byte(19, 18);  // that level
  r.AddressIf(r.At(16) == 1, 22, 11);  // control bit; the key has no notification bit
  r.Visibility(34);
  r.Byte(44, 29);
  r.Set(45, uint8_t(std::clamp(r.Value(45), 0, kKeyActions)));  // actions in use
  const int inUse = r.At(45);
  for (int a = 0; a < kKeyActions; ++a) {
    const size_t at = size_t(46 + 17 * a);
    const int line = 46 + 6 * a;
    r.Byte(at, line);
    if (r.At(at) == kActionScreenJump) {
      r.Byte(at + 15, line + 3);  // target screen
      r.Byte(at + 16, line + 5);  // start, previous or numbered screen
    } else {
      if (a < inUse)
        r.Address(at + 1, 94 + 5 * a);  // target address
      else
        r.UnusedAddress(at + 1, 94 + 5 * a);
      r.Byte(at + 7, line + 5);       // option
      r.Decimal(line + 3, at + 8, at + 12, at + 13, 2);  // value
    }
  }
  r.Macro(190, 134);  // macro switch and number
}

// Line 0 of a flow block is its border switch, not a name.
void EncodeFlowBlock(RecordBuilder& r) {
  r.Kind(79);
  r.Byte(1, 11);      // orientation
  r.Colour(2, 13);    // foreground
  r.Colour(5, 14);    // background
  r.Colour(8, 15);    // border line
  r.Byte(11, 10);     // blocks
  r.Byte(12, 12);     // speed
  r.Address(13, 16);  // trigger address, always packed
  r.Byte(19, 21);     // direction
  r.Byte(20, 0);      // no border line
  r.Visibility(34);
}

// Curve c keeps its five lines from 10 + 5c (data source, minimum, maximum, line style,
// colour) and its 18 bytes from 29 + 18c. The Y maximum's value lies at 3, 4, 5 and 8.
void EncodeHistoryTrend(RecordBuilder& r) {
  r.Kind(80);
  r.Byte(1, 78);  // collector
  r.Byte(2, 79);  // curves
  const DecimalParts maximum = r.Split(71);
  r.Spread(maximum.value, {3, 4, 5, 8});
  for (int c = 0; c < kCurves; ++c) r.Byte(size_t(11 + c), 10 + 5 * c);  // data sources
  r.Byte(19, 54);  // X main divisions
  r.Byte(20, 56);  // time on the X axis
  r.Byte(21, 57);  // time format
  r.Byte(22, 58);  // X font
  for (int c = 0; c < kCurves; ++c) r.Pen(size_t(29 + 18 * c), 11 + 5 * c);
  r.Byte(173, 59);  // hours shown
  r.Byte(174, 60);  // minutes shown
  r.Byte(175, 61);  // seconds shown
  r.Visibility(176);
  r.Decimal(70, 186, 190, 191, 2);  // Y minimum
  r.Set(193, uint8_t(maximum.negative));
  r.Set(194, uint8_t(maximum.decimals >> 8));
  r.Set(195, uint8_t(maximum.decimals));
}

// Line 0 of a timer is its run count.
void EncodeTimer(RecordBuilder& r) {
  r.Kind(81);
  r.Byte(1, 1);  // macro
  r.Byte(2, 2);  // always or by address
  r.Be16(3, 3);  // period in 100 ms
  r.Byte(5, 9);  // function type
  r.Be24(6, 0);  // runs
  r.AddressIf(r.Value(2) == 1, 10, 4);  // trigger address, by the line's own value
}

}  // namespace kv::compiler
