// The editor's link to one panel: frames written in bulk pieces, acknowledgements polled,
// the identification read after a connect request, and the short commands (end of file,
// restart, link end, format flash). The transport underneath is the libusb device or the
// emulated panel; the run state is how the owner stops a transfer between pieces.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "transfer/compile_buffers.h"
#include "transfer/event_queue.h"
#include "transfer/run_state.h"
#include "transfer/transport.h"

namespace kv::transfer {

// Results of the senders.
constexpr int kSendDone = 3;       // sent, and acknowledged when asked
constexpr int kSendStopped = 2;    // the run state was -1 before a piece
constexpr int kSendTimeout = 1;    // no acknowledgement: the link has been aborted
constexpr int kSendRefused = 0;    // the panel refused the frame's CRC
constexpr int kSendNothing = -1;   // length 0: nothing sent

// Time-outs and fixed pauses of the protocol, in milliseconds.
struct LinkTiming {
  int writeTimeoutMs = 5000;
  int readTimeoutMs = 10000;
  int pollPauseMs = 5;          // between two reads of an acknowledgement
  int afterLastPieceMs = 1;     // after the last piece is written
  int identityWaitMs = 400;     // before the identification is read
  int abortPauseMs = 100;       // around closing the device after a failure
  int connectSettleMs = 1000;   // after the panel was accepted
  int entryPauseMs = 50;        // before an entry's data and after each entry
  int endPauseMs[3] = {200, 100, 100};  // before link end, after it, after closing
  int mismatchPauseMs = 200;
  // The longest stretch of a read of an acknowledgement: between two the stop request is
  // looked at, so a Stop never waits out a whole read time-out.
  int stopCheckMs = 500;

  // Every pause 0, time-outs kept: for throughput measurements.
  static LinkTiming WithoutPauses();
};

class UsbLink {
 public:
  UsbLink(PanelTransport& transport, TransferRunState& runState, LinkClock& clock,
          LinkTiming timing = {});

  // The owner's event queue; null means no owner window: log lines are dropped.
  void SetEvents(EventQueue* events) { events_ = events; }
  EventQueue* Events() const { return events_; }
  void Log(const std::string& text) const;
  void Post(TransferEvent event) const;

  // Opens the panel. On failure the result's message tells the user what to do; it is
  // posted as a message when an owner is set.
  OpenResult OpenPanelLink();
  bool IsOpen() const { return transport_.IsOpen(); }
  void CloseDevice();
  // Ends the link after a failure: link end (sent only while the run state allows),
  // close, busy cleared.
  void AbortLink();

  // Writes a complete frame in pieces of 512 bytes. With handshake every middle piece
  // waits for an acknowledgement (2 reads) and the last one too (4 reads, a CRC refusal
  // honoured); a stop request ends the wait within stopCheckMs (kSendStopped). `reply` (32 bytes or more), when given, receives the last acknowledgement
  // and `replyLength` the bytes that read returned. Returns kSendDone, kSendStopped,
  // kSendTimeout, kSendRefused or kSendNothing.
  int SendFrame(bool handshake, const uint8_t* data, size_t length, uint8_t* reply = nullptr,
                int* replyLength = nullptr);

  // Reads the identification into `buffer` (32 bytes or more). 1 when 32 bytes starting
  // with 0x02 arrived (lengthOut 32), -1 when none did, 0 without reading when stopped.
  // `lengthOut` receives the bytes read in every case.
  int ReadIdentity(uint8_t* buffer, int* lengthOut);

  // Connect request for one generation; always 1, no answer awaited.
  int SendConnect(int screenCount, int hardwareCode, bool clearAlarms, bool clearHistory);
  int SendEndOfFile();
  void SendLinkEnd();
  void SendRestart();
  // The format request; the 32 acknowledgement bytes land in `reply`.
  int FormatFlash(uint8_t* reply, int* replyLength = nullptr);

  TransferRunState& RunState() const { return runState_; }
  LinkClock& Clock() const { return clock_; }
  const LinkTiming& Timing() const { return timing_; }
  void Pause(int ms) const;

  std::atomic<int> firmwareMark{'1'};  // byte 4 of the last identification
  std::atomic<bool> busy{false};  // a download started by the owner runs
  // Frames that ended in a time-out since the link was made.
  int TimeOuts() const { return timeOuts_; }

 private:
  void TimeOut(const char* text);
  // One read of an acknowledgement into `area` (kReplySize bytes), in stretches of at
  // most stopCheckMs: the bytes read, 0 or negative when none came within the read
  // time-out, kAcknowledgementStopped when the run state was stopped before one came.
  static constexpr int kAcknowledgementStopped = -1000000;
  int ReadAcknowledgement(uint8_t* area);

  PanelTransport& transport_;
  TransferRunState& runState_;
  LinkClock& clock_;
  LinkTiming timing_;
  EventQueue* events_ = nullptr;
  int timeOuts_ = 0;
};

}  // namespace kv::transfer
