// An edit control of a dialog as the entry checks' field (editor/shell/entry_field.h): the
// checks put the focus back on it, select its text or replace it.
#pragma once
#include <QLineEdit>

#include "editor/shell/entry_field.h"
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

}  // namespace kv
