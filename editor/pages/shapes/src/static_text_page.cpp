// The static text's page.
#include "pages/shapes/static_text_page.h"

#include <tuple>

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "pages/font_kind.h"
#include "platform/ui/spin_button.h"
#include "view/page_makers.h"
#include "view/part_editing.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using TS = CTextShape;

namespace {

constexpr int kStyleBoxes[] = {TS::kIdBold, TS::kIdItalic, TS::kIdUnderline, TS::kIdStrikeOut};
constexpr int kTextSizeEntries = 21;
// What the sample shows while the text is empty.
constexpr const char* kSampleText = "AaBbCc 文本";

constexpr PageLine kTextShapeLines[] = {
    {5, LineForm::kChoice, TS::kIdSize},       {6, LineForm::kChoice, TS::kIdLineType},
    {7, LineForm::kText, TS::kIdLineSpacing},  {8, LineForm::kChoice, TS::kIdPattern},
    {9, LineForm::kMember, TS::kPositionMember}, {10, LineForm::kText, TS::kIdCharSpacing},
    {11, LineForm::kText, TS::kIdAlpha},       {13, LineForm::kText, TS::kIdText},
    {16, LineForm::kZero, 0, 14},
};

ui::DialogTemplate TextShapeTemplate() {
  std::vector<ui::ControlSpec> c = {
      {ControlKind::Edit, TS::kIdText, {7, 7, 227, 36}, "", cs::kMultiline | cs::kVScroll | cs::kWantReturn},
      {ControlKind::Static, ui::kIdStatic, {7, 50, 30, 10}, "字体"},
      {ControlKind::ComboBox, TS::kIdFont, {40, 48, 90, 150}, ""},
      {ControlKind::Static, ui::kIdStatic, {138, 50, 40, 10}, "字体大小"},
      {ControlKind::ComboBox, TS::kIdSize, {180, 48, 54, 150}, ""},
      {ControlKind::Static, ui::kIdStatic, {7, 68, 40, 10}, "字体颜色"},
      {ControlKind::ColorPicker, TS::kIdFontColor, {50, 66, 44, 14}, ""},
      {ControlKind::CheckBox, TS::kIdBold, {7, 86, 40, 10}, "粗体"},
      {ControlKind::CheckBox, TS::kIdItalic, {50, 86, 40, 10}, "斜体"},
      {ControlKind::CheckBox, TS::kIdUnderline, {93, 86, 45, 10}, "下划线"},
      {ControlKind::CheckBox, TS::kIdStrikeOut, {141, 86, 45, 10}, "删除线"},
      {ControlKind::Static, ui::kIdStatic, {7, 104, 30, 10}, "字  距"},
      {ControlKind::Edit, TS::kIdCharSpacing, {40, 102, 24, 12}, ""},
      {ControlKind::Static, ui::kIdStatic, {80, 104, 30, 10}, "行  距"},
      {ControlKind::Edit, TS::kIdLineSpacing, {113, 102, 24, 12}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {7, 120, 110, 50}, "位置"},
      {ControlKind::Static, ui::kIdStatic, {124, 124, 40, 10}, "样    式"},
      {ControlKind::ComboBox, TS::kIdPattern, {166, 122, 68, 150}, ""},
      {ControlKind::Static, ui::kIdStatic, {124, 140, 40, 10}, "透 明 度"},
      {ControlKind::Edit, TS::kIdAlpha, {166, 138, 30, 12}, ""},
      {ControlKind::Static, ui::kIdStatic, {124, 156, 40, 10}, "背 景 色"},
      {ControlKind::ColorPicker, TS::kIdBackColor, {166, 154, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {124, 172, 40, 10}, "前 景 色"},
      {ControlKind::ColorPicker, TS::kIdForeColor, {166, 170, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {7, 178, 30, 10}, "线类型", cs::kHidden},
      {ControlKind::ComboBox, TS::kIdLineType, {40, 176, 60, 150}, "", cs::kHidden},
      {ControlKind::Static, TS::kIdSample, {7, 190, 227, 30}, "", cs::kSunken},
  };
  // The radios fill a grid of three by three, 34 units apart across and 11 down: k = 5 is column
  // 2, row 1, so it lands at 82, 132 + 11 = 143. Only the first carries kGroup, so that all nine
  // form one group.
  for (int k = 0; k < 9; ++k)
    c.push_back({ControlKind::Radio, TS::kPositionIds[k], {14 + 34 * (k % 3), 132 + 11 * (k / 3), 30, 10}, "",
                 k == 0 ? cs::kGroup : 0u});
  return {361, "静态文本", 241, 226, std::move(c)};
}

}  // namespace

CTextShape::CTextShape(parts::PartPropertyImage& image) : PartPage(TextShapeTemplate(), image, kTextShapeLines) {
  // Each spin button sits flush against the right edge of its edit in the template, here 40 + 24 =
  // 64. Moving an edit there means moving its spin here too.
  AddCustomControl(kIdCharSpacingSpin, new ui::SpinButton(), {64, 102, 10, 12});
  AddCustomControl(kIdLineSpacingSpin, new ui::SpinButton(), {137, 102, 10, 12});
  AddCustomControl(kIdAlphaSpin, new ui::SpinButton(), {196, 138, 10, 12});
  for (int k = 0; k < 9; ++k) OnCommand(kPositionIds[k], [this, k] { SetMember(kPositionMember, k); });
  OnNotify(kIdFont, ui::Notify::SelChange, [this] { UpdateFontSample(); });
  for (int box : kStyleBoxes) OnCommand(box, [this] { UpdateFontSample(); });
  OnNotify(kIdText, ui::Notify::Changed, [this] { UpdateFontSample(); });
}

// The combo boxes are filled before LoadLines, since a stored choice can only be selected once its
// entry exists. Colours, style bits, position and font are then set by hand, because the table
// either leaves them out or ties them to a member instead of a control.
bool CTextShape::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetItemContent(kIdFont);
  for (const std::string& name : FontNameList) AddItemString(kIdFont, name);
  if (auto* lineTypes = ItemAs<QComboBox>(kIdLineType)) FillLineTypeCombo(lineTypes_, lineTypes);
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(kIdSize);
  for (int i = 0; i < kTextSizeEntries; ++i) AddItemString(kIdSize, std::to_string(FontSizeFromIndex(i)));
  for (const auto& [edit, spin, high] : {std::tuple{kIdCharSpacing, kIdCharSpacingSpin, 15},
                                         std::tuple{kIdLineSpacing, kIdLineSpacingSpin, 15},
                                         std::tuple{kIdAlpha, kIdAlphaSpin, 100}})
    if (auto* s = ItemAs<ui::SpinButton>(spin)) {
      s->SetBuddy(ItemAs<QLineEdit>(edit));
      // The range binds the spin button; typed text is judged separately in CheckTexts.
      s->SetRange(0, high);
    }
  const parts::PartPropertyImage& image = Image();
  SetItemColor(kIdBackColor, draw::Color(uint32_t(LineNumber(0))));
  SetItemColor(kIdForeColor, draw::Color(uint32_t(LineNumber(1))));
  SetItemColor(kIdFontColor, draw::Color(uint32_t(LineNumber(2))));
  LoadLines();
  // The style bits supersede the bold line.
  const int bits = LineNumber(4);
  // A stored 6 has bits 1 and 2 set, so it ticks italic and underline and clears the other two.
  for (int k = 0; k < 4; ++k) CheckItem(kStyleBoxes[k], (bits >> k & 1) != 0 ? 1 : 0);
  const int position = Member(kPositionMember);
  for (int k = 0; k < 9; ++k) CheckItem(kPositionIds[k], k == position ? 1 : 0);
  // The name is stored in GBK while the controls work in UTF-8, hence the conversion. A font
  // missing from the list falls back to the first entry, and OK then stores that one. With an
  // empty list nothing is selected, and CheckTexts refuses the page.
  if (SelectFontEntry(*this, kIdFont, gbk::ToUtf8(image[12])) < 0 && ItemCount(kIdFont) > 0) SetItemSel(kIdFont, 0);
  UpdateFontSample();
  return true;
}

// Works from the controls alone, not from the stored lines, so any handler can call it and the
// sample shows edits not yet stored.
void CTextShape::UpdateFontSample() {
  auto* sample = ItemAs<QLabel>(kIdSample);
  if (sample == nullptr) return;
  QFont font(QString::fromStdString(ItemSel(kIdFont) >= 0 ? ItemText(kIdFont) : std::string("宋体")));
  // The height is fixed whatever size is chosen, which is why the size box has no handler that
  // refreshes the sample.
  font.setPixelSize(24);
  font.setBold(ItemCheck(kIdBold) != 0);
  font.setItalic(ItemCheck(kIdItalic) != 0);
  font.setUnderline(ItemCheck(kIdUnderline) != 0);
  font.setStrikeOut(ItemCheck(kIdStrikeOut) != 0);
  sample->setFont(font);
  const std::string text = ItemText(kIdText);
  sample->setText(QString::fromStdString(text.empty() ? std::string(kSampleText) : text));
}

// The base runs first to write the tabled lines; the rest are then filled in from the controls.
void CTextShape::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  // The mask keeps the low 24 bits, so the stored decimal lies between 0 and 16777215.
  lines[0] = std::to_string(uint32_t(ItemColor(kIdBackColor)) & 0xFFFFFF);
  lines[1] = std::to_string(uint32_t(ItemColor(kIdForeColor)) & 0xFFFFFF);
  lines[2] = std::to_string(uint32_t(ItemColor(kIdFontColor)) & 0xFFFFFF);
  int bits = 0;
  for (int k = 0; k < 4; ++k) bits |= ItemCheck(kStyleBoxes[k]) != 0 ? 1 << k : 0;
  lines[3] = std::to_string(bits & 1);
  lines[4] = std::to_string(bits);
  lines[12] = gbk::FromUtf8(ItemSel(kIdFont) >= 0 ? ItemText(kIdFont) : std::string());
  lines[14] = std::to_string(ItemSel(kIdFont));
  lines[15] = "2";
}

// Stops at the first refusal, so at most one of the complaints below is made per attempt. The
// base's own checks come last, once this page's have passed.
bool CTextShape::CheckTexts(const parts::PartPropertyImage& lines) {
  if (ItemSel(kIdFont) < 0) {
    ShowShellMessage("请选择字体!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  if (ItemSel(kIdSize) < 0) {
    ShowShellMessage("请选择字体大小!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  // These two helpers answer true when the text has to be refused, the reverse of this method's
  // own result.
  if (CutIllegalCharacters(kIdText)) return false;
  if (CheckLineBreak(lines[13], "文本")) return false;
  // Digits alone pass: "12" is accepted, "-1" and "1.5" are refused. An empty line spacing has no
  // character to fail on and gets through this loop.
  for (char c : lines[7])
    if (c < '0' || c > '9') {
      ShowShellMessage("行数输入不合法!", mb::kOk | mb::kIconExclamation);
      FocusAndSelect(kIdLineSpacing);
      return false;
    }
  return PartPage::CheckTexts(lines);
}

// The number must equal the resource id in TextShapeTemplate.
void RegisterStaticTextPage() { SetPartPageMaker(361, MakerOf<CTextShape>()); }

}  // namespace kv::pages
