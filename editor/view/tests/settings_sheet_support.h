// What the tests of the panel settings sheets share: running a sheet the program opens
// with the test's steps on it, and the messages shown since a point.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QLineEdit>

#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "tests/support/input_events.h"
#include "view_support.h"

namespace kv::test {

// Runs `open` and, on the property sheet of `pages` pages it shows, `act`; a sheet still
// open afterwards is cancelled, any other window ended. False when no such sheet opened.
inline bool RunSettingsSheet(const std::function<void()>& open, int pages,
                             const std::function<void(ui::PropertySheet&)>& act) {
  bool opened = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
    if (sheet == nullptr || sheet->PageCount() != pages) {
      if (auto* d = dynamic_cast<ui::Dialog*>(window)) d->EndDialog(ui::kIdCancel);
      return;
    }
    opened = true;
    act(*sheet);
    if (sheet->InModalLoop()) sheet->Click(ui::kIdCancel);
  });
  open();
  return opened;
}

// The address libraries, which check the links' addresses, into the editor's program folder.
inline void CopyAddressLibraries(const Editor& e) {
  for (const char* library : {"Valdrex.so", "Corvane.so"})
    if (std::filesystem::exists(std::filesystem::path(KV_PROGRAM_DIR) / library))
      std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / library, e.program.path() / library);
}

// "systemPara.dat" as the compile builds it from the open project's tables with `sheets`
// pages; `error` says what failed ("" when nothing did).
std::array<uint8_t, 1024> CompiledSystemPara(int sheets, std::string* error);
// The open project's compiled HistoryFile.dat.
std::vector<uint8_t> CompiledHistoryFile(int sheets, std::string* error);
// "recipeFile.dat" as the compile builds it from the open project's tables.
std::vector<uint8_t> CompiledRecipeFile(int sheets, std::string* error);

// The texts of the message boxes shown after the first `first`.
// Types `text` (letters and digits) into the edit `id` of `d` as the keyboard does, after a
// click into it has put the caret there and every character before selected.
inline void TypeInto(ui::Dialog& d, int id, const std::string& text) {
  auto* edit = d.ItemAs<QLineEdit>(id);
  if (edit == nullptr) return;
  MouseClick(edit, edit->rect().center());
  edit->selectAll();
  for (const char c : text) {
    const bool digit = c >= '0' && c <= '9';
    const int key = digit ? Qt::Key_0 + (c - '0') : Qt::Key_A + ((c | 0x20) - 'a');
    KeyPress(edit, key, {}, QString(QChar(c)));
  }
}

inline std::vector<std::string> MessagesSince(const Editor& e, size_t first) {
  const std::vector<std::string> all = e.Messages();
  return {all.begin() + std::ptrdiff_t(std::min(first, all.size())), all.end()};
}

}  // namespace kv::test
