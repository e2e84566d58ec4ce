// Default records of the dynamic circle (kind 23, 40 lines), the dynamic rectangle (kind
// 24, 40) and the flow block (kind 79, 60). The shapes follow watched words; blocks flow
// in the pipe while its trigger bit is set.
#include "record_groups.h"

namespace kv::parts {
namespace {

using namespace lines;

// Lines 1-21 of the two shapes: the words control neither place nor size.
void ShapeLines(PartRecordFrame& f) {
  Visibility(f);
  f.Set(10, {"0", "0", "0"});         // neither controlled, 16-bit unsigned
  DefaultBlock(f, 13);                // watched address
  f.Set(18, {"1", "255", "1", "0"});  // filled, background, outlined, border
}

void BuildDynamicCircleRecord(PartRecordFrame& f) {
  ShapeLines(f);
  Fill(f, 22, 39, "0");
}

void BuildDynamicRectangleRecord(PartRecordFrame& f) {
  ShapeLines(f);
  f.Set(22, "0");  // fixed at the top left
  Fill(f, 23, 39, "0");
}

void BuildFlowBlockRecord(PartRecordFrame& f) {
  f.Set(0, "0");  // with border lines
  Visibility(f);
  // three blocks, horizontal, normal speed, block and pipe foregrounds, border
  f.Set(10, {"3", "0", "1", "16777215", "16777215", "0"});
  DefaultBlock(f, 16);  // trigger address
  // to the left, block and pipe backgrounds, solid
  f.Set(21, {"0", "255", "16777215", "1"});
  Fill(f, 25, 59, "0");
}

constexpr KindBuilder kBuilders[] = {
    {23, BuildDynamicCircleRecord}, {24, BuildDynamicRectangleRecord}, {79, BuildFlowBlockRecord}};

}  // namespace

std::span<const KindBuilder> DynamicShapeAndFlowBuilders() { return kBuilders; }

}  // namespace kv::parts
