// The two transfer workers: the download worker and the flash-format worker. One runs at
// a time; each reports through the owner's event queue and ends by itself. The starter
// stores the worker's handle in the run state before the thread runs, so the worker's
// first poll already sees it; a stop request (RequestStop) is seen between frames.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "transfer/download.h"
#include "transfer/usb_link.h"

namespace kv::transfer {

struct FormatOptions {
  int modelIndex = 0;
  int screenCount = 0;
  bool clearAlarms = true;
  bool clearHistory = true;
  // Whether the owner's window still exists; the format answer goes to the main window
  // when it has gone meanwhile.
  std::function<bool()> ownerPresent = [] { return true; };
};

struct FormatOutcome {
  int result = kSendNothing;  // the format request's result; kSendNothing when not sent
  uint32_t freeKiB = 0;       // from the acknowledgement only
  std::string message;        // for the user
};

// The format worker's body: open, identify, format, report. Returns 1 when the format
// request was sent, 0 when the link or the identification failed or the owner had gone.
int FormatFlashWork(UsbLink& link, const FormatOptions& options, FormatOutcome& outcome);

// The message of a format answer: the free space in MB after an acknowledgement, else
// the failure with the free KiB shifted right by 10 bits.
std::string FormatMessage(int result, uint32_t freeKiB);

class TransferWorkers {
 public:
  explicit TransferWorkers(UsbLink& link) : link_(link) {}
  ~TransferWorkers();  // waits for a worker that still runs
  TransferWorkers(const TransferWorkers&) = delete;
  TransferWorkers& operator=(const TransferWorkers&) = delete;

  // Each starts its worker; false when one runs already. When no thread can be made the
  // std::system_error passes to the caller and the workers stay idle, so a later start
  // is not refused as busy.
  bool StartTransferThread(DownloadOptions options);
  bool StartFormatThread(FormatOptions options);
  void RequestStop() { link_.RunState().RequestStop(); }
  bool Running() const { return running_.load(); }
  void Join();

 private:
  bool Launch(std::function<void()> body);

  UsbLink& link_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int64_t nextHandle_ = 1;
};

}  // namespace kv::transfer
