// Message boxes, file dialogs and the colour dialog behind one service, so every question the suite asks the
// user can be answered by a test. The real service (Qt widgets) lives in platform/ui; tests
// install RecordingDialogService (platform/recording_dialog_service.h). Texts are UTF-8.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Message box style: one button set, one icon and the default button, combined with '|'.
// The values are those the system's message boxes used, so stored flags keep their meaning.
namespace mb {
inline constexpr unsigned kOk = 0x0;
inline constexpr unsigned kOkCancel = 0x1;
inline constexpr unsigned kAbortRetryIgnore = 0x2;
inline constexpr unsigned kYesNoCancel = 0x3;
inline constexpr unsigned kYesNo = 0x4;
inline constexpr unsigned kRetryCancel = 0x5;
inline constexpr unsigned kButtonMask = 0xF;
inline constexpr unsigned kIconError = 0x10;        // stop sign
inline constexpr unsigned kIconQuestion = 0x20;
inline constexpr unsigned kIconExclamation = 0x30;  // warning
inline constexpr unsigned kIconInformation = 0x40;
inline constexpr unsigned kIconMask = 0xF0;
inline constexpr unsigned kDefaultButton2 = 0x100;
inline constexpr unsigned kDefaultButton3 = 0x200;
inline constexpr unsigned kDefaultMask = 0xF00;
}  // namespace mb

// The button that closed a message box.
enum class DialogButton { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The buttons of a style, left to right ("kYesNoCancel" gives Yes, No, Cancel).
std::vector<DialogButton> MessageBoxButtons(unsigned flags);
// The button Enter presses: the first, or the second or third when the style says so.
DialogButton MessageBoxDefault(unsigned flags);

// One entry of a file dialog's type list: "QV HMI(*.qvhmi;*.glo)" with its patterns.
struct FileFilter {
  std::string label;
  std::vector<std::string> patterns;  // "*.qvhmi", "*.glo"
};
// Splits a filter written as the system writes it, "label|patterns|label|patterns||".
std::vector<FileFilter> ParseFileFilter(std::string_view filter);

struct FileDialogRequest {
  enum class Kind { Open, Save, Folder };
  Kind kind = Kind::Open;
  std::string title;            // empty: the platform's own title
  std::string initialFolder;
  std::string fileName;         // initial name in the name field
  std::string defaultExtension; // ".qvhmi": added to a typed name without an extension
  std::string filter;           // "label|patterns||", see ParseFileFilter
  bool multiSelect = false;     // open dialogs only
  bool overwritePrompt = false; // save dialogs: ask before choosing an existing file
  // Checked before the dialog closes with a name; false keeps the dialog open (a save
  // dialog that saves on its own uses this). Empty accepts every name.
  std::function<bool(const std::string& path)> acceptName;
};

struct FileDialogResult {
  bool accepted = false;
  std::vector<std::string> paths;  // one path unless multiSelect; a folder for Kind::Folder
  int filterIndex = 0;             // the type-list entry in use, from 0
  const std::string& path() const {
    static const std::string none;
    return paths.empty() ? none : paths.front();
  }
};

// The colour dialog: colours are 0x00BBGGRR (red in the low byte).
struct ColorDialogRequest {
  std::optional<std::uint32_t> initial;  // none: the dialog's own first colour
  bool fullOpen = false;                 // the custom colour area shown from the start
};

struct ColorDialogResult {
  bool accepted = false;
  std::uint32_t color = 0;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  virtual FileDialogResult FileDialog(const FileDialogRequest& request) = 0;
  // Default: cancelled (a program without a user interface chooses no colour).
  virtual ColorDialogResult ColorDialog(const ColorDialogRequest& request) {
    (void)request;
    return {};
  }
};

// The service in use. Until one is installed, a service that asks nobody answers: message
// boxes give their default button, file and colour dialogs are cancelled (so a program without a
// user interface never blocks).
DialogService& Dialogs();
// Installs a service (not owned; null restores the one that asks nobody).
void SetDialogService(DialogService* service);

}  // namespace kv
