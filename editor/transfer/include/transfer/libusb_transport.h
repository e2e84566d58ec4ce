// The real panel on the USB bus, through libusb's 0.1 interface.
#pragma once
#include "transfer/transport.h"

struct usb_dev_handle;

namespace kv::transfer {

// The message shown when no panel is attached or recognised.
extern const char* const kNoPanelMessage;

class LibusbTransport : public PanelTransport {
 public:
  LibusbTransport() = default;
  ~LibusbTransport() override;
  LibusbTransport(const LibusbTransport&) = delete;
  LibusbTransport& operator=(const LibusbTransport&) = delete;

  // Walks every bus and device in order; the first device with the panel's vendor and
  // product id that opens, takes configuration 1 and gives interface 0 becomes the panel.
  OpenResult Open() override;
  int Write(const uint8_t* data, size_t size, int timeoutMs) override;
  int Read(uint8_t* data, size_t size, int timeoutMs) override;
  bool Close() override;
  bool IsOpen() const override { return handle_ != nullptr; }

 private:
  usb_dev_handle* handle_ = nullptr;
};

}  // namespace kv::transfer
