// The meter's scale page: ticks, labels and their range, drawn in the general page's
// preview.
#include "pages/meters/meter_scale.h"

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/frame/dialog_edit_field.h"
#include "editor/shell/number_checks.h"
#include "engine/api/model.h"
#include "pages/meters/meter.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using S = CMeterScale;

namespace {

constexpr PageLine kScaleLines[] = {
    {23, LineForm::kMember, S::kColour},    {24, LineForm::kText, S::kIdMain},
    {25, LineForm::kText, S::kIdMinor},     {26, LineForm::kTextMember, S::kMinText},
    {27, LineForm::kTextMember, S::kMaxText}, {28, LineForm::kText, S::kIdTotal},
    {29, LineForm::kText, S::kIdDecimals},  {30, LineForm::kFlag, S::kIdLabels},
    {31, LineForm::kFlag, S::kIdAxis},      {32, LineForm::kFlag, S::kIdShown},
    {33, LineForm::kChoice, S::kIdFontSize},
};

enum ScaleLabelId {
  kIdColorLabel = 1275,
  kIdMainLabel = 1276,
  kIdFontSizeLabel = 1278,
  kIdMinLabel = 1034,
  kIdMaxLabel = 1252,
  kIdTotalLabel = 1253,
  kIdDecimalsLabel = 1254,
};

// What "显示" shows and hides, and what "刻度标示" does.
constexpr int kScaleControls[] = {kIdColorLabel, kIdMainLabel, S::kIdMinorLabel, kIdFontSizeLabel, kIdMinLabel,
                                  kIdMaxLabel, kIdTotalLabel, kIdDecimalsLabel, S::kIdColor, S::kIdMain,
                                  S::kIdMinor, S::kIdMin, S::kIdMax, S::kIdTotal, S::kIdDecimals, S::kIdMainSpin,
                                  S::kIdMinorSpin, S::kIdTotalSpin, S::kIdDecimalsSpin, S::kIdAxis, S::kIdLabels,
                                  S::kIdFontSize};
constexpr int kLabelControls[] = {kIdFontSizeLabel, kIdMinLabel, kIdMaxLabel, kIdTotalLabel, kIdDecimalsLabel,
                                  S::kIdMin, S::kIdMax, S::kIdTotal, S::kIdDecimals, S::kIdTotalSpin,
                                  S::kIdDecimalsSpin, S::kIdFontSize};

constexpr int kFirstFontSize = 8, kFontSizes = 24;

ui::DialogTemplate ScaleTemplate() {
  return {262,
          "刻度",
          241,
          230,
          {{ControlKind::CheckBox, S::kIdShown, {10, 8, 60, 10}, "显示"},
           {ControlKind::Static, kIdColorLabel, {10, 26, 45, 10}, "颜    色："},
           {ControlKind::ColorPicker, S::kIdColor, {60, 24, 44, 14}, ""},
           {ControlKind::Static, kIdMainLabel, {10, 44, 45, 10}, "主刻度数："},
           {ControlKind::Edit, S::kIdMain, {60, 42, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, S::kIdMinorLabel, {120, 44, 45, 10}, ""},
           {ControlKind::Edit, S::kIdMinor, {170, 42, 30, 12}, "", cs::kNumber},
           {ControlKind::CheckBox, S::kIdAxis, {10, 62, 60, 10}, "轴"},
           {ControlKind::CheckBox, S::kIdLabels, {10, 78, 60, 10}, "刻度标示"},
           {ControlKind::Static, kIdFontSizeLabel, {10, 96, 45, 10}, "字体大小："},
           {ControlKind::ComboBox, S::kIdFontSize, {60, 94, 50, 120}, ""},
           {ControlKind::Static, kIdMinLabel, {10, 114, 45, 10}, "最 小 值："},
           {ControlKind::Edit, S::kIdMin, {60, 112, 60, 12}, ""},
           {ControlKind::Static, kIdMaxLabel, {120, 114, 45, 10}, "最 大 值："},
           {ControlKind::Edit, S::kIdMax, {170, 112, 60, 12}, ""},
           {ControlKind::Static, kIdTotalLabel, {10, 132, 45, 10}, "总 位 数："},
           {ControlKind::Edit, S::kIdTotal, {60, 130, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, kIdDecimalsLabel, {120, 132, 45, 10}, "小数位数："},
           {ControlKind::Edit, S::kIdDecimals, {170, 130, 30, 12}, "", cs::kNumber}}};
}

void ShowScaleMessage(const char* text, const char* caption = S::kCaption) {
  Dialogs().MessageBox(text, caption, mb::kOk | mb::kIconError);
}

}  // namespace

CMeterScale::CMeterScale(parts::PartPropertyImage& image) : PartPage(ScaleTemplate(), image, kScaleLines) {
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
  OnNotify(kIdTotal, ui::Notify::Changed, [this] {
    Clamp(kIdTotal, 0, 10);
    OnDigits(true);
  });
  OnNotify(kIdDecimals, ui::Notify::Changed, [this] {
    Clamp(kIdDecimals, 0, 10);
    OnDigits(false);
  });
}

CMeter* CMeterScale::MeterPage() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 0 ? dynamic_cast<CMeter*>(sheet->Page(0)) : nullptr;
}

int CMeterScale::DataType() const {
  CMeter* meter = MeterPage();
  return meter != nullptr ? meter->ItemSel(CMeter::kIdDataType) : kNumericU16;
}

bool CMeterScale::OnInitDialog() {
  PartPage::OnInitDialog();
  ui::AddSpinButton(*this, kIdMainSpin, kIdMain, 2, 20, {92, 42, 10, 12});
  ui::AddSpinButton(*this, kIdMinorSpin, kIdMinor, 0, 5, {202, 42, 10, 12});
  ui::AddSpinButton(*this, kIdTotalSpin, kIdTotal, 0, 10, {92, 130, 10, 12});
  ui::AddSpinButton(*this, kIdDecimalsSpin, kIdDecimals, 0, 10, {202, 130, 10, 12});
  SetItemText(kIdMinorLabel, "副刻度数:");
  ResetItemContent(kIdFontSize);
  for (int i = 0; i < kFontSizes; ++i) AddItemString(kIdFontSize, std::to_string(kFirstFontSize + i));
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

void CMeterScale::OnShown() {
  const bool shown = ItemCheck(kIdShown) != 0;
  for (int id : kScaleControls) ShowItem(id, shown);
  if (shown) {
    OnAxis();
    OnLabels();
  }
  RebuildDialScale();
}

void CMeterScale::OnLabels() {
  const bool shown = ItemCheck(kIdLabels) != 0;
  for (int id : kLabelControls) ShowItem(id, shown);
  RebuildDialScale();
}

void CMeterScale::OnAxis() {
  CMeter* meter = MeterPage();
  if (vx::VxUnit* unit = meter != nullptr ? meter->MeterUnit() : nullptr)
    parts::SetPropertyByPath(*unit, "L1.LineType", ItemCheck(kIdAxis) != 0);
}

void CMeterScale::RebuildDialScale() {
  CMeter* meter = MeterPage();
  if (!opened_ || meter == nullptr) return;
  DialScale scale;
  scale.style = meter->DialStyle();
  scale.mainTicks = int(ItemInt(kIdMain));
  scale.parts = int(ItemInt(kIdMinor)) + 1;
  scale.minimum = std::atof(ItemText(kIdMin).c_str());
  scale.maximum = std::atof(ItemText(kIdMax).c_str());
  scale.totalDigits = int(ItemInt(kIdTotal));
  scale.decimals = int(ItemInt(kIdDecimals));
  scale.fontSize = ItemSel(kIdFontSize) + kFirstFontSize;
  scale.counterClockwise = meter->Member(CMeter::kDirection) == 1;
  const bool shown = ItemCheck(kIdShown) != 0;
  const bool labels = shown && ItemCheck(kIdLabels) != 0, axis = shown && ItemCheck(kIdAxis) != 0;
  if (scale.mainTicks < 1 || scale.parts < 1 || scale.fontSize < kFirstFontSize) return;
  meter->BuildDialPreview(scale, int32_t(ItemColor(kIdColor)), labels, axis, shown);
}

void CMeterScale::Clamp(int edit, int64_t low, int64_t high) {
  if (!opened_) return;
  DialogEditField field(*this, edit);
  ClampNumberEntry(ItemText(edit), low, high, &field);
}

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
  if (!opened_ || checkResult_ == kMaxRefused) return;
  double low = 0, high = 0;
  if (!CheckRange(true, false, &low, &high)) return;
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
