// Lines for the output pane from threads other than the user-interface thread (the
// compile and macro workers, the driver copy). A worker appends a line and the queue
// tells its owner (the main frame posts itself message 3023); the owner drains the lines
// on the user-interface thread in the order they were appended. The lines are guarded by
// one lock and have no fixed limit, so a burst of lines is never cut short.
#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "common/posted_queue.h"

namespace kv {

class OutputQueue {
 public:
  // Called after each append, on the appending thread; it must only post (the frame's
  // poster outlives its window safely).
  using Notify = std::function<void()>;

  // Replaces the notification (empty: none).
  void SetNotify(Notify notify);
  // Any thread.
  void Append(std::string line);
  // Takes the lines from the front until none is left, handing each to `write`; lines
  // appended meanwhile are taken too. The number of lines taken.
  size_t Drain(const std::function<void(const std::string& line)>& write);
  size_t Count() const { return lines_.Size(); }

 private:
  PostedQueue<std::string> lines_;
  std::atomic<std::shared_ptr<const Notify>> notify_;
};

// The editor's queue.
OutputQueue& EditorOutputQueue();

}  // namespace kv
