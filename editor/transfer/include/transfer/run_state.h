// The transfer run state: -1 when no transfer may run (idle, or a stop was requested),
// else the handle of the worker started last. The owner's thread writes -1 to stop a
// transfer; the worker and the link read it fresh before every piece, read and entry.
#pragma once
#include <atomic>
#include <cstdint>

namespace kv::transfer {

class TransferRunState {
 public:
  static constexpr int64_t kIdle = -1;

  void Start(int64_t handle) { value_.store(handle); }
  void RequestStop() { value_.store(kIdle); }
  bool Stopped() const { return value_.load() == kIdle; }
  int64_t Value() const { return value_.load(); }

 private:
  std::atomic<int64_t> value_{kIdle};
};

}  // namespace kv::transfer
