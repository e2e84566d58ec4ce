// The editor's USB object and its taking of events while no download dialog is open.
#include "transfer/ui/usb_host.h"

#include "editor/shell/shell_message.h"
#include "platform/ui/timers.h"
#include "transfer/libusb_transport.h"

namespace kv::transfer {

// Holds what transfers share, the link, the run state, the event queue and the workers, for longer
// than any one dialog. While a dialog is present it takes the events itself; when it leaves,
// SetOwnerPresent(false) starts a timer that shows the remaining messages and drops progress,
// until no worker runs and the queue is empty.
UsbHost::UsbHost()
    : ownTransport_(std::make_unique<LibusbTransport>()),
      ownClock_(std::make_unique<SystemClock>()),
      clock_(*ownClock_),
      link_(*ownTransport_, run_, clock_),
      workers_(link_) {
  link_.SetEvents(&events_);
}

UsbHost::UsbHost(PanelTransport& transport, LinkClock& clock, LinkTiming timing)
    : clock_(clock), link_(transport, run_, clock, timing), workers_(link_) {
  link_.SetEvents(&events_);
}

UsbHost::~UsbHost() {
  ui::Timers().KillAll(this);
  // The stop is requested before the join, which would otherwise wait for the whole transfer.
  run_.RequestStop();
  workers_.Join();
}

void UsbHost::DebugLog(const std::string& text) const {
  if (debugLog_) debugLog_(text);
}

void UsbHost::SetOwnerPresent(bool present) {
  ownerPresent_ = present;
  if (present) {
    ui::Timers().Kill(this, kOrphanTimer);
  } else if (workers_.Running() || events_.Size() > 0) {
    ui::Timers().Set(this, kOrphanTimer, kOrphanIntervalMs, [this] { TakeOrphanEvents(); });
  }
}

void UsbHost::TakeOrphanEvents() {
  if (taking_ || OwnerPresent()) return;  // a message box below runs the timer again
  taking_ = true;
  TransferEvent e;
  while (events_.TryTake(e)) {
    switch (e.kind) {
      case TransferEventKind::Message:
      case TransferEventKind::FormatDone:
        if (!e.text.empty()) ShowShellMessage(e.text, mb::kOk | mb::kIconExclamation);
        break;
      case TransferEventKind::DebugLog:
        DebugLog(e.text);
        break;
      default:  // progress of a dialog that is gone
        break;
    }
  }
  // Both are checked after the loop, since a worker still running may post more; then the timer
  // stays for another round.
  if (!workers_.Running() && events_.Size() == 0) {
    workers_.Join();
    ui::Timers().Kill(this, kOrphanTimer);
  }
  taking_ = false;
}

}  // namespace kv::transfer
