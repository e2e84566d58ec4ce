// An emulated panel on the far side of the transport: it reads the frames the editor
// writes with a reader of its own (below), keeps a file store with MD5s, answers connect
// requests with a configurable identification, formats its flash, and can be told to
// misbehave (dropped, short, late or duplicated replies, CRC refusals, a stall). Time
// comes from a clock the test steps.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "transfer/transport.h"

namespace kv::transfer::test {

// The panel's reading of a frame, written from the wire layout alone and kept apart from
// the editor's parser, so that the tests are no round trip through one piece of code:
//   STX (0x02), command, payload length n (2 bytes, big-endian), n payload bytes,
//   ETX (0x03), CRC-16/MODBUS of the n + 5 bytes before it (2 bytes, high byte first).
struct PanelFrame {
  enum Status { Complete, Incomplete, Garbage, BadCrc } status = Incomplete;
  uint8_t command = 0;
  const uint8_t* payload = nullptr;
  size_t length = 0;
  size_t used = 0;  // bytes to drop before the next frame (0 when Incomplete)
};
PanelFrame PanelReadFrame(const uint8_t* bytes, size_t size);

// The 57 payload bytes of a file header (frame bytes 4 to 60): target name (32, zero
// padded or full), file size (4, big-endian), MD5 (16), 0, file CRC (2, high byte first),
// 0, 0. The frame's ETX and CRC close the 64 bytes.
struct PanelFileHeader {
  std::string target;
  uint32_t size = 0;
  uint8_t md5[16] = {};
  uint16_t fileCrc = 0;
};
bool PanelReadFileHeader(const uint8_t* payload, size_t length, PanelFileHeader& header);

// CRC-16/MODBUS, bit by bit: polynomial 0xA001 reflected, start 0xFFFF, no final XOR.
uint16_t PanelCrc16(const uint8_t* bytes, size_t size);

// A clock that only moves when someone sleeps on it.
class ManualClock : public LinkClock {
 public:
  uint64_t NowUs() override { return now_.load(); }
  void SleepUntilUs(uint64_t deadlineUs) override {
    uint64_t now = now_.load();
    while (now < deadlineUs && !now_.compare_exchange_weak(now, deadlineUs)) {
    }
  }

 private:
  std::atomic<uint64_t> now_{1000000};
};

enum class PanelFault {
  Drop,        // the frame is handled, its reply never comes
  Short,       // the reply is cut to `param` bytes
  Late,        // the reply comes `param` ms after the frame
  Duplicate,   // the reply comes twice
  CrcRefusal,  // the frame is refused as if its CRC were wrong
  Stall,       // from this frame on the panel handles and answers nothing
};

struct PanelConfig {
  bool attached = true;
  uint8_t hardwareCode = 7;
  uint8_t firmwareMark = '5';
  int ignoredConnects = 0;  // a 5A panel ignores the 3A request: 1
  int identityLength = 32;
  uint32_t freeKiB = 0x00010000;
  int replyLatencyMs = 0;   // every reply comes this late
};

class EmulatedPanel : public PanelTransport {
 public:
  EmulatedPanel(LinkClock& clock, PanelConfig config = {}) : clock_(clock), config_(config) {}

  OpenResult Open() override;
  int Write(const uint8_t* data, size_t size, int timeoutMs) override;
  int Read(uint8_t* data, size_t size, int timeoutMs) override;
  bool Close() override;
  bool IsOpen() const override { return open_; }

  // The fault hits the `occurrence`-th frame (from 0) of `command` and the `times` - 1
  // frames of that command after it.
  void InjectFault(PanelFault fault, uint8_t command, int occurrence, int times = 1, int param = 0);
  // Called after each frame the panel handled, with its command and occurrence.
  std::function<void(uint8_t command, int occurrence)> onFrame;

  PanelConfig& Config() { return config_; }
  // Back to an empty panel with the default configuration and no faults.
  void Reset();
  struct StoredFile {
    std::vector<uint8_t> data;
    uint8_t md5[16];
  };
  std::map<std::string, StoredFile> files;  // by target name
  std::vector<uint8_t> commands;            // command of every frame handled, in order
  std::vector<std::string> headers;         // target of every file header
  std::vector<std::vector<uint8_t>> connectPayloads;
  int Count(uint8_t command) const;
  int badFrames = 0;     // frames that failed their CRC or framing
  int incompleteFiles = 0;  // end of file with size, MD5 or CRC not matching the header

 private:
  struct Fault {
    PanelFault kind;
    uint8_t command;
    int first, last, param;
  };
  struct Reply {
    std::vector<uint8_t> bytes;
    uint64_t readyAt;  // microseconds of the clock
  };
  // When a reply made now is ready: the configured latency from now.
  uint64_t ReadyAt();
  void Handle(uint8_t command, const uint8_t* payload, size_t size);
  void Answer(std::vector<uint8_t> reply, const Fault* fault);
  const Fault* FaultFor(uint8_t command, int occurrence) const;

  LinkClock& clock_;
  PanelConfig config_;
  bool open_ = false;
  bool stalled_ = false;
  std::vector<uint8_t> rx_;
  std::deque<Reply> replies_;
  std::vector<Fault> faults_;
  std::map<uint8_t, int> seen_;
  // The file being received.
  bool receiving_ = false;
  std::string target_;
  uint32_t expectedSize_ = 0;
  uint8_t expectedMd5_[16] = {};
  uint16_t expectedCrc_ = 0;
  std::vector<uint8_t> data_;
};

}  // namespace kv::transfer::test
