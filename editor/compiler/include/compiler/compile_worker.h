// The compile worker: one thread per compile, at most one at a time. The user-interface
// thread starts it, may ask it to stop, and drains its events; the worker never waits for
// the user interface and is never killed: asked to stop, it ends at its next checkpoint.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "compiler/compile_events.h"
#include "compiler/compile_run.h"

namespace kv::compiler {

class CompileWorker {
 public:
  CompileWorker() = default;
  ~CompileWorker();  // waits for a worker that still runs
  CompileWorker(const CompileWorker&) = delete;
  CompileWorker& operator=(const CompileWorker&) = delete;

  // Starts a compile of the request's document. False, and nothing started, while an
  // earlier worker still runs (after a cancel, until it has reached its checkpoint).
  bool Start(CompileRequest request);
  // The cancel request: the worker stops at its next checkpoint.
  void RequestCancel() { flags_.cancelRequested = true; }
  bool Running() const { return running_.load(); }
  // Waits until the worker has ended.
  void Join();

  CompileFlags& Flags() { return flags_; }
  const CompileFlags& Flags() const { return flags_; }
  CompileEventQueue& Events() { return events_; }
  // How the last compile ended; valid once Finished was posted.
  CompileOutcome Outcome() const;

 private:
  CompileFlags flags_;
  CompileEventQueue events_;
  std::atomic<bool> running_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  CompileOutcome outcome_ = CompileOutcome::Succeeded;
};

}  // namespace kv::compiler
