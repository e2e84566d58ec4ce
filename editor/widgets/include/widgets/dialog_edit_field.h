// An edit control of a dialog as the entry checks' field (editor/shell/entry_field.h): the
// checks put the focus back on it, select its text or replace it. Beside it, the check of
// a name typed into such a control that the project's lists cannot store.
#pragma once
#include <string>
#include <string_view>

#include <QLineEdit>

#include "editor/shell/entry_field.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/dialog.h"

namespace kv {

class DialogEditField : public EntryField {
 public:
  DialogEditField(kv::ui::Dialog& dialog, int id) : dialog_(dialog), id_(id) {}
  void Focus() override { dialog_.FocusItem(id_); }
  void Select(int start, int end) override {
    auto* edit = dialog_.ItemAs<QLineEdit>(id_);
    if (edit == nullptr) return;
    if (start < 0) {
      edit->deselect();
      return;
    }
    const int length = int(edit->text().size());
    const int last = end < 0 || end > length ? length : end;
    edit->setSelection(start, last - start);
  }
  void SetText(std::string_view text) override { dialog_.SetItemText(id_, text); }

 private:
  kv::ui::Dialog& dialog_;
  int id_;
};

// A name in the edit `id` of `dialog` holding "<" or a double quote, which the project's
// lists cannot store: shows `message`, leaves the text before the first of them in the
// edit, focused with the caret at its end, and gives true; false for a name without them.
inline bool CutNameAtIllegalCharacter(kv::ui::Dialog& dialog, int id, std::string_view message) {
  const std::string name = dialog.ItemText(id);
  const size_t bad = name.find_first_of("<\"");
  if (bad == std::string::npos) return false;
  ShowShellMessage(message, mb::kOk | mb::kIconExclamation);
  const std::string kept = name.substr(0, bad);
  dialog.SetItemText(id, kept);
  dialog.FocusItem(id);
  if (auto* edit = dialog.ItemAs<QLineEdit>(id)) edit->setCursorPosition(int(QString::fromStdString(kept).size()));
  return true;
}

}  // namespace kv
