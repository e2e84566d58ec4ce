// What the compile worker tells the user-interface thread. The worker posts events into
// its queue and never touches a window; the owner drains the queue on its own thread.
#pragma once
#include <string>

#include "common/posted_queue.h"
#include "editor/shell/editing_tables.h"

namespace kv::compiler {

enum class CompileEventKind {
  Progress,        // value: the progress bar's position 0..100
  Status,          // text: the progress dialog's status line
  End,             // value: the progress dialog's result (1 file stage reached, 2 errors)
  ClearOutput,     // the output pane's list is emptied
  ClearUsage,      // the usage table is emptied (its count set to 0)
  OutputLine,      // text: a line for the output pane
  ErrorLine,       // text and row: an error's pane line and the usage row appended with it
  ShowOutputPane,  // the output pane is shown when it is closed
  MessageBox,      // text, caption, value: the message box style (platform/dialog_service.h)
  DebugLog,        // text: a line for the debug log
  CurrentPage,     // value: the screen the editor shows after the compile
  StartSimulator,  // a successful compile asked for by the simulate command
  StartDownload,   // a successful compile asked for by the compile-and-download command
  Finished,        // the worker has ended (every ending); value: 1 success, 0 otherwise
};

struct CompileEvent {
  CompileEventKind kind = CompileEventKind::OutputLine;
  std::string text;
  int value = 0;
  std::string caption;
  UsageRow row{};  // ErrorLine only
};

using CompileEventQueue = PostedQueue<CompileEvent>;

}  // namespace kv::compiler
