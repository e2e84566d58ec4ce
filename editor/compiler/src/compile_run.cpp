// The compile worker's steps and its endings.
#include "compiler/compile_run.h"

#include <filesystem>
#include <vector>

#include "common/file_io.h"
#include "common/format.h"
#include "compiler/project_macros.h"
#include "compiler/project_validation.h"
#include "editor/shell/app_paths.h"
#include "engine/api/document.h"

namespace kv::compiler {

namespace fs = std::filesystem;

// Carries one compile from its first events to a CompileOutcome, reporting through queued events
// and the shared flags. Run takes the steps in a fixed order: validation, macro references, macro
// build, screens. It stops at the first step that fails, and cancel requests are honoured between
// steps. Every path out of Run leaves compileState at 2; it is 1 only from just before the macro
// build until the run ends. The folder helpers keep the compile folder itself and remove what is
// inside it.
CompileRun::CompileRun(CompileRequest& request, CompileEventQueue& events, CompileFlags& flags)
    : request_(request), events_(events), flags_(flags) {}

CompileRun::~CompileRun() = default;

vx::VxDocument& CompileRun::Document() { return *request_.document; }

void CompileRun::Post(CompileEventKind kind, std::string text, int value, std::string caption) {
  events_.Post(CompileEvent{kind, std::move(text), value, std::move(caption)});
}

void CompileRun::Output(std::string line) { Post(CompileEventKind::OutputLine, std::move(line)); }
void CompileRun::ClearErrors() {
  ClearOutput();
  Post(CompileEventKind::ClearUsage);
}
// Fills the event here and not through Post, which has no parameter for the usage row.
void CompileRun::ListError(std::string line, const UsageRow& row) {
  CompileEvent e{CompileEventKind::ErrorLine, std::move(line), 0, {}};
  e.row = row;
  events_.Post(std::move(e));
}
void CompileRun::ClearOutput() { Post(CompileEventKind::ClearOutput); }
void CompileRun::Status(std::string text) { Post(CompileEventKind::Status, std::move(text)); }
void CompileRun::Progress(int position) { Post(CompileEventKind::Progress, {}, position); }
void CompileRun::DebugLog(std::string text) { Post(CompileEventKind::DebugLog, std::move(text)); }
void CompileRun::MessageBox(std::string text, unsigned style) {
  Post(CompileEventKind::MessageBox, std::move(text), int(style), "Kestrun");
}
void CompileRun::ShowOutputPane() { Post(CompileEventKind::ShowOutputPane); }
void CompileRun::End(int result) { Post(CompileEventKind::End, {}, result); }

void CompileRun::EmptyCompileFolder() {
  const CompileFolders& folders = request_.project.folders;
  // Files and links go (a link itself, never what it names); a link in place of the work
  // folder or of the compile folder leaves everything as it is.
  const FileStatus status = RemoveFilesBelow(folders.WorkBase(), folders.CompileBelowWorkBase());
  // A missing folder leaves nothing to empty and ends quietly. Any other failure is logged and
  // also skips the folder pass below.
  if (status != FileStatus::kOk) {
    if (status != FileStatus::kMissing)
      DebugLog("DeleteFile " + folders.CompileFolder() + ": " + FileStatusText(status));
    return;
  }
  // Then the folders the files were in, deepest first; removing a folder follows no link.
  std::vector<fs::path> inside;
  // The paths are gathered first, so nothing is removed while the iterator is still walking the
  // tree.
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folders.CompileFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->symlink_status(ec).type() == fs::file_type::directory) inside.push_back(it->path());
  // The walk lists a folder before its contents, so the reverse order reaches children first: a,
  // a/b, c is removed as c, a/b, a. A folder that still holds something fails to go, is logged,
  // and the loop continues.
  for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
    std::error_code removeError;
    fs::remove(*it, removeError);
    if (removeError) DebugLog("DeleteFile " + it->string() + ": " + removeError.message());
  }
}

// kOk means the folder exists, not that it is empty: failures while emptying are only logged.
FileStatus CompileRun::PrepareCompileFolder() {
  const CompileFolders& folders = request_.project.folders;
  if (const FileStatus made = MakeFolderBelow(folders.WorkBase(), folders.CompileBelowWorkBase());
      made != FileStatus::kOk)
    return made;
  EmptyCompileFolder();
  return FileStatus::kOk;
}

CompileOutcome CompileRun::CancelEnding() {
  flags_.compileState = 2;
  flags_.cancelled = true;
  EmptyCompileFolder();
  return CompileOutcome::Cancelled;
}

CompileOutcome CompileRun::ErrorEnding(int errors) {
  Output(Format("编译完成，当前共有 %d 处错误需要修改！", errors));
  End(2);
  flags_.compileState = 2;
  flags_.compileDone = false;
  Post(CompileEventKind::ShowOutputPane);
  return CompileOutcome::Errors;
}

CompileOutcome CompileRun::Run() {
  const CompileSteps& steps = request_.steps;
  Post(CompileEventKind::CurrentPage, {}, request_.currentPage);
  Progress(0);
  Post(CompileEventKind::ClearOutput);
  Post(CompileEventKind::ClearOutput);
  Output("正在初始化工程...");
  Output("自动保存完毕，准备编译...");
  if (CancelRequested()) return CancelEnding();

  // A step set in the request replaces the built-in one. Cancel is tested before the count, so a
  // cancelled validation that found 3 errors ends as Cancelled, without the error total.
  int errors = steps.validate ? steps.validate(*this) : ValidateCompile(*this);
  if (CancelRequested()) return CancelEnding();
  if (errors > 0) return ErrorEnding(errors);
  errors += steps.checkMacroReferences ? steps.checkMacroReferences(*this) : 0;
  if (CancelRequested()) return CancelEnding();
  if (errors > 0) return ErrorEnding(errors);

  Output("开始产生触摸屏运行文件...");
  flags_.compileState = 1;
  // Only a result of 1 goes on; 0 or 2 alike end as MacroFailed, even if a cancel was requested
  // during the build.
  if ((steps.buildMacros ? steps.buildMacros(*this) : BuildProjectMacros(*this)) != 1) {
    // The build has shown its messages; the dialog ends too, so it does not wait for a
    // worker that has gone.
    End(2);
    flags_.compileState = 2;
    return CompileOutcome::MacroFailed;
  }
  if (CancelRequested()) return CancelEnding();

  const CompileOutcome outcome = CompileScreens();
  flags_.compileState = 2;
  return outcome;
}

}  // namespace kv::compiler
