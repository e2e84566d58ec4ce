// What the meter's and the slider's scale pages "刻度" share: their control ids, their rows
// from "显示" to "小数位数", what "显示" and the labels check show and hide, and the spin
// buttons and font sizes they fill in when they open.
#pragma once
#include <span>

#include "pages/part_page.h"

namespace kv::pages {

struct ScalePageIds {
  enum Id {
    kIdShown = 1029,
    kIdColor = 1028,
    kIdMain = 1025,
    kIdMainSpin = 1213,
    kIdMinor = 1015,
    kIdMinorSpin = 1134,
    kIdMinorLabel = 1277,
    kIdAxis = 1030,
    kIdLabels = 1031,
    kIdFontSize = 1020,
    kIdMin = 1016,
    kIdMax = 1033,
    kIdTotal = 1066,
    kIdTotalSpin = 1111,
    kIdDecimals = 1064,
    kIdDecimalsSpin = 1112,
  };
};

// Font sizes offered: 8 and up, 24 of them.
constexpr int kScaleFirstFontSize = 8, kScaleFontSizes = 24;

// Dialog `dialog` "刻度" with the shared rows; `labels` captions the labels check.
ui::DialogTemplate ScalePageTemplate(int dialog, const char* labels);
// What "显示" shows and hides, and what the labels check shows and hides.
std::span<const int> ScalePageControls();
std::span<const int> ScaleLabelControls();
// The four spin buttons, the minor ticks' caption and the font sizes of an opening page.
void PrepareScalePage(PartPage& page);

}  // namespace kv::pages
