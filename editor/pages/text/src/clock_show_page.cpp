// The time and date displays' page.
#include "pages/text/clock_show_page.h"

#include <cstdio>

#include <QComboBox>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/font_kind.h"
#include "parts/property_path.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = ClockShowPage;

namespace {

constexpr FontKindControls kClockFont{I::kIdFontKind, I::kIdFontSize, I::kFontPixels};

constexpr ColourBinding kClockColours[] = {
    {I::kIdForeColor, I::kFore, "SHAPE0.rc2.frontColor"},
    {I::kIdBorderColor, I::kBorder, "SHAPE0.rc1.backColor"},
    {I::kIdBackColor, I::kBack, "SHAPE0.rc2.backColor"},
    {I::kIdTextColor, I::kText, "SHAPE0.txt1.fontcolor"},
};

constexpr PageLine kClockLines[] = {
    {0, LineForm::kText, I::kIdName},        {1, LineForm::kTextMember, I::kSampleText},
    {2, LineForm::kMember, I::kCarried},     {3, LineForm::kMember, I::kFontPixels},
    {4, LineForm::kChoice, I::kIdPattern},   {5, LineForm::kChoice, I::kIdFormat},
    {6, LineForm::kChoice, I::kIdFontSize},  {7, LineForm::kMember, I::kBorder},
    {8, LineForm::kMember, I::kBack},        {9, LineForm::kMember, I::kFore},
    {10, LineForm::kMember, I::kText},       {11, LineForm::kMember, I::kAlignment},
    {12, LineForm::kChoice, I::kIdFontKind}, {13, LineForm::kZero, 0, 17},
};

ui::DialogTemplate ClockTemplate(int dialog, const char* caption) {
  return {dialog,
          caption,
          241,
          170,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Edit, I::kIdName, {125, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, I::kIdForeColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, I::kIdBackColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "文 本 色："},
           {ControlKind::ColorPicker, I::kIdTextColor, {162, 74, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 92, 35, 10}, "样  式："},
           {ControlKind::ComboBox, I::kIdPattern, {162, 90, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 106, 45, 10}, "格    式："},
           {ControlKind::ComboBox, I::kIdFormat, {52, 104, 70, 100}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 122, 45, 10}, "字    体："},
           {ControlKind::ComboBox, I::kIdFontKind, {52, 120, 60, 40}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 122, 45, 10}, "字体大小："},
           {ControlKind::ComboBox, I::kIdFontSize, {170, 120, 64, 120}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 136, 227, 28}, "排列"},
           {ControlKind::Radio, I::kIdAlignLeft, {14, 148, 40, 10}, "居左", cs::kGroup},
           {ControlKind::Radio, I::kIdAlignCenter, {84, 148, 40, 10}, "居中"},
           {ControlKind::Radio, I::kIdAlignRight, {154, 148, 40, 10}, "居右"}}};
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's own struct, where localtime would return a shared buffer.
  localtime_r(&now, &local);
  return local;
}

std::string TwoDigits(const char* format, int a, int b, int c) {
  char text[16];
  // The remainders keep each number to two digits, so eight characters and the terminator fit the
  // buffer. A format with two fields ignores the third number: 9, 5, 0 with "%02d:%02d" gives
  // "09:05". The format must not ask for more than three integers.
  std::snprintf(text, sizeof text, format, a % 100, b % 100, c % 100);
  return text;
}

}  // namespace

ClockShowPage::ClockShowPage(int dialog, const char* caption, std::initializer_list<const char*> formats,
                             parts::PartPropertyImage& image)
    : LookPage(ClockTemplate(dialog, caption), image, kClockLines, {}, {}, {kIdAppearance, kIdPattern, kClockColours}),
      formats_(formats) {
  OnCommand(kIdAlignLeft, [this] { OnAlign(0); });
  OnCommand(kIdAlignCenter, [this] { OnAlign(1); });
  OnCommand(kIdAlignRight, [this] { OnAlign(2); });
  OnNotify(kIdFormat, ui::Notify::SelChange, [this] { OnFormatChange(); });
  OnNotify(kIdFontSize, ui::Notify::SelChange, [this] { OnFontSizePicked(*this, kClockFont); });
  OnNotify(kIdFontKind, ui::Notify::SelChange, [this] { OnFontKindPicked(*this, kClockFont); });
}

bool ClockShowPage::OnInitDialog() {
  FillPattern();
  ResetItemContent(kIdFormat);
  for (const char* format : formats_) AddItemString(kIdFormat, format);
  FillFontKinds(*this, kClockFont);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  FillFontSizes(*this, kClockFont, Image()[12] == "1");
  LoadLines();
  const int alignment = Member(kAlignment);
  // A stored alignment outside 0 to 2 passes 0, which is the id of none of the three buttons.
  CheckRadioButton(kIdAlignLeft, kIdAlignRight,
                   alignment == 0   ? kIdAlignLeft
                   : alignment == 2 ? kIdAlignRight
                   : alignment == 1 ? kIdAlignCenter
                                    : 0);
  ShowLook();
  return true;
}

void ClockShowPage::OnAlign(int alignment) {
  SetMember(kAlignment, alignment);
  // Left, centre and right (0, 1, 2) become 4, 5 and 6 on the part.
  SetPath("SHAPE0.txt1.textalign", alignment + 4);
}

void ClockShowPage::OnFormatChange() {
  SetPreviewText(FormatClock(ItemSel(kIdFormat), LocalNow()));
}

void ClockShowPage::ApplyAppearance(vx::VxUnit&) {
  // The stored sample is only a first text: OnFormatChange below puts the clock in its place once
  // the style is applied, so the two calls must keep this order.
  SetPreviewText(TextMember(kSampleText));
  const int fontKind = ItemSel(kIdFontKind);
  // The font kind is read from its list rather than from a member; a selection other than 1, even
  // none, gives the normal font.
  ApplyPartStyle(Preview(), Member(kBorder), Member(kBack), Member(kText), Member(kFore),
                 IndexToPattern(ItemSel(kIdPattern)), Member(kFontPixels),
                 fontKind == 1 ? kDigitalFontName : kNormalFontName);
  OnFormatChange();
  SetPath("SHAPE0.txt1.textalign", Member(kAlignment) + 4);
}

// The names stand in the order FormatClock expects: 0 without seconds, 1 with them.
CTimeShow::CTimeShow(parts::PartPropertyImage& image) : ClockShowPage(441, "时间显示", {"HH:MM", "HH:MM:SS"}, image) {}

std::string CTimeShow::FormatClock(int format, const std::tm& now) const {
  if (format == 1) return TwoDigits("%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
  // Each format but 1 ends here, also the negative index of an empty selection; the final 0 only
  // fills the unused third argument.
  return TwoDigits("%02d:%02d", now.tm_hour, now.tm_min, 0);
}

CDateShow::CDateShow(parts::PartPropertyImage& image)
    : ClockShowPage(
          442, "日期显示",
          {"dd/mm/yy", "mm/dd/yy", "yy/mm/dd", "dd.mm.yy", "mm.dd.yy", "yy.mm.dd", "dd-mm-yy", "mm-dd-yy", "yy-mm-dd"},
          image) {}

std::string CDateShow::FormatClock(int format, const std::tm& now) const {
  // Without this test a negative format or one above 8 could index outside the three patterns; it
  // gives an empty preview text instead.
  if (format < 0 || format > 8) return "";
  static constexpr const char* kSeparated[] = {"%02d/%02d/%02d", "%02d.%02d.%02d", "%02d-%02d-%02d"};
  // The quotient picks the separator and the remainder the order. Format 7 gives 7 / 3 = 2, the
  // dash, and 7 % 3 = 1, month first, so 5 March 2024 reads "03-05-24".
  const char* pattern = kSeparated[format / 3];
  // tm_mon counts from 0 and tm_year from 1900: the year 2024 is held as 124 and becomes 24.
  const int day = now.tm_mday, month = now.tm_mon + 1, year = now.tm_year % 100;
  switch (format % 3) {
    case 0: return TwoDigits(pattern, day, month, year);
    case 1: return TwoDigits(pattern, month, day, year);
    default: return TwoDigits(pattern, year, month, day);
  }
}

}  // namespace kv::pages
