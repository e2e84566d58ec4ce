// The scaling and range of the numeric advanced pages.
#include "pages/numbers/scale_range_page.h"

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "platform/dialog_service.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

// Runs the scaling and range controls of an advanced page; control ids, line numbers, slots and
// captions all come in through ids_. The check boxes decide what is visible and whether the limit
// edits hold constants or addresses. CheckValues copies accepted texts into the text members and
// leaves its verdict in result_, while CheckAddresses handles variable limits. A derived page has
// to fill its check boxes and members before it calls LoadScaleRange, which reads both.
ScaleRangePage::ScaleRangePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                               std::span<const PageLine> lines, std::span<const PageCheck> checks,
                               std::span<const AddressField> addresses, const ScaleRangeIds& ids)
    : PartPage(std::move(dialogTemplate), image, lines, checks, addresses), ids_(ids) {
  OnCommand(ids_.scaling, [this] { OnScaling(); });
  OnCommand(ids_.range, [this] { OnRange(); });
  OnCommand(ids_.variable, [this] { OnVariableRange(); });
}

void ScaleRangePage::LoadScaleRange() {
  SetItemText(ids_.gain, gbk::ToUtf8(TextMember(kGain)));
  SetItemText(ids_.offset, gbk::ToUtf8(TextMember(kOffset)));
  // Variable limits are left to OnRange below, which goes on to OnVariableRange when the range is
  // on; constants written here would stand where addresses belong.
  if (ItemCheck(ids_.variable) == 0) {
    SetItemText(ids_.low, gbk::ToUtf8(TextMember(kLowLimit)));
    SetItemText(ids_.high, gbk::ToUtf8(TextMember(kHighLimit)));
  }
  OnScaling();
  OnRange();
}

void ScaleRangePage::OnScaling() {
  for (int id : ids_.scaleControls) ShowItem(id, ItemCheck(ids_.scaling) != 0);
}

void ScaleRangePage::RefreshScaling() {
  ShowItem(ids_.scaling, true);
  OnScaling();
}

void ScaleRangePage::OnRange() {
  const bool on = ItemCheck(ids_.range) != 0;
  for (int id : ids_.rangeControls) ShowItem(id, on);
  // The keypads are handled apart from rangeControls because they also depend on the variable box.
  // Turning the range on with constant limits reloads both limit edits and empties both slots.
  if (on) {
    OnVariableRange();
    return;
  }
  ShowItem(ids_.lowKeypad, false);
  ShowItem(ids_.highKeypad, false);
}

void ScaleRangePage::OnVariableRange() {
  const bool on = ItemCheck(ids_.variable) != 0;
  ShowItem(ids_.lowKeypad, on && ItemCheck(ids_.range) != 0);
  ShowItem(ids_.highKeypad, on && ItemCheck(ids_.range) != 0);
  if (on) {
    // The addresses the part holds, not the ones last entered on the keypad.
    const parts::PartPropertyImage& lines = Image();
    for (const auto& [edit, first] : {std::pair{ids_.low, ids_.lowLine}, std::pair{ids_.high, ids_.highLine}}) {
      const size_t n = size_t(first);
      SetItemText(edit, gbk::ToUtf8(FormatAddressText(LineValue(lines[n]), LineValue(lines[n + 1]),
                                                      LineValue(lines[n + 2]), lines[n + 3], lines[n + 4],
                                                      project::OpenProjectLinkRecords())));
    }
    return;
  }
  SetItemText(ids_.low, gbk::ToUtf8(TextMember(kLowLimit)));
  SetItemText(ids_.high, gbk::ToUtf8(TextMember(kHighLimit)));
  // Only the slots are emptied; the image keeps its lines, so ticking the box again brings the old
  // addresses back.
  ClearAddressSlot(ids_.lowSlot);
  ClearAddressSlot(ids_.highSlot);
}

void ScaleRangePage::SetDefaultLimits(const std::string& low, const std::string& high) {
  SetTextMember(kLowLimit, low);
  SetTextMember(kHighLimit, high);
  // The members take the new limits even while the edits show addresses, so going back to
  // constants shows these values.
  if (ItemCheck(ids_.variable) != 0) return;
  SetItemText(ids_.low, low);
  SetItemText(ids_.high, high);
}

void ScaleRangePage::CheckScale(int edit, int member, int refused, const char* label) {
  // With scaling off the edit is not read, and the member keeps its stored text.
  if (ItemCheck(ids_.scaling) == 0) {
    result_ = kPassed;
    return;
  }
  const std::string text = gbk::FromUtf8(ItemText(edit));
  if (!text.empty() && (IsIntegerText(text) || IsRealNumberText(text))) {
    SetTextMember(member, text);
    result_ = kPassed;
    return;
  }
  result_ = refused;
  // A non-null badOffsetCaption selects this path for the gain too: the typed text stays for
  // correction. Without it, or for an empty edit, the edit becomes 0 and is refused this once; the
  // next check accepts that 0.
  if (!text.empty() && ids_.badOffsetCaption != nullptr) {
    Dialogs().MessageBox(std::string("数值输入有误:\n\n") + label,
                         edit == ids_.offset ? ids_.badOffsetCaption : ids_.scaleCaption, mb::kOk | mb::kIconExclamation);
    FocusAndSelect(edit);
    return;
  }
  SetItemText(edit, "0");
  FocusAndSelect(edit);
  Dialogs().MessageBox(std::string("请输入一正确数给下列项目，否则自动设置为0：\n\n") + label, ids_.scaleCaption,
                       mb::kOk | mb::kIconError);
}

void ScaleRangePage::CheckGain() { CheckScale(ids_.gain, kGain, kGainRefused, "增益"); }
void ScaleRangePage::CheckOffset() { CheckScale(ids_.offset, kOffset, kOffsetRefused, "偏移量"); }

// Stops at the first refusal; members accepted before it stay changed on the page.
bool ScaleRangePage::CheckValues() {
  CheckGain();
  if (result_ == kGainRefused) return false;
  CheckOffset();
  if (result_ == kOffsetRefused) return false;
  CheckLowLimit();
  if (result_ == kLowRefused) return false;
  CheckHighLimit();
  return result_ != kHighRefused;
}

// The data type is chosen on the sheet's first page; -1 stands for no sheet or no such page.
int ScaleRangePage::DataType() const {
  ui::PropertySheet* sheet = Sheet();
  ui::PropertyPage* general = sheet != nullptr ? sheet->Page(0) : nullptr;
  return general != nullptr ? general->ItemSel(NumericLookPage::kIdDataType) : -1;
}

void ScaleRangePage::CheckLimit(bool high) {
  if (ItemCheck(ids_.range) == 0) {
    result_ = kPassed;
    return;
  }
  // Variable limits are checked in CheckAddresses. result_ is not touched, so within CheckValues
  // it still holds the pass from the offset.
  if (ItemCheck(ids_.variable) != 0) return;
  const int refused = high ? kHighRefused : kLowRefused;
  const int type = DataType();
  const int first = high ? ids_.high : ids_.low, second = high ? ids_.low : ids_.high;
  auto label = [this](int edit) { return edit == ids_.low ? ids_.lowLabel : ids_.highLabel; };
  if (ItemText(first).empty()) {
    result_ = refused;
    Dialogs().MessageBox(std::string("请输入一正确数给下列项目：\n\n") + label(first), ids_.limitCaption,
                         mb::kOk | mb::kIconError);
    FocusAndSelect(first);
    return;
  }
  std::string values[2];
  for (int i = 0; i < 2; ++i) {
    const int edit = i == 0 ? first : second;
    DialogEditField field(*this, edit);
    values[i] = CheckNumberEntry(type, gbk::FromUtf8(ItemText(edit)), label(edit), &field);
    if (values[i].empty()) {
      result_ = refused;
      FocusAndSelect(edit);
      return;
    }
  }
  // For the high limit values[0] is the high one, so the order is turned back here. A low of 100
  // with a high of 50 is refused already in the low check; equal limits pass.
  const double low = std::strtod((high ? values[1] : values[0]).c_str(), nullptr);
  const double top = std::strtod((high ? values[0] : values[1]).c_str(), nullptr);
  if (low > top) {
    result_ = refused;
    Dialogs().MessageBox("最小值大于最大值!", ids_.limitCaption, mb::kOk | mb::kIconError);
    FocusAndSelect(ids_.low);
    return;
  }
  SetTextMember(high ? kHighLimit : kLowLimit, gbk::FromUtf8(ItemText(first)));
  result_ = kPassed;
}

bool ScaleRangePage::CheckAddresses() {
  if (ItemCheck(ids_.range) != 0 && ItemCheck(ids_.variable) != 0) {
    const struct {
      int edit, slot;
      const char* label;
    } limits[] = {{ids_.low, ids_.lowSlot, ids_.lowAddressLabel}, {ids_.high, ids_.highSlot, ids_.highAddressLabel}};
    for (const auto& l : limits) {
      DialogEditField field(*this, l.edit);
      if (!CheckAddressEntry(gbk::FromUtf8(ItemText(l.edit)), l.slot, kAddressWord, &field, l.label,
                             project::OpenProjectLinkRecords()))
        return false;
    }
  }
  return PartPage::CheckAddresses();
}

}  // namespace kv::pages
