// The editor's main frame: start-up, project state, keys and the close sequence.
#include "editor/frame/main_frame.h"

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/format.h"
#include "editor/frame/about_box.h"
#include "editor/frame/command_layout.h"
#include "editor/frame/crash_handler.h"
#include "editor/frame/help_commands.h"
#include "editor/frame/splash_window.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/work_folder.h"
#include "platform/font_faces.h"
#include "platform/process.h"
#include "platform/program_dir.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/task_panel.h"
#include "project/tables.h"
#include "transfer/ui/usb_host.h"
#include "widgets/style_combos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace kv {

// Runs the main frame's life from creation to close. OnCreate prepares the crash handler, device
// table, commands, panes and work folder in a fixed order and publishes the frame in g_pMainFrame
// only at its end. The crash save and the settings lookup reach the frame through that pointer, so
// both must cope with null. Closing an open project takes two passes: OnClose first records a
// request for the view, and clears up only once no project is open.
CMainFrame* g_pMainFrame = nullptr;
CMainFrame* g_pActiveFrame = nullptr;

SettingsHost* SettingsHost::Main() { return g_pMainFrame; }

namespace {

bool g_installCrashHandler = false;
std::string g_userSettingsFile;

// Runs the event loop for `ms` milliseconds, so a window shown meanwhile paints.
void RunEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

// Opens a document with the desktop's viewer. The last opener started is kept so that its
// end is collected; while it still runs, nothing new is started.
void OpenDocument(const std::string& document) {
  static std::unique_ptr<kv::Process> opener;
  int ended = 0;
  if (opener && !opener->TryWait(&ended)) return;
  opener = std::make_unique<kv::Process>();
  opener->Start("xdg-open", {document});
}

}  // namespace

void CMainFrame::EnableCrashHandler(bool enable) { g_installCrashHandler = enable; }
void CMainFrame::SetUserSettingsFile(const std::string& file) { g_userSettingsFile = file; }

// Gives false without saving when no frame is published, no view exists, no project is open or the
// path is empty.
bool SaveOpenProjectAfterCrash(const std::string& path) {
  CMainFrame* frame = g_pMainFrame;
  if (frame == nullptr || frame->View() == nullptr || frame->frameState != kFrameProjectOpen || path.empty()) return false;
  // The save writes g_projectPath: here the recovery copy, never the project's own file.
  g_crashSaveMode = 1;
  g_projectPath = path;
  frame->View()->SaveProject();
  std::error_code ec;
  // SaveProject's outcome is judged by the file alone: it must exist and hold at least one byte,
  // so an empty file counts as not saved.
  return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0;
}

CMainFrame::CMainFrame() : recent_(g_userSettingsFile) {
  setWindowTitle(kv::ui::ToQString(kAppTitle));
  setCentralWidget(new QWidget(this));  // the view takes this place
}

CMainFrame::~CMainFrame() {
  usb_.reset();  // its workers stop first
  // The globals are cleared only when they name this frame, so destroying another one leaves them
  // intact.
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
  if (g_pActiveFrame == this) g_pActiveFrame = nullptr;
}

void CMainFrame::ResetProjectState() {
  frameState = kFrameNoProject;
  layoutChanged = 0;
  clientWidth = 0;
  panelModel = 0;
  panelDisplay = 0;
  defaultFontName = "宋体";
  defaultFrontColor = 255;
  defaultBackColor = 0xFFFFFF;
  stateSimulation = 0;
  closeRequest = kCloseNone;
  settingsModified = 0;
  transferBusy = 0;
  progressTotal = 0;
}

// The rule reads the frame's state each time it is called, not when it is made. It holds `this`,
// so it must not be called after the frame is gone.
std::function<void(kv::ui::CommandState&)> CMainFrame::ProjectOpenRule() {
  return [this](kv::ui::CommandState& state) { state.enabled = IsProjectOpen(); };
}

// Returns -1 so that a failing step in OnCreate can record its error, tell the user and leave in
// one statement.
int CMainFrame::Fail(int startupError) {
  startupError_ = startupError;
  ShowShellMessage(StartupErrorText(startupError), mb::kOk | mb::kIconExclamation);
  return -1;
}

int CMainFrame::OnCreate() {
  startupError_ = 0;
  // Installed before the other steps so that a crash during them is reported too. Until
  // g_pMainFrame is set at the end, the project path comes back empty and nothing is saved.
  if (g_installCrashHandler)
    InstallCrashHandler({.saveProject = [](const std::string& path) { return SaveOpenProjectAfterCrash(path); },
                         .projectPath = [] {
                           CMainFrame* frame = g_pMainFrame;
                           return frame != nullptr && frame->IsProjectOpen() ? g_projectPath : std::string();
                         },
                         .restartProgram = ProgramPath("Kestrun")});
  if (SplashWindow::ShowSplashScreen(this)) RunEventsFor(SplashWindow::StartWaitMs());
  if (g_pActiveFrame == nullptr) g_pActiveFrame = this;
  if (LoadDeviceTable() == -1) return Fail(kStartupDeviceTable);
  DeclareCommands();
  CreatePanes();
  AddProjectTreeCommands();
  AddProjectCommands();
  AddShellCommands();
  AddHelpCommands(*this);
  AddFrameCommands();
  BuildUserInterface();
  EnumerateFonts();
  kv::project::SetStartupSystemOptions(kv::project::Tables().system);
  if (const int error = CreateWorkFolder(); error != 0) return Fail(error);
  // A host already given through SetUsb is kept; only a frame without one makes its own.
  if (!usb_) {
    usb_ = std::make_unique<kv::transfer::UsbHost>();
    usb_->SetDebugLog([](const std::string& line) { WriteDebugLog(line); });
  }
  kv::project::ResetProjectTables();
  // Set after the last step that can fail, so a start that returned early never publishes a
  // half-built frame.
  g_pMainFrame = this;
  return 0;
}

void CMainFrame::SetUsb(std::unique_ptr<kv::transfer::UsbHost> usb) {
  // The old host is destroyed first, while usb_ is already null, so nothing reaches it through the
  // member as it shuts down.
  usb_.reset();
  usb_ = std::move(usb);
}

void CMainFrame::AddShellCommands() {
  Commands().Add({.id = kCmdAbout, .handler = [this] { ShowAboutBox(); }});
  // The maker's pages: the address is handed over and nothing is opened.
  Commands().Add({.id = kCmdMakerNews, .handler = [] { CheckWebAddress(""); }});
  Commands().Add({.id = kCmdProductList, .handler = [] {
                    const std::string document = ProgramPath("朔岚产品选型表.pdf");
                    if (std::filesystem::exists(document)) OpenDocument(document);
                  }});
  SetMenu(MainMenu());
}

void CMainFrame::SetViewMenus(const std::vector<kv::ui::MenuItem>& menus) {
  // The layout table places every row of the view already; menus of other captions
  // follow the frame's own, before 帮助.
  std::vector<kv::ui::MenuItem> all = MainMenu();
  for (const kv::ui::MenuItem& menu : menus) {
    const bool known = std::any_of(all.begin(), all.end(), [&](const kv::ui::MenuItem& m) { return m.caption == menu.caption; });
    // Inserting before the last entry keeps the given order: A and B end up as A, B, 帮助. The
    // search covers menus added in this loop, so a repeated caption is added once. MainMenu() must
    // not be empty, or end() - 1 is invalid.
    if (!known) all.insert(all.end() - 1, menu);
  }
  SetMenu(all);
}

void CMainFrame::UpdateTitle() {
  FrameView::ActivePage page;
  // Without a view, an open project or an active page the old title stays. Otherwise page 7 named
  // "Main" with changes reads "[007:Main]", then the project path in brackets and "  *".
  if (view_ == nullptr || frameState != kFrameProjectOpen || !view_->GetActivePage(&page)) return;
  SetTitleText(Format("%s  --  [%03d:%s] [%s]%s", std::string(kAppTitle).c_str(), page.index, page.name.c_str(), g_projectPath.c_str(),
                      page.modified ? "  *" : ""));
}

void CMainFrame::SetTitleText(std::string_view text) { setWindowTitle(kv::ui::ToQString(text)); }

void CMainFrame::EnumerateFonts() {
  FontNameList.clear();
  for (std::string& name : kv::InstalledFaceNames()) {
    // Tested before each insertion, so the list never grows past kMaxFontNames; further faces are
    // dropped.
    if (FontNameList.size() >= kMaxFontNames) break;
    FontNameList.push_back(std::move(name));
  }
}

void CMainFrame::ShowAboutBox() {
  CAboutDlg about({}, {}, this);
  about.DoModal();
}

// True means the key is used up, even when no view exists to act on it. Only the Control bit is
// tested, so Ctrl+Shift+S saves as well.
bool CMainFrame::PreTranslateKey(int virtualKey, unsigned modifiers) {
  const bool control = (modifiers & kv::ui::km::kControl) != 0;
  if (virtualKey == 'S' && control) {
    if (view_) view_->SaveProject();
    return true;
  }
  if (virtualKey == 'N' && control) {
    if (view_) view_->NewProject();
    return true;
  }
  if (virtualKey == kv::ui::vk::kF2) {
    if (view_) view_->OnAddressLabels();
    return true;
  }
  return false;
}

bool CMainFrame::OnClose() {
  if (frameState == kFrameProjectOpen) {
    // The view's timer saves or discards the project and closes the frame again.
    if (view_ != nullptr && view_->IsProjectModified()) {
      switch (Dialogs().MessageBox("是否保存当前工程？", "关闭工程", mb::kYesNoCancel | mb::kIconQuestion)) {
        case DialogButton::Yes: closeRequest = kCloseSave; break;
        case DialogButton::No: closeRequest = kCloseDiscard; break;
        // Covers Cancel and any other answer, so the project stays open unless Yes or No was
        // chosen.
        default: closeRequest = kCloseCancel; break;
      }
    } else {
      closeRequest = kCloseDiscard;
    }
    // Refuses this close whatever was answered; the clearing up below waits for a later call with
    // no project open.
    return false;
  }
  SaveLayout(GetUserLayoutPath());
  // The two settings stand for groups 0 and 1, so they are written only when the toolbox has
  // exactly these two.
  if (toolbox_ != nullptr && toolbox_->GroupCount() == 2) {
    settings.SetToolBase(toolbox_->IsExpanded(0) ? 1 : 0);
    settings.SetToolControl(toolbox_->IsExpanded(1) ? 1 : 0);
  }
  if (view_ != nullptr) view_->DeleteWorkFolderFiles(true);
  // An empty name must never reach DeleteDirectory. Clearing it afterwards keeps a second close
  // from deleting the folder again, and the view's files go first, while the name is still set.
  if (!g_workFolder.empty()) {
    DeleteDirectory(g_workFolder, 1);
    g_workFolder.clear();
  }
  usb_.reset();  // waits for a worker that still runs
  FontNameList.clear();
  ReleasePatternImages();
  SplashWindow::HideSplashScreen();
  return true;
}

}  // namespace kv
