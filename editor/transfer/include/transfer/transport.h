// The byte pipe to a panel: open, bulk write, bulk read, close. The libusb device and the
// emulated panel of the tests both fill this one interface, so the link and the download
// above it never know which side they talk to. Time goes through LinkClock for the same
// reason: tests run the protocol's pauses and time-outs on a clock they step themselves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::transfer {

// The panel's USB identity and its two bulk endpoints.
constexpr uint16_t kPanelVendorId = 0x05AC;
constexpr uint16_t kPanelProductId = 0x8888;
constexpr int kPanelConfiguration = 1;
constexpr int kPanelInterface = 0;
constexpr uint8_t kEndpointOut = 0x03;
constexpr uint8_t kEndpointIn = 0x81;

enum class OpenStatus {
  Opened,        // a panel is open, configuration set and interface claimed
  NotFound,      // no device with the panel's vendor and product id
  NoPermission,  // a panel is attached but this user may not open it
  Busy,          // a panel is attached but another program holds its interface
};

struct OpenResult {
  OpenStatus status = OpenStatus::NotFound;
  std::string message;  // for the user, empty when opened
};

class PanelTransport {
 public:
  virtual ~PanelTransport() = default;
  virtual OpenResult Open() = 0;
  // Returns the bytes written, or a negative value when the write failed.
  virtual int Write(const uint8_t* data, size_t size, int timeoutMs) = 0;
  // Returns the bytes read (at most size); 0 or negative when nothing came in time.
  virtual int Read(uint8_t* data, size_t size, int timeoutMs) = 0;
  // Releases the device; true when it is closed afterwards.
  virtual bool Close() = 0;
  virtual bool IsOpen() const = 0;
};

// Monotonic time for the protocol's pauses and time-outs. A pause is a deadline: it ends
// at a point in time, so work done between setting it and waiting for it counts toward it
// and a late wake-up does not push the points after it.
class LinkClock {
 public:
  virtual ~LinkClock() = default;
  // Microseconds since an arbitrary start; never goes back.
  virtual uint64_t NowUs() = 0;
  // Returns once NowUs() has reached `deadlineUs` (at once when it has passed).
  virtual void SleepUntilUs(uint64_t deadlineUs) = 0;

  uint64_t NowMs() { return NowUs() / 1000; }
  uint64_t DeadlineAfterMs(int ms) { return NowUs() + (ms > 0 ? uint64_t(ms) * 1000 : 0); }
  void SleepMs(int ms) {
    if (ms > 0) SleepUntilUs(DeadlineAfterMs(ms));
  }
};

// The steady clock of the process, sleeping for real.
class SystemClock : public LinkClock {
 public:
  uint64_t NowUs() override;
  void SleepUntilUs(uint64_t deadlineUs) override;
};

}  // namespace kv::transfer
