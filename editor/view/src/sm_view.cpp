// CSmView: creation, first update, commands, size, timers and pages.
#include "view/sm_view.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>

#include <QLoggingCategory>

#include "border/screen_border.h"
#include "common/format.h"
#include "common/gbk.h"
#include "editor/frame/update_check.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/app_settings.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/work_folder.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/settings.h"
#include "platform/ui/timers.h"
#include "project/password_dialogs.h"
#include "project/clock_page.h"
#include "project/recipe_pages.h"
#include "project/settings_sheets.h"
#include "project/tables.h"
#include "view/address_labels.h"
#include "view/address_lists.h"
#include "view/compile_commands.h"
#include "view/edit_commands.h"
#include "view/page_makers.h"
#include "view/new_project_wizard.h"
#include "view/page_dialogs.h"
#include "widgets/new_wizard.h"

namespace kv {

uint8_t* g_szOutPut = nullptr;
uint8_t* g_szOutSave = nullptr;
CSmView* g_pSmView = nullptr;
vx::VxControl* g_pCompileCanvas = nullptr;

namespace {

// Fields of the control's paper.
constexpr int kPaperWidth = 4;
constexpr int kPaperHeight = 5;

// One of the two work buffers; false after the failure's log line and message.
bool AllocateWorkBuffer(uint8_t*& buffer, const char* name, int number) {
  if (buffer != nullptr) return true;  // the program's buffers exist already
  buffer = new (std::nothrow) uint8_t[kWorkBufferSize];
  if (buffer != nullptr) return true;
  const int code = errno;
  WriteDebugLog(Format("%s == NULL code = %d", name, code));
  ShowShellMessage(Format("[%d] 申请内存失败！请关闭应用程序或重启后再试！\r\ncode = %d", number, code),
                   mb::kOk | mb::kIconExclamation);
  return false;
}

void FreeWorkBuffer(uint8_t*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

// The program's own pictures (the sample picture of new picture parts) load from its
// folder as the engine's own files do, wherever the engine's libraries lie.
void TrustProgramFolder() {
  static std::set<std::string> trusted;
  const std::string folder = GetAppDirectory() + "/";
  if (trusted.insert(folder).second) vx::AddVxTrustedFolder(Utf8ToUtf16(folder));
}
}  // namespace

CSmView::CSmView(CMainFrame& frame) : QWidget(&frame), frame_(frame), canvas_(this), templateCanvas_(this) {
  canvas_.setObjectName(QString::number(kIdCanvas));
  templateCanvas_.setObjectName(QString::number(kIdTemplateCanvas));
  templateCanvas_.hide();
  canvas_.SetListener(this);
  handBack_.AddSheet(u"buffer");
  handBack_.SetActiveSheetIndex(0);
  TrustProgramFolder();
}

namespace {
// The view whose pages the new-project wizard shows.
CSmView* g_wizardPagesView = nullptr;
}  // namespace

CSmView::~CSmView() {
  keys_.reset();
  mouseUps_.reset();
  updates_.reset();  // cancels a check that still runs and waits for it
  kv::ui::Timers().KillAll(this);
  canvas_.SetListener(nullptr);
  if (g_wizardPagesView == this) {
    CNewWizard::SetPageMaker({});
    g_wizardPagesView = nullptr;
  }
  if (g_currentUnit != nullptr) g_currentUnit = nullptr;
  compile_.reset();  // waits for a compile worker and a simulator launcher
  // The buffers are the program's: the view the editor uses now frees them.
  if (g_pSmView == this) {
    FreeWorkBuffer(g_szOutPut);
    FreeWorkBuffer(g_szOutSave);
    g_pSmView = nullptr;
  }
  if (g_pCompileCanvas == &canvas_) g_pCompileCanvas = nullptr;
}

void CSmView::ApplyCanvasDefaults() {
  canvas_.Design(u"");
  canvas_.Execute(u"SystemParams.DefaultFontName = 'Tahoma'", nullptr);
  canvas_.Execute(u"SystemParams.ShowInVisible =false", nullptr);
}

void CSmView::ApplyCanvasPaper() {
  // A shown paper would draw the print page's outline and shadow over the screen.
  canvas_.SetPaperVisible(false);
  canvas_.SetPaper(kPaperWidth, 800.0);
  canvas_.SetPaper(kPaperHeight, 480.0);
}

bool CSmView::OnInitialUpdate() {
  g_autoBackupSetting = std::atoi(ReadIniString("backup", "autosave", SettingsPath()).c_str());
  if (!AllocateWorkBuffer(g_szOutPut, "g_szOutPut", 1) || !AllocateWorkBuffer(g_szOutSave, "g_szOutSave", 3))
    return false;
  ApplyCanvasDefaults();
  canvas_.Execute(u"SystemParams.ScrollBarMode = 0", nullptr);
  ApplyCanvasPaper();
  ResetEditingState();
  OnToggleGrid();  // the editor starts with the grid hidden
  frame_.viewReady = 1;
  if (!wizard_) wizard_ = [this] { return RunNewWizard(this); };
  // The wizard's pages make the project in this view (a test may have set its own).
  if (!CNewWizard::HasPageMaker()) {
    CNewWizard::SetPageMaker([this](CNewWizard& wizard) { return MakeNewProjectPages(wizard, *this); });
    g_wizardPagesView = this;
  }
  AddCommands();
  AddPartCommands();
  AddStateCommands();
  AddAddressCommands();
  labelPreview_ = std::make_unique<AddressLabelPreviewDialog>(*this);
  AddUpdateCommands();
  AddGalleryCommands();
  AddEditCommands();
  AddScreenCommands();
  WatchButtonUps();
  keys_ = std::make_unique<kv::ui::KeyHook>(&frame_, [this](QWidget* target, const QKeyEvent& key) {
    return PreTranslateKey(target, key);
  });
  g_pSmView = this;
  g_pCompileCanvas = &canvas_;
  kv::ui::Timers().Set(this, kTimerRequests, 100, [this] { ProcessDeferredRequests(); });
  kv::ui::Timers().Set(this, kTimerTitle, 1500, [this] { frame_.UpdateTitle(); });
  return true;
}

void CSmView::AddCommands() {
  auto& commands = frame_.Commands();
  const auto projectOpen = frame_.ProjectOpenRule();
  commands.Add({.id = kCmdNewProject, .handler = [this] { NewProject(); }, .shortcut = "Ctrl+N"});
  commands.Add({.id = kCmdOpenProject, .handler = [this] { OnFileOpen(); }, .shortcut = "Ctrl+O"});
  // 保存 while the canvas holds unsaved changes; without a project the frame's text is the
  // product's name.
  commands.Add({.id = kCmdSave,
                .handler = [this] { SaveProject(); },
                .update =
                    [this](kv::ui::CommandState& s) {
                      s.enabled = canvas_.Modified();
                      if (!frame_.IsProjectOpen()) frame_.SetTitleText(kAppTitle);
                    }});
  commands.Add({.id = kCmdSaveAs, .handler = [this] { OnFileSaveAs(); }, .update = projectOpen});
  commands.Add({.id = kCmdClose, .handler = [this] { CloseProject(); }, .update = projectOpen});
  commands.Add({.id = kCmdExit, .handler = [this] { OnExit(); }});
  commands.Add({.id = kCmdProtectFile, .handler = [this] { OnProtectFile(); }, .update = projectOpen});
  frame_.dialogs.protectFileDialog = [this] { OnProtectFile(); };
  // 参数设定 of the 设置 menu needs a project, as 系统参数 does.
  commands.Add({.id = 32853, .update = projectOpen});
  project::BindSettingsSheets(frame_);
  // The clock part's sheet shows the clock settings page.
  SetPartPageMaker(project::kPageClock,
                   [this](parts::PartPropertyImage&) { return std::make_unique<project::CTimeSetting>(frame_); });
  // The recipe node's sheet starts with the recipe settings page.
  SetPartPageMaker(project::kPageRecipeSettings,
                   [this](parts::PartPropertyImage&) { return std::make_unique<project::CRecipeComm>(frame_); });
  SetPartPageMaker(project::kPageRecipeData,
                   [](parts::PartPropertyImage&) { return std::make_unique<project::CRecipeData>(); });
  frame_.dialogs.screenDialog = [this] {
    AddScreenDialog dialog(*this);
    dialog.DoModal();
  };
  frame_.dialogs.windowDialog = [this] {
    AddWindowDialog dialog(*this);
    dialog.DoModal();
  };
  frame_.dialogs.copyDialog = [this] {
    CopyScreenDialog dialog(*this);
    dialog.DoModal();
  };
  compile_ = std::make_unique<ViewCompileCommands>(*this);
  compile_->AddCommands();
  AcceptDroppedProjects();
  frame_.SetViewMenus({{"文件(&F)",
                        0,
                        {{"", kCmdNewProject, {}},
                         {"", kCmdOpenProject, {}},
                         {"", kCmdClose, {}},
                         {},
                         {"", kCmdSave, {}},
                         {"", kCmdSaveAs, {}},
                         {},
                         {"", kCmdExit, {}}}},
                       {"下载(&D)",
                        0,
                        {{"", kCmdCompile, {}},
                         {"", kCmdCompileAndDownload, {}},
                         {"", kCmdUsbDownload, {}},
                         {},
                         {"", kCmdSimulate, {}},
                         {"", kCmdOnlineSimulate, {}}}}});
}

void CSmView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  canvas_.setGeometry(rect());
}

void CSmView::ProcessDeferredRequests() {
  // The page request waits while a compile has the project.
  if (frame_.pageRequest == 1 && (!compile_ || compile_->Commands().CanCompile())) {
    // Without a project the canvas shows no page of the screen table: the request is dropped.
    const int index = frame_.pageRequestIndex;
    if (frame_.IsProjectOpen() && index >= 0 && index < project::kScreenTableEntries) {
      KeepModified([&] {
        if (canvas_.SetActiveSheetIndex(index) != 0) return;
        canvas_.SetBackColor(project::Tables().screens[size_t(index)].backColor);
        canvas_.SetPattern(1);
        canvas_.SetPicture(u" ");
      });
      if (labelPreview_ && labelPreview_->isVisible()) ShowAddressLabels();
      // The page stepped to takes the state the preview shows.
      if (previewAfterPageRequest_ && frame_.stateSimulation == 1) PreviewAllOn();
      else if (previewAfterPageRequest_ && frame_.stateSimulation == 0) PreviewAllOff();
    }
    previewAfterPageRequest_ = false;
    frame_.pageRequest = 0;
  }
  if (placeGalleryRequest_) PlaceGalleryEntry();
  if (placePartRequest_) PlaceNewPart();
  if (frame_.reapplyGrid == 1) {
    ApplyGridSetting();
    frame_.reapplyGrid = 0;
  }
  if (canvas_.geometry() != rect()) canvas_.setGeometry(rect());
  switch (frame_.closeRequest) {
    case kCloseSave:
      frame_.closeRequest = kCloseNone;
      // A project that could not be saved stays open: closing would lose it.
      if (!WriteProject()) break;
      frame_.frameState = kFrameClosing;
      frame_.PostClose();
      break;
    case kCloseDiscard:
      frame_.closeRequest = kCloseNone;
      frame_.frameState = kFrameClosing;
      frame_.PostClose();
      break;
    case kCloseCancel:
      frame_.closeRequest = kCloseNone;
      break;
    default:
      break;
  }
}

void CSmView::AddScreenBorder(int w, int h) {
  if (vx::VxSheet* sheet = canvas_.ActiveSheet()) view::AddScreenBorder(*canvas_.Document(), *sheet, w, h);
}

void CSmView::ResizeScreen(int newW, int newH, int oldW, int oldH, int sheetIndex) {
  if (vx::VxSheet* sheet = SheetAt(sheetIndex))
    view::ResizeScreen(*canvas_.Document(), *sheet, newW, newH, oldW, oldH);
}

std::string CSmView::GetScreenName(int index) const {
  const vx::VxSheet* sheet = SheetAt(index);
  return sheet ? gbk::FromUtf16(sheet->Name()) : std::string();
}

void CSmView::OnProtectFile() {
  project::ProtectFileDialog dialog({canvas_.Document(), &project::Tables().projectLock, [this] { SetModified(true); }});
  dialog.DoModal();
}

namespace {
Q_LOGGING_CATEGORY(lcViewTrace, "kestrun.view", QtInfoMsg)
}  // namespace

void TraceView(const char* text) { qCDebug(lcViewTrace, "%s", text); }

void CSmView::SetModified(bool modified) {
  if (modified) TraceView("vx Modify TRUE.");
  canvas_.SetModified(modified);
}

void CSmView::KeepModified(const std::function<void()>& change) {
  const bool modified = canvas_.Modified();
  change();
  SetModified(modified);
}

vx::VxSheet* CSmView::SheetAt(int index) const {
  vx::VxSheet* sheet = nullptr;
  canvas_.Sheets(index, &sheet);
  return sheet;
}

void CSmView::SetCanvasPicture(const std::string& picture) { canvas_.SetPicture(Utf8ToUtf16(picture)); }

void CSmView::RepaintCanvas() {
  if (vx::VxDocument* doc = canvas_.Document()) {
    doc->Window().Invalidate();
    doc->Window().UpdateWindow();
  }
}

// Drawing is switched back on (a long compile may have switched the view's drawing off)
// and the canvas painted at once.
void CSmView::ResumeRedraw() {
  setUpdatesEnabled(true);
  RepaintCanvas();
}

void CSmView::DesignProject(const std::string& path) { canvas_.Design(Utf8ToUtf16(path)); }

void CSmView::DeleteWorkFolderFiles(bool all) {
  (void)all;
  EmptyWorkFolder(g_workFolder);
}

bool CSmView::GetActivePage(ActivePage* page) {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr) return false;
  page->index = canvas_.Document()->IndexOfSheet(sheet);
  page->name = Utf16ToUtf8(sheet->Name());
  page->modified = canvas_.Modified();
  return true;
}

FrameView* CreateEditorView(CMainFrame& frame) {
  auto* view = new CSmView(frame);
  frame.setCentralWidget(view);
  frame.SetView(view);
  if (view->OnInitialUpdate()) return view;
  frame.SetView(nullptr);
  return nullptr;
}

}  // namespace kv
