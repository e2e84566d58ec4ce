// The screen view's compile commands and the compile's progress dialog 639:
//   33024 " 编译(&C)"        CompileCommands::Compile
//   33106 " 编译下载(A)"     CompileCommands::CompileAndDownload
//   33025 " 离线模拟(&M)"    CompileCommands::Simulate
// A command runs the start checks on the editor's document, runs the progress dialog
// modally, which saves the project and starts the worker on a copy of it, and drains the
// worker's events on the user-interface thread until the worker has ended.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "compiler/compile_run.h"
#include "compiler/compile_start.h"
#include "compiler/compile_worker.h"
#include "platform/ui/dialog.h"

namespace vx {
class VxDocument;
}

namespace kv::compiler {

// The editor's side of a compile's events. The defaults show message boxes through the
// dialog service and write the debug log; the rest do nothing until the view fills them.
class CompileEventSink {
 public:
  virtual ~CompileEventSink() = default;
  virtual void ClearOutput() {}
  virtual void OutputLine(const std::string& line) { (void)line; }
  // The usage table of the editor (g_usageTable), written here on the user-interface
  // thread: emptied before a validation, and an error's row appended with its line, so
  // that the pane's row n and the table's row n name the same error.
  virtual void ClearUsage();
  virtual void ErrorLine(const std::string& line, const UsageRow& row);
  virtual void ShowOutputPane() {}
  virtual void CurrentPage(int screen) { (void)screen; }
  virtual void StartSimulator() {}
  virtual void StartDownload() {}
  // The worker has ended and let go of the engine: the view may draw again.
  virtual void Finished(bool succeeded) { (void)succeeded; }
  virtual void MessageBox(const std::string& text, const std::string& caption, unsigned style);
  virtual void DebugLog(const std::string& text);
};

// What a command compiles: the open project.
struct CompileProject {
  vx::VxDocument* document = nullptr;  // the editor's document
  ProjectView view;
  std::function<bool()> save;  // saves the project (and writes its backup)
  CompileSteps steps;
};

class CompileProgressDialog;

class CompileCommands {
 public:
  explicit CompileCommands(CompileEventSink& sink);
  ~CompileCommands();
  CompileCommands(const CompileCommands&) = delete;
  CompileCommands& operator=(const CompileCommands&) = delete;

  // The compile command's enable rule: not while a compile runs, nor while a cancelled
  // worker has not yet stopped.
  bool CanCompile() const;
  void Compile(CompileProject& project);
  void CompileAndDownload(CompileProject& project);
  // A modified project is compiled, and the simulator starts after a compile that
  // succeeds (also a later one, when this compile stops); otherwise it starts at once with
  // the last compiled archive.
  void Simulate(CompileProject& project);

  // 0 after open, 1 while compiling, 2 after a compile ended.
  int CompileState() const { return worker_.Flags().compileState.load(); }
  bool SimulateRequested() const { return simulateAfter_; }
  CompileWorker& Worker() { return worker_; }
  // Takes the worker's events now (the commands' timer does it every 20 ms).
  void DrainEvents();

 private:
  friend class CompileProgressDialog;
  void Run(CompileProject& project, CompileCommand command);
  bool StartWorker(CompileProject& project);

  CompileEventSink& sink_;
  CompileWorker worker_;
  CompileProgressDialog* dialog_ = nullptr;
  bool simulateAfter_ = false;
  bool downloadAfter_ = false;
  bool draining_ = false;
};

// Dialog 639, "正在编译...": a status line (1027) and a progress bar (1053, 0..100), no
// buttons. Its close box and Escape ask "是否强制中止编译？？" unless the file stage has ended;
// Enter does nothing.
class CompileProgressDialog : public ui::Dialog {
 public:
  CompileProgressDialog(CompileCommands& commands, CompileProject& project);
  ~CompileProgressDialog() override;

  void OnProgress(int position);
  void OnStatus(const std::string& text);
  void OnEnd(int result);

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;

 private:
  CompileCommands& commands_;
  CompileProject& project_;
};

}  // namespace kv::compiler
