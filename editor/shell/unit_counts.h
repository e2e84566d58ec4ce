// Counts of the units on the sheet being edited, from which new parts are numbered, and
// the running name of a new part.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {
class VxSheet;
}

namespace kv {

// Units of the sheet whose name, upper-cased, contains `text` (compared as given: callers
// pass upper-case prefixes). 0 without a sheet.
int CountUnitsNamed(const vx::VxSheet* sheet, std::string_view text);

// Units of the sheet whose Id is `kind`; XY curves (30) and trend graphs (31) share one
// count. 0 without a sheet.
int CountUnitsOfKind(const vx::VxSheet* sheet, int32_t kind);

// The name of a new part: the prefix and the count as at least four digits ("BB0003"),
// or the next number that no unit of the sheet is named by yet (counts repeat after
// deletions). The prefix is ASCII.
std::string RunningPartName(const vx::VxSheet* sheet, std::string_view prefix, int count);

// The most sheets (screens and windows together) a project of a panel model may hold
// after a copy.
int GetModelItemLimit(uint32_t panelModel);
// The most sheets a new screen may join, by panel model: its own table, bounded by the
// screen table's 200 entries.
int MaxPagesByModel(uint32_t panelModel);

}  // namespace kv
