// Messages a transfer worker posts to its owner (the download dialog, a test, a batch
// program): log lines, progress of the whole download and of one file, and the result.
// The owner takes them on its own thread; the worker never touches the owner's state.
#pragma once
#include <cstdint>
#include <string>

#include "common/posted_queue.h"

namespace kv::transfer {

enum class TransferEventKind {
  Log,             // text: one log line
  DebugLog,        // text: one line for the debug log
  Message,         // text: a message the owner shows in a box
  TotalProgress,   // value: position 0..100 (-1 unchanged); text: percent text ("" unchanged)
  FileProgress,    // range: file bar range (-1 unchanged); value: position; text: percent text
  RestoreIdle,     // the owner's controls go back to idle
  ButtonsEnabled,  // value: 1 release Download/Close/Format, 0 lock them with Stop
  FormatCounter,   // value: 1 start, 0 stop the format counter
  DownloadDone,    // result: DownloadStatus; text: its description
  FormatDone,      // result: the format request's result; value: free KiB; text: the message
};

struct TransferEvent {
  TransferEvent() = default;
  explicit TransferEvent(TransferEventKind k, std::string t = {}, int64_t v = -1)
      : kind(k), text(std::move(t)), value(v) {}

  TransferEventKind kind = TransferEventKind::Log;
  std::string text;
  int64_t value = -1;
  int64_t range = -1;
  int result = 0;
};

// The worker's queue to its owner.
using EventQueue = kv::PostedQueue<TransferEvent>;

}  // namespace kv::transfer
