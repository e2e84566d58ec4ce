// A dialog service for tests: it records every message box, file and colour dialog asked
// for and answers with what the test queued, in order. With no answer queued a message box
// gives its default button and a file or colour dialog is cancelled; a name the request's acceptName
// refuses keeps the dialog open, so the next queued answer is tried; an answer that is not one of the
// box's buttons is recorded as a misuse and the default button is given instead.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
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
  struct ColorDialogCall {
    ColorDialogRequest request;
    ColorDialogResult answer;
  };

  // Installs itself as the service in use for its lifetime.
  RecordingDialogService();
  ~RecordingDialogService() override;

  void QueueButton(DialogButton button) { buttons_.push_back(button); }
  // A file dialog answer: chosen paths (empty: cancelled) and the type-list entry.
  void QueueFiles(std::vector<std::string> paths, int filterIndex = 0);
  void QueueCancel() { QueueFiles({}); }
  // A colour dialog answer: the colour chosen (0x00BBGGRR), or none for Cancel.
  void QueueColor(std::optional<std::uint32_t> color) { colors_.push_back(color); }

  DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
  FileDialogResult FileDialog(const FileDialogRequest& request) override;
  ColorDialogResult ColorDialog(const ColorDialogRequest& request) override;

  const std::vector<MessageBoxCall>& messageBoxes() const { return messageBoxes_; }
  const std::vector<FileDialogCall>& fileDialogs() const { return fileDialogs_; }
  const std::vector<ColorDialogCall>& colorDialogs() const { return colorDialogs_; }
  // Answers that did not fit the question asked (a button the box does not have).
  const std::vector<std::string>& misuses() const { return misuses_; }
  // Answers queued but never asked for.
  size_t unusedAnswers() const { return buttons_.size() + files_.size() + colors_.size(); }

 private:
  std::deque<DialogButton> buttons_;
  std::deque<FileDialogResult> files_;
  std::deque<std::optional<std::uint32_t>> colors_;
  std::vector<MessageBoxCall> messageBoxes_;
  std::vector<FileDialogCall> fileDialogs_;
  std::vector<ColorDialogCall> colorDialogs_;
  std::vector<std::string> misuses_;
  DialogService* previous_ = nullptr;
};

}  // namespace kv
