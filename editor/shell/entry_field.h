// The edit field whose text a check refused: the checks put the focus back on it and set
// its selection or text. Dialog code adapts its edit control to this; the checks accept a
// null field and then only show their message.
#pragma once
#include <string_view>

namespace kv {

class EntryField {
 public:
  virtual ~EntryField() = default;
  virtual void Focus() = 0;
  // Characters start .. end - 1 selected; (0, -1) selects everything, (-1, 0) removes the
  // selection.
  virtual void Select(int start, int end) = 0;
  // Replaces the field's text (ASCII digits only, as the checks write it).
  virtual void SetText(std::string_view text) = 0;
};

}  // namespace kv
