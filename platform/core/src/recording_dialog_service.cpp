// The recording dialog service of tests.
#include "platform/recording_dialog_service.h"

#include <algorithm>

namespace kv {

// Takes the place of the current dialog service while it lives, answering calls from queues filled
// beforehand and recording each call with its answer. Answers are used up in order, and an empty
// queue leaves the default one. Queued answers that do not fit the dialog are noted in misuses_.
RecordingDialogService::RecordingDialogService() : previous_(&Dialogs()) { SetDialogService(this); }

RecordingDialogService::~RecordingDialogService() {
  // Restores the earlier service only if this one is still installed, so a later replacement
  // stays.
  if (&Dialogs() == this) SetDialogService(previous_);
}

void RecordingDialogService::QueueFiles(std::vector<std::string> paths, int filterIndex) {
  FileDialogResult result;
  // Queueing no paths stands for a cancelled dialog.
  result.accepted = !paths.empty();
  result.paths = std::move(paths);
  result.filterIndex = filterIndex;
  files_.push_back(std::move(result));
}

DialogButton RecordingDialogService::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  DialogButton answer = MessageBoxDefault(flags);
  if (!buttons_.empty()) {
    const DialogButton queued = buttons_.front();
    // The queued button is used up even when the box does not offer it; the default answer then
    // stands.
    buttons_.pop_front();
    const auto offered = MessageBoxButtons(flags);
    if (std::find(offered.begin(), offered.end(), queued) != offered.end()) {
      answer = queued;
    } else {
      misuses_.push_back("button " + std::to_string(int(queued)) + " queued for a box without it: \"" +
                         std::string(text) + "\"");
    }
  }
  messageBoxes_.push_back({std::string(text), std::string(caption), flags, answer});
  return answer;
}

FileDialogResult RecordingDialogService::FileDialog(const FileDialogRequest& request) {
  FileDialogCall call;
  call.request = request;
  // With "a" refused by acceptName and "b" accepted, a single call records "a" as refused and
  // returns "b". If the queue runs out first, the answer stays as constructed.
  while (!files_.empty()) {
    FileDialogResult queued = std::move(files_.front());
    files_.pop_front();
    if (queued.accepted && queued.paths.size() > 1 && !request.multiSelect)
      misuses_.push_back("several files queued for a dialog that takes one");
    if (queued.accepted && request.acceptName && !request.acceptName(queued.path())) {
      call.refusedNames.push_back(queued.path());
      continue;  // the dialog stays open for the next answer
    }
    call.answer = std::move(queued);
    break;
  }
  fileDialogs_.push_back(call);
  return call.answer;
}

ColorDialogResult RecordingDialogService::ColorDialog(const ColorDialogRequest& request) {
  ColorDialogCall call;
  call.request = request;
  if (!colors_.empty()) {
    // An entry without a colour keeps the default answer, yet is still removed from the queue.
    if (colors_.front()) call.answer = {true, *colors_.front()};
    colors_.pop_front();
  }
  colorDialogs_.push_back(call);
  return call.answer;
}

}  // namespace kv
