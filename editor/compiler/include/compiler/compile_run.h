// One compile on the worker thread: the checks and the macro build, the screen stage
// (every screen's parts into the page image, their pictures and the screen picture file),
// the file stage (page image, parameter files, model images, link programs) and the
// compiled archive, then the follow-up the command asked for. Everything the user sees
// leaves as events; a cancel request is seen at fixed checkpoints, where the compile stops
// and empties the compile folder.
//
// The run owns the document it compiles (a copy of the editor's) and is the only user of
// the engine while it runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "compiler/compile_events.h"
#include "compiler/part_kinds.h"
#include "compiler/project_view.h"
#include "compiler/screen_estimate.h"
#include "compiler/trend_groups.h"

namespace vx {
class VxDocument;
class VxUnit;
}  // namespace vx

namespace kv::compiler {

class CompileRun;

// Steps that other parts of the editor fill: the macro references and the macro build pass
// until then; the validation and the file steps have their standard forms (tests replace
// them).
struct CompileSteps {
  // The project's checks: the number of errors they listed (0 passes). Unset: every
  // address of the project (ValidateCompile).
  std::function<int(CompileRun&)> validate;
  // The parts' macro references: the number of faults listed (0 passes).
  std::function<int(CompileRun&)> checkMacroReferences;
  // The project's macro build: 1 passes; anything else ends the compile (the build shows
  // its own messages). Unset: every compiled macro (BuildProjectMacros).
  std::function<int(CompileRun&)> buildMacros;
  // The parameter files: "" when written, else the message of the file that failed.
  // Unset: every parameter file of the project (WriteParameterFiles).
  std::function<std::string(CompileRun&)> writeParameterFiles;
  // The panel model's font and firmware images, then the link programs: false ends the
  // compile (each shows its own message). Unset: CopyModelImages and CopyLinkPrograms
  // from the program folder.
  std::function<bool(CompileRun&)> copyModelImages;
  std::function<bool(CompileRun&)> copyLinkPrograms;
  // After the page image file: whether the compiled screens fit into the panel; false
  // empties the compile folder and ends the compile with "该组态画面超容量". Unset: the
  // screen picture files against the panel model's room (project_capacity.h).
  std::function<bool(CompileRun&)> checkCapacity;
};

struct CompileRequest {
  std::unique_ptr<vx::VxDocument> document;  // the compile's own document
  ProjectView project;
  std::string archivePassword;
  int currentPage = 0;         // the editor's active sheet
  bool simulateAfter = false;  // the simulate command's compile
  bool downloadAfter = false;  // the compile-and-download command's compile
  CompileSteps steps;
  PartKindTable kinds = PartKindTable::Standard();
};

// State the user-interface thread and the worker share, one word each.
struct CompileFlags {
  std::atomic<bool> cancelRequested{false};  // the close-box question's Yes
  std::atomic<bool> compileDone{false};      // the file stage has ended
  std::atomic<int> compileState{0};          // 0 after open, 1 compiling, 2 ended
  std::atomic<bool> cancelled{false};        // the worker stopped on a cancel request
};

// How the run ended.
enum class CompileOutcome {
  Succeeded,
  Errors,          // the checks listed errors
  MacroFailed,     // the macro build failed
  ScreenRefused,   // a screen over the limits, or a sheet list the compile cannot take
  PartFailed,      // a damaged part, an encoder's or a renderer's error
  FileFailed,      // a file of the file stage or the archive was not written
  Cancelled,
};

class CompileRun {
 public:
  CompileRun(CompileRequest& request, CompileEventQueue& events, CompileFlags& flags);
  ~CompileRun();
  CompileRun(const CompileRun&) = delete;
  CompileRun& operator=(const CompileRun&) = delete;

  // The whole compile; the events tell the user what happened.
  CompileOutcome Run();

  // For the steps.
  vx::VxDocument& Document();
  const ProjectView& Project() const { return request_.project; }
  void Output(std::string line);
  // Empties the output pane and the usage table; each error then lists its line and its
  // usage row together, so that both keep the same row.
  void ClearErrors();
  void ListError(std::string line, const UsageRow& row);
  // Empties the output pane alone (the macro check lists its own errors after it).
  void ClearOutput();
  void Status(std::string text);
  void Progress(int position);
  void MessageBox(std::string text, unsigned style);
  void DebugLog(std::string text);
  bool CancelRequested() const { return flags_.cancelRequested.load(); }
  // The {parts, bytes} estimate of every screen, in screen order (the download reads it).
  const std::vector<ScreenEstimate>& Estimates() const { return estimates_; }
  // The sampling groups the graphs of the screens registered (the download reads them too).
  TrendGroupTable& TrendGroups() { return trendGroups_; }
  // The code images of the compiled macros, in list order, for the macro program file.
  std::vector<std::vector<uint8_t>>& MacroImages() { return macroImages_; }
  void ShowOutputPane();

 private:
  friend class ScreenStage;
  void Post(CompileEventKind kind, std::string text = {}, int value = 0, std::string caption = {});
  void End(int result);
  // Removes everything in the compile folder, following no link.
  void EmptyCompileFolder();
  // Makes the work folder and its compile folder where they are missing and empties the
  // compile folder. A link in place of either is kLink (a file there kNotRegular), and then
  // nothing is made or removed.
  FileStatus PrepareCompileFolder();
  CompileOutcome CancelEnding();
  CompileOutcome ErrorEnding(int errors);
  CompileOutcome CompileScreens();

  CompileRequest& request_;
  CompileEventQueue& events_;
  CompileFlags& flags_;
  std::vector<ScreenEstimate> estimates_;
  TrendGroupTable trendGroups_;
  std::vector<std::vector<uint8_t>> macroImages_;
};

}  // namespace kv::compiler
