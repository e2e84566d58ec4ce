// The macro compiler page.
#include "macro/macro_compiler_page.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "common/gbk.h"
#include "editor/frame/command_icons.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_message.h"
#include "macro/function_list_dialog.h"
#include "macro/macro_variable_dialog.h"
#include "macro/macro_variables.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup_menu.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

namespace {

// Edits one macro's name, source and variables and builds it on a worker thread. OnInitDialog
// loads the record that state_ points to; OnOK checks the input, takes a snapshot and starts
// worker_, which posts its result back so that BuildEnded shows and files it on the page's own
// thread. Closing the page ends the worker through the shared stop flag. Once filled, the variable
// list ends in a "新建" row, which the row arithmetic here counts on. Project texts are GBK and
// widgets hold Unicode, so text is converted on the way in and out.
constexpr const auto& kTypeTexts = macro::kVariableTypeTexts;
constexpr const auto& kAccessTexts = macro::kVariableAccessTexts;
constexpr const char* kNewRowText = "新建";

// The page's areas (dialog units): the menu bar on top, the number and name, the toolbar,
// the source editor, the variable area and the output area.
constexpr kv::ui::DluRect kMenuBarRect{0, 0, 480, 11};
constexpr kv::ui::DluRect kToolBarRect{7, 34, 240, 14};
constexpr kv::ui::DluRect kEditorRect{7, 50, 466, 144};
// Each list lies inside its frame, 5 units from the left and 10 below the top. LayOutAreas puts
// the variable pair onto the two output rectangles when one area is hidden, so frame and list
// rectangles have to be changed together.
constexpr kv::ui::DluRect kVariablesFrameRect{7, 196, 466, 70};
constexpr kv::ui::DluRect kVariablesRect{12, 206, 456, 56};
constexpr kv::ui::DluRect kOutputFrameRect{7, 268, 466, 56};
constexpr kv::ui::DluRect kOutputRect{12, 278, 456, 42};
// The editor ends this many pixels above a list that shows under it.
constexpr int kEditorGap = 20;

// The source editor and the variable list are not part of the template: the constructor adds them
// as custom controls. The default button carries kIdOk but starts a build, and OnOK leaves the
// page open.
kv::ui::DialogTemplate PageTemplate() {
  using P = MacroCompilerPage;
  return {kDlgMacroCompiler,
          "宏指令编译器",
          480,
          346,
          {{ControlKind::Static, kv::ui::kIdStatic, {7, 20, 28, 10}, "编号："},
           {ControlKind::Edit, P::kIdNumber, {36, 18, 40, 13}, "", cs::kReadOnly},
           {ControlKind::Static, kv::ui::kIdStatic, {90, 20, 50, 10}, "宏指令名称："},
           {ControlKind::Edit, P::kIdName, {140, 18, 160, 13}, ""},
           {ControlKind::GroupBox, P::kIdEditorFrame, kEditorRect, "Static", cs::kHidden},
           {ControlKind::GroupBox, P::kIdVariablesFrame, kVariablesFrameRect, "变量设定"},
           {ControlKind::GroupBox, P::kIdOutputFrame, kOutputFrameRect, "信息输出窗口"},
           {ControlKind::ListBox, P::kIdOutput, kOutputRect, "", cs::kVScroll},
           {ControlKind::Button, P::kIdFunctions, {7, 328, 50, 14}, "函数..."},
           {ControlKind::Button, P::kIdExplain, {62, 328, 50, 14}, "说明"},
           {ControlKind::Button, kv::ui::kIdOk, {362, 328, 50, 14}, "编译", cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {418, 328, 50, 14}, "关闭"}}};
}

// The toolbar's buttons in their order, each with its picture and the editor command it
// runs (0 for the two area toggles, which are check buttons and also form the menu).
struct PageCommandRow {
  int id;
  const char* caption;
  const char* icon;
  int editorCommand;
};
constexpr PageCommandRow kPageCommands[] = {
    {MacroCompilerPage::kCmdUndo, "撤销", "edit-undo", CSynEditView::kUndo},
    {MacroCompilerPage::kCmdCut, "剪切", "edit-cut", CSynEditView::kCut},
    {MacroCompilerPage::kCmdCopy, "复制", "edit-copy", CSynEditView::kCopy},
    {MacroCompilerPage::kCmdPaste, "粘贴", "edit-paste", CSynEditView::kPaste},
    {MacroCompilerPage::kCmdDelete, "删除", "edit-delete", CSynEditView::kDelete},
    {MacroCompilerPage::kCmdSelectAll, "全选", "edit-select-all", CSynEditView::kSelectAll},
    {MacroCompilerPage::kCmdToggleVariables, "关闭/显示 变量设定窗口", "kestrun-macro-variables", 0},
    {MacroCompilerPage::kCmdToggleOutput, "关闭/显示 信息输出窗口", "kestrun-macro-output", 0},
};

QString Text(std::string_view gbk) { return QString::fromStdString(gbk::ToUtf8(gbk)); }
std::string Gbk(const QString& text) { return gbk::FromUtf8(text.toStdString()); }

// The first line holding a character GBK cannot hold.
int FirstLineNotInGbk(const QString& text) {
  // toPlainText separates lines with a newline character, so an index in this list is the
  // zero-based editor line; OnOK adds 1 for the message.
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i)
    if (!gbk::FromUtf16Checked(std::u16string_view(reinterpret_cast<const char16_t*>(lines[i].constData()),
                                                   size_t(lines[i].size()))))
      return i;
  // Also the result when no line fails, so call this only after converting the whole text has
  // failed, as OnOK does.
  return 0;
}

// The inverse of the table lookup in SetVariableRow: the position of the text is the stored code.
// Text that matches no entry becomes code 0.
int CodeOf(const QString& text, const char* const* texts, int count) {
  for (int i = 0; i < count; ++i)
    if (text == QString::fromUtf8(texts[i])) return i;
  return 0;
}

}  // namespace

MacroCompilerPage::MacroCompilerPage(macro::MacroPageState state, project::ProjectTables& tables,
                                     std::string programDir, QWidget* parent)
    : Dialog(PageTemplate(), parent), state_(state), tables_(tables), programDir_(std::move(programDir)) {
  editor_ = new CSynEditView;
  // Page commands sent by the editor run the same handlers as the toolbar and the menu.
  editor_->OnPageCommand([this](int command) { commands_.Run(command); });
  AddCustomControl(kIdEditor, editor_, kEditorRect, cs::kWantReturn);
  variables_ = new QTreeWidget;
  variables_->setRootIsDecorated(false);
  variables_->setColumnCount(9);
  variables_->setHeaderLabels({"序号", "数据类别", "变量名", "PLC编号", "地址类型", "地址", "字长", "读写属性", "PLC站号"});
  const int widths[] = {40, 90, 90, 60, 80, 80, 40, 70, 60};
  for (int c = 0; c < 9; ++c) variables_->setColumnWidth(c, widths[c]);
  variables_->setSelectionBehavior(QAbstractItemView::SelectRows);
  variables_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(variables_, &QTreeWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { OpenVariableMenu(at); });
  QObject::connect(variables_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    const int row = variables_->indexOfTopLevelItem(item);
    // The last row is "新建", so activating it adds a variable; another row is edited.
    RunVariableCommand(row == variables_->topLevelItemCount() - 1 ? kNewVariable : kEditVariable, row);
  });
  // Enter and F2 on a row act as its double-click; Enter does not build the macro here.
  AddCustomControl(kIdVariables, variables_, kVariablesRect, cs::kWantReturn);
  variables_->installEventFilter(this);
  AddPageCommands();
  OnCommand(kIdFunctions, [this] { OnFunctions(); });
  OnNotify(kIdOutput, kv::ui::Notify::DblClick, [this] { JumpToDiagnostic(); });
}

// A std::thread that is still joinable when destroyed terminates the program, so the build is
// stopped and joined first.
MacroCompilerPage::~MacroCompilerPage() { StopBuild(); }

bool MacroCompilerPage::OnInitDialog() {
  Dialog::OnInitDialog();
  const int record = macro::RecordOf(tables_.macros, state_);
  // A new macro, or a state whose position lies outside its range. The state is reset to kNew so
  // that filing treats the macro as new too.
  if (record < 0) {
    state_ = {macro::MacroPageState::kNew, -1};
    SetItemInt(kIdNumber, macro::NextMacroNumber(tables_.macros));
    SetItemText(kIdName, "");
    editor_->SetText(kNewMacroSource);
    FillVariables({});
  } else {
    const project::MacroRecord& r = tables_.macros.entries[size_t(record)];
    SetItemInt(kIdNumber, r.number);
    SetItemText(kIdName, gbk::ToUtf8(r.name));
    editor_->SetText(gbk::ToUtf8(r.source));
    FillVariables(tables_.macroVariables[size_t(record)]);
  }
  commands_.UpdateActions();
  return true;
}

void MacroCompilerPage::SetVariableRow(QTreeWidgetItem* row, int index, const project::MacroVariable& v) {
  row->setText(0, QString::number(index + 1));
  // A code outside the text table shows as an empty cell instead of reading past the array.
  row->setText(1, QString::fromUtf8(v.dataType >= 0 && v.dataType < 8 ? kTypeTexts[v.dataType] : ""));
  row->setText(2, Text(v.name));
  row->setText(3, QString::number(v.link));
  row->setText(4, Text(v.type));
  row->setText(5, Text(v.number));
  row->setText(6, QString::number(v.wordLength));
  row->setText(7, QString::fromUtf8(v.access >= 0 && v.access < 3 ? kAccessTexts[v.access] : ""));
  row->setText(8, "0");
  // The list has no station column; each row keeps its own.
  row->setData(0, Qt::UserRole, v.station);
}

project::MacroVariable MacroCompilerPage::VariableOfRow(const QTreeWidgetItem* row) const {
  project::MacroVariable v;
  v.dataType = CodeOf(row->text(1), kTypeTexts, 8);
  v.name = Gbk(row->text(2));
  v.link = row->text(3).toInt();
  v.type = Gbk(row->text(4));
  v.number = Gbk(row->text(5));
  v.wordLength = row->text(6).toInt();
  v.access = CodeOf(row->text(7), kAccessTexts, 3);
  // The station comes from the item data of column 0, where SetVariableRow put it, not from a
  // visible cell.
  v.station = row->data(0, Qt::UserRole).toInt();
  return v;
}

void MacroCompilerPage::FillVariables(const project::MacroVariableTable& table) {
  variables_->clear();
  // variableRows counts the "新建" row as well: a value of 4 means three variables. A value of 1 or
  // less gives none, and the upper limit keeps the loop inside the array.
  const int count = std::clamp(table.variableRows - 1, 0, int(table.variables.size()));
  for (int i = 0; i < count; ++i) SetVariableRow(new QTreeWidgetItem(variables_), i, table.variables[size_t(i)]);
  (new QTreeWidgetItem(variables_))->setText(0, QString::fromUtf8(kNewRowText));
}

project::MacroVariableTable MacroCompilerPage::VariablesOfList() const {
  project::MacroVariableTable table;
  const int rows = variables_->topLevelItemCount();
  // The list's row count already includes "新建", so three variables give 4 here and the loop reads
  // rows 0 to 2. The lower limit of 1 stands for a table without variables.
  table.variableRows = std::clamp(rows, 1, int(table.variables.size()) + 1);
  for (int i = 0; i + 1 < table.variableRows; ++i) table.variables[size_t(i)] = VariableOfRow(variables_->topLevelItem(i));
  return table;
}

// Serves the context menu, the double-click and the keyboard. The row may be "新建", whose index
// equals count; a new variable is appended whatever the row, while editing and deleting need the
// row of a real variable.
void MacroCompilerPage::RunVariableCommand(int command, int row) {
  const int count = variables_->topLevelItemCount() - 1;  // the variables, without "新建"
  if (row >= 0 && row <= count) variables_->setCurrentItem(variables_->topLevelItem(row));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(Gbk(variables_->topLevelItem(i)->text(2)));
  if (command == kNewVariable) {
    if (count >= macro::kMaxMacroVariables) {
      Dialogs().MessageBox("全局变量最大数目为50条!", "提示", mb::kOk | mb::kIconInformation);
      return;
    }
    const bool hasLast = count > 0;
    CMacrionBlSet dialog(CMacrionBlSet::kNew, hasLast ? VariableOfRow(variables_->topLevelItem(count - 1)) : project::MacroVariable{},
                         hasLast, names, this);
    if (dialog.DoModal() != kv::ui::kIdOk) return;
    auto* added = new QTreeWidgetItem;
    SetVariableRow(added, count, dialog.Variable());
    // Inserting at count puts the item before "新建", which stays last.
    variables_->insertTopLevelItem(count, added);
    return;
  }
  if (row < 0 || row >= count) return;  // the "新建" row has no variable
  QTreeWidgetItem* item = variables_->topLevelItem(row);
  if (command == kEditVariable) {
    CMacrionBlSet dialog(CMacrionBlSet::kEdit, VariableOfRow(item), true, names, this);
    if (dialog.DoModal() == kv::ui::kIdOk) SetVariableRow(item, row, dialog.Variable());
  } else if (command == kDeleteVariable) {
    // The rows below move up; the numbers in column 0 stay.
    for (int i = row; i + 1 < count; ++i) {
      QTreeWidgetItem* to = variables_->topLevelItem(i);
      // SetVariableRow writes this cell too, so its text is kept and put back. With variables A, B
      // and C, deleting row 0 makes the rows B and C and then drops the third item.
      const QString number = to->text(0);
      SetVariableRow(to, i, VariableOfRow(variables_->topLevelItem(i + 1)));
      to->setText(0, number);
    }
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete variables_->takeTopLevelItem(count - 1);
  }
}

bool MacroCompilerPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == variables_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
      const int row = variables_->indexOfTopLevelItem(variables_->currentItem());
      if (row >= 0) RunVariableCommand(row == variables_->topLevelItemCount() - 1 ? kNewVariable : kEditVariable, row);
      // Returning true consumes the key, also when no row is current, so the tree does not handle
      // it as well.
      return true;
    }
  }
  return Dialog::eventFilter(watched, event);
}

void MacroCompilerPage::OpenVariableMenu(const QPoint& at) {
  QTreeWidgetItem* item = variables_->itemAt(at);
  if (item == nullptr) return;
  const int row = variables_->indexOfTopLevelItem(item);
  variables_->setCurrentItem(item);
  const std::vector<kv::ui::PopupMenuItem> items = {
      {kNewVariable, "新建变量(&N)"}, {kEditVariable, "编辑变量(&E)"}, {kDeleteVariable, "删除变量(&D)"}};
  // The position is in viewport coordinates, so the viewport maps it to the screen. A result of 0
  // means nothing was chosen, so no menu command may have the id 0.
  if (const int chosen = kv::ui::TrackPopupMenu(this, variables_->viewport()->mapToGlobal(at), items); chosen != 0)
    RunVariableCommand(chosen, row);
}

void MacroCompilerPage::AddPageCommands() {
  menuBar_ = new QMenuBar(this);
  QMenu* menu = menuBar_->addMenu(QString::fromUtf8("宏指令"));
  // As high as the bar's font wants, at least its rectangle.
  QRect bar = Units().ToPixels(kMenuBarRect);
  bar.setHeight(std::max(bar.height(), menuBar_->sizeHint().height()));
  menuBar_->setGeometry(bar);
  toolBar_ = new QToolBar(this);
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setGeometry(Units().ToPixels(kToolBarRect));
  for (const PageCommandRow& row : kPageCommands) {
    kv::ui::Command command{.id = row.id, .caption = row.caption, .tooltip = row.caption};
    if (row.editorCommand != 0) {
      command.handler = [this, editorCommand = row.editorCommand] { editor_->RunCommand(editorCommand); };
    } else {
      const bool variables = row.id == kCmdToggleVariables;
      command.handler = [this, variables] {
        ToggleArea(variables ? CSynEditView::kPageToggleVariables : CSynEditView::kPageToggleOutput);
      };
      command.update = [this, variables](kv::ui::CommandState& state) {
        // The check mark is read from the frame's visibility, so there is no second flag to keep
        // in step; UpdateActions has to run after the visibility changes.
        state.checked = IsItemVisible(variables ? kIdVariablesFrame : kIdOutputFrame);
      };
      command.checkable = true;
    }
    commands_.Add(std::move(command));
    QAction* action = commands_.Action(row.id);
    if (const QIcon icon = CommandIcon(row.icon); !icon.isNull()) action->setIcon(icon);
    if (row.editorCommand == 0) {
      if (row.id == kCmdToggleVariables) toolBar_->addSeparator();
      menu->addAction(action);
    }
    toolBar_->addAction(action);
  }
}

void MacroCompilerPage::OnFunctions() {
  CMarionFunction dialog(this);
  if (dialog.DoModal() != kv::ui::kIdOk) return;
  // insertPlainText replaces a selection, if there is one, and otherwise inserts at the cursor.
  editor_->insertPlainText(QString::fromUtf8(g_macroFunctionTemplate));
  editor_->setFocus();
}

std::vector<std::string> MacroCompilerPage::OutputLines() {
  std::vector<std::string> lines;
  if (auto* list = ItemAs<QListWidget>(kIdOutput))
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
  return lines;
}

void MacroCompilerPage::FocusName() {
  FocusItem(kIdName);
  if (auto* edit = ItemAs<QLineEdit>(kIdName)) edit->selectAll();
}

void MacroCompilerPage::OnOK() {
  // One build at a time: the button is disabled during a build, and this also stops OnOK when it
  // is called in another way.
  if (building_) return;
  if (!IsItemVisible(kIdOutputFrame)) ToggleArea(CSynEditView::kPageToggleOutput);
  ResetItemContent(kIdOutput);
  project::MacroRecord macro;
  macro.number = std::atoi(ItemText(kIdNumber).c_str());
  macro.name = gbk::FromUtf8(ItemText(kIdName));
  if (std::string bad = macro::CheckMacroName(macro.name); !bad.empty()) {
    AddItemString(kIdOutput, bad);
    FocusName();
    return;
  }
  // The macro's own record is left out of the comparison, so rebuilding under an unchanged name
  // passes.
  if (!macro::MacroNameIsUnique(tables_.macros, state_, macro.name)) {
    ShowShellMessage("该宏指令名称已经存在!", mb::kOk | mb::kIconExclamation);
    FocusName();
    return;
  }
  // A character GBK cannot hold (also one that stood in a damaged stored source) would be
  // lost in the stored macro: the build is refused and nothing is filed.
  const QString text = editor_->toPlainText();
  const std::optional<std::string> source =
      gbk::FromUtf16Checked(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), size_t(text.size())));
  if (!source) {
    AddItemString(kIdOutput, "第" + std::to_string(FirstLineNotInGbk(text) + 1) + "行含有GBK编码不能表示的字符，无法编译!");
    return;
  }
  macro.source = *source;
  // With this the snapshot is complete. Edits made while the build runs are neither built nor
  // filed with its result.
  const project::MacroVariableTable variables = VariablesOfList();
  // The build input carries only the name and data type of each variable; the full table travels
  // beside it for filing.
  macro::MacroBuildInput input{macro.name, macro.source, {}};
  for (int i = 0; i + 1 < variables.variableRows; ++i)
    input.variables.push_back({variables.variables[size_t(i)].name, variables.variables[size_t(i)].dataType});

  AddItemString(kIdOutput, "正在初始化，请稍后...");
  AddItemString(kIdOutput, "正在编译，请稍后...");
  EnableItem(kv::ui::kIdOk, false);
  building_ = true;
  // The previous thread has finished its build but may still be joinable, and assigning to a
  // joinable std::thread terminates the program.
  if (worker_.joinable()) worker_.join();
  // Cleared only after the join, so an earlier worker cannot see its stop request withdrawn.
  stop_->store(false);
  QPointer<MacroCompilerPage> page(this);
  worker_ = std::thread([page, input, macro, variables, stop = stop_, programDir = programDir_,
                         workDir = g_workFolder, toolchain = toolchain_] {
    macro::MacroBuilder builder(programDir, workDir, toolchain);
    const macro::MacroBuildResult result = builder.Build(input, {}, [stop] { return stop->load(); });
    // The page may have gone meanwhile: it stops and joins the build when it closes.
    if (stop->load()) return;
    // The widgets and project tables are used on the page's thread, so the result is queued there
    // instead of being handled on the worker.
    QMetaObject::invokeMethod(
        page.data(), [page, result, macro, variables] {
          if (page) page->BuildEnded(result, macro, variables);
        },
        Qt::QueuedConnection);
  });
}

void MacroCompilerPage::BuildEnded(const macro::MacroBuildResult& result, const project::MacroRecord& macro,
                                   const project::MacroVariableTable& variables) {
  building_ = false;
  EnableItem(kv::ui::kIdOk, true);
  ResetItemContent(kIdOutput);
  // Kept because diagnostics are matched against the name that was built, while the name field can
  // be edited afterwards.
  builtName_ = macro.name;
  // A failed build is filed as well, as a not-compiled macro. Another status shows its lines and
  // leaves the project tables unchanged.
  const bool decided =
      result.status == macro::MacroBuildStatus::kBuilt || result.status == macro::MacroBuildStatus::kFailed;
  for (const std::string& line : result.lines) AddItemString(kIdOutput, line);
  if (!result.message.empty()) AddItemString(kIdOutput, result.message);
  if (auto* list = ItemAs<QListWidget>(kIdOutput); list && list->count() > 0) list->setCurrentRow(list->count() - 1);
  if (!decided) return;
  succeeded_ = result.status == macro::MacroBuildStatus::kBuilt;
  // May change state_: a new macro gets its position, and a macro whose build result no longer
  // fits its range moves to the other one.
  macro::FileBuildResult(tables_, state_, macro, variables, succeeded_, compiledRemoved_);
  if (filed_) filed_();
}

void MacroCompilerPage::JumpToDiagnostic() {
  auto* list = ItemAs<QListWidget>(kIdOutput);
  if (list == nullptr) return;
  const int row = list->currentRow();
  if (row < 0 || row == list->count() - 1) return;  // the summary
  // Zero-based, as findBlockByNumber expects; a negative value means the row leads to no source
  // line.
  const int line = macro::DiagnosticEditorLine(list->item(row)->text().toStdString(), builtName_);
  if (line < 0) return;
  const QTextBlock block = editor_->document()->findBlockByNumber(line);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  editor_->setTextCursor(cursor);
  editor_->setFocus();
}

bool MacroCompilerPage::PreTranslateKey(int virtualKey, unsigned modifiers) {
  // Taken here before the dialog can use Tab to move the focus.
  if (virtualKey == kv::ui::vk::kTab) {
    editor_->insertPlainText("    ");
    return true;
  }
  return Dialog::PreTranslateKey(virtualKey, modifiers);
}

void MacroCompilerPage::ToggleArea(int command) {
  const bool variables = command == CSynEditView::kPageToggleVariables;
  const int frame = variables ? kIdVariablesFrame : kIdOutputFrame;
  // The frame stands for the whole area: its visibility decides, and the list follows it.
  const bool show = !IsItemVisible(frame);
  ShowItem(frame, show);
  ShowItem(variables ? kIdVariables : kIdOutput, show);
  LayOutAreas();
  commands_.UpdateActions();
}

void MacroCompilerPage::LayOutAreas() {
  const bool variables = IsItemVisible(kIdVariablesFrame);
  const bool output = IsItemVisible(kIdOutputFrame);
  // A single area shows at the output area's place, the lower one.
  const bool both = variables && output;
  // The output pair keeps its place; only the variable pair and the editor are moved.
  if (QWidget* w = Item(kIdVariablesFrame)) w->setGeometry(Units().ToPixels(both ? kVariablesFrameRect : kOutputFrameRect));
  variables_->setGeometry(Units().ToPixels(both ? kVariablesRect : kOutputRect));
  QRect editor = Units().ToPixels(kEditorRect);
  if (both) {
    // The editor keeps its own place.
  } else if (variables || output) {
    editor.setBottom(Units().ToPixels(kOutputRect).top() - kEditorGap);
  } else {
    // With both areas hidden the editor reaches down to the output list's lower edge.
    editor.setBottom(Units().ToPixels(kOutputRect).bottom());
  }
  editor_->setGeometry(editor);
}

void MacroCompilerPage::StopBuild() {
  // The flag has to be set before the join: the builder polls it and can end early, whereas
  // joining first would wait for the whole build.
  stop_->store(true);
  if (worker_.joinable()) worker_.join();
  building_ = false;
}

void MacroCompilerPage::OnCancel() {
  StopBuild();
  Dialog::OnCancel();
}

}  // namespace kv
