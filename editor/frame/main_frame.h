// The editor's main frame: the one top-level window and the owner of the editor's working
// state (the frame state every project command checks, the part property image, the run's
// work folder, the USB object), its start-up (crash handler, splash, device table, user
// interface, fonts, work folder) and its close sequence (layout, toolbox state, work
// folder). It declares every command row of the layout table (command_layout.h) and builds
// the menus, command bars, toolbox, panes and status bar from it; the rows' owners bind
// them. The frame calls the view through FrameView once one is set; the toolbox's click
// reaches FrameView::InsertPart and the state combo's pick FrameView::OnStateComboChanged,
// both through the frame (main_frame_ui.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QIcon>

#include "common/part_kind_codes.h"
#include "editor/frame/recent_files.h"
#include "editor/shell/app_settings.h"
#include "parts/property_list.h"
#include "platform/ui/main_frame.h"
#include "widgets/settings_host.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace vx {
class VxDocument;
class VxUnit;
}
namespace kv::transfer {
class UsbHost;
}
namespace kv::ui {
class TaskPanel;
}

namespace kv {

// Frame states.
inline constexpr int kFrameNoProject = 0;
inline constexpr int kFrameProjectOpen = 11;
inline constexpr int kFrameClosing = 12;  // saved or discarded on the way to exit
// Answers of the close question, for the view's timer.
inline constexpr int kCloseNone = 0;
inline constexpr int kCloseCancel = 1;
inline constexpr int kCloseDiscard = 2;
inline constexpr int kCloseSave = 3;

inline constexpr size_t kPartPropertySlots = parts::kPropertyImageSize;

// Commands of the frame and the application.
inline constexpr int kCmdAbout = 57664;       // 关于软件
inline constexpr int kCmdMakerNews = 33167;   // 公司动态
inline constexpr int kCmdProductList = 33168; // 最新产品

// Panes and the project tree control.
inline constexpr int kPaneProjectTree = 40000;  // 工程管理器
inline constexpr int kPaneToolbox = 40001;      // 工具栏
inline constexpr int kPaneOutput = 40002;       // 信息输出窗口
// The status bar, its 13 panes and the position and size boxes in panes 4, 6, 9 and 11.
inline constexpr int kStatusBar = 59393;
inline constexpr int kStatusPanes = 13;
inline constexpr int kStatusPaneVersion = 12;
inline constexpr int kBoxLeft = 2000;
inline constexpr int kBoxTop = 2001;
inline constexpr int kBoxWidth = 2002;
inline constexpr int kBoxHeight = 2003;
// The layout files of the folder "UILayer" of the program folder.
inline constexpr const char* kLayoutSection = "QVUILayer";
inline constexpr int kLayoutVersion = 1;
// Part kinds the toolbox knows by number.
inline constexpr int32_t kKindTimer = part_kind_timer;
inline constexpr int kProjectTreeControl = 61452;
// Frame messages.
inline constexpr int kMsgOutputQueued = 3023;  // lines wait in the output queue
inline constexpr int kMsgShowOutput = 3025;    // wParam 1 shows the output pane, else closes it
inline constexpr int kMsgReloadDesign = 4025;  // reload the project for editing
inline constexpr int kMsgIgnored = 3044;
inline constexpr int kMsgNoAction = 3024;  // answered with 0, nothing done
inline constexpr int kMsgDriverCopyDone = 3100;  // the driver copy ended; wParam 1 succeeded
// Commands of the view menu and the project tree (the settings commands are in
// widgets/settings_host.h).
inline constexpr int kCmdToggleOutput = 53040;
inline constexpr int kCmdToggleProjectTree = 53041;
inline constexpr int kCmdLink1 = 33174;
inline constexpr int kCmdLink2 = 33175;
inline constexpr int kCmdUpdateSettings = 33176;
inline constexpr int kCmdCopyDriverFiles = 33181;
inline constexpr int kCmdAddScreen = 61452;
inline constexpr int kCmdScreenProperties = 61453;
inline constexpr int kCmdOpenScreen = 61454;
inline constexpr int kCmdDeleteScreen = 61455;
inline constexpr int kCmdAddWindow = 61456;
inline constexpr int kCmdWindowProperties = 61457;
inline constexpr int kCmdOpenWindow = 61458;
inline constexpr int kCmdDeleteWindow = 61459;
inline constexpr int kCmdRecipeProperties = 61460;
inline constexpr int kCmdDeleteRecipe = 61461;
inline constexpr int kCmdAddRecipe = 61462;
inline constexpr int kCmdAddCollector = 61463;
inline constexpr int kCmdCollectorProperties = 61464;
inline constexpr int kCmdDeleteCollector = 61465;
inline constexpr int kCmdCopyScreen = 61481;
inline constexpr int kCmdCopyWindow = 61482;

// Part kinds the frame's page operations know.
inline constexpr int32_t kKindRecipe = part_kind_recipe;
inline constexpr int32_t kKindCollector = part_kind_history_collector;
inline constexpr int32_t kKindHistoryData = part_kind_history_data;
inline constexpr int32_t kKindHistoryTrend = part_kind_history_trend;

// What the frame asks of the screen editor view.
class FrameView {
 public:
  virtual ~FrameView() = default;
  virtual void OpenProjectFile() = 0;  // opens g_openPath
  virtual void SaveProject() = 0;
  virtual void NewProject() = 0;
  // Closes the open project (asking about unsaved changes while the frame state is 11);
  // false when the user kept it open.
  virtual bool CloseProject() { return true; }
  virtual void OnAddressLabels() = 0;
  virtual bool IsProjectModified() = 0;
  // Deletes the files the view keeps in the work folder (all: every one).
  virtual void DeleteWorkFolderFiles(bool all) { (void)all; }
  // The page the canvas shows, for the title: false when the canvas shows none.
  struct ActivePage {
    int index = 0;
    std::string name;  // UTF-8
    bool modified = false;
  };
  virtual bool GetActivePage(ActivePage* page) {
    (void)page;
    return false;
  }

  // The canvas's document, whose sheets are the project's pages; null without one.
  virtual vx::VxDocument* CanvasDocument() { return nullptr; }
  // The canvas's page look (colours are 24-bit, red in the low byte; picture " " is none)
  // and an immediate repaint.
  virtual void SetCanvasBackColor(int32_t color) { (void)color; }
  virtual void SetCanvasFrontColor(int32_t color) { (void)color; }
  virtual void SetCanvasPattern(int32_t pattern) { (void)pattern; }
  virtual void SetCanvasPicture(const std::string& picture) { (void)picture; }
  virtual void RepaintCanvas() {}
  virtual void SetModified(bool modified) { (void)modified; }
  // Activates the sheet of a usage row and selects its part (rows not of a part: nothing).
  virtual void ShowUsageEntry(int row) { (void)row; }
  // Loads the project file at `path` into the canvas for editing.
  virtual void DesignProject(const std::string& path) { (void)path; }
  // Called after pages are filled, added, opened or deleted.
  virtual void EmptyHook() {}
  // Draws again after a compile or a check held the drawing back.
  virtual void ResumeRedraw() {}
  // A toolbox click: the canvas takes the focus and starts inserting a part of `kind`
  // (CSmView::InsertPart, which the part insertion builds).
  virtual void InsertPart(int32_t kind) { (void)kind; }
  // A pick in the state combo: shows state `state` of the one selected part; `count` is
  // the number of states the combo offers (CSmView::OnStateComboChanged).
  virtual void OnStateComboChanged(int state, int count) {
    (void)state;
    (void)count;
  }
  // Sheet `deleted` was removed and the panel settings renumbered: the parts' screen
  // numbers follow.
  virtual void OnScreenDeleted(int deleted) { (void)deleted; }
};

class CMainFrame : public kv::ui::MainFrame, public SettingsHost {
 public:
  // Whether frames install the crash handler when they are created (the program's start
  // sets it; tests leave it off).
  static void EnableCrashHandler(bool enable);
  // The user's settings file that frames keep the recent projects in (the program's start
  // sets UserSettingsPath()); empty, as in tests: the list lives for the frame only.
  static void SetUserSettingsFile(const std::string& file);

  CMainFrame();
  ~CMainFrame() override;

  // The members below are read and written directly by the project, view, compiler and
  // transfer code, as their names say.
  int projectFormatVersion = 0;  // 1, 2 or 3 once a project was opened
  CAppSettings settings;
  std::string versionStamp = "Kestrun QVDraw3.0 2015.04";
  int frameState = kFrameNoProject;
  int layoutChanged = 0;  // set by every resize and the view's first update
  int clientWidth = 0;
  std::string projectPath;
  int panelModel = 0;
  int panelDisplay = 0;
  std::string defaultFontName = "宋体";
  std::int32_t defaultFrontColor = 255;
  std::int32_t defaultBackColor = 0xFFFFFF;
  int stateSimulation = 0;  // 1 while the part-state preview is on
  int closeRequest = kCloseNone;
  // The editor's one property image (parts::PropertyImage()), which the view, the pages
  // and the tools share.
  parts::PartPropertyImage& PartPropertyImage = parts::PropertyImage();
  int pageCursor = 0;
  int linkCursor = 0;  // 0 COM1, 1 COM2
  int transferBusy = 0;
  int compileFinished = 0;
  int progressTotal = 0;
  std::intptr_t compileThread = -1;
  int settingsModified = 0;
  // Cursors and requests of the project tree's commands.
  int windowCursor = 0;      // the window the window dialog edits
  int windowDialogMode = 0;  // 0 add, 1 properties
  int viewReady = 0;         // the view's first update has run
  int pageRequest = 0;       // 1: the view's timer shows page pageRequestIndex
  int pageRequestIndex = 0;
  int reapplyGrid = 0;       // 1: a gallery hid the grid; the view's timer applies its own again
  int currentPage = -1;      // the page shown again after a compile or a check
  FrameDialogs dialogs;
  // Where the mouse is (screen coordinates) and the time of day of an output line
  // (hour, minute, second); tests replace them.
  std::function<QPoint()> cursorPos;
  std::function<std::array<int, 3>()> outputClock;

  // Gives the members their first values again, except the project format version, the
  // project path, the version stamp, the property image, the page and link
  // cursors, the compile-finished flag and the compile thread.
  void ResetProjectState();

  // A value of a position or size box: "" gives 0; digits with at most one '.', and for
  // X and Y (`minusAllowed`) a leading '-' that gives 0. False for any other text, and
  // for a value the canvas cannot hold (above 1e6 pixels).
  static bool ParseBoxValue(const std::string& text, bool minusAllowed, double* value);

  void SetView(FrameView* view) { view_ = view; }
  FrameView* View() const { return view_; }

  // ---- what the settings dialogs and the galleries ask (widgets/settings_host.h) --------
  kv::ui::CommandTable& Commands() override { return MainFrame::Commands(); }
  FrameDialogs& DialogRunners() override { return dialogs; }
  int LinkCursor() const override { return linkCursor; }
  void SetLinkCursor(int link) override { linkCursor = link; }
  vx::VxDocument* Canvas() const override;
  void SetProjectModified() override {
    if (view_ != nullptr) view_->SetModified(true);
  }
  void RepaintCanvas() override {
    if (view_ != nullptr) view_->RepaintCanvas();
  }
  void RequestGridReapply() override { reapplyGrid = 1; }

  // The start-up error that ended OnCreate (its message was shown), 0 when none did.
  int StartupError() const { return startupError_; }
  bool IsProjectOpen() const { return frameState == kFrameProjectOpen; }
  // The update rule of commands that need an open project.
  std::function<void(kv::ui::CommandState&)> ProjectOpenRule();

  // Puts the view's menus in front of the frame's own.
  void SetViewMenus(const std::vector<kv::ui::MenuItem>& menus);
  // While a project is open: "Kestrun  --  [index:page] [project path]", and "  *" when it
  // has unsaved changes. Nothing without a view or a page on its canvas.
  void UpdateTitle();
  void SetTitleText(std::string_view text);

  // Fills FontNameList with the installed face names, the mapped Windows names first
  // (at most kMaxFontNames).
  void EnumerateFonts();
  void ShowAboutBox();

  // ---- bars, toolbox, status bar, layout ------------------------------------------------
  kv::ui::TaskPanel* Toolbox() const { return toolbox_; }
  // Clears the toolbox and adds its two groups, each open as "Tool/base" and
  // "Tool/control" of the settings say.
  void BuildToolbox();
  // A toolbox click on a part kind: true when an insertion started.
  bool OnToolboxItem(int32_t kind);
  // Box 0..3 (2000..2003) of the status bar.
  QLineEdit* PositionBox(int index) const;
  // The view's filling for one selected part ("%0.1f" each), and hiding for any other
  // selection; neither changes the part.
  void ShowPositionBoxes(double left, double top, double width, double height);
  void HidePositionBoxes();
  // A user's edit of box 0..3: the value goes to the one selected unit at once.
  void OnPositionBoxEdited(int index);
  int singleSelection = 0;  // the view sets 1 while exactly one part is selected
  // The state combo of the properties bar (command 33129), and its rule and pick.
  QComboBox* StateCombo() const { return m_pComboBox; }
  void OnUpdateStateCombo(kv::ui::CommandState& state);
  void OnStateComboSelect(QComboBox* control);
  // The layout files (the folder "UILayer" is made when missing).
  std::string GetBaseLayoutPath() const;
  std::string GetUserLayoutPath() const;
  // Applies a layout file; false (and nothing changed) for a missing, empty, damaged or
  // other version's file.
  bool LoadLayout(const std::string& path);
  // False (and a line in the debug log) when it cannot be written.
  bool SaveLayout(const std::string& path);
  // Command 33179: asks, then applies the shipped layout and keeps it as the user's.
  void OnResetLayout();
  // The recent projects; open and save put a path in front.
  RecentFileList& RecentFiles() { return recent_; }
  void AddToRecentFileList(const std::string& path);
  void OnOpenRecentFile(int entry);
  void RefreshRecentMenu();
  // The suite's version line of status pane 12.
  std::string VersionLine() const;
  // The editor's one USB object: made at start-up, gone once the frame really closes
  // (after its workers stopped).
  kv::transfer::UsbHost* Usb() const { return usb_.get(); }
  // Puts `usb` in the place of the frame's USB object (whose workers stop first); tests
  // pass one over the emulated panel.
  void SetUsb(std::unique_ptr<kv::transfer::UsbHost> usb);

  // ---- panes -------------------------------------------------------------------------
  QTreeWidget* ProjectTree() const override { return tree_; }
  QListWidget* OutputList() const { return output_; }
  // The output pane's created height: six lines of its font at least.
  int OutputPaneHeight() const;
  // Appends "[QVHMI] hh:mm:ss text" (UTF-8; null gives the time alone) to the output pane
  // and selects it; the index of the line, or 0 and nothing done without the pane.
  int AppendOutputLine(const char* text);
  void SetOutputFont();
  // Double-click on an output line: a line with "error" shows the usage row of its
  // number, a line with "位置:" the row UsageLineMap gives for it.
  void LocateOutputLine();
  // Output lines queued by workers, in order.
  void DrainOutputQueue();

  // ---- project tree ------------------------------------------------------------------
  // The fixed outline; the first call also makes the images. Callers that rebuild delete
  // the items first (ClearProjectTree).
  void BuildProjectTree();
  void ClearProjectTree();
  void ExpandProjectTree();
  void FillScreenNodes();
  void FillWindowNodes();
  void FillRecipeNode() override;
  void FillCollectorNode() override;
  void FillLinkNodes() override;
  // The tree's notifications; positions in the tree's viewport.
  void OnProjectTreeClick(QTreeWidgetItem* selectedBefore, const QPoint& at);
  void OnProjectTreeSelChanged();
  void OnProjectTreeDblClk();
  void OnProjectTreeRClick(const QPoint& at);
  QTreeWidgetItem* SelectedTreeItem() const;
  QTreeWidgetItem* LinkNode() const override { return linkNode_; }
  QTreeWidgetItem* ScreenNode() const { return screenNode_; }
  QTreeWidgetItem* WindowNode() const { return windowNode_; }
  QTreeWidgetItem* HistoryNode() const { return historyNode_; }
  QTreeWidgetItem* RecipeNode() const { return recipeNode_; }
  QTreeWidgetItem* DataTransferNode() const { return transferNode_; }

  // ---- services ----------------------------------------------------------------------
  // Called by the part property pages before their base handler; does nothing.
  void OnPageClosing() {}
  // Sheets of the canvas that are screens (not windows).
  int CountScreens();
  // The page operations (page_operations.h) on the canvas's document.
  void LayoutPageBorders();
  void DeleteHelperUnits();
  void RestorePagesForEditing();
  void DeleteHistoryParts();
  // The sheet the selected tree item names; -1 when none.
  int FindSelectedPageIndex() const;
  // Shows the current page again with its background, optionally asks for the reload
  // for editing (message 4025), frees the compile buffers and lets the view draw.
  void ActivateCurrentPage(bool notify);
  // Record d of the screen table is gone: the later records of the canvas's sheets move
  // up by one.
  void RemoveScreenTableEntry(int deleted);

  // ---- project tree commands ---------------------------------------------------------
  void OnAddScreen();
  void OnScreenProperties();
  void OpenScreenPage();
  void OnDeleteScreen();
  void OnAddWindow();
  void OnWindowProperties();
  void OpenWindowPage();
  void OnDeleteWindow();
  void OnCopyScreen();
  void OnCopyWindow();
  void OnAddRecipe();
  void OnDeleteRecipe();
  void OnRecipeProperties();
  void OnAddCollector();
  void OnDeleteCollector();
  void OnCollectorProperties();
  // Asks for a folder and copies the program's USB driver folder into it on a worker.
  void OnCopyDriverFiles();

 protected:
  int OnCreate() override;
  bool OnClose() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  QWidget* CreateBarControl(int barId, int command) override;
  void showEvent(QShowEvent* event) override;

 private:
  void DeclareCommands();
  void BuildUserInterface();
  void AddFrameCommands();
  void CreateStatusBar();
  void ApplyCreatedDockSizes();
  vx::VxUnit* SelectedUnit(int* count) const;
  void CloseFrameWindows();
  int Fail(int startupError);
  void AddShellCommands();
  void CreatePanes();
  void AddProjectTreeCommands();
  void AddProjectCommands();
  void DeletePage(bool window);
  void ShowPageBackground(int page, bool plainColour);
  void ShowContextMenu(const std::vector<std::pair<int, const char*>>& items);
  QTreeWidgetItem* AddTreeItem(QTreeWidgetItem* parent, const std::string& utf8, int image);
  void FillPageNodes(QTreeWidgetItem* node, int32_t pageKind, int image, int cursor);

  FrameView* view_ = nullptr;
  int startupError_ = 0;
  QTreeWidget* tree_ = nullptr;
  QListWidget* output_ = nullptr;
  std::vector<QIcon> treeImages_;
  bool treeBuilt_ = false;
  bool reselecting_ = false;
  QTreeWidgetItem* linkNode_ = nullptr;
  QTreeWidgetItem* screenNode_ = nullptr;
  QTreeWidgetItem* windowNode_ = nullptr;
  QTreeWidgetItem* historyNode_ = nullptr;
  QTreeWidgetItem* recipeNode_ = nullptr;
  QTreeWidgetItem* transferNode_ = nullptr;
  std::vector<kv::ui::MenuItem> frameMenus_;
  kv::ui::TaskPanel* toolbox_ = nullptr;
  std::array<QLineEdit*, 4> boxes_{};
  QComboBox* m_pComboBox = nullptr;
  QComboBox* comboSecond_ = nullptr;  // the same control, refreshed with it
  bool layoutRestored_ = false;
  bool shownOnce_ = false;
  RecentFileList recent_;
  std::unique_ptr<kv::transfer::UsbHost> usb_;
};

// When the view exists and a project is open, saves it into `path` for the crash handler
// (pages restored for editing, no backup, the project's own file untouched); true when
// the file was written.
bool SaveOpenProjectAfterCrash(const std::string& path);

// The frame, once its creation finished; the frame whose creation runs.
extern CMainFrame* g_pMainFrame;
extern CMainFrame* g_pActiveFrame;

}  // namespace kv
