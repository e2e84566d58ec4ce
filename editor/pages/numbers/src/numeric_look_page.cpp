// The look, type, font and digits of the numeric parts' first page.
#include "pages/numbers/numeric_look_page.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/font_kind.h"
#include "pages/numbers/numeric_types.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using I = NumericLookPage;

namespace {

// Runs the first page shared by numeric parts: it fills the combo boxes, loads the property lines
// and redraws a sample number as type, digits, font or alignment change. The sample is kept in
// kDigitsText without a decimal point, and WithPoint adds the point for display. The constructor
// wires the handlers, and a derived page supplies the reactions to a new data or display type. It
// calls LoadNumericPage first and marks itself ready afterwards, because the digit handlers do
// nothing until ready_ is set.
constexpr FontKindControls kNumericFont{I::kIdFontKind, I::kIdFontSize, I::kFontPixels};

// The colour buttons: their member and the preview's property.
constexpr ColourBinding kColours[] = {
    {I::kIdForeColor, I::kFore, "SHAPE0.rc2.frontColor"},
    {I::kIdBackColor, I::kBack, "SHAPE0.rc2.backColor"},
    {I::kIdTextColor, I::kText, "SHAPE0.txt1.fontcolor"},
    {I::kIdBorderColor, I::kBorder, "SHAPE0.rc1.backColor"},
};

// A text of decimal digits only (empty included: the callers test that first).
bool AllDigits(const std::string& text) {
  // A sign or a space fails here, which keeps std::stoi in the callers from throwing on text that
  // has no number in it.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first total - decimals characters, ".", the last decimals characters.
std::string WithPoint(const std::string& digits, int total, int decimals) {
  // Clamps a count to 0..digits.size(), because a larger tail would make the subtraction below
  // wrap around and substr throw. With "8888", total 4 and decimals 2 the result is "88.88"; with
  // decimals 4 it is ".8888".
  auto take = [&](int n) { return n < 0 ? size_t(0) : std::min(size_t(n), digits.size()); };
  const size_t head = take(total - decimals), tail = take(decimals);
  return digits.substr(0, head) + "." + digits.substr(digits.size() - tail);
}

}  // namespace

// The tables arrive as spans, which do not copy their rows, so callers should pass tables that
// outlive the page. The handlers run on later events, when the derived page is complete.
NumericLookPage::NumericLookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                                 std::span<const PageLine> lines, std::span<const PageCheck> checks,
                                 std::span<const AddressField> addresses, NumericLook look)
    : LookPage(std::move(dialogTemplate), image, lines, checks, addresses, {kIdAppearance, kIdPattern, kColours}),
      look_(look) {
  OnNotify(kIdDataType, ui::Notify::SelChange, [this] { OnDataTypeChange(); });
  OnNotify(kIdDisplayType, ui::Notify::SelChange, [this] { OnDisplayTypeChange(); });
  OnNotify(kIdTotal, ui::Notify::Changed, [this] { OnTotalDigitsChange(); });
  OnNotify(kIdDecimals, ui::Notify::Changed, [this] { OnDecimalDigitsChange(); });
  OnCommand(kIdAlignLeft, [this] { OnAlign(0); });
  OnCommand(kIdAlignCenter, [this] { OnAlign(1); });
  OnCommand(kIdAlignRight, [this] { OnAlign(2); });
  // Unlike OnAlign, the three leading choices set the member without a SetPath on the preview.
  OnCommand(kIdNoLeadingZeros, [this] { SetMember(kLeading, 0); });
  OnCommand(kIdLeadingZeros, [this] { SetMember(kLeading, 1); });
  OnCommand(kIdLeadingSpaces, [this] { SetMember(kLeading, 2); });
  OnNotify(kIdFontSize, ui::Notify::SelChange, [this] { OnFontSizePicked(*this, kNumericFont); });
  OnNotify(kIdFontKind, ui::Notify::SelChange, [this] { OnFontKindPicked(*this, kNumericFont); });
}

// An unknown type leaves the list empty. The old selection is lost as well, so callers must select
// an entry afterwards.
void NumericLookPage::FillDisplayTypes(int type) {
  ResetItemContent(kIdDisplayType);
  if (const NumericTypeInfo* info = NumericTypeOf(type))
    for (const char* item : info->displayTypes) AddItemString(kIdDisplayType, item);
}

// A negative decimals value leaves that spin button's range as it was.
void NumericLookPage::SetDigitRanges(int total, int decimals) {
  if (auto* s = ItemAs<ui::SpinButton>(kIdTotalSpin)) s->SetRange(0, total);
  if (auto* s = ItemAs<ui::SpinButton>(kIdDecimalsSpin); s != nullptr && decimals >= 0) s->SetRange(0, decimals);
}

// Skips an unknown type (max 0) and the types with 10 digits. The fallback of 4 is the smallest
// maximum in the type table, so it fits whichever type is chosen. For example, 8 digits with 2
// decimals moved to a type with max 5 become 4 digits with 2 decimals.
void NumericLookPage::FitDigitsToType(int max, int total, int decimals) {
  if (max <= 0 || max >= 10) return;
  // The decimals are cleared first, so that the new total is not refused for them.
  if (decimals > max) SetItemText(kIdDecimals, "0");
  if (total > max || decimals > max) SetItemText(kIdTotal, "4");
}

void NumericLookPage::EnableDecimals(bool enable) {
  for (int id : {kIdDecimalsLabel, kIdDecimals, kIdDecimalsSpin}) EnableItem(id, enable);
}

// The second page is reached through the NumericLimits interface, so its concrete class does not
// matter here. Data type 4, for instance, passes "0" and "9999".
void NumericLookPage::TellAdvancedLimits(int type) {
  const NumericTypeInfo* info = NumericTypeOf(type);
  ui::PropertySheet* sheet = Sheet();
  if (info == nullptr || sheet == nullptr || sheet->PageCount() < 2) return;
  if (auto* advanced = dynamic_cast<NumericLimits*>(sheet->Page(1))) advanced->SetDefaultLimits(info->low, info->high);
}

// Entries 1 and 2 are the hexadecimal and octal forms. The selection counts only for a type that
// has display types to choose from.
bool NumericLookPage::WithoutPoint() const {
  const int shown = ItemSel(kIdDisplayType);
  return HasDisplayTypes(ItemSel(kIdDataType)) && (shown == 1 || shown == 2);
}

bool NumericLookPage::LoadNumericPage(int typeLine, int fontKindLine) {
  FillPattern();
  AddCustomControl(kIdTotalSpin, new ui::SpinButton(), {});
  AddCustomControl(kIdDecimalsSpin, new ui::SpinButton(), {});
  for (const auto& [spin, edit] : {std::pair{kIdTotalSpin, kIdTotal}, std::pair{kIdDecimalsSpin, kIdDecimals}}) {
    auto* s = ItemAs<ui::SpinButton>(spin);
    auto* e = ItemAs<QLineEdit>(edit);
    if (s == nullptr || e == nullptr) continue;
    s->SetBuddy(e);
    // QRect::right() is left + width - 1, so adding 1 gives the first pixel after the edit: left
    // 100 and width 40 put the spin button at 140.
    s->setGeometry(e->geometry().right() + 1, e->geometry().top(), 12, e->geometry().height());
  }
  ResetItemContent(kIdDataType);
  for (const char* name : NumericTypeNames()) AddItemString(kIdDataType, name);
  FillFontKinds(*this, kNumericFont);
  GeneralPage::OnInitDialog();
  // Must come before Part() is dereferenced below.
  if (!Loaded()) return false;
  vx::VxUnit& part = *Part();
  part.put_Top(look_.top);
  part.put_Left(look_.left);

  parts::PartPropertyImage& image = Image();
  // A font kind other than normal or digital is taken as the normal font.
  std::string& fontKind = image[size_t(fontKindLine)];
  // fontKind is a reference into the image, so a stored "2" becomes "0" in the property line
  // itself, before LoadLines reads it.
  if (fontKind != "0" && fontKind != "1") fontKind = "0";
  // Taken from the line rather than the combo box, which has no selection until LoadLines runs.
  // The display types and font sizes that depend on it must be listed before that call.
  const int type = LineNumber(typeLine);
  FillDisplayTypes(type);
  SetDigitRanges(MaxDisplayDigits(type), MaxDisplayDigits(type));
  FillFontSizes(*this, kNumericFont, fontKind == "1");
  LoadLines();
  EnableItem(kIdDisplayTypeLabel, HasDisplayTypes(type));
  EnableItem(kIdDisplayType, HasDisplayTypes(type));
  const int alignment = Member(kAlignment);
  CheckRadioButton(kIdAlignLeft, kIdAlignRight,
                   alignment == 0   ? kIdAlignLeft
                   : alignment == 2 ? kIdAlignRight
                   : alignment == 1 ? kIdAlignCenter
                                    : 0);
  // An alignment outside 0..2 checks no button and leaves the stored member as it is.
  if (alignment >= 0 && alignment <= 2) OnAlign(alignment);
  const int leading = Member(kLeading);
  CheckRadioButton(kIdNoLeadingZeros, kIdLeadingSpaces,
                   leading == 0   ? kIdNoLeadingZeros
                   : leading == 1 ? kIdLeadingZeros
                   : leading == 2 ? kIdLeadingSpaces
                                  : 0);
  ShowLook();
  return true;
}

// Maps 0, 1 and 2 to the preview's 4, 5 and 6. ApplyAppearance repeats this mapping, so the two
// must stay alike.
void NumericLookPage::OnAlign(int alignment) {
  SetMember(kAlignment, alignment);
  SetPath("SHAPE0.txt1.TextAlign", alignment == 0 ? 4 : alignment == 2 ? 6 : 5);
}

// The null test matters for an unknown type: its maximum is 0, so a total of 0 would otherwise
// pass.
bool NumericLookPage::IsTotalDigitsValid(int type, int total) {
  return NumericTypeOf(type) != nullptr && total >= 0 && total <= MaxDisplayDigits(type);
}

// A total outside 0..10 keeps the previous sample; 10 is the largest maximum in the type table.
// Total 5 with 2 decimals stores "88888" and shows "888.88" when the sample digit is 8.
void NumericLookPage::SetPreviewDigits(int total, int decimals) {
  if (total >= 0 && total <= 10) SetTextMember(kDigitsText, std::string(size_t(total), look_.digit));
  const std::string& digits = TextMember(kDigitsText);
  SetPreviewText(decimals == 0 ? digits : WithPoint(digits, total, decimals));
}

// For a known type "0" passes the digit and range checks of both handlers, so a change notice from
// this write does not lead back here.
void NumericLookPage::ResetDigitEdit(int edit) {
  FocusAndSelect(edit);
  SetItemText(edit, "0");
}

void NumericLookPage::OnTotalDigitsChange() {
  if (!ready_) return;
  const std::string text = ItemText(kIdTotal);
  if (text.empty()) {
    ShowShellMessage("请输入总字数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdTotal);
    return;
  }
  // Three characters at most keep std::stoi from overflowing. Anything else becomes -1, which
  // IsTotalDigitsValid refuses.
  const int total = AllDigits(text) && text.size() <= 3 ? std::stoi(text) : -1;
  if (!IsTotalDigitsValid(ItemSel(kIdDataType), total)) {
    ShowShellMessage("请输入一个正确的总字数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdTotal);
    return;
  }
  const int decimals = int(ItemInt(kIdDecimals));
  // The typed total stays in the box, selected for correction, and the preview keeps its last
  // valid state.
  if (total < decimals) {
    Dialogs().MessageBox("总位数不能小于小数位数，请重新输入总位数!!", kProgramTitle, mb::kOk);
    FocusAndSelect(kIdTotal);
    return;
  }
  SetPreviewDigits(total, decimals);
}

void NumericLookPage::OnDecimalDigitsChange() {
  if (!ready_) return;
  const std::string text = ItemText(kIdDecimals);
  if (text.empty()) {
    ShowShellMessage("请输入小数位数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdDecimals);
    return;
  }
  if (!AllDigits(text) || text.size() > 3) {
    ShowShellMessage("请输入一个正确的小数位数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdDecimals);
    return;
  }
  const int decimals = std::stoi(text), total = int(ItemInt(kIdTotal));
  // The sample depends on the total alone, so it is reused here and just the position of the point
  // changes.
  const std::string& digits = TextMember(kDigitsText);
  if (decimals == 0) {
    SetPreviewText(digits);
  } else if (total >= decimals) {
    SetPreviewText(WithPoint(digits, total, decimals));
  } else {
    ShowShellMessage("请在总字数输入一个小于总位数的数!", mb::kOk | mb::kIconExclamation);
    ResetDigitEdit(kIdDecimals);
  }
}

void NumericLookPage::ApplyAppearance(vx::VxUnit&) {
  const int total = int(ItemInt(kIdTotal)), decimals = int(ItemInt(kIdDecimals));
  const std::string& digits = TextMember(kDigitsText);
  // WithoutPoint is asked as well as the decimals, so a hexadecimal or octal sample shows no point
  // whatever the decimals edit holds.
  SetPreviewText(decimals != 0 && !WithoutPoint() ? WithPoint(digits, total, decimals) : digits);
  const int fontKind = ItemSel(kIdFontKind);
  ApplyPartStyle(Preview(), Member(kBorder), Member(kBack), Member(kText), Member(kFore),
                 IndexToPattern(ItemSel(kIdPattern)), Member(kFontPixels),
                 fontKind == 0   ? kNormalFontName
                 : fontKind == 1 ? kDigitalFontName
                                 : "");
  const int alignment = Member(kAlignment);
  SetPath("SHAPE0.txt1.TextAlign", alignment == 0 ? 4 : alignment == 2 ? 6 : 5);
}

// Repeats the comparison because OnTotalDigitsChange merely warns and leaves a total that is too
// small in the box.
bool NumericLookPage::CheckTexts(const parts::PartPropertyImage& lines) {
  if (ItemInt(kIdTotal) < ItemInt(kIdDecimals)) {
    Dialogs().MessageBox("小数位数不能大于总位数，请重新输入总数位数!! \n\n总位数", look_.caption,
                         mb::kOk | mb::kIconError);
    FocusAndSelect(kIdTotal);
    return false;
  }
  return GeneralPage::CheckTexts(lines);
}

}  // namespace kv::pages
