// The minimum and maximum check of the graphs' pages.
#include "pages/graphs/range_entry.h"

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "platform/dialog_service.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

namespace {

void FocusAllOf(ui::Dialog& page, int edit) {
  DialogEditField field(page, edit);
  field.Focus();
  field.Select(0, -1);
}

double RangeNumber(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

// Checks the side the caller asks for, then its partner, then their order, and stops at the first
// refusal, which the user has been shown by the time false comes back. accepted takes the side's
// own text only on success and is left untouched otherwise.
bool CheckRangeEntry(ui::Dialog& page, int dataType, const RangeEntry& range, bool isMin, std::string* accepted) {
  const int own = isMin ? range.minEdit : range.maxEdit;
  const int partner = isMin ? range.maxEdit : range.minEdit;
  const char* ownName = isMin ? range.minName : range.maxName;
  const char* partnerName = isMin ? range.maxName : range.minName;
  const std::string text = gbk::FromUtf8(page.ItemText(own));
  // An empty own field gets its message here; an empty partner is left to CheckNumberEntry below,
  // whose empty result means refused.
  if (text.empty()) {
    Dialogs().MessageBox(std::string("请输入一正确数给下列项目：\n\n") + ownName,
                         isMin ? range.emptyMinCaption : range.caption, mb::kOk | mb::kIconError);
    FocusAllOf(page, own);
    return false;
  }
  DialogEditField ownField(page, own);
  if (CheckNumberEntry(dataType, text, ownName, &ownField).empty()) {
    FocusAllOf(page, own);
    return false;
  }
  const std::string partnerText = gbk::FromUtf8(page.ItemText(partner));
  DialogEditField partnerField(page, partner);
  if (CheckNumberEntry(dataType, partnerText, partnerName, &partnerField).empty()) {
    FocusAllOf(page, partner);
    return false;
  }
  // With isMin false, text "50" and partnerText "100" give minimum 100 and maximum 50, which is
  // refused; equal ends pass.
  const double minimum = RangeNumber(isMin ? text : partnerText), maximum = RangeNumber(isMin ? partnerText : text);
  if (minimum > maximum) {
    Dialogs().MessageBox(range.minAboveMax, range.caption, mb::kOk | mb::kIconError);
    // The focus goes to the minimum even when the maximum was the side being checked.
    FocusAllOf(page, range.minEdit);
    return false;
  }
  *accepted = text;
  return true;
}

}  // namespace kv::pages
