// The meter's scale page: ticks, labels and their range, drawn in the general page's
// preview.
#include "pages/meters/meter_scale.h"

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "engine/api/model.h"
#include "pages/meters/meter.h"
#include "pages/meters/scale_page_rows.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using S = CMeterScale;

namespace {

// The tick counts and digits are kept as the text of their edits, whereas the bounds go through
// text members that change after a passed check. These lines belong to the same part as the
// general page's table, which skips them.
constexpr PageLine kScaleLines[] = {
    {23, LineForm::kMember, S::kColour},    {24, LineForm::kText, S::kIdMain},
    {25, LineForm::kText, S::kIdMinor},     {26, LineForm::kTextMember, S::kMinText},
    {27, LineForm::kTextMember, S::kMaxText}, {28, LineForm::kText, S::kIdTotal},
    {29, LineForm::kText, S::kIdDecimals},  {30, LineForm::kFlag, S::kIdLabels},
    {31, LineForm::kFlag, S::kIdAxis},      {32, LineForm::kFlag, S::kIdShown},
    {33, LineForm::kChoice, S::kIdFontSize},
};

void ShowScaleMessage(const char* text, const char* caption = S::kCaption) {
  Dialogs().MessageBox(text, caption, mb::kOk | mb::kIconError);
}

}  // namespace

// The number edits are limited while typing but redraw the dial on losing the focus, so a half
// typed number does not rebuild the whole preview.
CMeterScale::CMeterScale(parts::PartPropertyImage& image) : PartPage(ScalePageTemplate(262, "刻度标示"), image, kScaleLines) {
  OnCommand(kIdShown, [this] { OnShown(); });
  OnCommand(kIdAxis, [this] { OnAxis(); });
  OnCommand(kIdLabels, [this] { OnLabels(); });
  OnCommand(kIdColor, [this] {
    SetMember(kColour, int32_t(ItemColor(kIdColor)));
    RebuildDialScale();
  });
  OnNotify(kIdFontSize, ui::Notify::SelChange, [this] { RebuildDialScale(); });
  for (int edit : {kIdMain, kIdMinor, kIdTotal, kIdDecimals})
    OnNotify(edit, ui::Notify::KillFocus, [this] { RebuildDialScale(); });
  OnNotify(kIdMin, ui::Notify::KillFocus, [this] { OnMinLeft(); });
  OnNotify(kIdMax, ui::Notify::KillFocus, [this] { OnMaxLeft(); });
  OnNotify(kIdMain, ui::Notify::Changed, [this] { Clamp(kIdMain, 2, 20); });
  OnNotify(kIdMinor, ui::Notify::Changed, [this] { Clamp(kIdMinor, 0, 5); });
  // The entry is limited before the digits are compared, so OnDigits sees a total within 0 to 10.
  OnNotify(kIdTotal, ui::Notify::Changed, [this] {
    Clamp(kIdTotal, 0, 10);
    OnDigits(true);
  });
  OnNotify(kIdDecimals, ui::Notify::Changed, [this] {
    Clamp(kIdDecimals, 0, 10);
    OnDigits(false);
  });
}

// The general page is expected first in the sheet. Null means no sheet, no page or another type
// there, and the callers then do without the preview.
CMeter* CMeterScale::MeterPage() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 0 ? dynamic_cast<CMeter*>(sheet->Page(0)) : nullptr;
}

// Without a general page the bounds are checked as the unsigned 16 bit type.
int CMeterScale::DataType() const {
  CMeter* meter = MeterPage();
  return meter != nullptr ? meter->ItemSel(CMeter::kIdDataType) : kNumericU16;
}

// The spin buttons and font sizes are made before LoadLines, which needs the rows. While opened_
// is false, the handlers set off by filling the controls do not clamp, complain or redraw, so the
// dial is built once at the end.
bool CMeterScale::OnInitDialog() {
  PartPage::OnInitDialog();
  PrepareScalePage(*this);
  LoadLines();
  SetItemColor(kIdColor, draw::Color(Member(kColour)));
  SetItemText(kIdMin, gbk::ToUtf8(TextMember(kMinText)));
  SetItemText(kIdMax, gbk::ToUtf8(TextMember(kMaxText)));
  OnAxis();
  OnLabels();
  OnShown();
  opened_ = true;
  // The general page's preview shows the meter these settings draw.
  RebuildDialScale();
  return true;
}

// Showing turns on the whole set first, label rows included, so OnLabels must run afterwards to
// hide those again when labels are off.
void CMeterScale::OnShown() {
  const bool shown = ItemCheck(kIdShown) != 0;
  for (int id : ScalePageControls()) ShowItem(id, shown);
  if (shown) {
    OnAxis();
    OnLabels();
  }
  RebuildDialScale();
}

void CMeterScale::OnLabels() {
  const bool shown = ItemCheck(kIdLabels) != 0;
  for (int id : ScaleLabelControls()) ShowItem(id, shown);
  RebuildDialScale();
}

// The axis is one property of the existing dial, so it is changed in place without a rebuild.
void CMeterScale::OnAxis() {
  CMeter* meter = MeterPage();
  if (vx::VxUnit* unit = meter != nullptr ? meter->MeterUnit() : nullptr)
    parts::SetPropertyByPath(*unit, "L1.LineType", ItemCheck(kIdAxis) != 0);
}

// Reads the controls, not the stored lines, and hands the result to the general page, which owns
// the preview. This is the one route by which either page redraws the dial.
void CMeterScale::RebuildDialScale() {
  CMeter* meter = MeterPage();
  if (!opened_ || meter == nullptr) return;
  DialScale scale;
  scale.style = meter->DialStyle();
  scale.mainTicks = int(ItemInt(kIdMain));
  // The edit counts the minor ticks between two main ones, and the layout wants parts: 4 minor
  // ticks make 5 parts, and 0 makes 1.
  scale.parts = int(ItemInt(kIdMinor)) + 1;
  scale.minimum = std::atof(ItemText(kIdMin).c_str());
  scale.maximum = std::atof(ItemText(kIdMax).c_str());
  scale.totalDigits = int(ItemInt(kIdTotal));
  scale.decimals = int(ItemInt(kIdDecimals));
  // The row is an offset from the first size. With no row selected the sum falls below the first
  // size and the test further down ends the rebuild.
  scale.fontSize = ItemSel(kIdFontSize) + kScaleFirstFontSize;
  scale.counterClockwise = meter->Member(CMeter::kDirection) == 1;
  const bool shown = ItemCheck(kIdShown) != 0;
  // Labels and axis keep their own check marks but are not drawn while the scale as a whole is
  // off.
  const bool labels = shown && ItemCheck(kIdLabels) != 0, axis = shown && ItemCheck(kIdAxis) != 0;
  if (scale.mainTicks < 1 || scale.parts < 1 || scale.fontSize < kScaleFirstFontSize) return;
  meter->BuildDialPreview(scale, int32_t(ItemColor(kIdColor)), labels, axis, shown);
}

void CMeterScale::Clamp(int edit, int64_t low, int64_t high) {
  if (!opened_) return;
  DialogEditField field(*this, edit);
  ClampNumberEntry(ItemText(edit), low, high, &field);
}

// The edit just changed is the one that gives way. With 3 decimals, a total of 2 is set back to 3;
// with a total of 2, 3 decimals are set back to 2. Equal values pass, so the correction itself
// raises no second message.
void CMeterScale::OnDigits(bool totalChanged) {
  if (!opened_) return;
  const long total = ItemInt(kIdTotal), decimals = ItemInt(kIdDecimals);
  if (total >= decimals) return;
  if (totalChanged) {
    ShowScaleMessage("总位数小于小数位数!", "仪表-刻度页面-总位数");
    SetItemInt(kIdTotal, decimals);
    FocusAndSelect(kIdTotal);
  } else {
    ShowScaleMessage("小数位数大于总位数!", "仪表-刻度页面-小数位数");
    SetItemInt(kIdDecimals, total);
    FocusAndSelect(kIdDecimals);
  }
}

// The bound named by minimumFirst is checked and reported first. With focus set, the offending
// edit is selected for the user; without it, the focus is left alone, as suits a call made while
// an edit is losing it. The outputs are written once both numbers pass, and equal bounds are
// accepted.
bool CMeterScale::CheckRange(bool minimumFirst, bool focus, double* low, double* high) {
  const int type = DataType();
  const int firstEdit = minimumFirst ? kIdMin : kIdMax, secondEdit = minimumFirst ? kIdMax : kIdMin;
  const char* firstLabel = minimumFirst ? "最小值" : "最大值";
  const char* secondLabel = minimumFirst ? "最大值" : "最小值";
  const CheckResult failed = minimumFirst ? kMinRefused : kMaxRefused;
  const std::string first = gbk::FromUtf8(ItemText(firstEdit));
  if (first.empty()) {
    checkResult_ = failed;
    ShowScaleMessage(minimumFirst ? "请输入一正确数给下列项目：\n\n最小值" : "请输入一正确数给下列项目：\n\n最大值");
    if (focus) FocusAndSelect(firstEdit);
    return false;
  }
  DialogEditField firstField(*this, firstEdit), secondField(*this, secondEdit);
  const std::string checkedFirst = CheckNumberEntry(type, first, firstLabel, &firstField);
  if (checkedFirst.empty()) {
    if (!focus) checkResult_ = failed;
    if (focus) FocusAndSelect(firstEdit);
    return false;
  }
  const std::string checkedSecond = CheckNumberEntry(type, gbk::FromUtf8(ItemText(secondEdit)), secondLabel, &secondField);
  if (checkedSecond.empty()) {
    if (!focus) checkResult_ = failed;
    if (focus) FocusAndSelect(secondEdit);
    return false;
  }
  *low = std::atof((minimumFirst ? checkedFirst : checkedSecond).c_str());
  *high = std::atof((minimumFirst ? checkedSecond : checkedFirst).c_str());
  if (*low > *high) {
    if (!focus) checkResult_ = failed;
    ShowScaleMessage("最小值大于最大值!");
    if (focus) FocusAndSelect(kIdMin);
    return false;
  }
  return true;
}

void CMeterScale::OnMinLeft() {
  // While the maximum stands refused, leaving the minimum is ignored, so one wrong bound does not
  // bring up messages from both edits in turn.
  if (!opened_ || checkResult_ == kMaxRefused) return;
  double low = 0, high = 0;
  if (!CheckRange(true, false, &low, &high)) return;
  // Both bounds were checked, but just the one whose edit was left is stored.
  SetTextMember(kMinText, gbk::FromUtf8(ItemText(kIdMin)));
  checkResult_ = kPassed;
  RebuildDialScale();
}

void CMeterScale::OnMaxLeft() {
  if (!opened_ || checkResult_ == kMinRefused) return;
  double low = 0, high = 0;
  if (!CheckRange(false, false, &low, &high)) return;
  SetTextMember(kMaxText, gbk::FromUtf8(ItemText(kIdMax)));
  checkResult_ = kPassed;
  RebuildDialScale();
}

// Used by the general page's final check. Unlike the handler for leaving the edit, it ignores an
// earlier refusal and moves the focus to the wrong entry.
bool CMeterScale::ValidateMinimum() {
  double low = 0, high = 0;
  if (!CheckRange(true, true, &low, &high)) return false;
  SetTextMember(kMinText, gbk::FromUtf8(ItemText(kIdMin)));
  return true;
}

bool CMeterScale::ValidateMaximum() {
  double low = 0, high = 0;
  if (!CheckRange(false, true, &low, &high)) return false;
  SetTextMember(kMaxText, gbk::FromUtf8(ItemText(kIdMax)));
  return true;
}

}  // namespace kv::pages
