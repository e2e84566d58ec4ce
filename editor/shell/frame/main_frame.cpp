// The editor's main frame: start-up, project state, keys and the close sequence.
#include "editor/shell/frame/main_frame.h"

#include <QFontDatabase>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "common/format.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/device_table.h"
#include "editor/shell/frame/about_box.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/work_folder.h"
#include "platform/process.h"
#include "platform/program_dir.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_text.h"
#include "project/tables.h"

namespace kv {

// Builds the editor's window, its shared commands and menus, and decides when the window may
// close. OnCreate runs the start-up steps in order, and a failed device table or work folder ends
// it through Fail. Key handling, title updates and closing reach the view through FrameView, each
// testing for a missing view first. Closing with an open project takes more than one pass: OnClose
// leaves an answer in closeRequest and refuses, and a later call, once frameState has changed,
// removes the work folder.
CMainFrame* g_pMainFrame = nullptr;
// Set at the start of OnCreate, so code run during creation can reach the frame while g_pMainFrame
// is still null; it stays set afterwards.
CMainFrame* g_pActiveFrame = nullptr;

namespace {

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

CMainFrame::CMainFrame() {
  setWindowTitle(kv::ui::ToQString(kAppTitle));
  setCentralWidget(new QWidget(this));  // the view takes this place
}

CMainFrame::~CMainFrame() {
  // Each pointer is cleared only when it names this frame, so destroying another frame leaves the
  // registered one reachable.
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

std::function<void(kv::ui::CommandState&)> CMainFrame::ProjectOpenRule() {
  // The rule captures this frame and reads its state at each call, so it must not be used after
  // the frame is destroyed.
  return [this](kv::ui::CommandState& state) { state.enabled = IsProjectOpen(); };
}

// Stores the code for StartupError() before the message is shown; OnCreate returns the -1 as its
// own failure result.
int CMainFrame::Fail(int startupError) {
  startupError_ = startupError;
  ShowShellMessage(StartupErrorText(startupError), mb::kOk | mb::kIconExclamation);
  return -1;
}

int CMainFrame::OnCreate() {
  startupError_ = 0;
  if (g_pActiveFrame == nullptr) g_pActiveFrame = this;
  if (LoadDeviceTable() == -1) return Fail(kStartupDeviceTable);
  CreatePanes();
  AddProjectTreeCommands();
  AddProjectCommands();
  AddShellCommands();
  EnumerateFonts();
  kv::project::SetStartupSystemOptions(kv::project::Tables().system);
  if (const int error = CreateWorkFolder(); error != 0) return Fail(error);
  kv::project::ResetProjectTables();
  // Published last, so a creation that failed earlier never leaves g_pMainFrame pointing at a
  // half-built frame.
  g_pMainFrame = this;
  return 0;
}

void CMainFrame::AddShellCommands() {
  Commands().Add({.id = kCmdAbout,
                  .caption = "关于软件(&A)...",
                  .tooltip = "显示程序信息、版本号和版权",
                  .handler = [this] { ShowAboutBox(); }});
  // The maker's pages: the address is handed over and nothing is opened.
  Commands().Add({.id = kCmdMakerNews,
                  .caption = "公司动态",
                  .tooltip = "公司动态",
                  .handler = [] { CheckWebAddress(""); }});
  Commands().Add({.id = kCmdProductList,
                  .caption = "最新产品",
                  .tooltip = "打开产品选型表",
                  .handler = [] {
                    // Without the document in the program folder the command does nothing and
                    // shows no message.
                    const std::string document = ProgramPath("朔岚产品选型表.pdf");
                    if (std::filesystem::exists(document)) OpenDocument(document);
                  }});
  // Kept as a member because SetViewMenus needs these menus again each time it puts the bar
  // together.
  frameMenus_ = {{"查看(&L)", 0, {{"", kCmdToggleOutput, {}}, {"", kCmdToggleProjectTree, {}}}},
           {"设置(&S)",
            0,
            {{"", kCmdLink1, {}},
             {"", kCmdLink2, {}},
             {"", kCmdSystemParameters, {}},
             {"", kCmdCompileOptions, {}},
             {"", kCmdPanelStatus, {}},
             {"", kCmdPlcControl, {}},
             {"", kCmdClock, {}}}},
           {"帮助(&H)",
            0,
            {{"", kCmdAbout, {}}, {}, {"", kCmdMakerNews, {}}, {"", kCmdProductList, {}}, {}, {"", kCmdUpdateSettings, {}},
             {"", kCmdCopyDriverFiles, {}}}}};
  SetMenu(frameMenus_);
}

// Puts the view's menus before the frame's own. The list is built afresh from frameMenus_, which
// stays unchanged, so repeated calls don't pile up entries.
void CMainFrame::SetViewMenus(const std::vector<kv::ui::MenuItem>& menus) {
  std::vector<kv::ui::MenuItem> all = menus;
  all.insert(all.end(), frameMenus_.begin(), frameMenus_.end());
  SetMenu(all);
}

void CMainFrame::UpdateTitle() {
  FrameView::ActivePage page;
  // Without a view, an open project or an active page the title keeps its earlier text.
  if (view_ == nullptr || frameState != kFrameProjectOpen || !view_->GetActivePage(&page)) return;
  // Page 7 named "Main" appears as [007:Main]; the star at the end marks a modified page.
  SetTitleText(Format("%s  --  [%03d:%s] [%s]%s", std::string(kAppTitle).c_str(), page.index, page.name.c_str(), g_projectPath.c_str(),
                      page.modified ? "  *" : ""));
}

void CMainFrame::SetTitleText(std::string_view text) { setWindowTitle(kv::ui::ToQString(text)); }

void CMainFrame::EnumerateFonts() {
  // Cleared first so that a second call doesn't list the families twice.
  FontNameList.clear();
  for (const QString& family : QFontDatabase::families()) {
    if (FontNameList.size() >= kMaxFontNames) break;
    FontNameList.push_back(family.toStdString());
  }
}

void CMainFrame::ShowAboutBox() {
  CAboutDlg about({}, {}, this);
  about.DoModal();
}

// Returns true for a key it handles even when no view is set, so the key is used up either way.
// Modifiers other than Control are not looked at.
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
        // Whatever is neither Yes nor No counts as cancel, so an unclear answer neither saves nor
        // discards.
        default: closeRequest = kCloseCancel; break;
      }
    } else {
      // Nothing is modified, or no view can tell, so the project is given up without a question.
      closeRequest = kCloseDiscard;
    }
    // Refuses this close; the window stays until frameState is no longer kFrameProjectOpen.
    return false;
  }
  // The view removes its files while g_workFolder still holds the path; the folder itself goes
  // afterwards.
  if (view_ != nullptr) view_->DeleteWorkFolderFiles(true);
  if (!g_workFolder.empty()) {
    DeleteDirectory(g_workFolder, 1);
    g_workFolder.clear();
  }
  FontNameList.clear();
  return true;
}

}  // namespace kv
