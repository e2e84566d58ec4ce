// The macro manager through the real main frame: 宏指令编辑器 opens it with both lists;
// deleting and pasting macros keeps every part, timer and both macro lists on the macros
// they named; the limit of 200 macros; a source GBK cannot hold is refused unfiled; a
// damaged stored table opens with the macros it still holds.
#include <gtest/gtest.h>

#include <QListWidget>

#include <map>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_manager.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "platform/ui/modal_loop.h"
#include "project/macro_records.h"
#include "project/record_places.h"
#include "project/tables.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

// Compiled A, B, C (numbers 1 to 3) and D (4) not compiled; the global list names B in
// row 2 and C in row 3, the initialisation list A in row 1 and B in row 2.
std::unique_ptr<project::ProjectTables> ManagedMacros() {
  auto t = test::ExampleTables(1);
  t->macros = {};
  t->macroVariables = {};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) t->macros.entries[size_t(i)] = {i + 1, names[i], std::string("/* ") + names[i] + " */"};
  t->macros.entries[199] = {4, "D", "/* D */"};
  t->macroVariables[2].variableRows = 2;
  t->macroVariables[2].variables[0].name = "cv";
  t->macros.compiledCount = 3;
  t->macros.uncompiledCount = 1;
  t->globalMacros = {};
  t->globalMacros.hasGlobalMacros = 1;
  t->globalMacros.count = 2;
  t->globalMacros.entries[0] = {2, 1};
  t->globalMacros.entries[1] = {3, 2};
  t->initMacros = {};
  t->initMacros.hasInitMacros = 1;
  t->initMacros.count = 2;
  t->initMacros.entries[0] = {1, 0};
  t->initMacros.entries[1] = {2, 1};
  return t;
}

struct ManagedProject {
  explicit ManagedProject(const project::ProjectTables& tables) {
    const std::string path = (editor.files.path() / "managed.qvhmi").string();
    test::WriteProjectFile(path, tables, 1);
    editor.OpenWithCommand(path);
  }
  vx::VxDocument& Doc() { return *editor.view->Canvas().Document(); }
  // A part of `kind` on the first screen whose lines are "0" but those given.
  vx::VxUnit* Add(int32_t kind, const std::map<int, std::string>& set) {
    auto* shape = new vx::VxShape(&Doc());
    shape->SetType(u"rect");
    shape->SetRect(0, 0, 10, 10);
    Doc().GetSheet(0)->AppendUnit(shape);
    Doc().GetSheet(0)->EnsureUniqueName(shape);
    shape->put_Id(kind);
    std::string text;
    for (int i = 0; i < parts::PropertyLineCount(kind); ++i) text += (set.count(i) ? set.at(i) : "0") + "\r\n";
    shape->SetDescription(Utf8ToUtf16(text));
    return shape;
  }
  static std::string Line(vx::VxUnit* unit, int n) { return test::Lines(*unit)[size_t(n)]; }
  // Runs 宏指令编辑器 with `act` on the manager; the manager is closed afterwards.
  bool OnManager(const std::function<void(CMacrion&)>& act) {
    bool reached = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* manager = dynamic_cast<CMacrion*>(window);
      if (manager == nullptr) return;
      reached = true;
      act(*manager);
      if (manager->InModalLoop()) manager->Click(ui::kIdOk);
    });
    editor.frame->RunCommand(kCmdMacroEditor);
    return reached;
  }
  test::Editor editor;
};

std::vector<std::string> ManagerEntries(const CMacrion& m, int list) {
  std::vector<std::string> names;
  for (int i = 0; i < m.ItemCount(list); ++i) names.push_back(m.ItemString(list, i));
  return names;
}

std::vector<project::MacroSlotRef> MacroListRefs(const auto& list) {
  return {list.entries.begin(), list.entries.begin() + std::max(0, int(list.count))};
}

TEST(MacroManager, DeletingAndPastingKeepEveryReferenceOnItsMacro) {
  ManagedProject p(*ManagedMacros());
  vx::VxUnit* bit = p.Add(1, {{78, "1"}, {79, "0"}});      // A
  vx::VxUnit* word = p.Add(2, {{57, "1"}, {58, "1"}});     // B
  vx::VxUnit* number = p.Add(12, {{70, "1"}, {71, "2"}});  // C
  vx::VxUnit* timer = p.Add(81, {{0, "1"}, {1, "2"}, {3, "10"}, {9, "0"}});  // C
  p.editor.view->SetModified(false);

  ASSERT_TRUE(p.OnManager([&](CMacrion& m) {
    EXPECT_EQ(m.Caption(), "宏指令编辑器");
    EXPECT_EQ(ManagerEntries(m, CMacrion::kIdCompiled), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(ManagerEntries(m, CMacrion::kIdNotCompiled), std::vector<std::string>{"D"});
    // One selection over both lists.
    m.SetItemSel(CMacrion::kIdNotCompiled, 0);
    m.SendCommand(CMacrion::kIdNotCompiled, ui::Notify::SelChange);
    m.SetItemSel(CMacrion::kIdCompiled, 1);
    m.SendCommand(CMacrion::kIdCompiled, ui::Notify::SelChange);
    EXPECT_EQ(m.ItemSel(CMacrion::kIdNotCompiled), -1);

    ASSERT_TRUE(m.Click(CMacrion::kIdDelete));  // B
    EXPECT_EQ(ManagerEntries(m, CMacrion::kIdCompiled), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(m.ItemSel(CMacrion::kIdCompiled), 0) << "the entry above";
  }));
  const project::ProjectTables& t = project::Tables();
  EXPECT_EQ(t.macros.compiledCount, 2);
  EXPECT_EQ(t.macros.entries[1].name, "C");
  EXPECT_EQ(t.macros.entries[1].number, 2);
  EXPECT_EQ(t.macroVariables[1].variables[0].name, "cv");
  EXPECT_EQ(t.macros.entries[199].number, 3) << "D's number follows";
  EXPECT_EQ(ManagedProject::Line(bit, 79), "0");
  EXPECT_EQ(ManagedProject::Line(word, 58), "-1") << "its macro went";
  EXPECT_EQ(ManagedProject::Line(word, 57), "1") << "the flag stays while macros are left";
  EXPECT_EQ(ManagedProject::Line(number, 71), "1");
  EXPECT_EQ(ManagedProject::Line(timer, 1), "1");
  EXPECT_EQ(MacroListRefs(t.globalMacros), (std::vector<project::MacroSlotRef>{{3, 1}}));
  EXPECT_EQ(MacroListRefs(t.initMacros), (std::vector<project::MacroSlotRef>{{1, 0}}));
  EXPECT_TRUE(p.editor.view->IsProjectModified());

  // Two copies of A stand directly behind it; the references behind A move up twice.
  ASSERT_TRUE(p.OnManager([&](CMacrion& m) {
    m.SetItemSel(CMacrion::kIdCompiled, 0);
    m.Click(CMacrion::kIdCopy);
    m.Click(CMacrion::kIdPaste);
    m.Click(CMacrion::kIdPaste);
    EXPECT_EQ(ManagerEntries(m, CMacrion::kIdCompiled), (std::vector<std::string>{"A", "A2", "A1", "C"}));
  }));
  EXPECT_EQ(t.macros.entries[1].number, 5);
  EXPECT_EQ(t.macros.entries[2].number, 4);
  EXPECT_EQ(t.macros.entries[1].source, "/* A */");
  EXPECT_EQ(ManagedProject::Line(bit, 79), "0");
  EXPECT_EQ(ManagedProject::Line(number, 71), "3");
  EXPECT_EQ(ManagedProject::Line(timer, 1), "3");
  EXPECT_EQ(MacroListRefs(t.globalMacros), (std::vector<project::MacroSlotRef>{{3, 3}}));
  EXPECT_EQ(MacroListRefs(t.initMacros), (std::vector<project::MacroSlotRef>{{1, 0}}));

  // With no macro left at all, no part runs one.
  ASSERT_TRUE(p.OnManager([&](CMacrion& m) {
    for (int i = 0; i < 4; ++i) {
      m.SetItemSel(CMacrion::kIdCompiled, 0);
      m.Click(CMacrion::kIdDelete);
    }
    m.SetItemSel(CMacrion::kIdNotCompiled, 0);
    m.Click(CMacrion::kIdDelete);
    m.Click(CMacrion::kIdDelete);  // nothing selected: nothing happens
    EXPECT_EQ(m.ItemCount(CMacrion::kIdCompiled) + m.ItemCount(CMacrion::kIdNotCompiled), 0);
  }));
  EXPECT_EQ(ManagedProject::Line(bit, 78), "0");
  EXPECT_EQ(ManagedProject::Line(word, 57), "0");
  EXPECT_EQ(ManagedProject::Line(timer, 0), "0") << "the timer's count, as its flag";
  EXPECT_EQ(MacroListRefs(t.globalMacros), std::vector<project::MacroSlotRef>{});
}

TEST(MacroManager, ANewMacroGetsTheNextNumberUpTo200) {
  auto tables = ManagedMacros();
  ManagedProject p(*tables);
  ASSERT_TRUE(p.OnManager([&](CMacrion& m) {
    ui::QueueModalActionForTesting([](QWidget* window) {
      auto* page = dynamic_cast<MacroCompilerPage*>(window);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->ItemText(MacroCompilerPage::kIdNumber), "5");
      // A character GBK cannot hold is refused before any build, and nothing is filed.
      page->SetItemText(MacroCompilerPage::kIdName, "Smile");
      page->Editor()->setPlainText(QString::fromUtf8("void Macro_main( )\n{ /* \xF0\x9F\x98\x80 */ }\n"));
      EXPECT_TRUE(page->Click(ui::kIdOk));
      EXPECT_FALSE(page->Building());
      EXPECT_EQ(page->OutputLines(), std::vector<std::string>{"第2行含有GBK编码不能表示的字符，无法编译!"});
      page->Click(ui::kIdCancel);
    });
    m.Click(CMacrion::kIdNew);
    EXPECT_EQ(m.ItemCount(CMacrion::kIdCompiled), 3);
    EXPECT_EQ(m.ItemCount(CMacrion::kIdNotCompiled), 1);
  }));
  EXPECT_EQ(project::Tables().macros.entries[198], project::MacroRecord{});

  // A stored macro whose source is no GBK is shown, and its build refused the same way.
  project::Tables().macros.entries[0].source = "int a; /* \xFF\xFF */\n";
  ASSERT_TRUE(p.OnManager([&](CMacrion& m) {
    ui::QueueModalActionForTesting([](QWidget* window) {
      auto* page = dynamic_cast<MacroCompilerPage*>(window);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->ItemText(MacroCompilerPage::kIdName), "A");
      page->Click(ui::kIdOk);
      EXPECT_EQ(page->OutputLines(), std::vector<std::string>{"第1行含有GBK编码不能表示的字符，无法编译!"});
      page->Click(ui::kIdCancel);
    });
    m.SetItemSel(CMacrion::kIdCompiled, 0);
    m.SendCommand(CMacrion::kIdCompiled, ui::Notify::DblClick);
  }));
  EXPECT_EQ(project::Tables().macros.entries[0].source, "int a; /* \xFF\xFF */\n") << "kept as stored";

  project::Tables().macros.uncompiledCount = 197;
  ASSERT_TRUE(p.OnManager([&](CMacrion& m) {
    m.Click(CMacrion::kIdNew);
    m.SetItemSel(CMacrion::kIdCompiled, 0);
    m.Click(CMacrion::kIdCopy);
    m.Click(CMacrion::kIdPaste);
  }));
  const std::vector<std::string> messages = p.editor.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "最多只能建200条宏指令!");
  EXPECT_EQ(messages[1], "最多只能建200条宏指令!");
  EXPECT_EQ(project::Tables().macros.compiledCount, 3);
}

// A project whose stored macro table was damaged opens through the frame without a word, as
// every record does: the macros read up to the damage are there with their sources, the
// manager and the global macro list open on them, and a save keeps them; the screens come
// as stored.
TEST(MacroManager, ADamagedStoredTableOpensWithTheMacrosItStillHolds) {
  const auto tables = ManagedMacros();
  std::string stored;
  ASSERT_FALSE(project::WriteMacroListRecord(*tables, stored).has_value());
  const size_t markerB = stored.find(project::kMacroRecordMarker, stored.find("/* B */"));
  const size_t markerC = stored.find(project::kMacroRecordMarker, stored.find("/* C */"));
  ASSERT_TRUE(markerB != std::string::npos && markerC != std::string::npos);
  struct Case {
    const char* name;
    std::string hint;
    std::vector<std::string> compiled, notCompiled;
    bool cInsideB = false;  // B's source runs on to the next end marker, over C's record
  };
  const auto replaced = [&](size_t at, size_t n, const std::string& with) {
    return std::string(stored).replace(at, n, with);
  };
  const Case cases[] = {
      {"as stored", stored, {"A", "B", "C"}, {"D"}},
      {"counts past the table", replaced(0, 6, "999999"), {"A", "B", "C", "D"}, {}},
      {"counts that are no numbers", replaced(0, 6, "xxxxxx"), {}, {}},
      {"cut inside the third macro", stored.substr(0, markerC - 3), {"A", "B"}, {}},
      {"the second macro's end marker spoilt", replaced(markerB, 4, "KEST"), {"A", "B", "D"}, {}, true},
      {"a variable list past its rows", replaced(stored.size() - 30 - 2 - 35 - 2, 2, "99"), {"A", "B", "C"}, {"D"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Editor editor;
    const std::string path = (editor.files.path() / "damaged.qvhmi").string();
    test::WriteProjectFile(path, *tables, 2, "0", [&](vx::VxDocument& doc) {
      vx::VxUnit* lock = project::FindBorderUnit(doc, u"Lock4");
      ASSERT_NE(lock, nullptr);
      project::SetHintText(*lock, c.hint);
    });
    editor.OpenWithCommand(path);
    ASSERT_EQ(editor.frame->frameState, kFrameProjectOpen);
    EXPECT_EQ(editor.Messages(), std::vector<std::string>{});
    EXPECT_EQ(editor.view->Canvas().Document()->GetSheetCount(), 2);
    const project::MacroTable& m = project::Tables().macros;
    for (size_t i = 0; i < c.compiled.size(); ++i)
      EXPECT_TRUE(m.entries[i].source.starts_with("/* " + c.compiled[i] + " */")) << m.entries[i].source;
    EXPECT_EQ(m.entries[1].source.find("/* C */") != std::string::npos, c.cInsideB) << "nothing of C is lost";
    std::vector<std::string> lists[2];
    const auto listed = [&] {
      bool reached = false;
      ui::QueueModalActionForTesting([&](QWidget* window) {
        auto* manager = dynamic_cast<CMacrion*>(window);
        if (manager == nullptr) return;
        reached = true;
        lists[0] = ManagerEntries(*manager, CMacrion::kIdCompiled);
        lists[1] = ManagerEntries(*manager, CMacrion::kIdNotCompiled);
        manager->Click(ui::kIdOk);
      });
      editor.frame->RunCommand(kCmdMacroEditor);
      return reached;
    };
    ASSERT_TRUE(listed());
    EXPECT_EQ(lists[0], c.compiled);
    EXPECT_EQ(lists[1], c.notCompiled);
    // The global list names B and C, which may be gone: its dialog opens all the same.
    bool global = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      if (dialog == nullptr) return;
      global = true;
      dialog->EndDialog(ui::kIdCancel);
    });
    editor.frame->RunCommand(kCmdGlobalMacros);
    EXPECT_TRUE(global);

    // What was read is what a save keeps.
    ASSERT_TRUE(editor.frame->RunCommand(kCmdSave));
    ASSERT_TRUE(editor.frame->RunCommand(kCmdClose));
    editor.OpenWithCommand(path);
    ASSERT_EQ(editor.frame->frameState, kFrameProjectOpen);
    ASSERT_TRUE(listed());
    EXPECT_EQ(lists[0], c.compiled);
    EXPECT_EQ(lists[1], c.notCompiled);
    EXPECT_EQ(editor.Messages(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kv
