// Where a built macro goes in the macro table: the compiled macros in records 0, 1, ...,
// the macros not compiled from record 199 down (list position q is record 199 - q). The
// compiler page files each build whose result was decided: a macro that built is a
// compiled macro afterwards, one that did not is a macro not compiled; the page then edits
// the macro where it was filed. Plain functions over the project's tables.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "project/tables.h"

namespace kv::macro {

// What the compiler page is editing.
struct MacroPageState {
  enum Mode { kNone = 0, kNew = 1, kCompiled = 2, kNotCompiled = 3 };
  int mode = kNew;
  int position = -1;  // the macro's position in its list (modes 2 and 3)
};

// The number a new macro gets: compiled + not compiled + 1 (at most 200 macros).
int NextMacroNumber(const project::MacroTable& macros);

// The record index of the macro the state names, or -1 for a new macro.
int RecordOf(const project::MacroTable& macros, const MacroPageState& state);

// True when no other macro of either list has the name (exact comparison).
bool MacroNameIsUnique(const project::MacroTable& macros, const MacroPageState& state, std::string_view name);

// Files the macro (number, name, source, variable list as the page holds it: rows with the
// "新建" row counted) by the build's result and moves the state to where it went. A
// compiled macro that failed leaves the compiled list: `compiledRemoved` is called with its
// position after its removal, so that the parts' references to the macros behind it follow.
void FileBuildResult(project::ProjectTables& tables, MacroPageState& state, const project::MacroRecord& macro,
                     const project::MacroVariableTable& variables, bool built,
                     const std::function<void(int position)>& compiledRemoved = {});

// ---- the macro manager's changes of the table ----------------------------------------------
// What the parts and the project's macro lists must follow: a compiled macro removed at a
// position, one inserted behind a position, and a macro not compiled removed (the parts'
// flags then clear when no macro is left). Each is called after the table changed.
struct MacroRefFollowers {
  std::function<void(int position)> compiledRemoved{};
  std::function<void(int position)> compiledInsertedBehind{};
  std::function<void()> notCompiledRemoved{};
};

// Deletes the macro at `position` of its list (kCompiled or kNotCompiled): the records
// behind it close up, every greater macro number in both lists drops by one, then the
// followers. False when there is no such macro.
bool DeleteMacro(project::ProjectTables& tables, int mode, int position, const MacroRefFollowers& followers = {});

// The name of a pasted copy: the name followed by the smallest number from 1 that no macro
// of either list has.
std::string MakeCopyName(const project::MacroTable& macros, const std::string& name);

// Inserts a copy of the macro at `position` of its list directly behind it: the next
// number, the copy's name, its source and variables; a compiled copy moves the parts'
// references behind the position. False when there is no such macro or the table holds
// 200 macros.
bool PasteMacro(project::ProjectTables& tables, int mode, int position, const MacroRefFollowers& followers = {});

}  // namespace kv::macro
