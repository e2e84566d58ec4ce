// The main-frame base: the command table bound to menus and bars, panes, status bar, close.
#include "platform/ui/main_frame.h"
#include "platform/ui/qt_text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "platform/ui/keys.h"
#include "platform/ui/timers.h"

namespace kv::ui {

// ---------------------------------------------------------------------------------------
// Commands

namespace {

// The caption a button shows: no access key ("保存(&S)" gives "保存"), no "...".
QString ButtonText(const std::string& caption) {
  QString text = ToQString(caption.substr(0, caption.find('\t'))).trimmed();
  static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)"));
  // Must go before the plain ampersands: once "&" is removed, "(S)" no longer matches and would
  // stay on the button.
  text.remove(accessKey);
  text.remove(QLatin1Char('&'));
  if (text.endsWith(QStringLiteral("..."))) text.chop(3);
  return text.trimmed();
}

}  // namespace

// Puts a command in the table without a handler, so State reports it disabled until Add or
// SetHandler supplies one.
bool CommandTable::Declare(Command command) {
  command.handler = nullptr;
  return Insert(std::move(command));
}

// Adds a new command or completes a declared one. A row that already has a handler is refused with
// false; otherwise a given handler and update rule are taken over, while caption, tooltip and
// shortcut fill only fields that are still empty. The existing QAction is changed in place, so
// menus and bars already holding it follow.
bool CommandTable::Add(Command command) {
  auto it = entries_.find(command.id);
  if (it == entries_.end()) return Insert(std::move(command));
  Command& row = it->second.command;
  if (row.handler) return false;
  if (command.handler) row.handler = std::move(command.handler);
  if (command.update) row.update = std::move(command.update);
  QAction* action = it->second.action;
  if (row.caption.empty() && !command.caption.empty()) {
    row.caption = command.caption;
    action->setText(ToQString(row.caption));
    action->setIconText(ButtonText(row.caption));
  }
  if (row.tooltip.empty() && !command.tooltip.empty()) {
    row.tooltip = command.tooltip;
    action->setToolTip(ToQString(row.tooltip));
    action->setStatusTip(ToQString(row.tooltip));
  }
  if (!command.shortcut.empty() && row.shortcut.empty()) {
    row.shortcut = command.shortcut;
    action->setShortcut(QKeySequence(ToQString(row.shortcut)));
    action->setShortcutContext(Qt::WindowShortcut);
  }
  if (command.checkable) {
    row.checkable = true;
    action->setCheckable(true);
  }
  return true;
}

// Creates the row and its QAction, which the owner holds as its child. A duplicate id returns
// false before an action is made.
bool CommandTable::Insert(Command command) {
  if (entries_.count(command.id) != 0) return false;
  const int id = command.id;
  auto* action = new QAction(ToQString(command.caption), owner_);
  action->setObjectName(QString::number(id));
  action->setIconText(ButtonText(command.caption));
  if (!command.tooltip.empty()) {
    action->setToolTip(ToQString(command.tooltip));
    action->setStatusTip(ToQString(command.tooltip));
  }
  if (!command.shortcut.empty()) {
    action->setShortcut(QKeySequence(ToQString(command.shortcut)));
    action->setShortcutContext(Qt::WindowShortcut);
  }
  if (!command.icon.empty()) action->setIcon(QIcon(ToQString(command.icon)));
  action->setCheckable(command.checkable);
  QObject::connect(action, &QAction::triggered, owner_, [this, id] {
    // A checkable action toggles itself; the rule says what it shows.
    Run(id);
    UpdateActions();
  });
  entries_.emplace(id, Entry{std::move(command), action});
  return true;
}

bool CommandTable::SetHandler(int id, std::function<void()> handler) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  it->second.command.handler = std::move(handler);
  return true;
}

const Command* CommandTable::Find(int id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second.command;
}

// A command that is unknown or has no handler is disabled and unchecked, and its update rule is
// not asked.
CommandState CommandTable::State(int id) const {
  const Command* c = Find(id);
  if (c == nullptr || !c->handler) return {false, false};
  CommandState state;
  if (c->update) c->update(state);
  return state;
}

// Applies the same rule that greys the action, so a disabled command does nothing when run by id.
// False means the handler did not run.
bool CommandTable::Run(int id) {
  const Command* c = Find(id);
  if (c == nullptr || !State(id).enabled || !c->handler) return false;
  // The copy stays alive if the handler replaces itself through SetHandler while running.
  std::function<void()> handler = c->handler;
  handler();
  return true;
}

// Turns a menu description into popup items, recursing into submenus. An entry with neither
// children nor a command stays a default item.
std::vector<PopupMenuItem> CommandTable::PopupItems(const std::vector<MenuItem>& menu) const {
  std::vector<PopupMenuItem> items;
  for (const MenuItem& m : menu) {
    PopupMenuItem item;
    if (!m.items.empty()) {
      item.text = m.caption;
      item.items = PopupItems(m.items);
    } else if (m.command != 0) {
      const Command* command = Find(m.command);
      item.command = m.command;
      // The menu's own caption wins over the command's; an id missing from the table keeps the
      // menu's caption and, through State, comes out disabled.
      item.text = !m.caption.empty() || command == nullptr ? m.caption : command->caption;
      const CommandState state = State(m.command);
      item.enabled = state.enabled;
      item.checked = state.checked;
    }
    items.push_back(std::move(item));
  }
  return items;
}

QAction* CommandTable::Action(int id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.action;
}

void CommandTable::UpdateActions() {
  for (auto& [id, entry] : entries_) {
    const CommandState state = State(id);
    entry.action->setEnabled(state.enabled);
    // setChecked emits toggled but not triggered, so correcting the mark does not run the command
    // again.
    if (entry.action->isCheckable()) entry.action->setChecked(state.checked);
  }
}

// ---------------------------------------------------------------------------------------
// Frame

MainFrame::MainFrame()
    : commands_(this), keys_(this, [this](QWidget*, const QKeyEvent& key) {
        return PreTranslateKey(VirtualKeyOf(key), KeyModifiersOf(key));
      }) {}

MainFrame::~MainFrame() {
  // Cut first, so an idle signal cannot call UpdateCommandUI while the frame is being taken apart.
  if (idle_) QObject::disconnect(idle_);
  Timers().KillAll(this);
}

// Runs the frame's own setup and stops with false if OnCreate returns non-zero, before the idle
// refresh is connected. After that, aboutToBlock refreshes the command states each time the event
// loop is about to wait.
bool MainFrame::Create() {
  if (OnCreate() != 0) return false;
  UpdateCommandUI();
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    idle_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateCommandUI(); });
  return true;
}

bool MainFrame::Run(int id) {
  const bool ran = commands_.Run(id);
  commands_.UpdateActions();
  return ran;
}

void MainFrame::UpdateCommandUI() { commands_.UpdateActions(); }

void MainFrame::AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (!item.items.empty()) {
      AddMenuItems(menu->addMenu(ToQString(item.caption)), item.items);
    } else if (item.command != 0) {
      // Menus and bars share the command's one QAction, so its state shows in both; an id without
      // an action is left out.
      if (QAction* action = commands_.Action(item.command)) menu->addAction(action);
    } else {
      menu->addSeparator();
    }
  }
}

void MainFrame::SetMenu(const std::vector<MenuItem>& menus) {
  menuBar()->clear();
  for (const MenuItem& top : menus) {
    QMenu* menu = menuBar()->addMenu(ToQString(top.caption));
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUI(); });
    AddMenuItems(menu, top.items);
  }
}

QToolBar* MainFrame::AddCommandBar(int id, std::string_view title, const std::vector<int>& commands) {
  QToolBar* bar = addToolBar(ToQString(title));
  bar->setObjectName(QString::number(id));
  bar->setIconSize(QSize(35, 35));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  for (int command : commands) {
    // Zero is a separator. For other ids a control from CreateBarControl takes precedence over the
    // action, and an id with neither adds nothing.
    if (command == 0) {
      bar->addSeparator();
    } else if (QWidget* control = CreateBarControl(id, command)) {
      bar->addWidget(control)->setObjectName(QString::number(command));
    } else if (QAction* action = commands_.Action(command)) {
      bar->addAction(action);
    }
  }
  return bar;
}

QToolBar* MainFrame::CommandBar(int id) const {
  return findChild<QToolBar*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QDockWidget* MainFrame::AddPane(int id, std::string_view title, QWidget* content, Qt::DockWidgetArea area) {
  auto* pane = new QDockWidget(ToQString(title), this);
  pane->setObjectName(QString::number(id));
  pane->setWidget(content);
  addDockWidget(area, pane);
  return pane;
}

QDockWidget* MainFrame::Pane(int id) const {
  return findChild<QDockWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void MainFrame::ShowPane(int id, bool show) {
  if (QDockWidget* pane = Pane(id)) pane->setVisible(show);
}

bool MainFrame::IsPaneShown(int id) const {
  QDockWidget* pane = Pane(id);
  // The answer does not depend on the frame itself being visible, as isVisible would.
  return pane != nullptr && pane->isVisibleTo(this);
}

// Replaces the panes set before. The three lists stay in step, so one index serves label, placed
// widget and id.
void MainFrame::SetStatusPanes(const std::vector<StatusPane>& panes) {
  // Placed widgets are children of their labels and must go first; deleting the label would delete
  // them and leave these pointers dangling. Deleting a null entry does nothing.
  for (QWidget* w : paneWidgets_) delete w;
  for (QLabel* l : paneLabels_) delete l;
  paneLabels_.clear();
  paneWidgets_.clear();
  paneIds_.clear();
  for (size_t i = 0; i < panes.size(); ++i) {
    auto* label = new QLabel(ToQString(panes[i].text));
    // The first pane stretches, with its width as a minimum; the others sit at the right, fixed
    // only if their width is above zero.
    if (i == 0) {
      label->setMinimumWidth(panes[i].width);
      statusBar()->addWidget(label, 1);
    } else {
      if (panes[i].width > 0) label->setFixedWidth(panes[i].width);
      statusBar()->addPermanentWidget(label);
    }
    paneLabels_.push_back(label);
    paneWidgets_.push_back(nullptr);
    paneIds_.push_back(panes[i].id);
  }
}

void MainFrame::SetPaneText(int index, std::string_view text) {
  if (index >= 0 && index < static_cast<int>(paneLabels_.size())) paneLabels_[index]->setText(ToQString(text));
}

std::string MainFrame::PaneText(int index) const {
  if (index < 0 || index >= static_cast<int>(paneLabels_.size())) return {};
  return paneLabels_[index]->text().toStdString();
}

// Gives -1 for an unknown id, which the methods taking an index turn away, so the result can be
// passed on unchecked.
int MainFrame::PaneIndex(int id) const {
  for (size_t i = 0; i < paneIds_.size(); ++i)
    if (paneIds_[i] == id) return static_cast<int>(i);
  return -1;
}

void MainFrame::PlaceInPane(int index, QWidget* widget) {
  if (index < 0 || index >= static_cast<int>(paneLabels_.size())) return;
  QLabel* label = paneLabels_[index];
  label->setText(QString());
  auto* layout = new QHBoxLayout(label);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget);
  paneWidgets_[index] = widget;
}

QWidget* MainFrame::PaneWidget(int index) const {
  if (index < 0 || index >= static_cast<int>(paneWidgets_.size())) return nullptr;
  return paneWidgets_[index] ? paneWidgets_[index] : paneLabels_[index];
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (OnClose())
    event->accept();
  else
    event->ignore();
}

// Queued, so the window closes from the event loop after the calling handler has returned; the
// call is dropped if the frame is destroyed first.
void MainFrame::PostClose() {
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void MainFrame::ShowMaximizedOnScreen() {
  if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
    setGeometry(screen->availableGeometry());
  showMaximized();
}

}  // namespace kv::ui
