// The main frame's user interface: the declared command rows, the menus and command bars
// (split buttons, the state combo), the toolbox and its clicks, the status bar with its
// position and size boxes, the 查看 toggles, the layout files and the recent projects.
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include <cmath>
#include <filesystem>

#include "common/file_io.h"
#include "common/format.h"
#include "editor/frame/command_icons.h"
#include "editor/frame/command_layout.h"
#include "editor/frame/local_version.h"
#include "editor/frame/main_frame.h"
#include "editor/frame/pane_font.h"
#include "editor/frame/versions.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/ini_file.h"
#include "platform/program_dir.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/task_panel.h"
#include "project/tables.h"

namespace kv {

using kv::ui::ToQString;

namespace {

// Created sizes of the panes: project tree and toolbox wide, output high. The output pane
// is at least as high as shows kOutputLines lines of its font below its title and above
// its scroll bar, enough to read a compile's errors.
constexpr int kTreeWidth = 180;
// These sizes take effect through ApplyCreatedDockSizes, which runs only when no saved layout was
// restored.
constexpr int kToolboxWidth = 250;
constexpr int kOutputHeight = 100;
// Multiplied by the line height in OutputPaneHeight, with kOutputHeight as the lower limit of the
// result.
constexpr int kOutputLines = 6;
// Positions in kPanes of the boxes for left, top, width and height. Each follows its caption: pane
// 3 is 左: and pane 4 holds its box. A pane inserted before them shifts these numbers.
constexpr int kBoxPanes[4] = {4, 6, 9, 11};
// Exactly 1000000 is still accepted; anything above it is refused.
constexpr double kLargestBoxValue = 1e6;
// The widest value a box shows for a part on the largest screen, as "%0.1f" writes it.
constexpr char kWidestBoxValue[] = "-8888.8";
// 1 << 20 is 1048576 bytes, the limit LoadLayout gives to its read.
constexpr size_t kLayoutReadLimit = 1 << 20;

// kBoxPanes counts in this order, so rows cannot be moved without adjusting it.
const kv::ui::StatusPane kPanes[kStatusPanes] = {
    {0, 130, ""},          {61468, 100, "按钮名称"}, {61467, 0, "控件坐标"}, {61474, 0, "左:"}, {61470, 40, ""},
    {61475, 0, "上:"},     {61471, 40, ""},          {61469, 0, "控件大小"}, {61476, 0, "宽:"}, {61472, 40, ""},
    {61477, 0, "高:"},     {61473, 40, ""},          {61466, 0, ""},
};

}  // namespace

// Accepts digits with at most one point and, where allowed, a leading minus. "12.5" gives 12.5 and
// "1.2.3" is refused; "-7" gives 0 with the minus allowed and is refused without it. On false the
// value is left untouched.
bool CMainFrame::ParseBoxValue(const std::string& text, bool minusAllowed, double* value) {
  std::string_view digits = text;
  const bool negative = minusAllowed && !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  int points = 0;
  for (const char c : digits) {
    if (c == '.') ++points;
    else if (c < '0' || c > '9') return false;
  }
  if (points > 1) return false;
  // Empty input counts as 0, so clearing a box or typing a lone minus for left or top brings up no
  // message while the user is still typing.
  const double parsed = digits.empty() ? 0.0 : std::atof(std::string(digits).c_str());
  // A very long run of digits overflows to infinity in atof, and the finite test refuses it.
  if (!std::isfinite(parsed) || parsed > kLargestBoxValue) return false;
  *value = negative ? 0.0 : parsed;
  return true;
}

// ---------------------------------------------------------------------------------------
// Commands

void CMainFrame::DeclareCommands() {
  // A command is declared before its action is fetched for the icon. Rows without an icon name
  // keep an action without a picture.
  for (const CommandRow& row : CommandRows()) {
    Commands().Declare(DeclaredCommand(row));
    // Menus and bars share the command's action: the alignment and order commands show
    // their pictures in the 编辑 menu as on the bars.
    if (!row.icon.empty()) Commands().Action(row.id)->setIcon(CommandIcon(row.icon));
  }
  // The toolbox's drawing tools are commands as well, named by their toolbox items; the view
  // binds them.
  for (const ToolboxItem& tool : ToolboxGroups().front().items)
    Commands().Declare({.id = tool.id, .caption = std::string(tool.caption), .tooltip = std::string(tool.tooltip)});
}

// Binds the commands the frame handles itself. The handlers capture bar numbers and entries by
// value because they run long after this method has returned.
void CMainFrame::AddFrameCommands() {
  auto barToggle = [this](int command, int bar) {
    Commands().Add({.id = command,
                    .handler = [this, bar] {
                      // isVisibleTo(this) tells whether the bar would show with the frame, so the
                      // answer holds even while the frame itself is hidden, where isVisible would
                      // say false.
                      if (QToolBar* b = CommandBar(bar)) b->setVisible(!b->isVisibleTo(this));
                    },
                    .update = [this, bar](kv::ui::CommandState& s) {
                      QToolBar* b = CommandBar(bar);
                      s.checked = b != nullptr && b->isVisibleTo(this);
                    }});
  };
  barToggle(kCmdToggleStandardBar, kBarStandard);
  barToggle(kCmdTogglePropertiesBar, kBarProperties);
  barToggle(kCmdToggleDebugBar, kBarDebug);
  Commands().Add({.id = kCmdToggleStatusBar,
                  .handler = [this] { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); },
                  .update = [this](kv::ui::CommandState& s) { s.checked = statusBar()->isVisibleTo(this); }});
  Commands().Add({.id = kCmdToggleToolbox,
                  .handler = [this] { ShowPane(kPaneToolbox, !IsPaneShown(kPaneToolbox)); },
                  .update = [this](kv::ui::CommandState& s) { s.checked = IsPaneShown(kPaneToolbox); }});
  Commands().Add({.id = kCmdResetLayout, .handler = [this] { OnResetLayout(); }});
  // The preview of part states: the view binds ON and OFF; the rule is the frame's.
  for (const int command : {kCmdStateOn, kCmdStateOff}) {
    const int value = command == kCmdStateOn ? 1 : 0;
    // No handler is added here, only the update rule. ON is checked when stateSimulation is 1 and
    // OFF when it is 0; with any other value neither is checked.
    Commands().Add({.id = command, .update = [this, value](kv::ui::CommandState& s) {
                      s.enabled = IsProjectOpen();
                      s.checked = stateSimulation == value;
                    }});
  }
  Commands().Add({.id = kCmdStateCombo,
                  .handler = [this] { OnStateComboSelect(m_pComboBox); },
                  .update = [this](kv::ui::CommandState& s) { OnUpdateStateCombo(s); }});
  for (int entry = 0; entry < kRecentEntries; ++entry)
    Commands().Add({.id = kCmdRecentFirst + entry,
                    .handler = [this, entry] { OnOpenRecentFile(entry); },
                    .update = [this, entry](kv::ui::CommandState& s) {
                      // An entry past the end of the list is disabled: with three recent projects,
                      // entries 0 to 2 are enabled.
                      s.enabled = size_t(entry) < recent_.Entries().size();
                    }});
}

// Makes the special control for a command on a bar, or returns null if the command needs none. The
// commands must have been declared before this, since both kinds of control use their actions.
QWidget* CMainFrame::CreateBarControl(int barId, int command) {
  if (barId == kBarStandard && !SplitButtonItems(command).empty()) {
    auto* button = new QToolButton;
    button->setDefaultAction(Commands().Action(command));
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(35, 35));
    auto* menu = new QMenu(button);
    for (const int item : SplitButtonItems(command)) {
      // Item 0 stands for a separator; an item without an action is left out of the menu.
      if (item == 0) menu->addSeparator();
      else if (QAction* action = Commands().Action(item)) menu->addAction(action);
    }
    button->setMenu(menu);
    return button;
  }
  if (barId == kBarProperties && command == kCmdStateCombo) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::number(kCmdStateCombo));
    combo->addItems({QStringLiteral("0"), QStringLiteral("1")});
    combo->setCurrentIndex(0);
    combo->setFixedWidth(60);
    // The row is used without a null check, so the state combo has to stay in the command rows.
    combo->setToolTip(ToQString(FindCommandRow(kCmdStateCombo)->tooltip));
    QAction* action = Commands().Action(kCmdStateCombo);
    combo->setEnabled(action->isEnabled());
    // The combo is not a button of the action, so it has to follow the action's enabled state by
    // hand. With the combo as context, the connection ends when the combo is destroyed.
    QObject::connect(action, &QAction::changed, combo, [combo, action] { combo->setEnabled(action->isEnabled()); });
    // activated fires only for a choice made by the user, so the setCurrentIndex calls here and in
    // OnUpdateStateCombo do not start a state change.
    QObject::connect(combo, &QComboBox::activated, this, [this, combo](int) { OnStateComboSelect(combo); });
    m_pComboBox = comboSecond_ = combo;
    return combo;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Building

void CMainFrame::BuildUserInterface() {
  bool first = true;
  for (const CommandBarLayout& bar : CommandBarLayouts()) {
    // The properties bar begins a new row of bars, unless it is the first one and has nothing
    // above it.
    if (!first && bar.id == kBarProperties) addToolBarBreak();
    first = false;
    AddCommandBar(bar.id, bar.title, bar.commands);
  }
  toolbox_ = new kv::ui::TaskPanel(this);
  toolbox_->setObjectName(QStringLiteral("Toolbox"));
  toolbox_->onItemClicked = [this](const kv::ui::TaskPanel::Item& item) { OnToolboxItem(item.data); };
  AddPane(kPaneToolbox, "工具栏", toolbox_, Qt::LeftDockWidgetArea);
  BuildToolbox();
  CreateStatusBar();
  // Loaded after the bars and panes exist, because restoreState finds them by object name and
  // cannot place what has not been created. showEvent uses the result to decide whether the
  // created sizes apply.
  layoutRestored_ = LoadLayout(GetUserLayoutPath());
  // The list is loaded before the menu is refreshed from it.
  recent_.Load();
  RefreshRecentMenu();
}

void CMainFrame::CreateStatusBar() {
  statusBar()->setObjectName(QString::number(kStatusBar));
  SetStatusPanes(std::vector<kv::ui::StatusPane>(std::begin(kPanes), std::end(kPanes)));
  for (int i = 0; i < 4; ++i) {
    auto* box = new QLineEdit;
    // The object names are kBoxLeft to kBoxLeft + 3, so the four box numbers must stay consecutive
    // in the order left, top, width, height.
    box->setObjectName(QString::number(kBoxLeft + i));
    box->setFrame(true);
    PlaceInPane(kBoxPanes[i], box);
    // Boxes stay hidden until ShowPositionBoxes has values for them.
    box->hide();
    // textEdited fires only for typing, so setText on a box does not write a value back to a part.
    QObject::connect(box, &QLineEdit::textEdited, this, [this, i] { OnPositionBoxEdited(i); });
    boxes_[size_t(i)] = box;
  }
  // The font is set before the widths are measured; measured with the default font, the boxes
  // could come out too narrow.
  kv::ApplyPaneFont({boxes_[0], boxes_[1], boxes_[2], boxes_[3]});
  // A box is as wide as its widest value needs in the bold pane font, else the box scrolls
  // to its end and a coordinate such as 1024.0 reads 24.0.
  for (QLineEdit* box : boxes_) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QFontMetrics metrics(box->font());
    // QLineEdit's own margin of 2 each side and the cursor's pixel.
    const QSize text(metrics.horizontalAdvance(QString::fromLatin1(kWidestBoxValue)) + 5, metrics.height());
    const int needed = box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, box).width();
    // The pane around the box is what gets widened, and only if it is too narrow; a pane already
    // wide enough keeps its width.
    if (QWidget* pane = box->parentWidget(); pane != nullptr && pane->width() < needed) pane->setFixedWidth(needed);
  }
  GetLocalVersion();
  SetPaneText(kStatusPaneVersion, VersionLine());
}

// Uses the local version text and falls back to the program's own version when that text is empty.
std::string CMainFrame::VersionLine() const {
  const std::string text = CurrentUpdates().localVersionText;
  return "Kestrun 版本 " + (text.empty() ? GetExeVersion() : text);
}

void CMainFrame::ApplyCreatedDockSizes() {
  QDockWidget* tree = Pane(kPaneProjectTree);
  QDockWidget* toolbox = Pane(kPaneToolbox);
  QDockWidget* output = Pane(kPaneOutput);
  // Tree and toolbox are sized in one call, so both must exist; the output pane is sized on its
  // own.
  if (tree && toolbox) resizeDocks({tree, toolbox}, {kTreeWidth, kToolboxWidth}, Qt::Horizontal);
  if (output) resizeDocks({output}, {OutputPaneHeight()}, Qt::Vertical);
}

// Works out the height from the pane as it is laid out now. If the pane is 100 high with a
// viewport of 50 and a line takes 27, the result is 50 + 6 * 27 = 212. Without the pane or its
// list it is kOutputHeight.
int CMainFrame::OutputPaneHeight() const {
  QDockWidget* output = Pane(kPaneOutput);
  if (output == nullptr || output_ == nullptr) return kOutputHeight;
  // What the pane holds beside the list's lines: its title, the list's frame and scroll bar.
  const int around = output->height() - output_->viewport()->height();
  // Font height plus the list's spacing on both sides, and 4 more pixels for each row.
  const int line = QFontMetrics(output_->font()).height() + 2 * output_->spacing() + 4;
  return std::max(kOutputHeight, around + kOutputLines * line);
}

void CMainFrame::showEvent(QShowEvent* event) {
  kv::ui::MainFrame::showEvent(event);
  // A window receives a show event each time it is shown again; resizing on a later one would undo
  // what the user has dragged since.
  if (shownOnce_) return;
  shownOnce_ = true;
  // A restored layout keeps the sizes the user left.
  if (!layoutRestored_) ApplyCreatedDockSizes();
}

// ---------------------------------------------------------------------------------------
// Toolbox

void CMainFrame::BuildToolbox() {
  // Clears the panel before filling it, so it can be called again without doubling the groups.
  if (toolbox_ == nullptr) return;
  toolbox_->Clear();
  // One entry for each toolbox group, in group order. open[g++] has no bound check, so a third
  // group needs a third setting here.
  const bool open[2] = {settings.GetToolBase() != 0, settings.GetToolControl() != 0};
  int g = 0;
  for (const ToolboxGroup& group : ToolboxGroups()) {
    std::vector<kv::ui::TaskPanel::Item> items;
    for (const ToolboxItem& item : group.items)
      items.push_back({item.id, std::string(item.caption), std::string(item.tooltip), item.kind, ToolboxIcon(item.kind)});
    const int index = toolbox_->AddGroup(group.caption, items);
    toolbox_->SetExpanded(index, open[g++]);
  }
}

// Returns true only if a part was handed to the view. It needs a view, an open project and a
// nonzero kind.
bool CMainFrame::OnToolboxItem(int32_t kind) {
  if (view_ == nullptr || frameState != kFrameProjectOpen || kind == 0) return false;
  // A timer needs at least one macro, compiled or not: with counts 0 and 1 it is inserted, with 0
  // and 0 the user is asked to add a macro first.
  if (kind == kKindTimer && project::Tables().macros.compiledCount + project::Tables().macros.uncompiledCount == 0) {
    ShowShellMessage("如果要使用定时器，请先添加宏指令！", mb::kOk | mb::kIconQuestion);
    return false;
  }
  view_->InsertPart(kind);
  return true;
}

// ---------------------------------------------------------------------------------------
// Position, size and state

QLineEdit* CMainFrame::PositionBox(int index) const {
  // An index outside 0 to 3 gives null, which callers have to check.
  return index >= 0 && index < 4 ? boxes_[size_t(index)] : nullptr;
}

void CMainFrame::ShowPositionBoxes(double left, double top, double width, double height) {
  // In the order of boxes_, which is also the order of the cases in OnPositionBoxEdited.
  const double values[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i) {
    if (QLineEdit* box = boxes_[size_t(i)]) {
      box->setText(ToQString(Format("%0.1f", values[i])));
      box->show();
    }
  }
}

void CMainFrame::HidePositionBoxes() {
  for (QLineEdit* box : boxes_)
    if (box) box->hide();
}

// Returns the first selected unit and puts the size of the whole selection in count. Without a
// document, an active sheet or a selection it returns null with count 0.
vx::VxUnit* CMainFrame::SelectedUnit(int* count) const {
  *count = 0;
  vx::VxDocument* document = Canvas();
  vx::VxSheet* sheet = document != nullptr ? document->ActiveSheet() : nullptr;
  if (sheet == nullptr) return nullptr;
  const std::vector<vx::VxUnit*>& selection = sheet->Selection();
  *count = static_cast<int>(selection.size());
  return selection.empty() ? nullptr : selection.front();
}

// Runs on each keystroke: typing 120 sets 1, then 12, then 120. With several parts selected only
// the first one is changed, and with none selected the text is ignored without a message.
void CMainFrame::OnPositionBoxEdited(int index) {
  QLineEdit* box = PositionBox(index);
  if (box == nullptr) return;
  double value = 0;
  // Only left and top, indexes 0 and 1, may begin with a minus.
  const bool valid = ParseBoxValue(box->text().toStdString(), index < 2, &value);
  int count = 0;
  vx::VxUnit* unit = SelectedUnit(&count);
  if (unit == nullptr) return;
  if (valid) {
    switch (index) {
      case 0: unit->put_Left(value); break;
      case 1: unit->put_Top(value); break;
      case 2: unit->put_Width(value); break;
      default: unit->put_Height(value); break;
    }
    if (view_ != nullptr) view_->RepaintCanvas();
    return;
  }
  // Refused text is replaced by the value the part still has: typing "12a" while Left is 40 shows
  // the message and then puts 40.0 back.
  ShowShellMessage("请输入数字!", mb::kOk | mb::kIconExclamation);
  double old = 0;
  switch (index) {
    case 0: unit->get_Left(old); break;
    case 1: unit->get_Top(old); break;
    case 2: unit->get_Width(old); break;
    default: unit->get_Height(old); break;
  }
  box->setText(ToQString(Format("%0.1f", old)));
}

// An empty choice is set back to the first state, and the combo is enabled only for a single
// selected part in an open project.
void CMainFrame::OnUpdateStateCombo(kv::ui::CommandState& state) {
  if (m_pComboBox != nullptr && m_pComboBox->currentIndex() == -1 && m_pComboBox->count() > 0)
    m_pComboBox->setCurrentIndex(0);
  state.enabled = singleSelection == 1 && IsProjectOpen();
}

void CMainFrame::OnStateComboSelect(QComboBox* control) {
  if (control == nullptr) return;
  // The numbers logged as IDs are read from the object names, where CreateBarControl stored the
  // command number as text.
  WriteDebugLog(Format("%llx  - %llx  m_pComboBox->GetID=%d  pControl->GetID=%d  ID_BTN_COMBOBOX=%d",
                       static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(control)),
                       static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(m_pComboBox)),
                       m_pComboBox ? m_pComboBox->objectName().toInt() : 0, control->objectName().toInt(),
                       kCmdStateCombo));
  // The combo that was used last becomes the current one, so the index below is read from it.
  if (m_pComboBox != control) m_pComboBox = comboSecond_ = control;
  const int state = m_pComboBox->currentIndex();
  if (state == -1) return;
  const int states = control->count();
  int count = 0;
  SelectedUnit(&count);
  // A state can be previewed for one part only. Several selected parts bring up a message, while
  // an empty selection returns silently further down.
  if (count > 1) {
    ShowShellMessage("选择的控件数目超过一个!", mb::kOk | mb::kIconExclamation);
    return;
  }
  if (count == 0 || view_ == nullptr) return;
  view_->OnStateComboChanged(state, states);
}

// ---------------------------------------------------------------------------------------
// Layout files

namespace {

std::string LayoutPath(const char* name) {
  std::error_code ignored;
  // An error is ignored, such as a folder that cannot be created; the later read or write then
  // fails and reports it through its own result.
  std::filesystem::create_directory(ProgramPath("UILayer"), ignored);
  return ProgramPath(std::string("UILayer\\") + name);
}

}  // namespace

std::string CMainFrame::GetBaseLayoutPath() const { return LayoutPath("UIBase.qvhmi"); }
std::string CMainFrame::GetUserLayoutPath() const { return LayoutPath("UILayer.qvhmi"); }

// Returns false without changing the current layout if the file cannot be read, has another
// version, lacks a state or holds damaged text. Only a state that passes these checks reaches
// restoreState.
bool CMainFrame::LoadLayout(const std::string& path) {
  std::string text;
  if (ReadFileBounded(path, text, kLayoutReadLimit) != FileStatus::kOk) return false;
  const std::optional<std::string> version = IniFind(text, kLayoutSection, "Version");
  const std::optional<std::string> state = IniFind(text, kLayoutSection, "State");
  // The stored version must equal kLayoutVersion exactly, so raising that constant makes older
  // layout files be refused.
  if (!version || *version != std::to_string(kLayoutVersion) || !state || state->empty()) return false;
  // Decoding stops at the first invalid character; the lenient form would skip it and pass on
  // altered bytes.
  const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*state),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return false;
  return restoreState(*decoded, kLayoutVersion);
}

bool CMainFrame::SaveLayout(const std::string& path) {
  // Starts from an empty text, so nothing from an earlier file is carried over. Section and key
  // names must match those LoadLayout looks for.
  std::string text = IniSet("", kLayoutSection, "Version", std::to_string(kLayoutVersion));
  text = IniSet(text, kLayoutSection, "State", saveState(kLayoutVersion).toBase64().toStdString());
  const FileStatus status = WriteFileReplacing(path, text);
  if (status == FileStatus::kOk) return true;
  WriteDebugLog(Format("layout not saved: %s: %s", path.c_str(), FileStatusText(status)));
  return false;
}

void CMainFrame::OnResetLayout() {
  if (Dialogs().MessageBox("是否立即复位工作区？", kAppTitle, mb::kYesNo | mb::kIconExclamation) != DialogButton::Yes)
    return;
  // The user's file is overwritten only after the base layout has loaded; if that fails, the saved
  // layout stays as it was.
  if (LoadLayout(GetBaseLayoutPath())) SaveLayout(GetUserLayoutPath());
}

// ---------------------------------------------------------------------------------------
// Recent projects

void CMainFrame::AddToRecentFileList(const std::string& path) {
  recent_.Add(path);
  RefreshRecentMenu();
}

// Brings the fixed set of menu entries in line with the list, so it has to run after each change
// to recent_. Entries without a project are hidden, not removed.
void CMainFrame::RefreshRecentMenu() {
  const std::vector<std::string>& entries = recent_.Entries();
  for (int i = 0; i < kRecentEntries; ++i) {
    QAction* action = Commands().Action(kCmdRecentFirst + i);
    if (action == nullptr) continue;
    const bool used = size_t(i) < entries.size();
    action->setVisible(used);
    // Numbers start at 1 for the reader, so entry 0 shows as "&1" and its path, with 1 as the
    // shortcut key.
    action->setText(used ? ToQString(Format("&%d %s", i + 1, entries[size_t(i)].c_str())) : QString());
  }
}

// Opens a recent project, first dealing with the one that is open. Cancelling the question or a
// save that fails leaves the open project in place.
void CMainFrame::OnOpenRecentFile(int entry) {
  if (entry < 0 || size_t(entry) >= recent_.Entries().size()) return;
  // A copy, not a reference: the entry may be removed from the list below.
  const std::string path = recent_.Entries()[size_t(entry)];
  std::error_code ec;
  // With the error code form, a path that cannot be reached counts as missing instead of throwing,
  // and its entry is dropped from the list and the menu.
  if (!std::filesystem::is_regular_file(path, ec)) {
    recent_.Remove(size_t(entry));
    RefreshRecentMenu();
    ShowShellMessage("当前工程文件不存在！", mb::kOk | mb::kIconExclamation);
    return;
  }
  g_openPath = path;
  if (view_ == nullptr) return;
  if (frameState == kFrameProjectOpen) {
    if (view_->IsProjectModified()) {
      switch (Dialogs().MessageBox("是否保存当前工程？", "提示", mb::kYesNoCancel | mb::kIconQuestion)) {
        case DialogButton::Yes:
          view_->SaveProject();
          if (view_->IsProjectModified()) return;  // not saved: the project stays open
          break;
        // Clearing the flag discards the changes, so the project counts as unmodified when it is
        // closed.
        case DialogButton::No: view_->SetModified(false); break;
        // Cancel, or any answer but Yes and No, ends here before the project is closed.
        default: return;
      }
      frameState = kFrameNoProject;
    }
    view_->CloseProject();
  }
  view_->OpenProjectFile();
}

}  // namespace kv
