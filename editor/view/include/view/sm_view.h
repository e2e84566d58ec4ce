// CSmView: the one view of the editor's main frame. It hosts the editor canvas, on which
// every screen and window of the project is edited, and owns the project's lifecycle:
// open, read the tables back, save, save under a new name, close, reset to no project,
// new project and exit. Its timers carry out what commands and dialogs leave for later
// (timer 2, every 100 ms: page request, canvas size, close decision) and refresh the
// window title (timer 3, every 1500 ms).
//
// The view carries two of the engine's controls: the editor canvas (control 1002), which
// fills the view, and the hidden template canvas (control 1003), into which part templates
// and gallery documents are loaded before their units are copied onto a page.
//
// The project file travels as one engine document: its sheets are the screens and
// windows, and sheet 0's border units carry the project records (project/record_places.h).
//
// For the project tree and the page commands built on the view:
//   - OpenDocument (every open) ends, for an accepted file, in LoadProjectTables, which
//     reads the tables, fills the project tree from them (after the link address types),
//     reads the lock text and fills the link nodes.
//   - ResetProject brings the editor back to no project: the tables reset, the lock text
//     "0", an empty canvas, state 0, then the tree emptied and rebuilt.
//   - AddScreenBorder / ResizeScreen work on the canvas's pages with border/screen_border.h.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "editor/frame/main_frame.h"
#include "engine/api/document.h"
#include "engine/api/window.h"
#include "view/multi_copy.h"
#include "view/part_editing.h"
#include "platform/ui/key_hook.h"
#include "platform/ui/messages.h"

namespace kv {

// Commands of the view.
inline constexpr int kCmdNewProject = 32790;   // 新建工程(&N)...
inline constexpr int kCmdOpenProject = 57601;  // 打开工程(&O)...
inline constexpr int kCmdSave = 32791;         // 保存(&S)
inline constexpr int kCmdSaveAs = 32856;       // 另存为
inline constexpr int kCmdClose = 57602;        // 关闭(&C)
inline constexpr int kCmdExit = 32812;         // 退出(&Q)
inline constexpr int kCmdProtectFile = 33037;  // 文件保护(&M)
inline constexpr int kCmdAddressSearch = 33109;     // 地址查找
inline constexpr int kCmdAddressUsageList = 33110;  // 地址使用一览表
inline constexpr int kCmdAddressLabels = 33185;     // 地址标签(&F2)
inline constexpr int kCmdReplaceAddress = 33186;    // 替换地址
inline constexpr int kCmdOpenGallery = 32804;       // 打开图库(&O)
inline constexpr int kCmdMakeGallery = 32935;       // 生成图库(&N)
// The part kind of an entry placed from a gallery.
inline constexpr int32_t kGalleryPartKind = 1001;

// Control ids of the view's two canvases.
inline constexpr int kIdCanvas = 1002;
inline constexpr int kIdTemplateCanvas = 1003;

inline constexpr int kTimerRequests = 2;  // 100 ms
inline constexpr int kTimerTitle = 3;     // 1500 ms

// The project files of the open and save-as dialogs; ".glo" are projects of the earlier
// editor generation.
inline constexpr const char* kProjectFileFilter = "QV HMI(*.qvhmi;*.glo)|*.qvhmi;*.glo||";

// The two work buffers of the compiler's picture conversion, 20 MB each, from the view's
// first update to its end.
inline constexpr size_t kWorkBufferSize = 20971520;
extern uint8_t* g_szOutPut;
extern uint8_t* g_szOutSave;

class AddressLabelPreviewDialog;
class AddressUsageDialog;
class CSmView;
class MacroUsageDialog;
class UpdateChecker;
class ViewCompileCommands;
struct UsageRow;
extern CSmView* g_pSmView;

// The view's message of a project to open (g_requestedProjectPath).
inline constexpr int kMsgOpenRequestedProject = 3025;
// The path RequestOpenProject leaves for message 3025.
extern std::string g_requestedProjectPath;
// The editor canvas, for the compiler and the display-state preview.
extern vx::VxControl* g_pCompileCanvas;

// The view's trace output, a development aid: debug messages of the logging category
// "kestrun.view", off unless the logging rules turn them on.
void TraceView(const char* text);

// What the save-as dialog makes of a typed name: ".qvhmi" appended unless the file name
// holds it anywhere (in any case: "a.qvhmi.bak" stays as typed).
std::string WithProjectExtension(std::string path);
// The ".glo" project's new-format copy: its ".glo" ending (any case) replaced by
// "_v3.qvhmi"; empty for a path that does not end with ".glo".
std::string ConvertedProjectPath(const std::string& path);

class CSmView : public QWidget, public FrameView, private vx::VxControlEvents {
 public:
  explicit CSmView(CMainFrame& frame);
  ~CSmView() override;

  // The first update: the backup setting, the work buffers, the canvas's defaults, the
  // view's commands and timers. False when a work buffer could not be had (its message
  // was shown).
  bool OnInitialUpdate();

  vx::VxControl& Canvas() { return canvas_; }
  vx::VxControl& TemplateCanvas() { return templateCanvas_; }
  CMainFrame& Frame() { return frame_; }

  // --- the project lifecycle ---------------------------------------------------------
  // Command 57601: asks about the open project, then for the file, and opens it.
  void OnFileOpen();
  // Opens g_openPath (the command line, recent files, a project uploaded from a panel).
  void OpenProjectFile() override;
  // The steps every open shares once the file is chosen: load, refuse an empty or damaged
  // document, check the format stamp and the lock (asking for the password), read the
  // tables.
  void OpenDocument(const std::string& path);
  // Reads the project tables back from the loaded document, in their order.
  void LoadProjectTables(const std::string& path);
  // Command 32791 (also Ctrl+S, the compile, the close decision, the crash handler):
  // tables into their records, stamps, the file, then the backup. A failure says what and
  // where; the old file stays and the project stays modified. In crash-save mode the pages
  // are restored for editing first, and no backup is written.
  void SaveProject() override { WriteProject(); }
  bool WriteProject();
  // Command 32856: the save dialog, which saves under the chosen name itself.
  void OnFileSaveAs();
  // The save dialog's check of a chosen name: true when the project was saved there.
  bool SaveAsFileNameOK(const std::string& chosen);
  // Command 57602; false when the user kept the project open (or its save failed).
  bool CloseProject() override;
  // Back to the state without a project.
  void ResetProject();
  // Command 32790 (also Ctrl+N).
  void NewProject() override;
  // The new-project wizard's modal result (2: cancelled). Until the wizard exists, none
  // runs and the result is 2.
  int RunNewProjectWizard();
  void SetNewProjectWizard(std::function<int()> wizard) { wizard_ = std::move(wizard); }
  // Command 32812: leaves the close decision to timer 2 (or closes at once without a
  // project).
  void OnExit();
  // Command 33037: the password dialog 309.
  void OnProtectFile();
  // Tool tips off on every sheet and on the record units of sheet 0.
  void HideRecordHints();
  void SetModified(bool modified) override;
  int CompileState() const { return compileState_; }
  void SetCompileState(int state) { compileState_ = state; }

  // --- compile, simulate, download (view/compile_commands.h) -------------------------
  ViewCompileCommands& CompileCommands() { return *compile_; }
  // The view's own messages (7025 the download dialog, 3025 a requested project).
  kv::ui::MessageMap& Messages() { return messages_; }
  // A project to open from outside a command (a dropped file, an upload from a panel):
  // the path is kept and message 3025 posted to the view.
  void RequestOpenProject(const std::string& path);
  // Message 3025: a file that has gone says so; a modified open project is asked about
  // (Cancel keeps it); then the file is opened.
  void OnOpenRequestedProject();

  // --- the update check (update_commands.cpp) -----------------------------------------
  // Command 33176: the update settings dialog 642, whose 检查新版 starts a check.
  void OnUpdateSettings();
  // A check on a worker; its result comes back as message 9024. The first update starts
  // one when update/auto is on.
  void StartUpdateCheck(bool manual);
  // Message 9024: a newer version opens the update dialog 641 (the main window hidden
  // meanwhile for type 2 and above); its OK, or leaving a mandatory update, closes the
  // editor the normal way, with its save question. A check the user asked for says
  // "当前已经最新版本！" or why it failed.
  void OnUpdateCheckResult(const kv::ui::Message& message);
  UpdateChecker* UpdateChecks() const { return updates_.get(); }

  // --- references after a delete or insert (view/macro_references.h) -----------------
  void RenumberMacroRefsAfterDelete(int deleted);
  void RenumberMacroRefsAfterInsert(int index);
  void ClearMacroRefsIfNone();

  // --- pages -------------------------------------------------------------------------
  // The border units the active page lacks, for a page of w x h (pixels plus one).
  void AddScreenBorder(int w, int h);
  // Fits page `sheetIndex` to a new size.
  void ResizeScreen(int newW, int newH, int oldW, int oldH, int sheetIndex);
  int GetScreenCount() const { return canvas_.SheetCount(); }
  std::string GetScreenName(int index) const;

  // --- parts: insertion (part_insertion.cpp) ---------------------------------------------
  // One part of the kind: a drawn shape's tool, or the kind's template "Default/<kind>.dll"
  // loaded into the template canvas and placed on the screen with its default record (the
  // timer through its sheet, OnInsertTimer). The toolbox and the insert commands call it.
  void InsertPart(int32_t kind) override;
  // The drawing tool of a drawn-shape kind; false for any other kind.
  bool BeginShapeTool(int kind);
  // What a tool does with the shape the user drew: its Id and running name, the default
  // lines and the look from them, its list written.
  void FinishShape(const ShapeTool& tool, vx::VxUnit& shape);
  // The look of a drawn shape from the image (lines 0..6 closed, 0..5 lines), then its list.
  void ApplyShapeStyle(vx::VxUnit& shape);
  // The look of a trend graph (kind 31) or an XY curve (30) from the property image: the
  // template's axis sub-units shown, placed and coloured, the list stored; one undo step.
  void BuildTrendGraphLook(vx::VxUnit& part);
  void BuildXYCurveLook(vx::VxUnit& part);
  // The look of an alarm control (32) or history alarm display (34, g_currentKind): sized to
  // its rows, no more than the panel's page holds; one undo step.
  void BuildAlarmTableLook(vx::VxUnit& part);
  // 历史趋势图 (53073) and 历史记录显示器 (53069): inserted only when the project has its
  // history data collector, otherwise "历史数据资料未建立!".
  void OnInsertHistoryTrend();
  void OnInsertHistoryDataDisplay();
  // The history trend graph drawn anew from the property image after its sheet's OK: the
  // edited graph (its place and size kept) or a new one at 20, 20 replaced by the new
  // element "HisTrend" and four digits, which takes the lines; one undo step.
  void RebuildHistoryTrendLook();
  void ApplyLineStyle(vx::VxUnit& line);
  // Lines 0 to 13 of the image as a static text's properties.
  void ApplyStaticTextProperties(vx::VxUnit& text);
  // The kind's template "Default/<kind>.dll" in the template canvas, its part with the
  // default record and the kind's settings selected alone; null when it is missing (said).
  vx::VxUnit* LoadPartTemplate(int kind);
  // Command 53074 and the toolbox's 定时器: the timer's sheet for a new timer; its OK
  // leaves the timer on the clipboard and the view's timer lets the user draw its place
  // (PlaceNewPart); Cancel places nothing.
  void OnInsertTimer();
  // The new part on the clipboard where the user draws a rectangle, by g_currentKind: a
  // timer 30 x 30 at the drawn corner and protected with 236, a dynamic circle square and a
  // meter in its own proportions (both 128), any other kind on the drawn rectangle; its
  // place in the position boxes. Nothing when the user draws none.
  void PlaceNewPart();
  bool PartPlacementPending() const { return placePartRequest_; }
  // Commands 53057 and 53058.
  void OnInsertStaticPicture();
  void OnInsertPictureDisplay();

  // --- parts: display states (state_preview.cpp) ---------------------------------------
  // The state combo of the properties bar: the states of the part, its shown state picked;
  // a part of another kind leaves the items and picks the first.
  void UpdateStateCombo(vx::VxUnit* unit);
  // The part's shown state picked in the combo, the items left as they are.
  void SyncStateCombo(vx::VxUnit* unit);
  // Commands 32805 and 32806: every bit part of the screen in its ON, respectively OFF,
  // look, the picture displays in their second, respectively first, picture.
  void PreviewAllOn();
  void PreviewAllOff();
  // A pick of state `state` of `count` in the combo for the one selected part: its look
  // and its shown-state line.
  void OnStateComboChanged(int state, int count) override;

  // --- parts: property lists and the sheet (part_dispatch.cpp) --------------------------
  // g_currentUnit's list into the image; a damaged list shows "该控件已损坏,请删掉重建!"
  // and sets the damaged flag.
  void ReadPartProperties();
  // The image as g_currentUnit's list; false when a line is no GBK text (said, naming the
  // part and the line).
  bool WritePartProperties();
  bool DamagedPart() const { return damagedPart_; }
  void ClearDamagedPart() { damagedPart_ = false; }
  // The canvas's double-click (and the Properties command): the sheet of the selected part.
  void OnPartDblClick();
  // Command 33016.
  void OnOpenProperties();
  // The sheet of a settings code or the timer (74, 76, 81): the frame's part sheet.
  int RunSettingsSheet(int32_t code, parts::PartPropertyImage* lines = nullptr);
  vx::VxUnit* EditedUnit() const { return editedUnit_; }
  const std::vector<vx::VxUnit*>& SelectedUnits() const { return selectedUnits_; }
  // For the pages: the selected part into the preview's active sheet, and the edited
  // preview back onto the screen in place of the edited part, as one undo step.
  void CopySelectionToPreview(vx::VxControl& preview);
  void CopyPreviewToScreen(vx::VxControl& preview);
  // Kinds 77 and 78, after OK: the part that the pages of this sheet handed back
  // (HandBackPart) replaces the edited one; when they handed none back, nothing is
  // replaced.
  void ReplacePartFromBuffer(vx::VxUnit* part);
  // For the pages: a copy of `part` is what replaces the edited part after OK.
  void HandBackPart(vx::VxUnit& part);
  // The part handed out to the pages of a kind-78 sheet, or handed back since; null when
  // the buffer is empty.
  vx::VxUnit* HandBackBufferPart();
  vx::VxControl& HandBackCanvas() { return templateCanvas_; }
  std::string GetPartKindName(int kind) const;

  // --- editing (edit_commands.cpp, view/edit_commands.h) -----------------------------
  // The selected units of the active sheet (none without one).
  std::vector<vx::VxUnit*> Selected() const;
  // Delete and cut refuse a selection holding a border unit (its records would go), cut
  // also one whose first unit is a working unit of an animation path; copy refuses border
  // units. Each is one undo step.
  void OnEditDelete();
  // 多重复制 (33035, Ctrl+D): the settings dialog, then the copies of the selected part.
  void OnMultiCopy();
  // The copies of the selected part by the view's multi-copy settings, with their addresses
  // counted up when the settings ask for it; one undo step.
  void MultiCopySelection();
  MultiCopySettings& MultiCopySettingsForTesting() { return multiCopy_; }
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnEditUndo();
  void OnEditRedo();
  void OnSelectAll();
  // Every unit but the border units that was not selected, selected alone.
  void OnInvertSelection();
  // Zoom by 0.15 up to about 16.15 and down to about 0.10, and back to 1.0; each scrolls
  // to the page's top left and keeps the modified mark.
  void OnZoomIn();
  void OnZoomOut();
  void ResetZoom();
  void OnToggleGrid();
  // The grid as g_gridHidden says, without toggling it.
  void ApplyGridSetting();
  void OnGridWidth(int size);
  void OnFreeRotate();
  // The selection joined into one group (Id 2000, "GP" and the first free number).
  void OnGroup();
  // A single group split; a single other unit refused with its message; of several, the
  // groups among them split one by one.
  void OnUngroup();
  // Layers: the selection to the front or the back, all the way or one step, keeping its
  // own order; 移至底层 ends above the page's border units.
  void ReorderSelection(bool front, bool all);
  void OnSendToBottom();
  void SetLockBits(bool lock);
  // Width, height or both of the selected unit with the smallest Top for every one.
  void OnSameSize(bool width, bool height);
  void OnEqualHorizontalSpacing();
  void OnEqualVerticalSpacing();

  // --- pages and settings (screen_commands.cpp) -------------------------------------------
  // Command 32771: the new-screen dialog while the page count is below the model's limit.
  void OnNewScreen();
  // Command 32851: the active page's settings in the screen or the window dialog.
  void OnScreenProperties();
  // Command 33180: asks, then restores every page for editing.
  void OnRepairScreens();
  // Commands 32938 (-1) and 32939 (1): the nearest page of the active page's kind in that
  // direction, shown by the timer with the current ON/OFF preview; nothing past the ends.
  void StepScreen(int direction);
  // Command 32866: the recipe sheet, or its message while recipes are off.
  void OnRecipeSettings();

  // --- the canvas's input (canvas_input.cpp) ---------------------------------------------
  // The keys aimed at the view (not at a box, the tree or a text on the page): Ctrl+A, C,
  // V, X, D and Z, Ctrl+Shift+Z (redo only when it was enabled), Delete, and the arrows,
  // which nudge the selection by one screen pixel. True swallows the key.
  bool PreTranslateKey(QWidget* target, const QKeyEvent& key);
  // The selection one step in g_nudgeDirection, kept on the page.
  void NudgeSelection();
  // A right click at a screen point: on the page of an open project the canvas menu.
  void OnContextMenu(const QPoint& globalPos);
  // The active page's size from the screen table (pixels plus one); false without one.
  bool PageSize(double* width, double* height) const;
  // Every left button-up on the view before it is dispatched: a second one on a single
  // animation part splits it and selects its path line; the next joins it again. True
  // swallows the button-up.
  bool AnimationPathEdit();
  // The split animation part joined again under its name, list and kind (nothing when its
  // page or one of its two units is gone).
  void MergeAnimationPart();
  bool AnimationPartSplit() const { return anim_.split; }

  // --- address tools (address_usage.cpp, view/address_lists.h) ------------------------
  // Empties the output pane and appends to g_usageTable, from its count, the address rows
  // of every part of every sheet and then those of the project-wide settings.
  void BuildAddressUsageTable();
  // The address rows of one part of sheet `screen` (part: its index there, or in the
  // selection); the part becomes g_currentUnit and its lines stay in the image. Its
  // advanced and visibility pages' rows are among them.
  void AddPartAddresses(vx::VxUnit& unit, int part, int screen, int32_t kind);
  // Command 33109: the find dialog, then every use of the text in the output pane.
  void OnAddressSearch();
  // Command 33110: the address usage list, rebuilt and shown.
  void OnAddressUsageList();
  AddressUsageDialog* AddressUsageList() const { return usageList_.get(); }
  // The macro usage list (300), made and filled from g_usageTable the first time, shown.
  void ShowMacroUsageList();
  MacroUsageDialog* MacroUsageList() const { return macroList_.get(); }
  // Activates the sheet of the row and selects its part (rows not of a part: nothing).
  void ShowUsageEntry(int row) override;
  void ShowUsage(const UsageRow& row);
  // The address list of a multiple selection: the part of row `row` gets its sheet, then
  // the selection is restored and listed again.
  void OpenPartFromAddressList(int row);
  // Command 33186: the replace dialog 673.
  void OnReplaceAddress();
  // Command 33185 and F2: the address-label preview shown, or hidden when it is shown.
  void OnAddressLabels() override;
  // Renders the active screen into the preview and shows it.
  void ShowAddressLabels();
  AddressLabelPreviewDialog* AddressLabelPreview() const { return labelPreview_.get(); }
  std::string GetActiveScreenName() const;

  // --- galleries (gallery_commands.cpp) -------------------------------------------------
  // Command 32804: the gallery list; on its OK the timer lets the user draw the place of the
  // picked entry (PlaceGalleryEntry).
  void OnOpenGallery();
  // Command 32935: the make-gallery wizard on the active screen.
  void OnMakeGallery();
  // The picked entry where the user draws its rectangle: a gallery part "LI<nnnn>" of kind
  // 1001 with an empty list. Nothing when the user draws none or the clipboard holds no
  // unit.
  void PlaceGalleryEntry();
  bool GalleryPlacementPending() const { return placeGalleryRequest_; }

  // --- timers ------------------------------------------------------------------------
  // Timer 2: the page request, the placing of a gallery entry or a new part, the grid,
  // the canvas size, the close decision.
  void ProcessDeferredRequests();

  // --- FrameView ---------------------------------------------------------------------
  bool IsProjectModified() override { return canvas_.Modified(); }
  void DeleteWorkFolderFiles(bool all) override;
  bool GetActivePage(ActivePage* page) override;
  vx::VxDocument* CanvasDocument() override { return canvas_.Document(); }
  void SetCanvasBackColor(int32_t color) override { canvas_.SetBackColor(color); }
  void SetCanvasFrontColor(int32_t color) override { canvas_.SetFrontColor(color); }
  void SetCanvasPattern(int32_t pattern) override { canvas_.SetPattern(pattern); }
  void SetCanvasPicture(const std::string& picture) override;
  void RepaintCanvas() override;
  void DesignProject(const std::string& path) override;
  void ResumeRedraw() override;
  void OnScreenDeleted(int deleted) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Step 1 of open and new project: the open project saved, discarded or kept (false).
  bool LeaveOpenProject();
  void ApplyCanvasDefaults();
  // The paper of the canvas: hidden, the size of the panel's screen. A document brings its
  // own paper, so an open sets it again.
  void ApplyCanvasPaper();
  void AddCommands();
  // A project file dropped on the main window is requested (message 3025).
  void AcceptDroppedProjects();
  void ShowDamaged();
  void AddPartCommands();
  void AddAddressCommands();
  // The selection's units (selectedUnits_) listed in g_usageTable from row 0.
  void CollectSelectionAddresses();
  void AddUpdateCommands();
  void AddGalleryCommands();
  void AddEditCommands();
  void AddScreenCommands();
  void WatchButtonUps();
  void ApplyZoom();
  void SpaceSelection(bool vertical);
  // The units the view holds on to (the part being edited, the listed selection) let go.
  void ReleaseHeldUnits();
  // The hand-back buffer emptied: nothing of one sheet or project reaches the next.
  void ClearHandBack();
  // The editor canvas's events.
  void OnDblClick() override { OnPartDblClick(); }
  void OnSelectChange() override;
  void OnMouseMove(double x, double y) override;
  void OnAddUnit(vx::VxUnit* unit) override;
  void OnDeleteUnit(vx::VxUnit* unit) override;
  void OnLButtonDown(double x, double y) override;
  void OnLButtonUp(double x, double y) override;
  void OnSheetChange(vx::VxSheet* sheet) override;
  void AddStateCommands();
  void PreviewBitParts(bool on);
  bool ReadStateLines(vx::VxUnit& unit);
  // The kind's sheet for the part being edited; its modal result.
  int RunPartSheet(const PartSheet& sheet);
  void AfterSheetOk(const PartSheet& sheet, vx::VxUnit& part);
  // Step 2 of the two preview functions: the box of the part on the screen.
  bool EditedPartBox(vx::VxUnit& part, PartBox* box);
  // A new unit in place of the edited one: its settings, the kind's rules, its list.
  void SettlePlacedPart(vx::VxUnit& part, const PartBox& box);
  // The numbered "缺少文件" message.
  void ShowMissingFile(int number);
  // The user draws a rectangle on the active sheet (Esc draws none); it gives way to the
  // clipboard's unit, which is returned free to edit, with the canvas update still open.
  // A click instead of a drag draws an empty box at the point clicked: the unit keeps its
  // own size there. Null (the update ended) when nothing was drawn or pasted.
  vx::VxUnit* PasteOnDrawnRect(PartBox* drawn);
  // Sheet `index` of the canvas, or null.
  vx::VxSheet* SheetAt(int index) const;
  // Runs `change` on the canvas and keeps its modified flag as it was: what the editor
  // does to show a project (zoom, page, tool tips) is not the user's change, though the
  // engine counts it as one.
  void KeepModified(const std::function<void()>& change);
  // While the canvas waits for the click that places the clipboard's units, the status bar
  // says so; the text goes once the wait ended (the click, the right button, another tool).
  void ShowPasteHint();
  void UpdatePasteHint();

  CMainFrame& frame_;
  vx::VxControl canvas_;          // control 1002
  vx::VxControl templateCanvas_;  // control 1003, hidden
  int compileState_ = 1;  // 0 after open or new project, 1 after a reset, 2 after a compile
  std::string openPassword_;  // the lock's rest while the open prompt runs
  std::function<int()> wizard_;
  vx::VxDocument handBack_{true};  // the hand-back buffer of kinds 77 and 78
  bool handedBack_ = false;        // the pages of the running sheet filled it
  bool damagedPart_ = false;
  bool pasteHint_ = false;
  MultiCopySettings multiCopy_;
  vx::VxUnit* editedUnit_ = nullptr;
  std::vector<vx::VxUnit*> selectedUnits_;
  std::unique_ptr<AddressUsageDialog> usageList_;
  std::unique_ptr<MacroUsageDialog> macroList_;
  std::unique_ptr<AddressLabelPreviewDialog> labelPreview_;
  kv::ui::MessageMap messages_;
  std::unique_ptr<ViewCompileCommands> compile_;
  std::unique_ptr<QObject> dropFilter_;
  std::unique_ptr<UpdateChecker> updates_;
  bool updateDialogOpen_ = false;
  std::unique_ptr<kv::ui::KeyHook> keys_;
  bool placeGalleryRequest_ = false;
  bool placePartRequest_ = false;
  bool previewAfterPageRequest_ = false;  // a page step shows the new page in the preview's state
  // The path edit of an animation part: armed by a button-up on it, split by the next.
  struct AnimationEdit {
    bool armed = false;
    bool split = false;
    std::u16string name, description, pathName, moverName;
    int32_t kind = 0;
    vx::VxSheet* sheet = nullptr;
    vx::VxUnit* path = nullptr;
    vx::VxUnit* mover = nullptr;
  } anim_;
  std::unique_ptr<QObject> mouseUps_;
  double selWidth_ = 0;   // of the one selected unit
  double selHeight_ = 0;
};

// Makes the view in the frame and runs its first update (for RunEditor).
FrameView* CreateEditorView(CMainFrame& frame);

}  // namespace kv
