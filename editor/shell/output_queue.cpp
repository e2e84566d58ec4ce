// Lines for the output pane from worker threads.
#include "editor/shell/output_queue.h"

namespace kv {

void OutputQueue::SetNotify(Notify notify) {
  notify_.store(notify ? std::make_shared<const Notify>(std::move(notify)) : nullptr);
}

void OutputQueue::Append(std::string line) {
  lines_.Post(std::move(line));
  if (const auto notify = notify_.load()) (*notify)();
}

size_t OutputQueue::Drain(const std::function<void(const std::string& line)>& write) {
  size_t taken = 0;
  std::string line;
  while (lines_.TryTake(line)) {
    ++taken;
    write(line);
  }
  return taken;
}

OutputQueue& EditorOutputQueue() {
  static OutputQueue* queue = new OutputQueue();  // workers may append until the process ends
  return *queue;
}

}  // namespace kv
