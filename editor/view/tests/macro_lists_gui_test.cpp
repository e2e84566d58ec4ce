// The global and initialisation macro lists through the real main frame: 全局宏 and 初始化宏
// in the 设置 menu open their grids with the stored rows; the in-place list over a clicked
// cell sets or empties a row; "确定" stores the rows (kept over a save and a reopen),
// "取消" keeps the list as it was.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "compiler/compile_start.h"
#include "macro/macro_list_dialogs.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

struct MacroListsProject {
  explicit MacroListsProject(int compiled) {
    auto t = test::ExampleTables(1);
    t->macros = {};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < compiled; ++i) t->macros.entries[size_t(i)] = {i + 1, names[i], "void Macro_main( ) { }\n"};
    t->macros.compiledCount = compiled;
    t->globalMacros = {};
    t->globalMacros.hasGlobalMacros = 1;
    t->globalMacros.count = 3;
    t->globalMacros.entries[0] = {2, 1};
    t->globalMacros.entries[1] = {5, 0};
    t->globalMacros.entries[2] = {7, 9};  // no such compiled macro
    t->initMacros = {};
    t->initMacros.hasInitMacros = 1;
    t->initMacros.count = 1;
    t->initMacros.entries[0] = {16, 0};
    path = (editor.files.path() / "lists.qvhmi").string();
    test::WriteProjectFile(path, *t, 1);
    editor.OpenWithCommand(path);
  }
  bool OnList(int command, const std::function<void(MacroListDialog&, ui::Grid&)>& act) {
    bool reached = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* dialog = dynamic_cast<MacroListDialog*>(window);
      if (dialog == nullptr || dialog->Grid() == nullptr) return;
      reached = true;
      act(*dialog, *dialog->Grid());
      if (dialog->InModalLoop()) dialog->Click(ui::kIdCancel);
    });
    editor.frame->RunCommand(command);
    return reached;
  }
  test::Editor editor;
  std::string path;
};

std::vector<project::MacroSlotRef> StoredRefs(const auto& list) {
  return {list.entries.begin(), list.entries.begin() + std::max(0, int(list.count))};
}

TEST(MacroLists, TheGridsRowsNameCompiledMacrosAndOkStoresThem) {
  MacroListsProject p(3);
  ASSERT_NE(p.editor.frame->Commands().Action(kCmdGlobalMacros), nullptr);
  EXPECT_EQ(p.editor.frame->Commands().Action(kCmdGlobalMacros)->text().toStdString(), "全局宏");
  EXPECT_EQ(p.editor.frame->Commands().Action(kCmdInitMacros)->text().toStdString(), "初始化宏");
  EXPECT_TRUE(p.editor.frame->Commands().State(kCmdGlobalMacros).enabled);
  p.editor.view->SetModified(false);

  // 取消 after edits keeps the list.
  ASSERT_TRUE(p.OnList(kCmdGlobalMacros, [](MacroListDialog&, ui::Grid& grid) {
    grid.ClickCell(3, 1);
    grid.ChooseInCellCombo(0);
    EXPECT_EQ(grid.TextMatrix(3, 1), "A");
  }));
  EXPECT_EQ(project::Tables().globalMacros.count, 3);
  EXPECT_FALSE(p.editor.view->IsProjectModified());

  ASSERT_TRUE(p.OnList(kCmdGlobalMacros, [](MacroListDialog& d, ui::Grid& grid) {
    EXPECT_EQ(d.Caption(), "全局宏");
    EXPECT_EQ(grid.Rows(), 65);
    EXPECT_EQ(grid.TextMatrix(0, 1), "全局宏名称");
    EXPECT_EQ(grid.TextMatrix(64, 0), "64");
    EXPECT_EQ(grid.TextMatrix(2, 1), "B");
    EXPECT_EQ(grid.TextMatrix(5, 1), "A");
    EXPECT_EQ(grid.TextMatrix(7, 1), "") << "a macro that is not compiled is not shown";
    EXPECT_EQ(d.Choices(), (std::vector<std::string>{"A", "B", "C", "空"}));
    // The header row and the number column open no list.
    grid.ClickCell(0, 1);
    EXPECT_FALSE(grid.CellComboShown());
    grid.ClickCell(3, 0);
    EXPECT_FALSE(grid.CellComboShown());
    grid.ClickCell(3, 1);
    ASSERT_TRUE(grid.CellComboShown());
    grid.ChooseInCellCombo(2);
    EXPECT_EQ(grid.TextMatrix(3, 1), "C");
    grid.ClickCell(2, 1);
    EXPECT_EQ(grid.CellCombo()->currentText().toStdString(), "B") << "the cell's macro picked";
    grid.ChooseInCellCombo(3);  // 空
    EXPECT_EQ(grid.TextMatrix(2, 1), "");
    grid.ClickCell(9, 1);
    grid.ChooseInCellCombo(2);  // one macro in two rows
    d.Click(ui::kIdOk);
  }));
  const project::ProjectTables& t = project::Tables();
  const std::vector<project::MacroSlotRef> stored = {{3, 2}, {5, 0}, {9, 2}};
  EXPECT_EQ(StoredRefs(t.globalMacros), stored);
  EXPECT_EQ(t.globalMacros.hasGlobalMacros, 1);
  EXPECT_TRUE(p.editor.view->IsProjectModified());

  ASSERT_TRUE(p.OnList(kCmdInitMacros, [](MacroListDialog& d, ui::Grid& grid) {
    EXPECT_EQ(d.Caption(), "初始化宏");
    EXPECT_EQ(grid.Rows(), 17);
    EXPECT_EQ(grid.TextMatrix(0, 1), "初始化宏名称");
    EXPECT_EQ(grid.TextMatrix(16, 1), "A");
    grid.ClickCell(1, 1);
    grid.ChooseInCellCombo(1);
    d.Click(ui::kIdOk);
  }));
  EXPECT_EQ(StoredRefs(t.initMacros), (std::vector<project::MacroSlotRef>{{1, 1}, {16, 0}}));

  // Saved and opened again, the lists are as stored, and the compile takes them.
  p.editor.view->SaveProject();
  project::Tables().globalMacros = {};
  p.editor.OpenWithCommand(p.path);
  EXPECT_EQ(StoredRefs(project::Tables().globalMacros), stored);
  EXPECT_EQ(StoredRefs(project::Tables().initMacros), (std::vector<project::MacroSlotRef>{{1, 1}, {16, 0}}));
  const compiler::ProjectView view = compiler::CompileViewOf(project::Tables(), 1, 0);
  ASSERT_EQ(view.GlobalMacros().size(), 3u);
  EXPECT_EQ(view.GlobalMacros()[2].row, 9);
  EXPECT_EQ(view.GlobalMacros()[2].macroIndex, 2);
  EXPECT_EQ(view.InitMacros().size(), 2u);
}

// A real click on a name cell opens the in-place list, and it stays until a choice or
// Escape, however wide the name column: Qt scrolls a pressed cell into view a moment after
// the press, which once closed the list of a column wider than the grid's view. The row
// numbers stay in view; the list is chosen from with real clicks and keys.
TEST(MacroLists, AClickedCellsListStaysUntilAChoiceAtEveryColumnWidth) {
  MacroListsProject p(3);
  const struct {
    const char* name;
    int width;  // twips of the name column
    int row;    // an empty row, or 0: the row the view shows last, perhaps in part
  } cases[] = {
      {"narrow", 1500, 3},
      {"the dialog's own", 5500, 6},
      {"twice the view", 12000, 8},
      {"the last row shown", 5500, 0},
  };
  std::vector<project::MacroSlotRef> chosen;
  ASSERT_TRUE(p.OnList(kCmdGlobalMacros, [&](MacroListDialog& d, ui::Grid& grid) {
    QWidget* view = grid.viewport();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      grid.SetColWidth(1, c.width);
      grid.horizontalScrollBar()->setValue(0);
      grid.SetTopRow(1);
      QApplication::processEvents();
      const int row = c.row > 0 ? c.row : grid.rowAt(view->height() - 2);
      ASSERT_GE(row, 1);
      const QPoint at = grid.visualRect(grid.model()->index(row, 1)).center();
      QTest::mouseClick(view, Qt::LeftButton, {}, at);
      ASSERT_TRUE(grid.CellComboShown()) << "the click opened no list";
      // Qt's timer that scrolls the pressed cell into view was started at the press with
      // the double-click interval and 100 ms; this one, started later and longer, fires
      // after it.
      bool past = false;
      QTimer::singleShot(QApplication::doubleClickInterval() + 400, [&past] { past = true; });
      ASSERT_TRUE(QTest::qWaitFor([&] { return past; }, 30000));
      QApplication::processEvents();
      ASSERT_TRUE(grid.CellComboShown()) << "the list went before a choice";
      QComboBox* combo = grid.CellCombo();
      EXPECT_TRUE(combo->geometry().intersects(view->rect()));
      const QRect number = grid.visualRect(grid.model()->index(row, 0));
      EXPECT_TRUE(view->rect().contains(number.center())) << "the row number went out of view";
      // Opened with a click, the second entry chosen with the keys.
      QTest::mouseClick(combo, Qt::LeftButton);
      ASSERT_TRUE(combo->view()->isVisible()) << "the list did not drop down";
      QTest::keyClick(combo->view(), Qt::Key_Down);
      QTest::keyClick(combo->view(), Qt::Key_Down);
      const int entry = combo->view()->currentIndex().row();
      ASSERT_GE(entry, 0);
      QTest::keyClick(combo->view(), Qt::Key_Return);
      EXPECT_FALSE(grid.CellComboShown());
      EXPECT_EQ(grid.TextMatrix(row, 1), d.Choices()[size_t(entry)]);
      chosen.push_back({row, entry});
    }
    // Escape closes the list alone; the dialog stays and the cell keeps its text.
    const QPoint at = grid.visualRect(grid.model()->index(4, 1)).center();
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    ASSERT_TRUE(grid.CellComboShown());
    QTest::keyClick(grid.CellCombo(), Qt::Key_Escape);
    EXPECT_FALSE(grid.CellComboShown());
    EXPECT_TRUE(d.InModalLoop()) << "Escape in the list closed the dialog";
    EXPECT_EQ(grid.TextMatrix(4, 1), "");
    // Enter on the closed list takes the entry it shows, and the dialog stays.
    QTest::mouseClick(view, Qt::LeftButton, {}, grid.visualRect(grid.model()->index(2, 1)).center());
    ASSERT_TRUE(grid.CellComboShown());
    QTest::keyClick(grid.CellCombo(), Qt::Key_Return);
    EXPECT_FALSE(grid.CellComboShown());
    EXPECT_TRUE(d.InModalLoop()) << "Enter in the list closed the dialog";
    EXPECT_EQ(grid.TextMatrix(2, 1), "B");
    QTest::mouseClick(qobject_cast<QPushButton*>(d.Item(ui::kIdOk)), Qt::LeftButton);
  }));
  const project::ProjectTables& t = project::Tables();
  std::vector<project::MacroSlotRef> stored = StoredRefs(t.globalMacros);
  for (const project::MacroSlotRef& e : chosen)
    EXPECT_NE(std::find(stored.begin(), stored.end(), e), stored.end()) << e.row;
}

TEST(MacroLists, WithoutCompiledMacrosOnlyEmptyCanBeChosen) {
  MacroListsProject p(0);
  ASSERT_TRUE(p.OnList(kCmdInitMacros, [](MacroListDialog& d, ui::Grid& grid) {
    EXPECT_EQ(d.Choices(), std::vector<std::string>{"空"});
    EXPECT_EQ(grid.TextMatrix(16, 1), "");
    d.Click(ui::kIdOk);
  }));
  EXPECT_EQ(project::Tables().initMacros.count, 0);
  EXPECT_EQ(project::Tables().initMacros.hasInitMacros, 1) << "an empty list leaves the flag";
}

}  // namespace
}  // namespace kv
