// The check of a minimum and maximum pair of a graph's pages (a pen's range, an axis's
// range), of the minimum or of the maximum edit: the text checked must be a number, the
// other edit's too, and the minimum may not lie above the maximum (equal passes). A refusal
// shows its box, puts the focus on the edit at fault with its text selected and returns
// false; a pass gives the checked text as typed.
#pragma once
#include <string>

namespace kv::ui {
class Dialog;
}

namespace kv::pages {

struct RangeEntry {
  int minEdit, maxEdit;
  const char* minName;      // the field names in the boxes, "最小值" or "Y轴-最小值"
  const char* maxName;
  const char* caption;      // the boxes' caption
  const char* emptyMinCaption;  // the caption of the empty-minimum box
  const char* minAboveMax;  // the box when the minimum lies above the maximum
};

// `isMin`: the minimum edit is checked (the maximum one as its partner), else the maximum.
bool CheckRangeEntry(ui::Dialog& page, int dataType, const RangeEntry& range, bool isMin, std::string* accepted);

}  // namespace kv::pages
