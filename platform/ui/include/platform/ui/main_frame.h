// The main-frame base of a program: menus and command bars built from one command table
// (id, caption, tooltip, handler, update rule, shortcut), docking panes by id, a status bar
// of panes, the creation and close hooks, keys before the frame's widgets see them, and
// messages.
//
// Each command is declared once; menus and command bars show the same action. The update
// rules run when a menu opens, after every command, and whenever the event loop goes
// idle, so bars always show what a command would do now.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QMainWindow>

#include "platform/ui/key_hook.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup_menu.h"

class QAction;
class QDockWidget;
class QLabel;
class QToolBar;

namespace kv::ui {

struct CommandState {
  bool enabled = true;
  bool checked = false;
};

// Declared with designated initializers: {.id = 57603, .caption = "保存(&S)", .handler = ...}.
struct Command {
  int id = 0;
  std::string caption{};  // menu text, '&' before the access key: "保存工程(&S)"
  std::string tooltip{};  // also the status-bar prompt
  std::function<void()> handler{};
  std::function<void(CommandState&)> update{};  // empty: always enabled, never checked
  std::string shortcut{};  // "Ctrl+S"; empty for none
  bool checkable = false;
  std::string icon{};  // a picture file; empty for none
};

struct MenuItem;

class CommandTable {
 public:
  explicit CommandTable(QObject* owner) : owner_(owner) {}
  // Declares a row whose owner binds it later: it has its place in menus and bars and
  // shows disabled until a handler is bound. False when the id is already there.
  bool Declare(Command command);
  // Adds a command; for a declared row that has no handler yet, fills it instead: the
  // handler, rule, shortcut and check mark that are given (a rule alone may come first,
  // from the row's declarer); the row keeps its caption, tooltip and rule otherwise.
  // False (and nothing changed) when the id already has a handler.
  bool Add(Command command);
  // Binds a declared command to its handler (a row declared before its owner exists);
  // false for an unknown id.
  bool SetHandler(int id, std::function<void()> handler);
  const Command* Find(int id) const;
  // The command's state now, from its rule; an unknown id and a row without a handler
  // are disabled.
  CommandState State(int id) const;
  // Runs the handler when the command exists and is enabled; false otherwise.
  bool Run(int id);
  // The one action of a command (null for an unknown id).
  QAction* Action(int id) const;
  // A popup menu of the items with each command's state now; an item without a caption
  // takes its command's.
  std::vector<PopupMenuItem> PopupItems(const std::vector<MenuItem>& menu) const;
  // Every action takes its command's state.
  void UpdateActions();

 private:
  struct Entry {
    Command command;
    QAction* action = nullptr;
  };
  bool Insert(Command command);
  QObject* owner_;
  std::map<int, Entry> entries_;
};

// A menu entry: a command, a sub-menu (caption and items), or a separator (neither).
struct MenuItem {
  std::string caption;
  int command = 0;
  std::vector<MenuItem> items;
};

struct StatusPane {
  int id = 0;
  int width = 0;  // pixels (0: as wide as its text); the first pane stretches
  std::string text;
};

class MainFrame : public QMainWindow {
 public:
  MainFrame();
  ~MainFrame() override;

  // Runs OnCreate; false when it failed (the frame is then not to be shown).
  bool Create();

  CommandTable& Commands() { return commands_; }
  bool RunCommand(int id) { return Run(id); }
  void UpdateCommandUI();

  void SetMenu(const std::vector<MenuItem>& menus);
  // Command ids in order, 0 for a separator. The bar's object name is its id; its
  // buttons are 35 x 35 with the caption (without access key) below the icon. A command
  // for which CreateBarControl gives a widget shows that widget instead of a button.
  QToolBar* AddCommandBar(int id, std::string_view title, const std::vector<int>& commands);
  QToolBar* CommandBar(int id) const;

  // A docking pane around `content` (the frame owns it); its object name is its id.
  QDockWidget* AddPane(int id, std::string_view title, QWidget* content,
                       Qt::DockWidgetArea area = Qt::LeftDockWidgetArea);
  QDockWidget* Pane(int id) const;
  void ShowPane(int id, bool show);
  bool IsPaneShown(int id) const;

  void SetStatusPanes(const std::vector<StatusPane>& panes);
  void SetPaneText(int index, std::string_view text);
  std::string PaneText(int index) const;
  int PaneIndex(int id) const;  // -1 when no pane has the id
  // Puts a widget (an edit box) into a status pane, in place of its text.
  void PlaceInPane(int index, QWidget* widget);
  QWidget* PaneWidget(int index) const;

  // A close from the event loop (WM_CLOSE posted).
  void PostClose();
  // Takes the available area of its screen (without a window manager a maximised window
  // keeps its size), then shows itself maximised.
  void ShowMaximizedOnScreen();

  MessageMap& Messages() { return messages_; }

 protected:
  // Builds the frame's bars and panes; 0 for success, -1 to fail the start.
  virtual int OnCreate() { return 0; }
  // Asked on every close; true lets the frame close.
  virtual bool OnClose() { return true; }
  // Keys of the frame and its widgets before they see them; true swallows the key.
  virtual bool PreTranslateKey(int virtualKey, unsigned modifiers) {
    (void)virtualKey;
    (void)modifiers;
    return false;
  }
  // A widget of bar `barId` that stands for `command` (a split button, a combo box); null
  // for a plain button. The bar takes ownership.
  virtual QWidget* CreateBarControl(int barId, int command) {
    (void)barId;
    (void)command;
    return nullptr;
  }

  void closeEvent(QCloseEvent* event) override;

 private:
  bool Run(int id);
  void AddMenuItems(QMenu* menu, const std::vector<MenuItem>& items);

  CommandTable commands_;
  std::vector<QLabel*> paneLabels_;
  std::vector<QWidget*> paneWidgets_;
  std::vector<int> paneIds_;
  MessageMap messages_;
  KeyHook keys_;
  QMetaObject::Connection idle_;
};

}  // namespace kv::ui
