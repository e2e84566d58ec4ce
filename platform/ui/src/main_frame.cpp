// The main-frame base: the command table bound to menus and bars, panes, status bar, close.
#include "platform/ui/main_frame.h"
#include "platform/ui/qt_text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "platform/ui/keys.h"
#include "platform/ui/timers.h"

namespace kv::ui {

// ---------------------------------------------------------------------------------------
// Commands

bool CommandTable::Add(Command command) {
  if (entries_.count(command.id) != 0) return false;
  const int id = command.id;
  auto* action = new QAction(ToQString(command.caption), owner_);
  action->setObjectName(QString::number(id));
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

CommandState CommandTable::State(int id) const {
  const Command* c = Find(id);
  if (c == nullptr) return {false, false};
  CommandState state;
  if (c->update) c->update(state);
  return state;
}

bool CommandTable::Run(int id) {
  const Command* c = Find(id);
  if (c == nullptr || !State(id).enabled || !c->handler) return false;
  std::function<void()> handler = c->handler;
  handler();
  return true;
}

QAction* CommandTable::Action(int id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.action;
}

void CommandTable::UpdateActions() {
  for (auto& [id, entry] : entries_) {
    const CommandState state = State(id);
    entry.action->setEnabled(state.enabled);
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
  if (idle_) QObject::disconnect(idle_);
  Timers().KillAll(this);
}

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
  for (int command : commands) {
    if (command == 0)
      bar->addSeparator();
    else if (QAction* action = commands_.Action(command))
      bar->addAction(action);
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
  return pane != nullptr && pane->isVisibleTo(this);
}

void MainFrame::SetStatusPanes(const std::vector<StatusPane>& panes) {
  for (QWidget* w : paneWidgets_) delete w;
  for (QLabel* l : paneLabels_) delete l;
  paneLabels_.clear();
  paneWidgets_.clear();
  paneIds_.clear();
  for (size_t i = 0; i < panes.size(); ++i) {
    auto* label = new QLabel(ToQString(panes[i].text));
    if (i == 0) {
      statusBar()->addWidget(label, 1);
    } else {
      label->setFixedWidth(panes[i].width);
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

void MainFrame::PostClose() {
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void MainFrame::SetTimer(int id, int intervalMs) {
  Timers().Set(this, id, intervalMs, [this, id] { OnTimer(id); });
}

void MainFrame::KillTimer(int id) { Timers().Kill(this, id); }

}  // namespace kv::ui
