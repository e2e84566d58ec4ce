// The macro compiler page's variables and functions through the real main frame: the
// variable dialog's proposals and checks, edit and delete on the variable list, the list
// under the mouse and the keys, the limit of 50 variables, the function list inserting a
// call template, and the page's toolbar and menu.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "macro/function_list_dialog.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_manager.h"
#include "macro/macro_variable_dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/popup_menu.h"
#include "project/tables.h"
#include "tests/support/input_events.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

using VarDlg = CMacrionBlSet;
using CompilerPg = MacroCompilerPage;

struct MacroPageProject {
  explicit MacroPageProject(const std::function<void(project::ProjectTables&)>& change = {}) {
    // The program data has to be in place before the project is opened and a dialog checks an
    // address.
    test::LinkProgramData(editor.program.path());  // the address checks
    auto t = test::ExampleTables(1);
    // The example's own macros are emptied first, so `change` starts from empty tables. What it
    // sets reaches the editor through the project file, as a stored project would.
    t->macros = {};
    t->macroVariables = {};
    // The default argument is an empty std::function, and calling one throws.
    if (change) change(*t);
    const std::string path = (editor.files.path() / "variables.qvhmi").string();
    test::WriteProjectFile(path, *t, 1);
    editor.OpenWithCommand(path);
  }
  // 宏指令编辑器, then the manager's button `button` (新增 or, with a selection, 编辑)
  // and `act` on the page it opens.
  bool OnPage(int button, const std::function<void(CompilerPg&)>& act) {
    bool reached = false;
    // RunCommand does not return until the manager is closed, so the action has to be queued
    // before it. The page's action is queued from inside the manager's, ahead of the click that
    // opens the page. Both are done before OnPage returns, which lets them capture its locals by
    // reference.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* manager = dynamic_cast<CMacrion*>(window);
      if (manager == nullptr) return;
      ui::QueueModalActionForTesting([&](QWidget* pageWindow) {
        auto* page = dynamic_cast<CompilerPg*>(pageWindow);
        if (page == nullptr) return;
        reached = true;
        act(*page);
        // An `act` that leaves the page open would otherwise keep its modal loop, and so the test,
        // from ending.
        if (page->InModalLoop()) page->Click(ui::kIdCancel);
      });
      // Editing works on the selected macro, so the first compiled one is selected; a project used
      // with kIdEdit must hold one.
      if (button == CMacrion::kIdEdit) manager->SetItemSel(CMacrion::kIdCompiled, 0);
      manager->Click(button);
      if (manager->InModalLoop()) manager->Click(ui::kIdOk);
    });
    editor.frame->RunCommand(kCmdMacroEditor);
    // False when the page did not open. Tests assert on it, because the checks inside `act` would
    // otherwise be skipped unnoticed.
    return reached;
  }
  std::vector<std::string> MessagesSince(size_t from) const {
    // `from` is the message count taken before a step. The min keeps the start inside the vector:
    // with 3 messages, 1 gives the last two, and 3 or more gives none.
    const std::vector<std::string> all = editor.Messages();
    return {all.begin() + std::min(from, all.size()), all.end()};
  }
  test::Editor editor;
};

std::vector<std::string> VariableRowCells(const CompilerPg& page, int row) {
  std::vector<std::string> cells;
  // topLevelItem gives null for a row that does not exist. The result is then empty and a
  // comparison with expected cells fails without touching the null item.
  const QTreeWidgetItem* item = page.Variables()->topLevelItem(row);
  for (int c = 0; item != nullptr && c < 8; ++c) cells.push_back(item->text(c).toStdString());
  return cells;
}

// Runs `act` on the variable dialog the page's command opens; true when one opened.
bool OnVariableDialog(CompilerPg& page, int command, int row, const std::function<void(VarDlg&)>& act) {
  bool opened = false;
  // Queued first, because RunVariableCommand returns when the dialog has closed. Commands expected
  // to open no dialog are run on the page directly, so that no action is left waiting for a later
  // window.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<VarDlg*>(window);
    if (dialog == nullptr) return;
    opened = true;
    act(*dialog);
    if (dialog->InModalLoop()) dialog->Click(ui::kIdCancel);
  });
  page.RunVariableCommand(command, row);
  return opened;
}

TEST(MacroVariables, TheDialogProposesChecksAndFillsTheList) {
  MacroPageProject p;
  ASSERT_TRUE(p.OnPage(CMacrion::kIdNew, [&](CompilerPg& page) {
    size_t shown = p.editor.Messages().size();
    ASSERT_TRUE(OnVariableDialog(page, CompilerPg::kNewVariable, 0, [&](VarDlg& d) {
      EXPECT_EQ(d.Caption(), "新建宏代码变量");
      EXPECT_EQ(d.ItemString(VarDlg::kIdType, d.ItemSel(VarDlg::kIdType)), "bit");
      EXPECT_EQ(d.ItemString(VarDlg::kIdAccess, d.ItemSel(VarDlg::kIdAccess)), "读");
      EXPECT_EQ(d.ItemText(VarDlg::kIdWordLength), "1");
      d.SetItemSel(VarDlg::kIdType, 7);
      // The test sends the selection change itself after setting the selection. The dialog then
      // takes the word length of the new type: a bit has 1, the 32-bit float 2.
      d.SendCommand(VarDlg::kIdType, ui::Notify::SelChange);
      EXPECT_EQ(d.ItemText(VarDlg::kIdWordLength), "2");
      // One name for each check, in the order of the messages expected below: empty, a leading
      // digit, 11 characters where 10 are allowed, and a character other than letters, digits and
      // underscore. A refusal leaves the dialog open, so the next can be tried in it.
      const char* names[] = {"", "1abc", "abcdefghijk", "a-b"};
      for (const char* name : names) {
        d.SetItemText(VarDlg::kIdName, name);
        d.Click(ui::kIdOk);
        EXPECT_TRUE(d.InModalLoop()) << name;
      }
      d.SetItemText(VarDlg::kIdName, "speed9");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      // The name is good now, so the check goes on to the empty address and puts the focus there.
      EXPECT_EQ(d.FocusedItem(), VarDlg::kIdAddress);
      d.SetItemText(VarDlg::kIdAddress, "LB0");  // a bit for a float
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      d.SetItemText(VarDlg::kIdAddress, "D99999999");  // past what the PLC's registers reach
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      d.SetItemText(VarDlg::kIdAddress, "LW10");
      d.Click(ui::kIdOk);
      EXPECT_FALSE(d.InModalLoop());
    }));
    EXPECT_EQ(p.MessagesSince(shown),
              (std::vector<std::string>{"请输入变量名称!", "变量名称不能以数字开头!", "变量名称最多只能输入10个字符!",
                                        "变量名称只能由数字、字符和下划线组成!", "地址不能为空!",
                                        "地址输入有误，请重新输入!", "地址输入有误，请重新输入!"}));
    // The address typed as LW10 is split over two cells, the area "LW" and the number "10".
    EXPECT_EQ(VariableRowCells(page, 0), (std::vector<std::string>{"1", "32位浮点数", "speed9", "0", "LW", "10", "2", "读"}));
    // The "新建" row stands behind the last variable, so its index equals the number of variables.
    EXPECT_EQ(page.Variables()->topLevelItem(1)->text(0).toStdString(), "新建");

    // The next proposes the following name with the same type; a name taken is refused.
    shown = p.editor.Messages().size();
    ASSERT_TRUE(OnVariableDialog(page, CompilerPg::kNewVariable, 1, [&](VarDlg& d) {
      // The number at the end of the last name is counted up as a number, 9 to 10, not digit by
      // digit. Type and word length carry over as well, while the address is left empty.
      EXPECT_EQ(d.ItemText(VarDlg::kIdName), "speed10");
      EXPECT_EQ(d.ItemText(VarDlg::kIdWordLength), "2");
      EXPECT_EQ(d.ItemText(VarDlg::kIdAddress), "");
      d.SetItemText(VarDlg::kIdName, "speed9");
      d.SetItemText(VarDlg::kIdAddress, "LW12");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      // The refusal kept the dialog and the address LW12, so a new name is enough to get it
      // accepted.
      d.SetItemText(VarDlg::kIdName, "level");
      d.SetItemSel(VarDlg::kIdAccess, 2);
      d.Click(ui::kIdOk);
    }));
    EXPECT_EQ(p.MessagesSince(shown), std::vector<std::string>{"该变量名称已经存在!"});
    EXPECT_EQ(VariableRowCells(page, 1), (std::vector<std::string>{"2", "32位浮点数", "level", "0", "LW", "12", "2", "读/写"}));

    // Editing keeps its own name without a complaint and shows its address.
    shown = p.editor.Messages().size();
    // The check for a taken name has to pass over the row being edited, or OK on an unchanged name
    // would be refused.
    ASSERT_TRUE(OnVariableDialog(page, CompilerPg::kEditVariable, 0, [&](VarDlg& d) {
      EXPECT_EQ(d.Caption(), "编辑宏代码变量");
      EXPECT_EQ(d.ItemText(VarDlg::kIdName), "speed9");
      EXPECT_EQ(d.ItemText(VarDlg::kIdAddress), "LW10");
      d.SetItemSel(VarDlg::kIdAccess, 1);
      d.Click(ui::kIdOk);
      EXPECT_FALSE(d.InModalLoop());
    }));
    EXPECT_EQ(p.MessagesSince(shown), std::vector<std::string>{});
    EXPECT_EQ(VariableRowCells(page, 0)[7], "写");

    // Nothing to edit or delete on the "新建" row; deleting the first moves the second up.
    page.RunVariableCommand(CompilerPg::kEditVariable, 2);  // opens no dialog
    page.RunVariableCommand(CompilerPg::kDeleteVariable, 2);
    // Two variables and the "新建" row, which is row 2 here: both commands left the list as it was.
    EXPECT_EQ(page.Variables()->topLevelItemCount(), 3);
    page.RunVariableCommand(CompilerPg::kDeleteVariable, 0);
    // The first cell is the row's position and is counted anew, from 2 to 1; the other cells move
    // up unchanged.
    EXPECT_EQ(VariableRowCells(page, 0), (std::vector<std::string>{"1", "32位浮点数", "level", "0", "LW", "12", "2", "读/写"}));
    EXPECT_EQ(page.Variables()->topLevelItemCount(), 2);
  }));
}

TEST(MacroVariables, TheListAnswersTheMouseAndTheKeys) {
  MacroPageProject p([](project::ProjectTables& t) { t.links[0].deviceMaker = 19; });  // Modbus on COM1
  ASSERT_TRUE(p.OnPage(CMacrion::kIdNew, [&](CompilerPg& page) {
    QTreeWidget* list = page.Variables();
    QWidget* view = list->viewport();
    // Worked out anew at each call, because the rows move as variables are added. The rectangle is
    // in viewport coordinates, so mouse events go to the viewport while keys go to the list
    // itself.
    const auto centre = [&](int row) { return list->visualItemRect(list->topLevelItem(row)).center(); };
    int opened = 0;
    const auto onDialog = [&](const std::function<void(VarDlg&)>& act) {
      // `act` is copied because the queued action runs after onDialog has returned, when the
      // function passed in may be gone. `opened` and `page` live on in the enclosing scope.
      ui::QueueModalActionForTesting([&, act](QWidget* window) {
        auto* d = dynamic_cast<VarDlg*>(window);
        // A failed assertion leaves just this lambda, before `opened` is counted, so the checks on
        // `opened` fail as well.
        ASSERT_NE(d, nullptr);
        ++opened;
        act(*d);
        if (d->InModalLoop()) d->Click(ui::kIdCancel);
      });
    };
    const auto fill = [&p](VarDlg& d, const char* name, int type, int access, const char* address) {
      EXPECT_EQ(d.Caption(), "新建宏代码变量");
      d.SetItemText(VarDlg::kIdName, name);
      d.SetItemSel(VarDlg::kIdType, type);
      d.SendCommand(VarDlg::kIdType, ui::Notify::SelChange);
      d.SetItemSel(VarDlg::kIdAccess, access);
      d.SetItemText(VarDlg::kIdAddress, address);
      d.Click(ui::kIdOk);
      EXPECT_FALSE(d.InModalLoop()) << name << ::testing::PrintToString(p.editor.Messages());
    };

    // A double-click on "新建" starts a new variable: the PLC set-point 4x12.
    onDialog([&](VarDlg& d) { fill(d, "setpoint", 1, 0, "4x12"); });
    test::MouseDoubleClick(view, centre(0));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(VariableRowCells(page, 0),
              (std::vector<std::string>{"1", "16位正整数", "setpoint", "1", "4x", "12", "1", "读"}));

    // Enter on "新建" starts one too, and does not build the macro.
    test::MouseClick(view, centre(1));
    // Queued after the click, so it is the key press that has to open the dialog.
    onDialog([&](VarDlg& d) { fill(d, "target", 1, 1, "4x13"); });
    test::KeyPress(list, Qt::Key_Return);
    EXPECT_EQ(opened, 2);
    // Enter must not reach the page's own OK, which would start a build or write a refusal to the
    // output.
    EXPECT_FALSE(page.Building());
    EXPECT_EQ(page.OutputLines(), std::vector<std::string>{});
    EXPECT_EQ(VariableRowCells(page, 1),
              (std::vector<std::string>{"2", "16位正整数", "target", "1", "4x", "13", "1", "写"}));

    // A double-click, Enter or F2 on a variable edits it.
    for (const auto& open : std::vector<std::function<void()>>{
             [&] { test::MouseDoubleClick(view, centre(0)); },
             [&] {
               // The click makes the row current, so that the key has a variable to act on.
               test::MouseClick(view, centre(0));
               test::KeyPress(list, Qt::Key_Return);
             },
             [&] {
               test::MouseClick(view, centre(0));
               test::KeyPress(list, Qt::Key_F2);
             }}) {
      const int before = opened;
      // onDialog cancels the dialog afterwards, so the variable is the same for all three ways of
      // opening it.
      onDialog([&](VarDlg& d) {
        EXPECT_EQ(d.Caption(), "编辑宏代码变量");
        EXPECT_EQ(d.ItemText(VarDlg::kIdName), "setpoint");
        EXPECT_EQ(d.ItemText(VarDlg::kIdAddress), "4x12");
      });
      open();
      EXPECT_EQ(opened, before + 1);
    }
    // Every queued action has met its dialog. One left over would act on the next modal window
    // instead.
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);

    // The right button's menu on a row: its three commands; 删除变量 removes the row.
    std::vector<std::string> offered;
    // The handler stands in for the menu: it notes the entries offered and returns the command as
    // if the user had chosen it.
    ui::SetPopupMenuHandlerForTesting([&](const std::vector<ui::PopupMenuItem>& items) {
      for (const ui::PopupMenuItem& item : items) offered.push_back(item.text);
      return int(CompilerPg::kDeleteVariable);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, centre(0), view->mapToGlobal(centre(0)));
    QApplication::sendEvent(view, &menuEvent);
    // sendEvent has delivered the event by the time it returns, so the handler can go now. It
    // refers to the local `offered` and must not outlive it.
    ui::SetPopupMenuHandlerForTesting({});
    EXPECT_EQ(offered, (std::vector<std::string>{"新建变量(&N)", "编辑变量(&E)", "删除变量(&D)"}));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(VariableRowCells(page, 0)[2], "target");
  }));
}

TEST(MacroPage, TheToolbarAndMenuRunTheEditorAndTheAreas) {
  MacroPageProject p;
  ASSERT_TRUE(p.OnPage(CMacrion::kIdNew, [&](CompilerPg& page) {
    QToolBar* bar = page.ToolBar();
    ASSERT_NE(bar, nullptr);
    std::vector<int> buttons;
    for (QAction* action : bar->actions()) {
      if (action->isSeparator()) continue;
      // The command's number is kept as the action's object name, which gives the order of the
      // buttons without depending on their texts.
      buttons.push_back(action->objectName().toInt());
      EXPECT_FALSE(action->icon().isNull()) << buttons.back();
    }
    EXPECT_EQ(buttons, (std::vector<int>{33144, 33145, 33146, 33147, 33148, 33152, 33141, 33142}));
    ASSERT_EQ(page.MenuBar()->actions().size(), 1);
    QMenu* menu = page.MenuBar()->actions()[0]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().toStdString(), "宏指令");
    std::vector<int> entries;
    for (QAction* action : menu->actions()) entries.push_back(action->objectName().toInt());
    EXPECT_EQ(entries, (std::vector<int>{33141, 33142}));
    const auto press = [&](int id) {
      // Clicks the real button on the bar, so the path from the button to the command is tested
      // and not just the action.
      QWidget* button = bar->widgetForAction(page.Commands().Action(id));
      ASSERT_NE(button, nullptr) << id;
      test::MouseClick(button, button->rect().center());
    };
    const auto checked = [&](int id) { return page.Commands().Action(id)->isChecked(); };

    // The edit commands act on the source editor.
    CSynEditView* editor = page.Editor();
    editor->SetText("abc\n");
    press(CompilerPg::kCmdSelectAll);
    // Qt's selectedText gives the paragraph separator U+2029 where the text has a line break.
    EXPECT_EQ(editor->textCursor().selectedText().toStdString(), "abc\u2029");
    press(CompilerPg::kCmdCut);
    EXPECT_EQ(editor->toPlainText().toStdString(), "");
    press(CompilerPg::kCmdUndo);
    EXPECT_EQ(editor->toPlainText().toStdString(), "abc\n");
    press(CompilerPg::kCmdSelectAll);
    press(CompilerPg::kCmdCopy);
    // Deleting must leave the clipboard alone: the two pastes below still insert the "abc\n"
    // copied before it, once each.
    press(CompilerPg::kCmdDelete);
    EXPECT_EQ(editor->toPlainText().toStdString(), "");
    press(CompilerPg::kCmdPaste);
    press(CompilerPg::kCmdPaste);
    EXPECT_EQ(editor->toPlainText().toStdString(), "abc\nabc\n");

    // Hiding an area gives its height to the editor; a single area takes the lower place.
    QWidget* output = page.Item(CompilerPg::kIdOutput);
    QWidget* variables = page.Variables();
    // The layout with both areas shown is the reference. The output area lies lowest, so
    // `outputPlace` is the place a single remaining area takes.
    const QRect editorAtFirst = editor->geometry();
    const QRect variablesAtFirst = variables->geometry();
    const QRect outputPlace = output->geometry();
    EXPECT_TRUE(checked(33141));
    EXPECT_TRUE(checked(33142));
    EXPECT_LT(editorAtFirst.bottom(), variablesAtFirst.top());
    press(CompilerPg::kCmdToggleVariables);
    EXPECT_FALSE(variables->isVisible());
    EXPECT_FALSE(page.IsItemVisible(CompilerPg::kIdVariablesFrame));
    EXPECT_FALSE(checked(33141));
    // The editor ends 20 pixels above the area left below it, and its top does not move.
    EXPECT_EQ(editor->geometry().bottom(), outputPlace.top() - 20);
    EXPECT_EQ(editor->geometry().top(), editorAtFirst.top());
    menu->actions()[1]->trigger();  // 33142 from the menu
    EXPECT_FALSE(output->isVisible());
    EXPECT_FALSE(checked(33142));
    // With both areas hidden there is no gap to keep, and the editor reaches down to where the
    // output area ended.
    EXPECT_EQ(editor->geometry().bottom(), outputPlace.bottom());
    menu->actions()[0]->trigger();
    EXPECT_TRUE(variables->isVisible());
    // Now the variables are the single area, so they stand in the output's place and not in their
    // own.
    EXPECT_EQ(variables->geometry(), outputPlace);
    EXPECT_EQ(editor->geometry().bottom(), outputPlace.top() - 20);
    // The editor's own menu command toggles the same area, and the bar follows.
    editor->RunCommand(CSynEditView::kToggleOutput);
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(checked(33142));
    // With both areas back, each rectangle must match the first one exactly, or the layout would
    // drift with every toggle.
    EXPECT_EQ(variables->geometry(), variablesAtFirst);
    EXPECT_EQ(editor->geometry(), editorAtFirst);

    // 编译 shows a hidden output area first.
    press(CompilerPg::kCmdToggleOutput);
    EXPECT_FALSE(output->isVisible());
    // The refusal is written to the output area, so the area has to be shown even when no build
    // starts.
    page.Click(ui::kIdOk);  // no name yet: refused at once
    EXPECT_TRUE(output->isVisible());
    EXPECT_TRUE(checked(33142));
    EXPECT_EQ(page.OutputLines(), std::vector<std::string>{"请输入宏指令名称!"});
    EXPECT_EQ(editor->geometry(), editorAtFirst);
  }));
}

TEST(MacroVariables, FiftyVariablesAreTheMost) {
  MacroPageProject p([](project::ProjectTables& t) {
    t.macros.entries[0] = {1, "Full", "void Macro_main( ) { }\n"};
    t.macros.compiledCount = 1;
    // The stored row count includes the "新建" row: 50 variables make 51, the same number the list
    // shows.
    t.macroVariables[0].variableRows = 51;
    for (int i = 0; i < 50; ++i) t.macroVariables[0].variables[size_t(i)] = {"v" + std::to_string(i), 1, 1, 0, 0, 100, "LW", std::to_string(i)};
  });
  ASSERT_TRUE(p.OnPage(CMacrion::kIdEdit, [&](CompilerPg& page) {
    EXPECT_EQ(page.Variables()->topLevelItemCount(), 51);
    const size_t shown = p.editor.Messages().size();
    page.RunVariableCommand(CompilerPg::kNewVariable, 50);  // opens no dialog
    // The limit is checked before a dialog is opened, so the message comes at once and the list
    // stays at 51 rows.
    EXPECT_EQ(p.MessagesSince(shown), std::vector<std::string>{"全局变量最大数目为50条!"});
    EXPECT_EQ(page.Variables()->topLevelItemCount(), 51);
  }));
}

TEST(MacroFunctions, TheChosenTemplateGoesToTheCaret) {
  MacroPageProject p;
  ASSERT_TRUE(p.OnPage(CMacrion::kIdNew, [&](CompilerPg& page) {
    page.Editor()->SetText("x = ;\n");
    QTextCursor cursor = page.Editor()->textCursor();
    // Position 4 is behind "x = " and before the semicolon. textCursor returns a copy, so the
    // moved cursor has to be set back on the editor.
    cursor.setPosition(4);
    page.Editor()->setTextCursor(cursor);
    auto onFunctions = [&](const std::function<void(CMarionFunction&)>& act) {
      // Capturing `act` by reference is enough here, since the click below opens the dialog and
      // returns after it has closed, while `act` still exists.
      ui::QueueModalActionForTesting([&](QWidget* window) {
        auto* f = dynamic_cast<CMarionFunction*>(window);
        ASSERT_NE(f, nullptr);
        act(*f);
      });
      page.Click(CompilerPg::kIdFunctions);
    };
    onFunctions([](CMarionFunction& f) {
      EXPECT_EQ(f.Caption(), "函数");
      EXPECT_EQ(f.ItemCount(CMarionFunction::kIdFunctions), 23);
      // The first function is already selected when the dialog opens, so OK without a choice
      // inserts its template.
      EXPECT_EQ(f.ItemText(CMarionFunction::kIdTemplate), "ADDSUM( , )");
      EXPECT_EQ(f.ItemText(CMarionFunction::kIdHelp).rfind("[Description]\r\n  Use addition", 0), 0u);
      f.Click(ui::kIdOk);
    });
    EXPECT_EQ(page.Editor()->toPlainText().toStdString(), "x = ADDSUM( , );\n");
    onFunctions([](CMarionFunction& f) {
      f.SetItemSel(CMarionFunction::kIdFunctions, 18);
      f.SendCommand(CMarionFunction::kIdFunctions, ui::Notify::SelChange);
      EXPECT_EQ(f.ItemText(CMarionFunction::kIdTemplate), "SWAPB() ");
      f.Click(ui::kIdOk);
    });
    // The caret was left behind the first template, so the second one joins it directly, still
    // before the semicolon.
    EXPECT_EQ(page.Editor()->toPlainText().toStdString(), "x = ADDSUM( , )SWAPB() ;\n");
    onFunctions([](CMarionFunction& f) {
      f.SetItemSel(CMarionFunction::kIdFunctions, 0);
      f.SendCommand(CMarionFunction::kIdFunctions, ui::Notify::SelChange);
      f.Click(ui::kIdCancel);
    });
    EXPECT_EQ(page.Editor()->toPlainText().toStdString(), "x = ADDSUM( , )SWAPB() ;\n") << "cancel inserts nothing";
  }));
  // Description lines: three for GETCHARS, two for PUTCHARS, one for the others.
  const auto descriptionLines = [](int i) {
    const std::string help = MacroFunctionHelp(i);
    // "[Description]" and its CR LF take 15 characters, so the body starts at 15 and runs up to
    // the blank line before "[Usage]". A body without a line feed counts as one line.
    const std::string body = help.substr(15, help.find("\r\n\r\n[Usage]") - 15);
    return 1 + int(std::count(body.begin(), body.end(), '\n'));
  };
  for (int i = 0; i < MacroFunctionCount(); ++i)
    EXPECT_EQ(descriptionLines(i), i == 10 ? 3 : i == 17 ? 2 : 1) << MacroFunctionName(i);
  // The dialog lists 23 functions, numbered 0 to 22, so 23 is one past the last. It still gives a
  // template, written without the blanks that the first function's has.
  EXPECT_STREQ(MacroFunctionTemplate(23), "ADDSUM(,)");
}

// Return typed into the macro's source starts a new line there: it is not the page's 编译.
TEST(MacroSource, ReturnStartsANewLine) {
  MacroPageProject p;
  ASSERT_TRUE(p.OnPage(CMacrion::kIdNew, [&](CompilerPg& page) {
    page.activateWindow();
    // The keys below are meant for the focused editor, and a window has to be active before its
    // widgets can take the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.Editor()->SetText("a = 1;");
    page.Editor()->setFocus();
    page.Editor()->moveCursor(QTextCursor::End);
    // The macro has no name yet, so running 编译 would write a refusal to the output. A changed line
    // count would therefore show that Return reached the page's OK button.
    const int outputLines = page.ItemCount(CompilerPg::kIdOutput);
    QTest::keyClick(page.Editor(), Qt::Key_Return);
    QTest::keyClicks(page.Editor(), "b = 2;");
    EXPECT_TRUE(page.InModalLoop());
    EXPECT_EQ(page.Editor()->toPlainText().toStdString(), "a = 1;\nb = 2;");
    EXPECT_EQ(page.ItemCount(CompilerPg::kIdOutput), outputLines) << "Return compiled the macro";
  }));
}

}  // namespace
}  // namespace kv
