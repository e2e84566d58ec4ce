// The download and flash-format workers.
#include "transfer/workers.h"

#include <cstdio>
#include <cstring>

#include "transfer/frame.h"
#include "transfer/panel_models.h"

namespace kv::transfer {

std::string FormatMessage(int result, uint32_t freeKiB) {
  char text[160];
  if (result == kSendDone)
    std::snprintf(text, sizeof text, "格式化flash成功！请下载工程！\r\n\r\n剩余空间：%4.2f MB", freeKiB / 1024.0);
  else
    std::snprintf(text, sizeof text, "格式化flash失败！请稍后重试！\r\n\r\n剩余空间：%d", int(freeKiB >> 10));
  return text;
}

// Returns 1 when the format request was made and the owner was still there at the end. Whether the
// flash was formatted stands in outcome.result, since a refused or timed-out request also gets
// that far.
int FormatFlashWork(UsbLink& link, const FormatOptions& options, FormatOutcome& outcome) {
  TransferRunState& run = link.RunState();
  // The owner may go away while the worker runs, so its presence is asked again at every use
  // instead of once at the start.
  auto buttons = [&](bool enable) {
    if (!options.ownerPresent()) return;
    TransferEvent e(TransferEventKind::ButtonsEnabled);
    e.value = enable ? 1 : 0;
    link.Post(std::move(e));
  };
  // Every end: run state idle, buttons released, device closed.
  auto end = [&](int value) {
    // From here on SendFrame sends nothing, so whatever the panel is to receive must go out before
    // end is called.
    run.RequestStop();
    buttons(true);
    link.CloseDevice();
    TransferEvent e(TransferEventKind::FormatDone, outcome.message);
    e.result = outcome.result;
    e.value = outcome.freeKiB;
    link.Post(std::move(e));
    return value;
  };
  uint8_t reply[260] = {};
  if (link.OpenPanelLink().status != OpenStatus::Opened) {
    // OpenPanelLink has already posted the reason, so the final event carries no second text.
    outcome.message = "";
    return end(0);
  }
  const int m = options.modelIndex;
  link.SendConnect(options.screenCount, HardwareCode3A(m), options.clearAlarms, options.clearHistory);
  link.Log("正在连接HMI，请稍后...");
  int length = 0;
  // A 3A panel answers the first request; silence or an unreadable answer leads to a second one
  // with the 5A code. A stop gives 0 and asks no second time.
  if (link.ReadIdentity(reply, &length) == -1) {
    link.SendConnect(options.screenCount, HardwareCode5A(m), options.clearAlarms, options.clearHistory);
    std::memset(reply, 0, sizeof reply);
    if (link.ReadIdentity(reply, &length) == -1) {
      link.Log("获取型号失败！");
      return end(0);
    }
  }
  link.Log("连接成功！");
  if (options.ownerPresent()) {
    buttons(false);
    TransferEvent counter(TransferEventKind::FormatCounter);
    counter.value = 1;
    link.Post(std::move(counter));
  }
  std::memset(reply, 0, sizeof reply);
  int replyLength = 0;
  // The buffer is cleared before the request, so without an acknowledgement the free
  // space reads 0 rather than bytes of the identification.
  outcome.result = link.FormatFlash(reply, &replyLength);
  // A reply that was acknowledged but holds no readable free space counts as 0.
  if (outcome.result == kSendDone && !ParseFreeSpace(reply, replyLength, outcome.freeKiB)) outcome.freeKiB = 0;
  // The owner can have gone while the acknowledgement was awaited, so the events meant for it are
  // skipped.
  if (!options.ownerPresent()) {
    outcome.message = "格式化flash失败！请稍后重试！\r\n\nr\nfailed pointer pDownload.";
    return end(0);
  }
  TransferEvent counter(TransferEventKind::FormatCounter);
  counter.value = 0;
  link.Post(std::move(counter));
  outcome.message = FormatMessage(outcome.result, outcome.freeKiB);
  return end(1);
}

// The worker uses this object and its link, so it must have ended before they go. Join asks for no
// stop; it waits until the body returns.
TransferWorkers::~TransferWorkers() { Join(); }

void TransferWorkers::Join() {
  if (thread_.joinable()) thread_.join();
}

// Returns false while a worker runs. The join is needed even after the last one has finished,
// since assigning to a thread that is still joinable ends the program.
bool TransferWorkers::Launch(std::function<void()> body) {
  if (running_.exchange(true)) return false;
  Join();
  // The handle is in the run state before the worker can make its first poll.
  link_.RunState().Start(nextHandle_++);
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      running_.store(false);
    });
  } catch (...) {
    // No worker runs: the next start must not be refused as busy.
    link_.RunState().RequestStop();
    running_.store(false);
    throw;
  }
  return true;
}

bool TransferWorkers::StartTransferThread(DownloadOptions options) {
  // The options move into the worker, which outlives this call.
  return Launch([this, options = std::move(options)] {
    link_.Log("正在尝试连接HMI...");
    DownloadProject(link_, options);
  });
}

bool TransferWorkers::StartFormatThread(FormatOptions options) {
  return Launch([this, options = std::move(options)] {
    // The outcome ends with the worker; the owner gets its contents through the FormatDone event.
    FormatOutcome outcome;
    FormatFlashWork(link_, options, outcome);
  });
}

}  // namespace kv::transfer
