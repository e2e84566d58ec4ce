// The panel's libusb device. A device that matches but cannot be opened or claimed is
// passed over; when no device qualifies the reason of the best candidate is reported, so
// a user who lacks the access right or has another program holding the panel is told so.
#include "transfer/libusb_transport.h"

#include <usb.h>

#include <cerrno>
#include <climits>

namespace kv::transfer {

const char* const kNoPanelMessage =
    "USB通信口未连接或未被识别！\r\n\r\n解决办法：\r\n1.检查电脑系统USB驱动是否安装(参考帮助文档).\r\n"
    "2.检查HMI电源、下载线是否插好;\r\n3.将HMI电源线下载线重新拔插、或重新启动计算机再试.";

namespace {
const char* const kNoPermissionMessage =
    "已找到HMI，但当前用户无权访问该USB设备。\r\n\r\n解决办法：\r\n"
    "以管理员身份运行程序文件夹中的 USB/Faldrin /s（为USB设备 05ac:8888 安装udev访问规则），"
    "然后重新拔插下载线再试.";
const char* const kBusyMessage =
    "已找到HMI，但其USB接口正被其他程序占用。\r\n\r\n解决办法：\r\n"
    "关闭其他正在访问HMI的下载程序后再试.";

bool IsPermissionError(int code) { return code == -EACCES || code == -EPERM; }
}  // namespace

LibusbTransport::~LibusbTransport() { Close(); }

OpenResult LibusbTransport::Open() {
  if (handle_) return {OpenStatus::Opened, {}};
  usb_init();
  usb_find_busses();
  usb_find_devices();
  OpenStatus reason = OpenStatus::NotFound;
  for (usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
    for (struct usb_device* dev = bus->devices; dev; dev = dev->next) {
      if (dev->descriptor.idVendor != kPanelVendorId || dev->descriptor.idProduct != kPanelProductId)
        continue;
      errno = 0;
      usb_dev_handle* h = usb_open(dev);
      if (!h) {
        if (errno == EACCES || errno == EPERM) reason = OpenStatus::NoPermission;
        continue;
      }
      const int conf = usb_set_configuration(h, kPanelConfiguration);
      const int claim = usb_claim_interface(h, kPanelInterface);
      if (claim < 0) {
        reason = claim == -EBUSY ? OpenStatus::Busy
                 : IsPermissionError(claim) ? OpenStatus::NoPermission : reason;
        usb_close(h);
        continue;
      }
      if (IsPermissionError(conf)) {
        usb_release_interface(h, kPanelInterface);
        usb_close(h);
        reason = OpenStatus::NoPermission;
        continue;
      }
      handle_ = h;
      return {OpenStatus::Opened, {}};
    }
  }
  switch (reason) {
    case OpenStatus::NoPermission: return {reason, kNoPermissionMessage};
    case OpenStatus::Busy: return {reason, kBusyMessage};
    default: return {OpenStatus::NotFound, kNoPanelMessage};
  }
}

int LibusbTransport::Write(const uint8_t* data, size_t size, int timeoutMs) {
  if (!handle_ || size > size_t(INT_MAX)) return -1;
  return usb_bulk_write(handle_, kEndpointOut, reinterpret_cast<char*>(const_cast<uint8_t*>(data)),
                        int(size), timeoutMs);
}

int LibusbTransport::Read(uint8_t* data, size_t size, int timeoutMs) {
  if (!handle_ || size > size_t(INT_MAX)) return -1;
  return usb_bulk_read(handle_, kEndpointIn, reinterpret_cast<char*>(data), int(size), timeoutMs);
}

bool LibusbTransport::Close() {
  if (!handle_) return true;
  usb_release_interface(handle_, kPanelInterface);
  // usb_close frees the handle whatever it answers: a failed close leaves nothing to use
  // again, and the next open looks for the panel afresh.
  const bool closed = usb_close(handle_) == 0;
  handle_ = nullptr;
  return closed;
}

}  // namespace kv::transfer
