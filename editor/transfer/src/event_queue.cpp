// The thread-safe event queue between a transfer worker and its owner.
#include "transfer/event_queue.h"

namespace kv::transfer {

void EventQueue::Post(TransferEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Notified after the lock is released, so the woken thread need not wait for the poster to leave
  // the mutex.
  ready_.notify_one();
}

bool EventQueue::TryTake(TransferEvent& event) {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

bool EventQueue::WaitTake(TransferEvent& event, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate ignores spurious wake-ups and returns at once when an event is already queued.
  // After a time-out the caller's event is left untouched.
  if (!ready_.wait_for(lock, timeout, [this] { return !events_.empty(); })) return false;
  event = std::move(events_.front());
  events_.pop_front();
  return true;
}

size_t EventQueue::Size() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

}  // namespace kv::transfer
