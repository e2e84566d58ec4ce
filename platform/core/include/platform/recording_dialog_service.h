// A dialog service for tests: it records every message box and file dialog asked for and
// answers with what the test queued, in order. With no answer queued a message box gives
// its default button and a file dialog is cancelled; a name the request's acceptName
// refuses keeps the dialog open, so the next queued answer is tried; an answer that is not one of the
// box's buttons is recorded as a misuse and the default button is given instead.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/dialog_service.h"

namespace kv {

class RecordingDialogService : public DialogService {
 public:
  struct MessageBoxCall {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    DialogButton answer = DialogButton::Ok;
  };
  struct FileDialogCall {
    FileDialogRequest request;
    FileDialogResult answer;
    std::vector<std::string> refusedNames;  // answers the request's acceptName turned down
  };

  // Installs itself as the service in use for its lifetime.
  RecordingDialogService();
  ~RecordingDialogService() override;

  void QueueButton(DialogButton button) { buttons_.push_back(button); }
  // A file dialog answer: chosen paths (empty: cancelled) and the type-list entry.
  void QueueFiles(std::vector<std::string> paths, int filterIndex = 0);
  void QueueCancel() { QueueFiles({}); }

  DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
  FileDialogResult FileDialog(const FileDialogRequest& request) override;

  const std::vector<MessageBoxCall>& messageBoxes() const { return messageBoxes_; }
  const std::vector<FileDialogCall>& fileDialogs() const { return fileDialogs_; }
  // Answers that did not fit the question asked (a button the box does not have).
  const std::vector<std::string>& misuses() const { return misuses_; }
  // Answers queued but never asked for.
  size_t unusedAnswers() const { return buttons_.size() + files_.size(); }

 private:
  std::deque<DialogButton> buttons_;
  std::deque<FileDialogResult> files_;
  std::vector<MessageBoxCall> messageBoxes_;
  std::vector<FileDialogCall> fileDialogs_;
  std::vector<std::string> misuses_;
  DialogService* previous_ = nullptr;
};

}  // namespace kv
