// The records of the bar graph (kind 28, also the tank, 29), the XY graph (30) and the
// trend graph (31), and the sampling group each XY or trend graph adds to the compile's
// table. Each function writes its fields in the order the panel's format defines; the
// comments give the record bytes.
#include "record_builder.h"

namespace kv::compiler {
namespace {

constexpr int kPens = 8;

// Pen p from byte 29 + 18p: minimum, maximum, line style and colour from lines 10 + 4p.
// All eight are written, also beyond the pens in use.
void Pens(RecordBuilder& r) {
  for (int p = 0; p < kPens; ++p) r.Pen(size_t(29 + 18 * p), 10 + 4 * p);
}

// The three addresses of a graph at 11, 17 and 23 (read trigger, read address, clear
// trigger), copied into its sampling group with their numbers whole.
void GroupAddresses(RecordBuilder& r, TrendGroupEntry& group) {
  constexpr int kLines[3] = {45, 50, 62};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 11 + 6 * i;
    group.numbers[i] = r.Address(at, kLines[i]);
    group.links[i] = r.At(at);
    group.stations[i] = r.At(at + 1);
    group.letters[i] = r.At(at + 2);
  }
}

void AppendGroup(RecordBuilder& r, TrendGroupEntry& group, int32_t kind) {
  group.dataType = r.At(1);
  group.groupCount = r.At(5);
  group.screen = r.Screen();
  group.partIndex = r.Slot();
  group.kind = kind;
  group.samplingSeconds = r.Value(61);
  // A full table keeps its first 20 groups; the record does not depend on it.
  if (r.Context().trendGroups && r.Error().empty()) r.Context().trendGroups->Append(group);
}

}  // namespace

void EncodeBarGraph(RecordBuilder& r) {
  r.Kind(28);
  r.Byte(1, 11);     // data type
  r.Byte(2, 42);     // growth direction
  r.Byte(3, 20);     // bipolar
  r.Address(4, 12);  // monitor address
  r.Decimal(21, 10, 14, 15, 2);  // minimum
  r.Decimal(22, 17, 21, 22, 2);  // maximum
  r.Decimal(23, 24, 28, 29, 2);  // midpoint
  r.Byte(31, 24);    // range colours shown
  r.Byte(32, 25);    // limits from registers
  r.Decimal(26, 33, 37, 38, 2);  // low limit
  r.Decimal(27, 40, 44, 45, 2);  // high limit
  r.AddressIf(r.At(32) == 1, 47, 28);  // low-limit register
  r.AddressIf(r.At(32) == 1, 53, 33);  // high-limit register
  r.Colour(59, 38);  // pattern below the low limit
  r.Colour(62, 39);  // background below the low limit
  r.Colour(65, 40);  // pattern above the high limit
  r.Colour(68, 41);  // background above the high limit
  r.Visibility(71);
}

// The X range lies in free bytes: the minimum's value at 2, 3, 4 and 8, its sign at 173
// and its decimals at 174..175; the maximum whole at 188..194.
void EncodeXyGraph(RecordBuilder& r) {
  r.Kind(30);
  r.Byte(1, 44);   // data type
  r.Byte(5, 55);   // data groups
  r.Be16(6, 56);   // points per group
  r.Byte(9, 58);   // point marks
  r.Byte(10, 59);  // connecting lines
  TrendGroupEntry group;
  GroupAddresses(r, group);
  AppendGroup(r, group, 30);
  Pens(r);
  r.Be16(186, 61);  // sampling seconds
  const DecimalParts minimum = r.Split(75);
  r.Spread(minimum.value, {2, 3, 4, 8});
  r.Set(173, uint8_t(minimum.negative));
  r.Set(174, uint8_t(minimum.decimals >> 8));
  r.Set(175, uint8_t(minimum.decimals));
  r.Decimal(76, 188, 192, 193, 2);  // X maximum
  r.Visibility(176);
}

void EncodeTrendGraph(RecordBuilder& r) {
  r.Kind(31);
  r.Byte(1, 44);    // data type
  r.Colour(2, 43);  // background
  r.Byte(5, 55);    // data groups
  r.Be16(6, 56);    // points per group
  r.Byte(8, 57);    // direction
  r.Byte(9, 58);    // point marks
  r.Byte(10, 59);   // connecting lines
  TrendGroupEntry group;
  GroupAddresses(r, group);
  AppendGroup(r, group, 31);
  Pens(r);
  r.Be16(186, 61);   // sampling seconds
  r.Byte(173, 67);   // X scale shown
  r.Byte(174, 73);   // X scale labels shown
  r.Byte(175, 71);   // X main divisions
  r.Visibility(176);
}

}  // namespace kv::compiler
