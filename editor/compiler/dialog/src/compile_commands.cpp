// The compile commands and the progress dialog.
#include "compiler/compile_commands.h"

#include "editor/shell/debug_log.h"
#include "engine/api/document.h"
#include "platform/dialog_service.h"
#include "platform/settings.h"
#include "platform/ui/timers.h"

namespace kv::compiler {

namespace {

// Identifies this timer under its owner, the CompileCommands object; StartWorker sets it and the
// Finished event kills it.
constexpr int kDrainTimer = 1;
constexpr int kDrainIntervalMs = 20;

// Controls 1027 and 1053 are the ones OnStatus and OnProgress write to. The text given here for
// 1027 stands until the first Status event is drained.
ui::DialogTemplate ProgressTemplate() {
  return {639,
          "正在编译...",
          183,
          73,
          {
              {ui::ControlKind::GroupBox, ui::kIdStatic, {7, 7, 169, 59}, ""},
              {ui::ControlKind::Static, 1027, {14, 22, 155, 10}, "正在初始化...", ui::cs::kCenter},
              {ui::ControlKind::Progress, 1053, {14, 40, 155, 12}, ""},
          }};
}

}  // namespace

void CompileEventSink::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  kv::Dialogs().MessageBox(text, caption, style);
}

void CompileEventSink::ClearUsage() { g_usageTable.SetCount(0); }

// The row goes in before the line is shown, so a sink that looks up the table while handling
// OutputLine already finds the error's row.
void CompileEventSink::ErrorLine(const std::string& line, const UsageRow& row) {
  g_usageTable.Append(row);
  OutputLine(line);
}

void CompileEventSink::DebugLog(const std::string& text) { WriteDebugLog(text); }

CompileCommands::CompileCommands(CompileEventSink& sink) : sink_(sink) {}

// The timer's callback captures this, so it is killed before anything else goes. Join then waits
// for the worker; events still queued at that point are not delivered.
CompileCommands::~CompileCommands() {
  ui::Timers().KillAll(this);
  worker_.Join();
}

// The two conditions overlap but neither is enough: Run sets state 1 for a download before a
// worker exists, and a worker may still be running after its dialog has closed.
bool CompileCommands::CanCompile() const { return CompileState() != 1 && !worker_.Running(); }

void CompileCommands::Compile(CompileProject& project) { Run(project, CompileCommand::Compile); }

void CompileCommands::CompileAndDownload(CompileProject& project) {
  Run(project, CompileCommand::CompileAndDownload);
}

void CompileCommands::Simulate(CompileProject& project) {
  // The request is stored before the compile starts, because StartWorker copies simulateAfter_
  // into the worker's request. It stays set until a StartSimulator event clears it.
  if (project.document && project.document->IsModified()) {
    simulateAfter_ = true;
    Compile(project);
    return;
  }
  sink_.StartSimulator();
}

void CompileCommands::Run(CompileProject& project, CompileCommand command) {
  if (!CanCompile() || project.document == nullptr) return;
  const StartCheck check = RunStartChecks(*project.document, project.view, command);
  // A message does not mean a refusal: the checks may report something they adjusted and still let
  // the compile proceed, so the text and the proceed flag are looked at separately.
  if (!check.message.empty()) kv::Dialogs().MessageBox(check.message, "提示", mb::kOk | mb::kIconExclamation);
  if (!check.proceed) return;
  // Each run overwrites the download request, while a pending simulate request survives a plain
  // compile and is dropped only by a download.
  downloadAfter_ = command == CompileCommand::CompileAndDownload;
  if (downloadAfter_) {
    simulateAfter_ = false;
    worker_.Flags().compileState = 1;
  }
  CompileProgressDialog dialog(*this, project);
  // Set before DoModal because OnInitDialog starts the worker, whose events need the dialog. It is
  // cleared right after, since the dialog is a local that ends with this call.
  dialog_ = &dialog;
  dialog.DoModal();
  dialog_ = nullptr;
  // Takes what was posted while the dialog closed, such as the cancel line, without waiting for
  // the next tick. Progress, Status and End events are now dropped, as dialog_ is null.
  DrainEvents();
}

bool CompileCommands::StartWorker(CompileProject& project) {
  if (project.save) project.save();
  project.document->ClearModified();
  CompileRequest request;
  request.document = CopyDocumentForCompile(*project.document);
  if (!request.document) return false;
  request.project = project.view;
  request.archivePassword = kv::ArchivePassword();
  request.currentPage = project.document->IndexOfSheet(project.document->ActiveSheet());
  request.simulateAfter = simulateAfter_;
  request.downloadAfter = downloadAfter_;
  request.steps = project.steps;
  if (!worker_.Start(std::move(request))) return false;
  // Set only once the worker has started. It outlives the dialog, so a cancelled worker's last
  // events still reach the sink.
  ui::Timers().Set(this, kDrainTimer, kDrainIntervalMs, [this] { DrainEvents(); });
  return true;
}

void CompileCommands::DrainEvents() {
  if (draining_) return;  // a message box of a drained event runs its own loop
  draining_ = true;
  CompileEvent e;
  while (worker_.Events().TryTake(e)) {
    switch (e.kind) {
      case CompileEventKind::Progress: if (dialog_) dialog_->OnProgress(e.value); break;
      case CompileEventKind::Status: if (dialog_) dialog_->OnStatus(e.text); break;
      case CompileEventKind::End: if (dialog_) dialog_->OnEnd(e.value); break;
      case CompileEventKind::ClearOutput: sink_.ClearOutput(); break;
      case CompileEventKind::ClearUsage: sink_.ClearUsage(); break;
      case CompileEventKind::OutputLine: sink_.OutputLine(e.text); break;
      case CompileEventKind::ErrorLine: sink_.ErrorLine(e.text, e.row); break;
      case CompileEventKind::ShowOutputPane: sink_.ShowOutputPane(); break;
      case CompileEventKind::MessageBox: sink_.MessageBox(e.text, e.caption, unsigned(e.value)); break;
      case CompileEventKind::DebugLog: sink_.DebugLog(e.text); break;
      case CompileEventKind::CurrentPage: sink_.CurrentPage(e.value); break;
      case CompileEventKind::StartSimulator:
        simulateAfter_ = false;
        sink_.StartSimulator();
        break;
      case CompileEventKind::StartDownload:
        downloadAfter_ = false;
        sink_.StartDownload();
        break;
      case CompileEventKind::Finished:
        // Finished ends the polling, but the loop goes on until the queue is empty.
        ui::Timers().Kill(this, kDrainTimer);
        sink_.Finished(e.value == 1);
        break;
    }
  }
  draining_ = false;
}

CompileProgressDialog::CompileProgressDialog(CompileCommands& commands, CompileProject& project)
    : ui::Dialog(ProgressTemplate()), commands_(commands), project_(project) {}

CompileProgressDialog::~CompileProgressDialog() = default;

bool CompileProgressDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetItemRange(1053, 0, 100);
  // Mode 1 gives the normal caption; any other value gives the fast one.
  SetCaption(project_.view.Tables().system.compileMode == 1 ? "[普通模式] 正在编译..." : "[极速模式] 正在编译...");
  // Without a worker no End event would ever come, so the dialog closes itself here.
  if (!commands_.StartWorker(project_)) EndDialog(0);
  return true;
}

void CompileProgressDialog::OnProgress(int position) { SetItemPos(1053, position); }
void CompileProgressDialog::OnStatus(const std::string& text) { SetItemText(1027, text); }
// Run ignores this result; the sink learns of success from the Finished event.
void CompileProgressDialog::OnEnd(int result) { EndDialog(result); }

// The close box and Escape: a compile past its file stage closes at once; otherwise the
// user is asked, and Yes stops the worker at its next checkpoint.
void CompileProgressDialog::OnCancel() {
  CompileFlags& flags = commands_.worker_.Flags();
  if (flags.compileDone.load()) {
    EndDialog(ui::kIdCancel);
    return;
  }
  // The question runs its own loop, in which the timer keeps draining events, so the compile can
  // move on or even end while the user decides. That is why compileDone is read again after a Yes.
  if (kv::Dialogs().MessageBox("是否强制中止编译？？", "Kestrun", mb::kYesNo | mb::kIconExclamation) != DialogButton::Yes)
    return;
  if (flags.compileDone.load()) return;  // its end message follows
  commands_.worker_.RequestCancel();
  // Behind whatever the worker has posted already, so that the line stays the last.
  commands_.worker_.Events().Post({CompileEventKind::OutputLine, " 用户手动取消编译.", 0, {}});
  // Closes without waiting for the worker; CanCompile stays false until it has really stopped.
  EndDialog(ui::kIdCancel);
}

}  // namespace kv::compiler
