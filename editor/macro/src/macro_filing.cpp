// Filing a built macro into the macro table.
#include "macro/macro_filing.h"

#include <algorithm>

namespace kv::macro {

using project::kMacroSlots;

namespace {

// Keeps compiled and not-compiled macros in one array of slots: compiled records grow up from 0,
// not-compiled ones grow down from the last slot, and the free slots lie between. Callers name a
// macro by mode and position, which RecordOf turns into a slot. Removing a macro closes the gap in
// its range, pasting opens one, and FileBuildResult moves a macro to the other range when its
// build result changes. Entries and variable tables share their index, so they are changed
// together. The counts are clamped on reading so that the two ranges cannot overlap.
int Compiled(const project::MacroTable& m) { return std::clamp(m.compiledCount, 0, kMacroSlots); }
int NotCompiled(const project::MacroTable& m) { return std::clamp(m.uncompiledCount, 0, kMacroSlots - Compiled(m)); }

// Record `to` takes the macro and the variable list of record `from`.
void MoveRecord(project::ProjectTables& t, int from, int to) {
  t.macros.entries[size_t(to)] = t.macros.entries[size_t(from)];
  t.macroVariables[size_t(to)] = t.macroVariables[size_t(from)];
}

void ClearRecord(project::ProjectTables& t, int record) {
  t.macros.entries[size_t(record)] = {};
  t.macroVariables[size_t(record)] = {};
}

// Sets number, name and source only; whatever else the record holds stays. PasteMacro therefore
// clears the slot first.
void Store(project::ProjectTables& t, int record, const project::MacroRecord& macro,
           const project::MacroVariableTable& variables) {
  project::MacroRecord& r = t.macros.entries[size_t(record)];
  r.number = macro.number;
  r.name = macro.name;
  r.source = macro.source;
  t.macroVariables[size_t(record)] = variables;
}

// Removes compiled position p: the records behind it move one place down.
void RemoveCompiled(project::ProjectTables& t, int p) {
  const int n = Compiled(t.macros);
  // Goes upwards, so each source is still intact when it is copied. With n = 4 and p = 1, records
  // 2 and 3 move to 1 and 2, and 3 is cleared.
  for (int r = p; r + 1 < n; ++r) MoveRecord(t, r + 1, r);
  ClearRecord(t, n - 1);
  t.macros.compiledCount = n - 1;
}

// Removes not-compiled position q (record 199 - q): the records behind it move one place
// towards 199.
void RemoveNotCompiled(project::ProjectTables& t, int q) {
  const int n = NotCompiled(t.macros);
  for (int pos = q; pos + 1 < n; ++pos) MoveRecord(t, kMacroSlots - 1 - (pos + 1), kMacroSlots - 1 - pos);
  // The slot of the last position: kMacroSlots - 1 - (n - 1).
  ClearRecord(t, kMacroSlots - n);
  t.macros.uncompiledCount = n - 1;
}

}  // namespace

// Also the test for a full table: a result above kMacroSlots means no slot is free.
int NextMacroNumber(const project::MacroTable& macros) { return Compiled(macros) + NotCompiled(macros) + 1; }

// Gives -1 for a new macro and for a position outside its range.
int RecordOf(const project::MacroTable& macros, const MacroPageState& state) {
  if (state.mode == MacroPageState::kCompiled && state.position >= 0 && state.position < Compiled(macros))
    return state.position;
  if (state.mode == MacroPageState::kNotCompiled && state.position >= 0 && state.position < NotCompiled(macros))
    return kMacroSlots - 1 - state.position;
  return -1;
}

bool MacroNameIsUnique(const project::MacroTable& macros, const MacroPageState& state, std::string_view name) {
  const int own = RecordOf(macros, state);
  const auto other = [&](int record) { return record != own && macros.entries[size_t(record)].name == name; };
  for (int r = 0; r < Compiled(macros); ++r)
    if (other(r)) return false;
  for (int q = 0; q < NotCompiled(macros); ++q)
    if (other(kMacroSlots - 1 - q)) return false;
  return true;
}

namespace {

// Closes the gap in the numbering over both ranges: after macro 3 of 5 is deleted, 4 and 5 become
// 3 and 4.
void LowerNumbersAbove(project::MacroTable& m, int k) {
  for (int r = 0; r < Compiled(m); ++r)
    if (m.entries[size_t(r)].number > k) --m.entries[size_t(r)].number;
  for (int q = 0; q < NotCompiled(m); ++q)
    if (project::MacroRecord& e = m.entries[size_t(kMacroSlots - 1 - q)]; e.number > k) --e.number;
}

bool NameTaken(const project::MacroTable& m, std::string_view name) {
  for (int r = 0; r < Compiled(m); ++r)
    if (m.entries[size_t(r)].name == name) return true;
  for (int q = 0; q < NotCompiled(m); ++q)
    if (m.entries[size_t(kMacroSlots - 1 - q)].name == name) return true;
  return false;
}

}  // namespace

bool DeleteMacro(project::ProjectTables& t, int mode, int position, const MacroRefFollowers& followers) {
  const int record = RecordOf(t.macros, {mode, position});
  if (record < 0) return false;
  // Read before the removal, which overwrites or clears this record.
  const int k = t.macros.entries[size_t(record)].number;
  if (mode == MacroPageState::kCompiled) {
    RemoveCompiled(t, position);
    LowerNumbersAbove(t.macros, k);
    if (followers.compiledRemoved) followers.compiledRemoved(position);
  } else {
    RemoveNotCompiled(t, position);
    LowerNumbersAbove(t.macros, k);
    if (followers.notCompiledRemoved) followers.notCompiledRemoved();
  }
  return true;
}

// Copying "Pump" while "Pump1" exists gives "Pump2". The loop ends because the table holds a
// limited number of names.
std::string MakeCopyName(const project::MacroTable& macros, const std::string& name) {
  for (int c = 1;; ++c)
    if (std::string copy = name + std::to_string(c); !NameTaken(macros, copy)) return copy;
}

bool PasteMacro(project::ProjectTables& t, int mode, int position, const MacroRefFollowers& followers) {
  const int record = RecordOf(t.macros, {mode, position});
  if (record < 0 || NextMacroNumber(t.macros) > kMacroSlots) return false;
  project::MacroRecord copy;
  copy.number = NextMacroNumber(t.macros);
  copy.name = MakeCopyName(t.macros, t.macros.entries[size_t(record)].name);
  copy.source = t.macros.entries[size_t(record)].source;
  const project::MacroVariableTable variables = t.macroVariables[size_t(record)];
  if (mode == MacroPageState::kCompiled) {
    const int n = Compiled(t.macros);
    // Goes downwards from the last record, so none is overwritten before it has moved. The check
    // for a full table guarantees the slot the last one moves into.
    for (int r = n - 1; r > position; --r) MoveRecord(t, r, r + 1);
    ClearRecord(t, position + 1);
    Store(t, position + 1, copy, variables);
    t.macros.compiledCount = n + 1;
    if (followers.compiledInsertedBehind) followers.compiledInsertedBehind(position);
  } else {
    const int n = NotCompiled(t.macros);
    for (int q = n - 1; q > position; --q) MoveRecord(t, kMacroSlots - 1 - q, kMacroSlots - 2 - q);
    ClearRecord(t, kMacroSlots - 2 - position);
    // The slot of position + 1, directly behind the original.
    Store(t, kMacroSlots - 2 - position, copy, variables);
    t.macros.uncompiledCount = n + 1;
  }
  return true;
}

void FileBuildResult(project::ProjectTables& t, MacroPageState& state, const project::MacroRecord& macro,
                     const project::MacroVariableTable& variables, bool built,
                     const std::function<void(int position)>& compiledRemoved) {
  const int record = RecordOf(t.macros, state);
  const bool compiled = state.mode == MacroPageState::kCompiled && record >= 0;
  const bool notCompiled = state.mode == MacroPageState::kNotCompiled && record >= 0;
  // A result that fits the macro's present range overwrites the record in place, so positions stay
  // as they are.
  if (built && compiled) {
    Store(t, record, macro, variables);
    return;
  }
  if (!built && notCompiled) {
    Store(t, record, macro, variables);
    return;
  }
  // Only a new macro needs a free slot; one that changes range frees its own first. When the table
  // is full, nothing is stored and state stays as it was.
  if (NextMacroNumber(t.macros) > kMacroSlots && !compiled && !notCompiled) return;  // the table is full
  if (compiled) {
    // After the removal: the followers read the compiled count it left.
    RemoveCompiled(t, state.position);
    if (compiledRemoved) compiledRemoved(state.position);
  } else if (notCompiled) {
    RemoveNotCompiled(t, state.position);
  }
  if (built) {
    // Counted after the removal, so this is the first free slot of the range. The macro keeps the
    // number it came with, so the other macros are not renumbered.
    const int at = Compiled(t.macros);
    Store(t, at, macro, variables);
    t.macros.compiledCount = at + 1;
    state = {MacroPageState::kCompiled, at};
  } else {
    const int at = NotCompiled(t.macros);
    Store(t, kMacroSlots - 1 - at, macro, variables);
    t.macros.uncompiledCount = at + 1;
    state = {MacroPageState::kNotCompiled, at};
  }
}

}  // namespace kv::macro
