// The records of the bar graph (kind 28, also the tank, 29), the XY graph (30) and the
// trend graph (31), and the sampling group each XY or trend graph adds to the compile's
// table. Each function writes its fields in the order the panel's format defines, at the
// places common/part_record_layout.h names.
#include "record_builder.h"

namespace kv::compiler {
namespace {

// Pen p from part_record::pens + 18p: minimum, maximum, line style and colour from lines
// 10 + 4p. All eight are written, also beyond the pens in use.
void Pens(RecordBuilder& r) {
  for (int p = 0; p < part_record::pen_count; ++p)
    r.Pen(size_t(part_record::pens + part_record::pen_size * p), 10 + 4 * p);
}

// The three addresses of a graph (read trigger, read address, clear trigger), copied into
// its sampling group with their numbers whole.
void GroupAddresses(RecordBuilder& r, TrendGroupEntry& group) {
  namespace f = part_record::graph;
  constexpr int kLines[3] = {45, 50, 62};
  constexpr int kAt[3] = {f::read_trigger, f::read_address, f::clear_trigger};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = size_t(kAt[i]);
    group.numbers[i] = r.Address(at, kLines[i]);
    group.links[i] = r.At(at);
    group.stations[i] = r.At(at + 1);
    group.letters[i] = r.At(at + 2);
  }
}

void AppendGroup(RecordBuilder& r, TrendGroupEntry& group, int32_t kind) {
  group.dataType = r.At(part_record::graph::data_type);
  group.groupCount = r.At(part_record::graph::groups);
  group.screen = r.Screen();
  group.partIndex = r.Slot();
  group.kind = kind;
  group.samplingSeconds = r.Value(61);
  // A full table keeps its first 20 groups; the record does not depend on it.
  if (r.Context().trendGroups && r.Error().empty()) r.Context().trendGroups->Append(group);
}

}  // namespace

void EncodeBarGraph(RecordBuilder& r) {
  namespace f = part_record::bar_graph;
  r.Kind(part_kind_bar_graph);
  r.Byte(f::data_type, 11);
  r.Byte(f::direction, 42);  // growth direction
  r.Byte(f::bipolar, 20);
  r.Address(f::monitor_address, 12);
  r.Decimal(21, f::minimum, f::minimum_sign, f::minimum_decimals, 2);
  r.Decimal(22, f::maximum, f::maximum_sign, f::maximum_decimals, 2);
  r.Decimal(23, f::midpoint, f::midpoint_sign, f::midpoint_decimals, 2);
  r.Byte(f::range_colours, 24);  // range colours shown
  r.Byte(f::limits_from_registers, 25);
  r.Decimal(26, f::low_limit, f::low_limit_sign, f::low_limit_decimals, 2);
  r.Decimal(27, f::high_limit, f::high_limit_sign, f::high_limit_decimals, 2);
  r.AddressIf(r.At(f::limits_from_registers) == 1, f::low_limit_register, 28);
  r.AddressIf(r.At(f::limits_from_registers) == 1, f::high_limit_register, 33);
  r.Colour(f::low_pattern, 38);      // pattern below the low limit
  r.Colour(f::low_background, 39);   // background below the low limit
  r.Colour(f::high_pattern, 40);     // pattern above the high limit
  r.Colour(f::high_background, 41);  // background above the high limit
  r.Visibility(f::visibility);
}

// The X range lies in free bytes: the minimum's value spread over four, its sign and its
// decimals after the pens; the maximum whole after the sampling time.
void EncodeXyGraph(RecordBuilder& r) {
  namespace f = part_record::graph;
  r.Kind(part_kind_xy_graph);
  r.Byte(f::data_type, 44);
  r.Byte(f::groups, 55);  // data groups
  r.Be16(f::points, 56);  // points per group
  r.Byte(f::point_marks, 58);
  r.Byte(f::lines, 59);   // connecting lines
  TrendGroupEntry group;
  GroupAddresses(r, group);
  AppendGroup(r, group, part_kind_xy_graph);
  Pens(r);
  r.Be16(f::sampling_seconds, 61);
  const DecimalParts minimum = r.Split(75);
  r.Spread(minimum.value, f::x_minimum_value);
  r.Set(f::x_minimum_sign, uint8_t(minimum.negative));
  r.Set(f::x_minimum_decimals, uint8_t(minimum.decimals >> 8));
  r.Set(f::x_minimum_decimals + 1, uint8_t(minimum.decimals));
  r.Decimal(76, f::x_maximum, f::x_maximum_sign, f::x_maximum_decimals, 2);
  r.Visibility(f::visibility);
}

void EncodeTrendGraph(RecordBuilder& r) {
  namespace f = part_record::graph;
  r.Kind(part_kind_trend_graph);
  r.Byte(f::data_type, 44);
  r.Colour(f::background, 43);
  r.Byte(f::groups, 55);     // data groups
  r.Be16(f::points, 56);     // points per group
  r.Byte(f::direction, 57);
  r.Byte(f::point_marks, 58);
  r.Byte(f::lines, 59);      // connecting lines
  TrendGroupEntry group;
  GroupAddresses(r, group);
  AppendGroup(r, group, part_kind_trend_graph);
  Pens(r);
  r.Be16(f::sampling_seconds, 61);
  r.Byte(f::x_scale, 67);      // X scale shown
  r.Byte(f::x_labels, 73);     // X scale labels shown
  r.Byte(f::x_divisions, 71);  // X main divisions
  r.Visibility(f::visibility);
}

}  // namespace kv::compiler
