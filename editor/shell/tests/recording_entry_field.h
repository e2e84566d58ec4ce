// An edit field for the checks' tests: remembers focus, selection and text changes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "editor/shell/entry_field.h"

namespace kv::test {

class RecordingEntryField : public EntryField {
 public:
  void Focus() override { ++focused; }
  void Select(int start, int end) override { selections.push_back({start, end}); }
  void SetText(std::string_view t) override { text = t; ++textChanges; }

  struct Selection {
    int start, end;
    bool operator==(const Selection&) const = default;
  };
  int focused = 0;
  int textChanges = 0;
  std::string text;
  std::vector<Selection> selections;
};

}  // namespace kv::test
