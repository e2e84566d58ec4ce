// The view's compile, simulate and download commands.
#include "view/compile_commands.h"

#include <QListWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "compiler/compile_start.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "macro/find_macro_dialog.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_list_dialogs.h"
#include "macro/macro_manager.h"
#include "platform/dialog_service.h"
#include "platform/settings.h"
#include "project/tables.h"
#include "transfer/ui/download_dialog.h"
#include "transfer/ui/usb_host.h"
#include "view/macro_references.h"
#include "view/sm_view.h"

namespace kv {

namespace {

// The compile's check of the parts' macro references, on the compile's own document; a
// cancel that stops it is noted in *stoppedByCancel. `hook` runs before each look for a
// cancel. It runs on the compile's thread: its rows go into a table of its own and reach
// the program's usage table with their lines through the compile's events, as the
// validation's do, so that only the user interface's thread ever touches that table.
int CheckMacroReferencesStep(compiler::CompileRun& run, std::atomic<bool>* stoppedByCancel,
                             const std::function<void()>& hook) {
  UsageTable rows;
  std::vector<std::string> lines;
  view::MacroCheckOutput out;
  out.line = [&lines](const std::string& line) { lines.push_back(line); };
  out.clear = [&run] { run.ClearErrors(); };
  out.cancelled = [&run, stoppedByCancel, &hook] {
    if (hook) hook();
    const bool cancelled = run.CancelRequested();
    if (cancelled) *stoppedByCancel = true;
    return cancelled;
  };
  const int errors = view::CheckMacroReferences(run.Document(), rows, out);
  for (size_t i = 0; i < lines.size() && int(i) < rows.Count(); ++i) run.ListError(lines[i], rows.Row(int(i)));
  return errors;
}

}  // namespace

ViewCompileCommands::ViewCompileCommands(CSmView& view)
    : view_(view), launcher_([poster = view.Messages().Poster()](const std::string& text) {
        poster.Post(kMsgSimulatorMessage, 0, 0, text);
      }) {}

ViewCompileCommands::~ViewCompileCommands() = default;

void ViewCompileCommands::AddCommands() {
  CMainFrame& frame = view_.Frame();
  auto& commands = frame.Commands();
  const auto open = frame.ProjectOpenRule();
  auto compileRule = [this, &frame](ui::CommandState& s) { s.enabled = frame.IsProjectOpen() && commands_.CanCompile(); };
  auto simulateRule = [this, &frame](ui::CommandState& s) { s.enabled = frame.IsProjectOpen() && !launcher_.Running(); };
  commands.Add({.id = kCmdCompile, .handler = [this] { Compile(); }, .update = compileRule});
  commands.Add({.id = kCmdCompileAndDownload, .handler = [this] { CompileAndDownload(); }, .update = compileRule});
  commands.Add({.id = kCmdSimulate, .handler = [this] { Simulate(); }, .update = simulateRule});
  commands.Add({.id = kCmdOnlineSimulate, .handler = [this] { OnlineSimulate(); }, .update = simulateRule});
  commands.Add({.id = kCmdUsbDownload, .handler = [this] { UsbDownload(); }, .update = open});
  commands.Add({.id = kCmdMacroSearch, .handler = [this] { OnMacroSearch(); }, .update = open});
  commands.Add({.id = kCmdMacroManager, .handler = [this] { OnMacroManager(); }, .update = open});
  commands.Add({.id = kCmdMacroEditor, .handler = [this] { OnMacroEditor(); }, .update = open});
  commands.Add({.id = kCmdGlobalMacros, .handler = [this] { OnGlobalMacros(); }, .update = open});
  commands.Add({.id = kCmdInitMacros, .handler = [this] { OnInitMacros(); }, .update = open});
  if (frame.CommandBar(kToolBarDebug) == nullptr)
    frame.AddCommandBar(kToolBarDebug, "调试",
                        {kCmdCompile, kCmdCompileAndDownload, kCmdUsbDownload, 0, kCmdSimulate, kCmdOnlineSimulate});
  view_.Messages().On(kMsgRunDownloadDialog, [this](const ui::Message&) {
    RunDownloadDialog();
    return std::intptr_t{0};
  });
  view_.Messages().On(kMsgSimulatorMessage, [](const ui::Message& m) {
    kv::Dialogs().MessageBox(m.text, "Kestrun", mb::kOk | mb::kIconExclamation);
    return std::intptr_t{0};
  });
}

std::string ViewCompileCommands::ArchivePath() const { return g_workFolder + "/" + transfer::kCompiledArchiveName; }

bool ViewCompileCommands::StartScreenIsWindow() const {
  const project::ProjectTables& t = project::Tables();
  const int start = t.system.startScreen;
  return start >= 0 && start < project::kScreenTableEntries && t.screens[size_t(start)].pageKind == 1;
}

void ViewCompileCommands::FillProject() {
  project_ = {};
  vx::VxDocument* document = view_.Canvas().Document();
  project_.document = document;
  const project::ProjectTables& t = project::Tables();
  project_.view = compiler::CompileViewOf(t, document ? document->GetSheetCount() : 0, t.system.panelModel);
  project_.view.folders.programDir = programDir_.empty() ? GetAppDirectory() : programDir_;
  project_.view.folders.workFolder = g_workFolder;
  project_.view.debugMode = g_debugMode != 0;
  project_.save = [this] {
    view_.Frame().DeleteHelperUnits();
    return view_.WriteProject();
  };
  macroCheckCancelled_ = false;
  project_.steps.checkMacroReferences = [this](compiler::CompileRun& run) {
    return CheckMacroReferencesStep(run, &macroCheckCancelled_, macroCheckHook_);
  };
}

void ViewCompileCommands::Compile() {
  FillProject();
  commands_.Compile(project_);
}

// A compile of this run that succeeded, with no change since, is downloaded as it is.
void ViewCompileCommands::CompileAndDownload() {
  std::error_code ec;
  if (lastSucceeded_ && view_.CompileState() == 2 && !view_.IsProjectModified() &&
      std::filesystem::exists(ArchivePath(), ec)) {
    RunDownloadDialog();
    return;
  }
  FillProject();
  commands_.CompileAndDownload(project_);
}

void ViewCompileCommands::Simulate() {
  FillProject();
  commands_.Simulate(project_);
}

void ViewCompileCommands::OnlineSimulate() {
  kv::Dialogs().MessageBox(kFeatureNotOpenText, "Kestrun", mb::kOk | mb::kIconInformation);
}

void ViewCompileCommands::StartSimulatorThread() {
  const project::SystemSettings& s = project::Tables().system;
  SimulatorLaunch launch;
  launch.programDir = programDir_.empty() ? GetAppDirectory() : programDir_;
  launch.archivePath = ArchivePath();
  launch.archivePassword = kv::ArchivePassword();
  launch.panelModel = s.panelModel;
  launch.displayMode = s.displayMode;
  // The stored size is the pixel count plus one; a size of 0 stays 0.
  launch.width = std::max(0, s.screenWidth - 1);
  launch.height = std::max(0, s.screenHeight - 1);
  launcher_.Start(std::move(launch));
}

void ViewCompileCommands::UsbDownload() {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ArchivePath(), ec)) {
    kv::Dialogs().MessageBox(kNotCompiledText, "Kestrun", mb::kOk | mb::kIconExclamation);
    return;
  }
  if (StartScreenIsWindow()) {
    kv::Dialogs().MessageBox(compiler::kStartScreenIsWindowText, "提示", mb::kOk | mb::kIconExclamation);
    return;
  }
  view_.Messages().Post(kMsgRunDownloadDialog);
}

// The frame's one USB object, made here when the frame has none.
transfer::UsbHost& ViewCompileCommands::Usb() {
  CMainFrame& frame = view_.Frame();
  if (frame.Usb() == nullptr) {
    auto usb = std::make_unique<transfer::UsbHost>();
    usb->SetDebugLog([](const std::string& text) { WriteDebugLog(text); });
    frame.SetUsb(std::move(usb));
  }
  return *frame.Usb();
}

void ViewCompileCommands::RunDownloadDialog() {
  const project::ProjectTables& t = project::Tables();
  transfer::TransferProject p;
  p.workFolder = g_workFolder;
  if (!g_projectPath.empty()) p.projectFolder = std::filesystem::path(g_projectPath).parent_path().string();
  p.modelIndex = t.system.panelModel;
  p.screenCount = view_.GetScreenCount();
  p.uploadPassword = t.access.uploadNeedsPassword != 0;
  p.uploadPasswordText = gbk::ToUtf8(t.access.uploadPassword);
  transfer::RunDownloadDialog(Usb(), p);
}

void ViewCompileCommands::OnMacroSearch() {
  FindMacroDialog dialog(project::Tables().macros, &view_);
  if (dialog.DoModal() != ui::kIdOk) return;
  vx::VxDocument* document = view_.Canvas().Document();
  if (document == nullptr) return;
  ClearOutput();
  view::SearchMacroUses(*document, project::Tables(), g_usageTable, g_macroSearchText, g_macroSearchExactCase == 1,
                        UsageLineMap, [this](const std::string& line) { OutputLine(line); });
}

// The macro-use list: the table filled again and the macro usage list 300 shown (it lists
// the rows it found when it was made).
void ViewCompileCommands::OnMacroManager() {
  if (vx::VxDocument* document = view_.Canvas().Document()) {
    ClearOutput();
    g_usageTable.SetCount(0);
    view::CollectMacroUses(*document, project::Tables(), g_usageTable);
  }
  view_.ShowMacroUsageList();
}

// The macro manager: the parts, timers and both macro lists follow its changes of the
// compiled list; closing it marks the project modified.
void ViewCompileCommands::OnMacroEditor() {
  CMacrion manager(project::Tables(), programDir_.empty() ? GetAppDirectory() : programDir_,
                   {.compiledRemoved = [this](int position) { view_.RenumberMacroRefsAfterDelete(position); },
                    .compiledInsertedBehind = [this](int position) { view_.RenumberMacroRefsAfterInsert(position); },
                    .notCompiledRemoved = [this] { view_.ClearMacroRefsIfNone(); }},
                   [this] { view_.SetModified(true); }, &view_);
  manager.DoModal();
}

void ViewCompileCommands::OnGlobalMacros() {
  CGoableMacrio dialog(project::Tables(), [this] { view_.SetModified(true); }, &view_);
  dialog.DoModal();
}

void ViewCompileCommands::OnInitMacros() {
  CInitialMacro dialog(project::Tables(), [this] { view_.SetModified(true); }, &view_);
  dialog.DoModal();
}

void ViewCompileCommands::ClearOutput() {
  if (QListWidget* list = view_.Frame().OutputList()) list->clear();
}

void ViewCompileCommands::OutputLine(const std::string& line) { view_.Frame().AppendOutputLine(line.c_str()); }

void ViewCompileCommands::ShowOutputPane() { view_.Frame().Messages().Post(kMsgShowOutput, 1); }

void ViewCompileCommands::CurrentPage(int screen) { view_.Frame().currentPage = screen; }

void ViewCompileCommands::Finished(bool succeeded) {
  lastSucceeded_ = succeeded;
  view_.SetCompileState(2);
  // A cancel that stopped the macro check shows the current page again with its design
  // reloaded (the compile folder is emptied by the cancel itself).
  view_.Frame().ActivateCurrentPage(macroCheckCancelled_.exchange(false));
  // The compile saved the project; showing its page again is no change of the user's.
  view_.SetModified(false);
}

}  // namespace kv
