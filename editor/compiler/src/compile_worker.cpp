// The compile worker thread.
#include "compiler/compile_worker.h"

#include <memory>

#include "engine/api/document.h"

namespace kv::compiler {

CompileWorker::~CompileWorker() { Join(); }

void CompileWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

bool CompileWorker::Start(CompileRequest request) {
  if (running_.load()) return false;
  Join();
  flags_.cancelRequested = false;
  flags_.compileDone = false;
  flags_.cancelled = false;
  running_ = true;
  auto owned = std::make_shared<CompileRequest>(std::move(request));
  thread_ = std::thread([this, owned] {
    CompileOutcome outcome;
    {
      CompileRun run(*owned, events_, flags_);
      outcome = run.Run();
    }
    // The document goes on this thread, before the user interface hears that the engine
    // is free again.
    owned->document.reset();
    {
      std::lock_guard lock(mutex_);
      outcome_ = outcome;
    }
    running_ = false;
    events_.Post(CompileEvent{CompileEventKind::Finished, {}, outcome == CompileOutcome::Succeeded ? 1 : 0, {}});
  });
  return true;
}

CompileOutcome CompileWorker::Outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

}  // namespace kv::compiler
