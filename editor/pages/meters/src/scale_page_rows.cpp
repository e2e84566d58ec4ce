// The rows the meter's and the slider's scale pages share.
#include "pages/meters/scale_page_rows.h"

#include <string>

#include "platform/ui/spin_button.h"

namespace kv::pages {

namespace {

using ui::ControlKind;
namespace cs = ui::cs;
using R = ScalePageIds;

// These labels have numbers of their own, unlike the plain labels of the general pages, because
// they are shown and hidden together with their edits.
enum ScaleRowLabelId {
  kIdColorLabel = 1275,
  kIdMainLabel = 1276,
  kIdFontSizeLabel = 1278,
  kIdMinLabel = 1034,
  kIdMaxLabel = 1252,
  kIdTotalLabel = 1253,
  kIdDecimalsLabel = 1254,
};

// Everything the "显示" box turns on and off. The box itself is not in the list, since hiding it
// would leave no way to bring the rest back.
constexpr int kScaleRowControls[] = {kIdColorLabel, kIdMainLabel, R::kIdMinorLabel, kIdFontSizeLabel, kIdMinLabel,
                                     kIdMaxLabel, kIdTotalLabel, kIdDecimalsLabel, R::kIdColor, R::kIdMain,
                                     R::kIdMinor, R::kIdMin, R::kIdMax, R::kIdTotal, R::kIdDecimals, R::kIdMainSpin,
                                     R::kIdMinorSpin, R::kIdTotalSpin, R::kIdDecimalsSpin, R::kIdAxis, R::kIdLabels,
                                     R::kIdFontSize};
// The part of the list above that matters for labels alone: font size, bounds and digit counts. An
// entry here must also be in the full list, or switching off the whole scale would leave it on
// screen.
constexpr int kScaleRowLabelControls[] = {kIdFontSizeLabel, kIdMinLabel, kIdMaxLabel, kIdTotalLabel,
                                          kIdDecimalsLabel, R::kIdMin, R::kIdMax, R::kIdTotal,
                                          R::kIdDecimals, R::kIdTotalSpin, R::kIdDecimalsSpin, R::kIdFontSize};

}  // namespace

// The caller gives the dialog number and the caption of the labels box, where the pages differ.
// The minor tick label is empty here, and the spin buttons are missing, until PrepareScalePage
// adds them.
ui::DialogTemplate ScalePageTemplate(int dialog, const char* labels) {
  return {dialog,
          "刻度",
          241,
          230,
          {{ControlKind::CheckBox, R::kIdShown, {10, 8, 60, 10}, "显示"},
           {ControlKind::Static, kIdColorLabel, {10, 26, 45, 10}, "颜    色："},
           {ControlKind::ColorPicker, R::kIdColor, {60, 24, 44, 14}, ""},
           {ControlKind::Static, kIdMainLabel, {10, 44, 45, 10}, "主刻度数："},
           {ControlKind::Edit, R::kIdMain, {60, 42, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, R::kIdMinorLabel, {120, 44, 45, 10}, ""},
           {ControlKind::Edit, R::kIdMinor, {170, 42, 30, 12}, "", cs::kNumber},
           {ControlKind::CheckBox, R::kIdAxis, {10, 62, 60, 10}, "轴"},
           {ControlKind::CheckBox, R::kIdLabels, {10, 78, 60, 10}, labels},
           {ControlKind::Static, kIdFontSizeLabel, {10, 96, 45, 10}, "字体大小："},
           {ControlKind::ComboBox, R::kIdFontSize, {60, 94, 50, 120}, ""},
           {ControlKind::Static, kIdMinLabel, {10, 114, 45, 10}, "最 小 值："},
           {ControlKind::Edit, R::kIdMin, {60, 112, 55, 12}, ""},
           {ControlKind::Static, kIdMaxLabel, {120, 114, 45, 10}, "最 大 值："},
           {ControlKind::Edit, R::kIdMax, {170, 112, 60, 12}, ""},
           {ControlKind::Static, kIdTotalLabel, {10, 132, 45, 10}, "总 位 数："},
           {ControlKind::Edit, R::kIdTotal, {60, 130, 30, 12}, "", cs::kNumber},
           {ControlKind::Static, kIdDecimalsLabel, {120, 132, 45, 10}, "小数位数："},
           {ControlKind::Edit, R::kIdDecimals, {170, 130, 30, 12}, "", cs::kNumber}}};
}

// The spans refer to constant arrays that last as long as the program, so callers may keep them.
std::span<const int> ScalePageControls() { return kScaleRowControls; }
std::span<const int> ScaleLabelControls() { return kScaleRowLabelControls; }

// Has to run before the stored lines are loaded, because the font size line selects a row of the
// combo filled here.
void PrepareScalePage(PartPage& page) {
  // The spin limits repeat those CMeterScale applies to typed entries: 2 to 20 main ticks, 0 to 5
  // minor ones and 0 to 10 digits. Changing one side alone would let typing and spinning disagree.
  ui::AddSpinButton(page, R::kIdMainSpin, R::kIdMain, 2, 20, {92, 42, 10, 12});
  ui::AddSpinButton(page, R::kIdMinorSpin, R::kIdMinor, 0, 5, {202, 42, 10, 12});
  ui::AddSpinButton(page, R::kIdTotalSpin, R::kIdTotal, 0, 10, {92, 130, 10, 12});
  ui::AddSpinButton(page, R::kIdDecimalsSpin, R::kIdDecimals, 0, 10, {202, 130, 10, 12});
  page.SetItemText(R::kIdMinorLabel, "副刻度数:");
  page.ResetItemContent(R::kIdFontSize);
  // Row i stands for size kScaleFirstFontSize + i; the scale page adds the same constant to turn
  // the row back into a size.
  for (int i = 0; i < kScaleFontSizes; ++i)
    page.AddItemString(R::kIdFontSize, std::to_string(kScaleFirstFontSize + i));
}

}  // namespace kv::pages
