// The parts' macro and screen references: the compile's check, the macro-use rows and the
// search, and the renumberings after a screen or a macro is deleted or a macro inserted.
#include <gtest/gtest.h>

#include <map>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "platform/recording_dialog_service.h"
#include "project/tables.h"
#include "view/macro_references.h"

namespace kv::view {
namespace {

struct Project {
  Project() {
    project::ResetProjectTables(tables, {1, 2, 3, 4, 5, 6, 7, 8});
    doc.AddSheet(u"画面1");
    doc.AddSheet(u"画面2");
  }
  // A part of `kind` on sheet `s` whose lines are "0" but those given.
  vx::VxUnit* Add(int s, int32_t kind, const std::map<int, std::string>& set) {
    auto* shape = new vx::VxShape(&doc);
    shape->SetType(u"rect");
    shape->SetRect(0, 0, 10, 10);
    doc.GetSheet(s)->AppendUnit(shape);
    doc.GetSheet(s)->EnsureUniqueName(shape);
    shape->put_Id(kind);
    std::string text;
    // Lines are counted from 0, and each ends in CR LF. Index 78 in `set` fills the 79th line, and
    // an index at or past the kind's line count is left out, because the loop does not get that
    // far.
    for (int i = 0; i < parts::PropertyLineCount(kind); ++i) text += (set.count(i) ? set.at(i) : "0") + "\r\n";
    shape->SetDescription(Utf8ToUtf16(text));
    return shape;
  }
  // Reads the list back through the parts' own reader, so `n` is the same zero-based index that
  // Add takes. A list that cannot be read fails the test here.
  static std::string Line(vx::VxUnit* unit, int n) {
    parts::PartPropertyImage image;
    EXPECT_EQ(parts::ReadPartProperties(*unit, image), parts::PartListRead::kRead);
    return image[size_t(n)];
  }
  // The callbacks append to `lines` in the order they are called. The clear is recorded as an
  // entry of its own, so a test can check that it came before the first error.
  std::vector<std::string> Check() {
    lines.clear();
    MacroCheckOutput out;
    out.line = [this](const std::string& l) { lines.push_back(l); };
    out.clear = [this] { lines.push_back("<clear>"); };
    errors = CheckMacroReferences(doc, usage, out);
    return lines;
  }

  // Members are built in this order and destroyed in reverse, so the dialog service is there
  // before the document and outlives it.
  RecordingDialogService dialogs;
  vx::VxDocument doc{true};
  project::ProjectTables tables;
  UsageTable usage;
  std::vector<std::string> lines;
  int errors = 0;
};

TEST(MacroCheck, ListsEveryPartWithoutItsMacroAsOutputLineAndRow) {
  Project p;
  p.Add(0, 1, {{78, "1"}, {79, "-1"}});                 // bit button runs no macro: error
  p.Add(0, 1, {{78, "0"}, {79, "-1"}});                 // flag off: fine
  p.Add(0, 81, {{9, "0"}, {1, "-1"}});                  // timer without a macro: error
  p.Add(0, 81, {{9, "1"}, {1, "-1"}});                  // timer of another function: fine
  // The check is handed the document but not the tables. Index 3 passes although this test enters
  // no macro in `p.tables`.
  p.Add(1, 12, {{70, "1"}, {71, "3"}});                 // names macro 3: fine
  p.Add(1, 78, {{134, "1"}, {135, "-1"}});              // multi-function key: error
  const auto lines = p.Check();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "<clear>");
  EXPECT_EQ(lines[1], "error: 画面1-位按钮-宏指令名称为空");
  EXPECT_EQ(lines[2], "error: 画面1-定时器-没有选择宏指令");
  EXPECT_EQ(lines[3], "error: 画面2-多功能键-宏指令名称为空");
  EXPECT_EQ(p.errors, 3);
  ASSERT_EQ(p.usage.Count(), 3);
  // Error n is output line n after the clear: its row names the part.
  EXPECT_EQ(p.usage.Row(1).screen, 0);
  // Parts are counted from 0 over the whole sheet, the faultless ones included: the timer is the
  // third part of screen 0, so 2. The key follows one good part on screen 1, so 1.
  EXPECT_EQ(p.usage.Row(1).part, 2);
  EXPECT_EQ(p.usage.Row(2).screen, 1);
  EXPECT_EQ(p.usage.Row(2).part, 1);
  EXPECT_EQ(p.usage.Row(2).checkCode, 0);
}

TEST(MacroCheck, ACleanProjectAndACancelledCompileGiveNoError) {
  Project p;
  // Index 0 names the first macro and must not be taken for a missing one.
  p.Add(0, 2, {{57, "1"}, {58, "0"}});
  p.Check();
  EXPECT_EQ(p.errors, 0);
  EXPECT_EQ(p.usage.Count(), 0);
  // Without the cancel this part would count as an error, so the 0 below comes from the cancelled
  // run and not from a clean project.
  p.Add(0, 2, {{57, "1"}, {58, "-1"}});
  MacroCheckOutput out;
  out.cancelled = [] { return true; };
  EXPECT_EQ(CheckMacroReferences(p.doc, p.usage, out), 0);
}

TEST(MacroUses, RowsOfPartsAndBothListsFeedTheSearch) {
  Project p;
  p.tables.macros.compiledCount = 2;
  // The two names differ in case alone, which is what separates the exact search from the other
  // one below.
  p.tables.macros.entries[0].name = "Init";
  p.tables.macros.entries[1].name = "INIT";
  p.Add(0, 1, {{78, "1"}, {79, "0"}});     // uses Init
  p.Add(0, 1, {{78, "1"}, {79, "-1"}});    // no row
  p.Add(1, 81, {{9, "0"}, {1, "1"}});      // timer uses INIT
  p.Add(1, 81, {{9, "1"}, {1, "0"}});      // another function: no row
  p.tables.globalMacros.hasGlobalMacros = 1;
  p.tables.globalMacros.count = 1;
  p.tables.globalMacros.entries[0] = {1, 0};
  p.tables.initMacros.hasInitMacros = 0;
  // The count is 1 while the flag is 0: the flag decides whether the list is used, whatever its
  // entries hold.
  p.tables.initMacros.count = 1;
  p.tables.initMacros.entries[0] = {1, 0};  // switched off: no row
  p.usage.SetCount(0);
  CollectMacroUses(p.doc, p.tables, p.usage);
  ASSERT_EQ(p.usage.Count(), 3);
  // Place 0 marks a row that comes from a part, place 1 one from the global list. The category is
  // stored in GBK and has to be converted before it is compared with a literal.
  EXPECT_EQ(p.usage.Row(0).place, 0);
  EXPECT_EQ(gbk::ToUtf8(p.usage.Row(0).category), "位按钮");
  EXPECT_EQ(p.usage.Row(0).registerType, "1");
  EXPECT_EQ(gbk::ToUtf8(p.usage.Row(1).category), "定时器");
  EXPECT_EQ(p.usage.Row(1).number, "1");
  EXPECT_EQ(p.usage.Row(2).place, 1);
  EXPECT_EQ(gbk::ToUtf8(p.usage.Row(2).category), "全局宏");

  struct Case {
    const char* name;
    std::string text;
    bool exact;
    std::vector<std::string> lines;
  } cases[] = {
      {"any case finds both", "init", false,
       {"Searching for the Macro name 'init'...", "位置: 画面1-位按钮", "位置: 画面2-定时器", "位置: 全局宏",
        "搜索结束，共计找到 (3) 处在使用."}},
      {"exact case finds one", "Init", true,
       {"Searching for the Macro name 'Init'...", "位置: 画面1-位按钮", "位置: 全局宏", "搜索结束，共计找到 (2) 处在使用."}},
      {"no match", "Other", false, {"Searching for the Macro name 'Other'...", "找不到任何关于 Other 信息."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh, zeroed map for each case, so an entry left by the search before cannot satisfy the
    // check on `map[1]`.
    std::array<int32_t, kUsageLineMapSize> map{};
    std::vector<std::string> lines;
    SearchMacroUses(p.doc, p.tables, p.usage, c.text, c.exact, map,
                    [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, c.lines);
    // With no match there are just the heading and the closing line, so the map is checked only
    // when there are more than two lines.
    if (c.lines.size() > 2) { EXPECT_EQ(map[1], 1) << "line 1 shows row 1 (row 0 stays empty)"; }
  }
}

TEST(ScreenRenumbering, ButtonsAndJumpsFollowTheDeletedScreen) {
  Project p;
  vx::VxUnit* later = p.Add(0, 3, {{46, "5"}, {47, "5"}});
  vx::VxUnit* deleted = p.Add(0, 3, {{46, "2"}, {47, "2"}});
  vx::VxUnit* before = p.Add(0, 3, {{46, "1"}, {47, "1"}});
  // Three jumps: to screen 4 by number (mode 2), to 4 in mode 0, and a set action.
  vx::VxUnit* key = p.Add(1, 78, {{45, "3"}, {46, "3"}, {49, "4"}, {51, "2"}, {52, "3"}, {55, "4"}, {57, "0"},
                                  {58, "0"}, {61, "4"}, {63, "2"}});
  RenumberScreenPartsAfterDelete(p.doc, 2);
  EXPECT_EQ(Project::Line(later, 46), "4");
  EXPECT_EQ(Project::Line(later, 47), "4");
  EXPECT_EQ(Project::Line(deleted, 46), "0");
  EXPECT_EQ(Project::Line(deleted, 47), "0");
  EXPECT_EQ(Project::Line(before, 46), "1");
  EXPECT_EQ(Project::Line(key, 49), "3") << "mode 2 renumbered";
  EXPECT_EQ(Project::Line(key, 55), "4") << "mode 0 kept";
  EXPECT_EQ(Project::Line(key, 61), "4") << "not a jump";
}

TEST(MacroRenumbering, DeleteAndInsertKeepEveryReferenceOnItsMacro) {
  Project p;
  vx::VxUnit* uses0 = p.Add(0, 1, {{78, "1"}, {79, "0"}});
  vx::VxUnit* uses1 = p.Add(0, 4, {{46, "1"}, {47, "1"}});
  vx::VxUnit* uses2 = p.Add(0, 6, {{552, "1"}, {553, "2"}});
  vx::VxUnit* timer = p.Add(1, 81, {{0, "5"}, {9, "0"}, {1, "2"}});
  vx::VxUnit* other = p.Add(1, 81, {{0, "5"}, {9, "1"}, {1, "2"}});
  p.tables.macros.compiledCount = 2;  // macro 1 was removed already
  p.tables.globalMacros.hasGlobalMacros = 1;
  p.tables.globalMacros.count = 3;
  p.tables.globalMacros.entries[0] = {1, 1};
  p.tables.globalMacros.entries[1] = {2, 2};
  p.tables.globalMacros.entries[2] = {3, 1};
  // Macro indexes count from 0: below 1 they stay, 1 itself becomes -1, and 2 becomes 1. In the
  // global list the entries naming 1 are dropped and the one left moves to the front. It keeps its
  // row number 2, so {2, 2} ends as {2, 1}.
  RenumberMacroRefsAfterDelete(p.doc, p.tables, 1);
  EXPECT_EQ(Project::Line(uses0, 79), "0");
  EXPECT_EQ(Project::Line(uses1, 47), "-1");
  EXPECT_EQ(Project::Line(uses1, 46), "1") << "the flag stays while compiled macros are left";
  EXPECT_EQ(Project::Line(uses2, 553), "1");
  EXPECT_EQ(Project::Line(timer, 1), "1");
  EXPECT_EQ(Project::Line(other, 1), "2") << "a timer of another function is left alone";
  EXPECT_EQ(p.tables.globalMacros.count, 1) << "both entries of the deleted macro go";
  EXPECT_EQ(p.tables.globalMacros.entries[0], (project::MacroSlotRef{2, 1}));

  // The argument is the macro that the new one stands behind, so index 0 stays and the indexes
  // above it go up: 1 becomes 2.
  RenumberMacroRefsAfterInsert(p.doc, p.tables, 0);
  EXPECT_EQ(Project::Line(uses0, 79), "0");
  EXPECT_EQ(Project::Line(uses2, 553), "2");
  EXPECT_EQ(p.tables.globalMacros.entries[0].macroIndex, 2);

  p.tables.macros.compiledCount = 0;
  RenumberMacroRefsAfterDelete(p.doc, p.tables, 0);
  EXPECT_EQ(Project::Line(uses0, 78), "0") << "no compiled macro left";
  EXPECT_EQ(Project::Line(uses0, 79), "-1");
  EXPECT_EQ(Project::Line(timer, 0), "0");
  EXPECT_EQ(Project::Line(other, 0), "5");
}

TEST(MacroRenumbering, NoMacroAtAllClearsTheFlagsButTimers) {
  Project p;
  vx::VxUnit* button = p.Add(0, 13, {{49, "1"}, {50, "4"}});
  vx::VxUnit* timer = p.Add(0, 81, {{0, "3"}, {1, "4"}});
  p.tables.macros.uncompiledCount = 1;
  ClearMacroRefsIfNone(p.doc, p.tables);
  EXPECT_EQ(Project::Line(button, 49), "1") << "an uncompiled macro is left";
  // Both macro counts have to be 0 before anything is cleared. Then the button loses its flag, but
  // its index stays at 4.
  p.tables.macros.uncompiledCount = 0;
  ClearMacroRefsIfNone(p.doc, p.tables);
  EXPECT_EQ(Project::Line(button, 49), "0");
  EXPECT_EQ(Project::Line(button, 50), "4");
  EXPECT_EQ(Project::Line(timer, 0), "3");
}

}  // namespace
}  // namespace kv::view
