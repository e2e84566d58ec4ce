// Fuzzes what comes from outside the editor on the USB link: frames as the panel parses
// them (and the file header inside), and the replies the link reads after each piece.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "transfer/frame.h"
#include "transfer/usb_link.h"

namespace {

using namespace kv::transfer;

// Replies cut from the fuzz input: one length byte, then that many bytes.
class FuzzTransport : public PanelTransport {
 public:
  FuzzTransport(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  OpenResult Open() override { return {OpenStatus::Opened, {}}; }
  int Write(const uint8_t*, size_t size, int) override { return int(size); }
  int Read(uint8_t* out, size_t size, int) override {
    if (at_ >= size_) return -1;
    size_t n = data_[at_++] % 40;
    n = std::min(n, std::min(size, size_ - at_));
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return int(n);
  }
  bool Close() override { return true; }
  bool IsOpen() const override { return true; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class NoClock : public LinkClock {
 public:
  uint64_t NowUs() override { return 0; }
  void SleepUntilUs(uint64_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> rest(data, size);
  while (!rest.empty()) {
    const ParsedFrame f = ParseFrame(rest);
    if (f.status == FrameStatus::NeedMore) break;
    if (f.status == FrameStatus::Complete) {
      FileHeader header;
      ParseFileHeader(f.payload, header);
    }
    rest = rest.subspan(f.consumed);
  }
  Identity identity;
  ParseIdentity(data, int(size), identity);
  uint32_t freeKiB = 0;
  ParseFreeSpace(data, int(size), freeKiB);

  FuzzTransport transport(data, size);
  TransferRunState run;
  run.Start(1);
  NoClock clock;
  UsbLink link(transport, run, clock);
  uint8_t reply[260];
  int length = 0;
  link.ReadIdentity(reply, &length);
  std::vector<uint8_t> frame(1100, 0x55);
  link.SendFrame(true, frame.data(), frame.size(), reply, &length);
  link.FormatFlash(reply, &length);
  return 0;
}
