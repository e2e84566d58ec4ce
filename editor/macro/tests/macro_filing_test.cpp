// Filing built macros into the macro table: new macros, a compiled macro that fails, a
// macro not compiled that builds, and the name check over both lists.
#include "macro/macro_filing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv::macro {
namespace {

using project::MacroRecord;
using project::MacroVariableTable;
using S = MacroPageState;

// The source text is built from the number, so "src 1" still identifies macro 1's text after a
// copy has been given another number.
MacroRecord Macro(int number, std::string name) { return {number, std::move(name), "src " + std::to_string(number)}; }
// The row count is one more than the number of named variables: Variables(2) names v0 and v1 and
// has 3 rows. Tests use different counts to see which macro's variables ended up in a slot.
MacroVariableTable Variables(int count) {
  MacroVariableTable t;
  t.variableRows = count + 1;
  for (int i = 0; i < count; ++i) t.variables[size_t(i)].name = "v" + std::to_string(i);
  return t;
}

// Compiled A, B, C (numbers 1, 2, 3) and not compiled D, E (4, 5).
std::unique_ptr<project::ProjectTables> FiveMacros() {
  auto t = std::make_unique<project::ProjectTables>();
  S state;
  for (const char* name : {"A", "B", "C"}) {
    // Filing writes the macro's new list and position back into the state. Without this reset the
    // second name would be filed as a rebuild of the first instead of as a new macro.
    state = {};
    FileBuildResult(*t, state, Macro(NextMacroNumber(t->macros), name), Variables(1), true);
  }
  for (const char* name : {"D", "E"}) {
    // Reset for the same reason as above. These two get Variables(2), so their 3 rows differ from
    // the 2 rows of the compiled macros.
    state = {};
    FileBuildResult(*t, state, Macro(NextMacroNumber(t->macros), name), Variables(2), false);
  }
  return t;
}

// Both lists share one array of 200 records. The compiled list grows up from slot 0 and the other
// grows down from slot 199, so position p of the second list is slot 199 - p: D at position 0 is
// slot 199, E at position 1 is slot 198.
TEST(MacroFiling, NewMacrosGoToTheEndOfTheirList) {
  auto t = FiveMacros();
  EXPECT_EQ(t->macros.compiledCount, 3);
  EXPECT_EQ(t->macros.uncompiledCount, 2);
  EXPECT_EQ(t->macros.entries[2].name, "C");
  EXPECT_EQ(t->macros.entries[199].name, "D");
  EXPECT_EQ(t->macros.entries[198].name, "E");
  EXPECT_EQ(t->macros.entries[198].number, 5);
  // Variables lie at the same slot as their macro's record, so E's are at 198, with 2 + 1 rows.
  EXPECT_EQ(t->macroVariables[198].variableRows, 3);
  EXPECT_EQ(NextMacroNumber(t->macros), 6);
}

// One state object runs through both calls. The failed build leaves it at position 2 of the list
// not compiled, slot 199 - 2 = 197, and the second call uses that to find the record it has to
// take out.
TEST(MacroFiling, ANewMacroThatFailsAndThenBuildsMovesOver) {
  auto t = FiveMacros();
  S state;
  const MacroRecord f = Macro(6, "F");
  FileBuildResult(*t, state, f, Variables(0), false);
  EXPECT_EQ(state.mode, S::kNotCompiled);
  EXPECT_EQ(state.position, 2);
  EXPECT_EQ(t->macros.entries[197].name, "F");
  FileBuildResult(*t, state, f, Variables(0), true);
  EXPECT_EQ(state.mode, S::kCompiled);
  // Behind A, B and C at positions 0 to 2.
  EXPECT_EQ(state.position, 3);
  EXPECT_EQ(t->macros.compiledCount, 4);
  EXPECT_EQ(t->macros.uncompiledCount, 2);
  EXPECT_EQ(t->macros.entries[3].name, "F");
  EXPECT_EQ(t->macros.entries[197], MacroRecord{}) << "its old record is cleared";
}

TEST(MacroFiling, ACompiledMacroThatFailsLeavesTheCompiledList) {
  auto t = FiveMacros();
  // The state a page would hold for A, which is the first compiled macro.
  S state{S::kCompiled, 0};
  int removed = -1;
  // The callback gets the position that A had in the compiled list, which is where later compiled
  // macros start to move down by one.
  FileBuildResult(*t, state, Macro(1, "A"), Variables(4), false, [&](int p) { removed = p; });
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(t->macros.compiledCount, 2);
  EXPECT_EQ(t->macros.entries[0].name, "B") << "the macros behind it move down";
  EXPECT_EQ(t->macros.entries[1].name, "C");
  // B and C now fill slots 0 and 1, so the last slot they used is emptied and no second copy of C
  // stays behind.
  EXPECT_EQ(t->macros.entries[2], MacroRecord{});
  EXPECT_EQ(t->macros.uncompiledCount, 3);
  EXPECT_EQ(t->macros.entries[197].name, "A");
  // The 4 variables passed with this build are stored, giving 5 rows, and not the 2 rows that A
  // was first filed with.
  EXPECT_EQ(t->macroVariables[197].variableRows, 5);
  EXPECT_EQ(state.mode, S::kNotCompiled);
  EXPECT_EQ(state.position, 2);

  // Built again, it returns to the end of the compiled list; D and E stay in their places.
  FileBuildResult(*t, state, Macro(1, "A2"), Variables(0), true);
  // The record is replaced although its name changed from A to A2, so the old entry is not looked
  // up by name. A was last in its list at slot 197, which is why D and E need not move.
  EXPECT_EQ(t->macros.compiledCount, 3);
  EXPECT_EQ(t->macros.entries[2].name, "A2");
  EXPECT_EQ(t->macros.uncompiledCount, 2);
  EXPECT_EQ(t->macros.entries[199].name, "D");
  EXPECT_EQ(t->macros.entries[198].name, "E");
}

// Removing position 0 of the list that grows downwards moves the rest up by one slot: E goes from
// 198 to 199 and 198 is cleared. The compiled list gains D at its end, position 3.
TEST(MacroFiling, AMacroNotCompiledThatBuildsLeavesItsList) {
  auto t = FiveMacros();
  S state{S::kNotCompiled, 0};
  FileBuildResult(*t, state, Macro(4, "D"), Variables(2), true);
  EXPECT_EQ(t->macros.uncompiledCount, 1);
  EXPECT_EQ(t->macros.entries[199].name, "E") << "moved towards 199";
  EXPECT_EQ(t->macros.entries[198], MacroRecord{});
  EXPECT_EQ(t->macros.compiledCount, 4);
  EXPECT_EQ(t->macros.entries[3].name, "D");
  EXPECT_EQ(state.mode, S::kCompiled);
  EXPECT_EQ(state.position, 3);
}

TEST(MacroFiling, TheNameMayNotBeAnotherMacros) {
  auto t = FiveMacros();
  struct Case {
    const char* label;
    // Tells the check which record is the macro's own and may keep its name. A default state
    // stands for a new macro, so every listed name counts as taken. Position 1 is B in the
    // compiled list but E in the other, so the mode matters as much as the position.
    S state;
    const char* name;
    bool unique;
  } cases[] = {
      {"a new macro named as a compiled one", {}, "B", false},
      {"a new macro named as one not compiled", {}, "E", false},
      {"a new name", {}, "F", true},
      {"letter case counts", {}, "b", true},
      {"a compiled macro keeps its own name", {S::kCompiled, 1}, "B", true},
      {"a compiled macro taking another's", {S::kCompiled, 1}, "D", false},
      {"a macro not compiled keeps its own name", {S::kNotCompiled, 1}, "E", true},
      {"a macro not compiled taking another's", {S::kNotCompiled, 1}, "A", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MacroNameIsUnique(t->macros, c.state, c.name), c.unique) << c.label;
  EXPECT_TRUE(MacroNameIsUnique(project::MacroTable{}, {}, "A")) << "no macros";
}

// The names of a list, in list order.
std::vector<std::string> TableNames(const project::MacroTable& m, int mode) {
  std::vector<std::string> names;
  const int n = mode == S::kCompiled ? m.compiledCount : m.uncompiledCount;
  // Turns a list position into a slot, p from the front or 199 - p from the back, so both lists
  // read in the order the user sees.
  for (int p = 0; p < n; ++p) names.push_back(m.entries[size_t(mode == S::kCompiled ? p : 199 - p)].name);
  return names;
}
// Walks the slots as TableNames does, so names and numbers can be compared position by position.
std::vector<int> TableNumbers(const project::MacroTable& m, int mode) {
  std::vector<int> numbers;
  const int n = mode == S::kCompiled ? m.compiledCount : m.uncompiledCount;
  for (int p = 0; p < n; ++p) numbers.push_back(m.entries[size_t(mode == S::kCompiled ? p : 199 - p)].number);
  return numbers;
}

// Numbers run on across both lists, and a deletion lowers each higher number by one. Deleting B,
// number 2, turns C from 3 to 2, D from 4 to 3 and E from 5 to 4. Deleting D, number 4, only
// changes E from 5 to 4.
TEST(MacroManager, DeletingAMacroClosesUpAndRenumbersBothLists) {
  struct Case {
    const char* label;
    int mode, position;
    std::vector<std::string> compiled, notCompiled;
    std::vector<int> compiledNumbers, notCompiledNumbers;
    int compiledRemoved;  // -1: not called
    bool notCompiledRemoved;
  } cases[] = {
      {"compiled number 2", S::kCompiled, 1, {"A", "C"}, {"D", "E"}, {1, 2}, {3, 4}, 1, false},
      {"the first compiled", S::kCompiled, 0, {"B", "C"}, {"D", "E"}, {1, 2}, {3, 4}, 0, false},
      {"not compiled number 4", S::kNotCompiled, 0, {"A", "B", "C"}, {"E"}, {1, 2, 3}, {4}, -1, true},
  };
  for (const Case& c : cases) {
    auto t = FiveMacros();
    int removed = -1;
    bool cleared = false;
    const int compiledBefore = t->macros.compiledCount;
    ASSERT_TRUE(DeleteMacro(*t, c.mode, c.position,
                            {.compiledRemoved =
                                 [&](int p) {
                                   removed = p;
                                   // The follower runs after the count has dropped from 3 to 2, so
                                   // code that reads the table in this callback sees the new
                                   // count.
                                   EXPECT_EQ(t->macros.compiledCount, compiledBefore - 1) << "lowered first";
                                 },
                             .notCompiledRemoved = [&] { cleared = true; }}))
        << c.label;
    EXPECT_EQ(TableNames(t->macros, S::kCompiled), c.compiled) << c.label;
    EXPECT_EQ(TableNames(t->macros, S::kNotCompiled), c.notCompiled) << c.label;
    EXPECT_EQ(TableNumbers(t->macros, S::kCompiled), c.compiledNumbers) << c.label;
    EXPECT_EQ(TableNumbers(t->macros, S::kNotCompiled), c.notCompiledNumbers) << c.label;
    EXPECT_EQ(removed, c.compiledRemoved) << c.label;
    EXPECT_EQ(cleared, c.notCompiledRemoved) << c.label;
    // Four macros are left with numbers 1 to 4, whichever one was deleted.
    EXPECT_EQ(NextMacroNumber(t->macros), 5) << c.label;
  }
  auto t = FiveMacros();
  EXPECT_EQ(t->macroVariables[1].variableRows, 2);
  // The followers may be left out.
  ASSERT_TRUE(DeleteMacro(*t, S::kCompiled, 0));
  EXPECT_EQ(t->macroVariables[1].variableRows, 2) << "C's variables moved with it";
  EXPECT_EQ(t->macros.entries[2], MacroRecord{}) << "the freed record is cleared";
  EXPECT_EQ(t->macroVariables[2], MacroVariableTable{});
  // Two compiled macros remain, at positions 0 and 1, so 2 is just past the end.
  EXPECT_FALSE(DeleteMacro(*t, S::kCompiled, 2)) << "no such macro";
  EXPECT_FALSE(DeleteMacro(*t, S::kNotCompiled, -1));
}

// Each copy goes to the position right after its original, so the later copy stands first: A1 is
// put at position 1, then A2 takes that position and pushes A1 to 2. Copies get fresh numbers, 6
// and 7, and unlike a deletion, pasting leaves the existing numbers alone.
TEST(MacroManager, PastedCopiesStandDirectlyBehindTheCopiedMacro) {
  auto t = FiveMacros();
  int insertedBehind = -1;
  const MacroRefFollowers followers{.compiledInsertedBehind = [&](int p) { insertedBehind = p; }};
  ASSERT_TRUE(PasteMacro(*t, S::kCompiled, 0, followers));
  EXPECT_EQ(insertedBehind, 0);
  ASSERT_TRUE(PasteMacro(*t, S::kCompiled, 0, followers));
  EXPECT_EQ(TableNames(t->macros, S::kCompiled), (std::vector<std::string>{"A", "A2", "A1", "B", "C"}));
  EXPECT_EQ(TableNumbers(t->macros, S::kCompiled), (std::vector<int>{1, 7, 6, 2, 3}));
  EXPECT_EQ(t->macros.entries[1].source, "src 1");
  EXPECT_EQ(t->macroVariables[1], t->macroVariables[0]);
  // Two copies were put in before B, which moves it from slot 1 to slot 3.
  EXPECT_EQ(t->macroVariables[3], Variables(1)) << "B moved with its variables";

  // Set back to -1 so that a call during the next paste would show.
  insertedBehind = -1;
  ASSERT_TRUE(PasteMacro(*t, S::kNotCompiled, 0, followers));
  EXPECT_EQ(insertedBehind, -1) << "no compiled reference moves";
  // The copy of D takes slot 198 and E moves down to 197.
  EXPECT_EQ(TableNames(t->macros, S::kNotCompiled), (std::vector<std::string>{"D", "D1", "E"}));
  EXPECT_EQ(t->macroVariables[198], Variables(2));

  // A name that already ends in 1 gets a further 1; a taken copy name is skipped.
  EXPECT_EQ(MakeCopyName(t->macros, "A1"), "A11");
  // A1 and A2 are in the table from the pastes above, so 3 is the first free ending.
  EXPECT_EQ(MakeCopyName(t->macros, "A"), "A3");
  EXPECT_EQ(MakeCopyName(t->macros, "Q"), "Q1");

  // A full table takes no copy.
  auto full = std::make_unique<project::ProjectTables>();
  for (int i = 0; i < 200; ++i) {
    // A fresh state in each round files every macro as a new one, until all 200 slots are used.
    S state;
    FileBuildResult(*full, state, Macro(i + 1, "M" + std::to_string(i)), Variables(0), true);
  }
  EXPECT_FALSE(PasteMacro(*full, S::kCompiled, 0));
  EXPECT_EQ(full->macros.compiledCount, 200);
}

TEST(MacroManager, ADamagedTableIsTakenWithinItsSlots) {
  // Counts past the table's 200 records, or below 0, as a damaged table might hold them.
  auto t = std::make_unique<project::ProjectTables>();
  // The operations below treat 250 as 200 and -3 as 0, so no slot outside 0 to 199 is used.
  t->macros.compiledCount = 250;
  t->macros.uncompiledCount = -3;
  t->macros.entries[199] = {200, "Last"};
  EXPECT_EQ(NextMacroNumber(t->macros), 201);
  EXPECT_FALSE(PasteMacro(*t, S::kCompiled, 0)) << "no room";
  // Position 200 is below the stored count of 250 but past the last slot, 199, so it is refused.
  EXPECT_FALSE(DeleteMacro(*t, S::kCompiled, 200)) << "no such record";
  EXPECT_FALSE(DeleteMacro(*t, S::kNotCompiled, 0));
  ASSERT_TRUE(DeleteMacro(*t, S::kCompiled, 199));
  // The count is brought to 200 before it is lowered, giving 199 and not 249.
  EXPECT_EQ(t->macros.compiledCount, 199);
  EXPECT_EQ(t->macros.entries[199], MacroRecord{});
  EXPECT_EQ(MakeCopyName(t->macros, "Last"), "Last1");
}

}  // namespace
}  // namespace kv::macro
