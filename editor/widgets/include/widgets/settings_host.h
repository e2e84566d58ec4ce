// What the settings dialogs and sheets (editor/project_dialogs) and the galleries ask of the
// main frame, which implements it: its command table and dialog runners to bind, the link
// cursor, the canvas's document, the view's modified mark and repaint, the project tree's
// nodes the sheets refill, and the grid the galleries hide. The settings commands of the
// frame's layout table and the runners its project commands call sit here with it.
#pragma once
#include <cstdint>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vx {
class VxDocument;
}
namespace kv::ui {
class CommandTable;
}

namespace kv {

// The settings commands the settings sheets handle.
inline constexpr int kCmdSystemParameters = 33173;
inline constexpr int kCmdCompileOptions = 38000;
inline constexpr int kCmdPanelStatus = 33172;
inline constexpr int kCmdPlcControl = 33171;
inline constexpr int kCmdClock = 33170;

// The dialogs and sheets the frame's project commands open; the parts of the editor that
// own them bind them. An empty runner opens nothing.
struct FrameDialogs {
  std::function<void()> screenDialog;        // 351, in g_screenDialogRequest's mode
  std::function<void()> windowDialog;        // 447, in the frame's window dialog mode
  std::function<void()> copyDialog;          // 302, copying g_copyPageKind
  std::function<void(int32_t kind)> partSheet;  // the part property sheet of a kind
  std::function<void(int link)> linkSheet;   // 0 COM1, 1 COM2 (the frame's link cursor is set)
  std::function<void()> protectFileDialog;   // 309
  std::function<void()> digitalAlarmDialog;  // 245
  std::function<void()> analogAlarmDialog;   // 246
  std::function<void()> dataTransferList;    // 277
};

class SettingsHost {
 public:
  // The frame's command table and runners, which BindSettingsSheets fills.
  virtual kv::ui::CommandTable& Commands() = 0;
  virtual FrameDialogs& DialogRunners() = 0;
  // The link the link sheets edit: 0 COM1, 1 COM2.
  virtual int LinkCursor() const = 0;
  virtual void SetLinkCursor(int link) = 0;
  // The canvas's document, whose sheets are the project's pages; null without a view or
  // a document.
  virtual vx::VxDocument* Canvas() const = 0;
  // The view marks the project modified; repaints the canvas (nothing without a view).
  virtual void SetProjectModified() = 0;
  virtual void RepaintCanvas() = 0;
  // The project tree, its link node and the refills of its nodes.
  virtual QTreeWidget* ProjectTree() const = 0;
  virtual QTreeWidgetItem* LinkNode() const = 0;
  virtual void FillRecipeNode() = 0;
  virtual void FillCollectorNode() = 0;
  virtual void FillLinkNodes() = 0;
  // A gallery hid the grid of every canvas: the view's timer applies its own again.
  virtual void RequestGridReapply() = 0;

  // The main frame once its creation finished (g_pMainFrame), null without one; the
  // frame's library defines it.
  static SettingsHost* Main();

 protected:
  ~SettingsHost() = default;
};

}  // namespace kv
