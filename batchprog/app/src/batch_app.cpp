// The program's start: its dialog service, the USB panel, the dialog, the exit code.
#include "batchprog/batch_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batchprog/batch_dialogs.h"
#include "batchprog/batch_texts.h"
#include "platform/settings.h"
#include "platform/ui/qt_dialog_service.h"
#include "transfer/libusb_transport.h"

namespace kv::batch {

namespace {

// Message boxes of a headless start: written to the error stream, answered at once.
class HeadlessDialogs : public DialogService {
 public:
  DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override {
    // The views need not end in a null character, so both go out with an explicit length.
    std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
    return MessageBoxDefault(flags);
  }
  // An empty result stands for the answer, since nobody is there to choose a file.
  FileDialogResult FileDialog(const FileDialogRequest&) override { return {}; }
};

}  // namespace

// Only the exact value "1" counts; "true", "01" or an empty value starts the program with its
// window.
bool HeadlessStart() {
  const char* value = std::getenv(kHeadlessVariable);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

int RunLumbervex(bool headless) {
  QApplication::setApplicationDisplayName(QString::fromUtf8(text::kProgramName));
  ui::QtDialogService qtDialogs;
  HeadlessDialogs headlessDialogs;
  // The cast gives both branches the common base type. The service goes in before the dialog
  // exists, because OnInitDialog may already show a message box.
  SetDialogService(headless ? static_cast<DialogService*>(&headlessDialogs) : &qtDialogs);

  transfer::LibusbTransport transport;
  transfer::SystemClock clock;
  PackageBlock package;
  BatchOptions options;
  options.password = ArchivePassword();
  int code = 0;
  {
    BatchDownloadDialog dialog(package, transport, clock, options);
    dialog.SetHeadless(headless);
    dialog.DoModal();
    if (headless) {
      std::printf("caption: %s\nmodel: %d\n", dialog.Caption().c_str(), package.Model());
      for (const std::string& line : dialog.LogLines()) std::printf("log: %s\n", line.c_str());
      std::fflush(stdout);
    }
    // Read before the block ends and destroys the dialog; the enumerators' values are the exit
    // codes.
    code = int(dialog.Ending());
  }
  // Both services are locals of this function, so the global pointer must not outlive them.
  SetDialogService(nullptr);
  return code;
}

}  // namespace kv::batch
