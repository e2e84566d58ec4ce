// The editor's one USB object: the panel transport, the transfer run state, the link, its
// two workers, the queue their events go to and the compiler's work buffers. The main
// frame makes it at start-up and keeps it for the run; the download dialog shows the
// workers' events while it is open. Lives on the user-interface thread.
//
// While no download dialog is open (it was closed while a worker still ran), the host takes
// the events itself: the worker's messages are still shown (over the main frame), its log
// lines and progress are dropped, debug-log lines go to the debug log.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "transfer/compile_buffers.h"
#include "transfer/event_queue.h"
#include "transfer/run_state.h"
#include "transfer/transport.h"
#include "transfer/usb_link.h"
#include "transfer/workers.h"

namespace kv::transfer {

class UsbHost {
 public:
  // The panel on the USB bus (libusb) on the steady clock.
  UsbHost();
  // Another transport and clock (the emulated panel of the tests); not owned.
  UsbHost(PanelTransport& transport, LinkClock& clock, LinkTiming timing = {});
  // Stops a worker that still runs and waits for it.
  ~UsbHost();
  UsbHost(const UsbHost&) = delete;
  UsbHost& operator=(const UsbHost&) = delete;

  UsbLink& Link() { return link_; }
  TransferWorkers& Workers() { return workers_; }
  EventQueue& Events() { return events_; }
  TransferRunState& RunState() { return run_; }
  CompileBuffers& Buffers() { return buffers_; }
  LinkClock& Clock() { return clock_; }

  // The upload password the download dialog took at the start of the last download. The
  // download sends no password to the panel; the values are only kept.
  bool uploadPassword = false;
  std::string uploadPasswordText;

  // Where the workers' debug-log lines go; the editor passes its debug log. Default: dropped.
  void SetDebugLog(std::function<void(const std::string&)> sink) { debugLog_ = std::move(sink); }
  void DebugLog(const std::string& text) const;

  // Whether a download dialog shows the events; the format worker reads it from its own
  // thread. Going absent while a worker runs or events wait starts the host's own taking.
  void SetOwnerPresent(bool present);
  bool OwnerPresent() const { return ownerPresent_.load(); }

  // Takes the events while no dialog is open (its timer runs it; tests call it).
  void TakeOrphanEvents();

  static constexpr int kOrphanTimer = 1;
  static constexpr int kOrphanIntervalMs = 100;

 private:
  std::unique_ptr<PanelTransport> ownTransport_;
  std::unique_ptr<LinkClock> ownClock_;
  LinkClock& clock_;
  TransferRunState run_;
  EventQueue events_;
  UsbLink link_;
  CompileBuffers buffers_;
  std::function<void(const std::string&)> debugLog_;
  std::atomic<bool> ownerPresent_{false};
  bool taking_ = false;
  TransferWorkers workers_;  // last, so it is joined before what it uses goes
};

}  // namespace kv::transfer
