// Where parts and the project's macro lists name a compiled macro, and what follows from
// it: the compile's check that every part set to run a macro names one, the macro-use rows
// of the usage table with the search over them, and the renumberings that keep every
// stored macro and screen number pointing at the same item after a macro is deleted or
// inserted, or a screen is deleted.
//
// A part names a macro by its index in the compiled list (-1: none) in its kind's number
// line, and runs it while its flag line reads 1. A timer (kind 81) names one only while
// its function type (line 9) is 0; its line 0, the execution count, stands for the flag.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "common/part_kind_codes.h"
#include "editor/shell/editing_tables.h"
#include "project/tables.h"

namespace vx {
class VxDocument;
}

namespace kv::view {

inline constexpr int32_t kKindTimer = part_kind_timer;

struct MacroLines {
  int flag = 0;
  int number = 0;
};

// What the compile's check writes: output lines (UTF-8), emptying the pane, and whether
// the compile was cancelled meanwhile (the walk then ends with no error).
struct MacroCheckOutput {
  std::function<void(const std::string&)> line;
  std::function<void()> clear;
  std::function<bool()> cancelled;
};
// Lists every part that runs no macro it names ("error: 画面1-位按钮-宏指令名称为空") and
// every timer without one ("error: 画面1-定时器-没有选择宏指令"), one usage row each after
// its line, the pane emptied and the table's count 0 first: error n is output line n.
// Returns the number of errors.
int CheckMacroReferences(vx::VxDocument& document, UsageTable& usage, const MacroCheckOutput& out);

// Appends a row per macro use: parts (place 0), then the global macros (place 1) and the
// initialisation macros (place 2) while their lists are switched on.
void CollectMacroUses(vx::VxDocument& document, const project::ProjectTables& tables, UsageTable& usage);

// The macro search: row 0 left empty, the uses collected, then "Searching for the Macro
// name '…'...", a "位置: …" line per use of a macro of that name (its row in `lineMap`
// at the line's number) and the total. `line` appends one output line (UTF-8).
void SearchMacroUses(vx::VxDocument& document, const project::ProjectTables& tables, UsageTable& usage,
                     const std::string& name, bool exactCase, std::array<int32_t, kUsageLineMapSize>& lineMap,
                     const std::function<void(const std::string&)>& line);

// ---- renumbering -------------------------------------------------------------------------
// The parts' screen numbers after sheet `deleted` was removed: screen buttons' target
// lines 46 and 47, and multi-function keys' jumps of mode "2".
void RenumberScreenPartsAfterDelete(vx::VxDocument& document, int deleted);
// Compiled macro `deleted` was removed (the compiled count lowered): references to it
// become -1, later ones move down; flags become "0" when no compiled macro is left; the
// switched-on macro lists lose its entries.
void RenumberMacroRefsAfterDelete(vx::VxDocument& document, project::ProjectTables& tables, int deleted);
// A compiled macro was inserted behind `index`: references above it move up.
void RenumberMacroRefsAfterInsert(vx::VxDocument& document, project::ProjectTables& tables, int index);
// With no macro at all, every part's flag line becomes "0" (timers untouched).
void ClearMacroRefsIfNone(vx::VxDocument& document, const project::ProjectTables& tables);

}  // namespace kv::view
