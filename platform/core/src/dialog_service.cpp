// The dialog service in use, the one that asks nobody, and the style and filter helpers.
#include "platform/dialog_service.h"

#include <atomic>

namespace kv {

// Turns message box flags and file filter strings into buttons and patterns, and holds the dialog
// service that callers reach through Dialogs(). MessageBoxDefault picks from the list built here,
// so a default is one of the box's own buttons. Until SetDialogService installs another service, a
// built-in one answers with that default and an empty file result, showing nothing.
std::vector<DialogButton> MessageBoxButtons(unsigned flags) {
  using B = DialogButton;
  switch (flags & mb::kButtonMask) {
    case mb::kOkCancel: return {B::Ok, B::Cancel};
    case mb::kAbortRetryIgnore: return {B::Abort, B::Retry, B::Ignore};
    case mb::kYesNoCancel: return {B::Yes, B::No, B::Cancel};
    case mb::kYesNo: return {B::Yes, B::No};
    case mb::kRetryCancel: return {B::Retry, B::Cancel};
    default: return {B::Ok};
  }
}

DialogButton MessageBoxDefault(unsigned flags) {
  const auto buttons = MessageBoxButtons(flags);
  size_t index = (flags & mb::kDefaultMask) == mb::kDefaultButton2 ? 1
                 : (flags & mb::kDefaultMask) == mb::kDefaultButton3 ? 2
                                                                     : 0;
  // kYesNo with kDefaultButton3 asks for index 2 of two buttons and so falls back to the first,
  // Yes.
  return index < buttons.size() ? buttons[index] : buttons.front();
}

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start < filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> filters;
  // Parts pair up as label and patterns, and a label without a partner is dropped: "Text|*.txt||"
  // splits into "Text", "*.txt" and "", which gives one filter.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;  // the closing "||"
    FileFilter f;
    f.label = std::string(parts[i]);
    std::string_view patterns = parts[i + 1];
    size_t p = 0;
    while (p <= patterns.size()) {
      size_t semi = patterns.find(';', p);
      if (semi == std::string_view::npos) semi = patterns.size();
      std::string_view one = patterns.substr(p, semi - p);
      while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
      while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
      if (!one.empty()) f.patterns.emplace_back(one);
      p = semi + 1;
    }
    filters.push_back(std::move(f));
  }
  return filters;
}

namespace {

class NobodyDialogService : public DialogService {
 public:
  DialogButton MessageBox(std::string_view, std::string_view, unsigned flags) override {
    return MessageBoxDefault(flags);
  }
  FileDialogResult FileDialog(const FileDialogRequest&) override { return {}; }
};

NobodyDialogService gNobody;
// Dialogs() dereferences this unchecked, so SetDialogService swaps a null for gNobody. The service
// is not owned and must be replaced before it is destroyed.
std::atomic<DialogService*> gService{&gNobody};

}  // namespace

DialogService& Dialogs() { return *gService.load(); }
void SetDialogService(DialogService* service) { gService.store(service ? service : &gNobody); }

}  // namespace kv
