// The link layer: bulk pieces, acknowledgement polling, identification, short commands.
#include "transfer/usb_link.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/prctl.h>
#include <time.h>

#include "transfer/frame.h"

namespace kv::transfer {

// Counts from an arbitrary start, so the value serves for differences and deadlines and not as a
// time of day. It has to stay on the clock that SleepUntilUs sleeps on.
uint64_t SystemClock::NowUs() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepUntilUs(uint64_t deadlineUs) {
  using namespace std::chrono;
  // The protocol's waits are of a millisecond: the kernel's default slack of 50 us on each
  // wake-up would add 5 % to every one of them. The thread that sleeps here wakes on time.
  static thread_local const bool onTime = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
  (void)onTime;
  // The steady clock is CLOCK_MONOTONIC: the deadline is slept to as it stands, with no
  // time between reading the clock and going to sleep to add.
  static_assert(std::chrono::steady_clock::is_steady);
  // Whole seconds and the rest in nanoseconds: 1500000 us becomes 1 s and 500000000 ns.
  const timespec until{time_t(deadlineUs / 1000000), long(deadlineUs % 1000000) * 1000};
  // A signal ends the sleep early with EINTR. The deadline is absolute, so going round again does
  // not lengthen the wait; a deadline already past skips the loop.
  while (NowUs() < deadlineUs) {
    const int rc = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    if (rc == 0) break;
    // For any other error the wait falls back to a relative sleep. The min keeps the unsigned
    // difference at 0 when the clock has passed the deadline in the meantime.
    if (rc != EINTR) std::this_thread::sleep_for(microseconds(deadlineUs - std::min(deadlineUs, NowUs())));
  }
}

// Clears the pauses and leaves the read and write time-outs and the stop check at their defaults,
// so a silent panel is still waited for.
LinkTiming LinkTiming::WithoutPauses() {
  LinkTiming t;
  t.pollPauseMs = t.afterLastPieceMs = t.identityWaitMs = t.abortPauseMs = 0;
  t.connectSettleMs = t.entryPauseMs = t.mismatchPauseMs = 0;
  t.endPauseMs[0] = t.endPauseMs[1] = t.endPauseMs[2] = 0;
  return t;
}

UsbLink::UsbLink(PanelTransport& transport, TransferRunState& runState, LinkClock& clock,
                 LinkTiming timing)
    : transport_(transport), runState_(runState), clock_(clock), timing_(timing) {}

// Without an event queue the event is dropped, so the link also works with nobody listening.
void UsbLink::Post(TransferEvent event) const {
  if (events_) events_->Post(std::move(event));
}

void UsbLink::Log(const std::string& text) const {
  Post(TransferEvent(TransferEventKind::Log, text));
}

void UsbLink::Pause(int ms) const { clock_.SleepMs(ms); }

// A failure is posted as a message here, so callers need not report the reason again; they still
// have to check the status.
OpenResult UsbLink::OpenPanelLink() {
  OpenResult result = transport_.Open();
  if (result.status != OpenStatus::Opened) Post(TransferEvent(TransferEventKind::Message, result.message));
  return result;
}

void UsbLink::CloseDevice() {
  if (transport_.IsOpen()) transport_.Close();
}

// The second pause and the clearing of busy also happen when the device was closed already. After
// a stop SendLinkEnd sends nothing, so then the device is just closed between the two pauses.
void UsbLink::AbortLink() {
  if (transport_.IsOpen()) {
    SendLinkEnd();
    Pause(timing_.abortPauseMs);
    transport_.Close();
  }
  Pause(timing_.abortPauseMs);
  busy = false;
}

// The stop comes before AbortLink on purpose of order: SendLinkEnd then stays silent, and a later
// SendFrame returns kSendStopped instead of writing to the closed device.
void UsbLink::TimeOut(const char* text) {
  ++timeOuts_;
  runState_.RequestStop();
  Log(text);
  AbortLink();
}

// Splits one read time-out into stretches so that a stop is noticed in between: 1000 ms with a
// check of 300 reads for 300, 300, 300 and 100. A failed read uses up its stretch like an empty
// one. The area must hold kReplySize bytes; the fill keeps bytes of an earlier reply from being
// taken for this one.
int UsbLink::ReadAcknowledgement(uint8_t* area) {
  std::memset(area, 0xFF, kReplySize);
  const int stretch = timing_.stopCheckMs > 0 ? timing_.stopCheckMs : timing_.readTimeoutMs;
  for (int left = timing_.readTimeoutMs;;) {
    if (runState_.Stopped()) return kAcknowledgementStopped;
    const int wait = std::min(left, stretch);
    const int got = transport_.Read(area, kReplySize, wait);
    left -= wait;
    if (got > 0 || left <= 0) return got;
  }
}

// Cuts the frame into bulk pieces and, with handshake, waits for an acknowledgement after each.
// The result tells a stop, a time-out and a refusal apart, because callers retry on them
// differently. A given reply buffer must hold kReplySize bytes and is filled only on success.
int UsbLink::SendFrame(bool handshake, const uint8_t* data, size_t length, uint8_t* reply,
                       int* replyLength) {
  if (replyLength) *replyLength = 0;
  if (runState_.Stopped()) return kSendStopped;
  if (length == 0) return kSendNothing;
  size_t offset = 0;
  // The comparison is strict, so a length that is an exact multiple of kBulkPiece still leaves one
  // full piece for the code after the loop, and that code has never an empty piece to send.
  while (length - offset > kBulkPiece) {
    // A middle piece: two reads at most for its acknowledgement; a refusal counts as a
    // failed read.
    if (runState_.Stopped()) return kSendStopped;
    transport_.Write(data + offset, kBulkPiece, timing_.writeTimeoutMs);
    offset += kBulkPiece;
    if (!handshake) continue;
    for (int tries = 0;;) {
      uint8_t area[128];
      const int got = ReadAcknowledgement(area);
      if (got == kAcknowledgementStopped) return kSendStopped;
      if (got > 0 && area[0] == kReplyAck) break;
      if (++tries > 1) {
        TimeOut("超时包1.");
        return kSendTimeout;
      }
      Pause(timing_.pollPauseMs);
    }
  }
  // The last piece: four reads at most; a refusal ends the frame at once.
  transport_.Write(data + offset, length - offset, timing_.writeTimeoutMs);
  Pause(timing_.afterLastPieceMs);
  if (!handshake) return kSendDone;
  for (int tries = 0;;) {
    uint8_t area[128];
    const int got = ReadAcknowledgement(area);
    if (got == kAcknowledgementStopped) return kSendStopped;
    if (got > 0 && area[0] == kReplyAck) {
      if (reply) std::memcpy(reply, area, kReplySize);
      if (replyLength) *replyLength = got;
      return kSendDone;
    }
    if (got > 0 && area[0] == kReplyCrcRefusal) {
      Log("CRC error.");
      return kSendRefused;
    }
    if (++tries > 3) {
      TimeOut("超时包2.");
      return kSendTimeout;
    }
    Pause(timing_.pollPauseMs);
  }
}

// Gives 1 for an identification that parses, -1 for one that does not and 0 after a stop, when the
// buffer is left untouched. Callers ask for the other generation on -1 alone.
int UsbLink::ReadIdentity(uint8_t* buffer, int* lengthOut) {
  if (lengthOut) *lengthOut = 0;
  if (runState_.Stopped()) return 0;
  Pause(timing_.identityWaitMs);
  const int got = transport_.Read(buffer, kReplySize, timing_.readTimeoutMs);
  if (lengthOut) *lengthOut = got > 0 ? got : 0;
  Identity identity;
  if (!ParseIdentity(buffer, got, identity)) return -1;
  return 1;
}

// Sent without handshake, because the answer to a connect is the identification, which
// ReadIdentity fetches. The result is 1 whatever became of the frame.
int UsbLink::SendConnect(int screenCount, int hardwareCode, bool clearAlarms, bool clearHistory) {
  const auto frame = BuildConnectRequest(screenCount, hardwareCode, clearAlarms, clearHistory);
  SendFrame(false, frame.data(), frame.size());
  return 1;
}

int UsbLink::SendEndOfFile() {
  const auto frame = BuildShortCommand(kCmdEndOfFile);
  return SendFrame(true, frame.data(), frame.size());
}

void UsbLink::SendLinkEnd() {
  if (runState_.Stopped()) return;
  const auto frame = BuildShortCommand(kCmdLinkEnd);
  SendFrame(false, frame.data(), frame.size());
}

void UsbLink::SendRestart() {
  if (runState_.Stopped()) return;
  const auto frame = BuildShortCommand(kCmdRestart);
  SendFrame(false, frame.data(), frame.size());
}

// The acknowledgement carries the free space, so the reply is handed out for ParseFreeSpace.
int UsbLink::FormatFlash(uint8_t* reply, int* replyLength) {
  const auto frame = BuildShortCommand(kCmdFormatFlash);
  return SendFrame(true, frame.data(), frame.size(), reply, replyLength);
}

}  // namespace kv::transfer
