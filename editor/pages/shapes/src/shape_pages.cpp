// The style pages of the drawn rectangle and circle.
#include "pages/shapes/shape_pages.h"

#include <string>

#include <QComboBox>
#include <QLineEdit>

#include "common/gbk.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "view/page_makers.h"

namespace kv::pages {

using ui::ControlKind;
using I = ShapeStylePage;

namespace {

constexpr int kColourLines[] = {0, 1, 2};
constexpr int kColourControls[] = {I::kIdBackColor, I::kIdForeColor, I::kIdLineColor};
// "0" from line 7 on: the kind's list ends at line 19, the rest of the image is the sheet's.
constexpr int kFirstZeroLine = 7, kZeroLines = 24;

constexpr PageLine kLines[] = {
    {3, LineForm::kChoice, I::kIdLineType},
    {4, LineForm::kChoice, I::kIdLineWidth},
    {5, LineForm::kChoice, I::kIdPattern},
    {6, LineForm::kText, I::kIdAlpha},
    {kFirstZeroLine, LineForm::kZero, 0, kZeroLines},
};

// The two templates differ in their number, caption, height and a few units of place.
ui::DialogTemplate Template(int dialog, const char* caption, int height) {
  const int y = height - 201;  // the circle's controls sit lower by its extra height
  return {dialog,
          caption,
          229,
          height,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 7, 215, 32}, "透明度"},
           {ControlKind::Edit, I::kIdAlpha, {20, 19, 40, 12}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 45 + y, 215, 70}, "边框"},
           {ControlKind::Static, ui::kIdStatic, {20, 59 + y, 40, 10}, "线类型"},
           {ControlKind::ComboBox, I::kIdLineType, {70, 57 + y, 80, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {20, 77 + y, 40, 10}, "线宽度"},
           {ControlKind::ComboBox, I::kIdLineWidth, {70, 75 + y, 80, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {20, 95 + y, 40, 10}, "线颜色"},
           {ControlKind::ColorPicker, I::kIdLineColor, {70, 93 + y, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 121 + y, 215, 72}, "填充"},
           {ControlKind::Static, ui::kIdStatic, {20, 135 + y, 40, 10}, "样式"},
           {ControlKind::ComboBox, I::kIdPattern, {70, 133 + y, 100, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {20, 153 + y, 40, 10}, "背景色"},
           {ControlKind::ColorPicker, I::kIdBackColor, {70, 151 + y, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {20, 171 + y, 40, 10}, "前景色"},
           {ControlKind::ColorPicker, I::kIdForeColor, {70, 169 + y, 44, 14}, ""}}};
}

// Decimal digits that read 0 to 100.
bool IsTransparency(const std::string& text) {
  if (text.empty() || text.size() > 3) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::stoi(text) <= 100;
}

}  // namespace

ShapeStylePage::ShapeStylePage(int dialog, const char* caption, int height, parts::PartPropertyImage& image)
    : PartPage(Template(dialog, caption, height), image, kLines) {
  AddCustomControl(kIdAlphaSpin, new ui::SpinButton(), {61, 19, 10, 12});
}

bool ShapeStylePage::OnInitDialog() {
  if (auto* lineTypes = ItemAs<QComboBox>(kIdLineType)) FillLineTypeCombo(lineTypes_, lineTypes);
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(kIdLineWidth);
  for (int width = 0; width <= 9; ++width) AddItemString(kIdLineWidth, std::to_string(width));
  if (auto* spin = ItemAs<ui::SpinButton>(kIdAlphaSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdAlpha));
    spin->SetRange(0, 100);
  }
  PartPage::OnInitDialog();
  LoadLines();
  for (size_t i = 0; i < std::size(kColourLines); ++i)
    SetItemColor(kColourControls[i], draw::Color(uint32_t(LineNumber(kColourLines[i]))));
  return true;
}

void ShapeStylePage::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  for (size_t i = 0; i < std::size(kColourLines); ++i)
    lines[size_t(kColourLines[i])] = std::to_string(uint32_t(ItemColor(kColourControls[i])) & 0xFFFFFF);
}

bool ShapeStylePage::CheckTexts(const parts::PartPropertyImage& lines) {
  if (IsTransparency(lines[6])) return PartPage::CheckTexts(lines);
  Dialogs().MessageBox(kAlphaRefused, "Kestrun", mb::kOk | mb::kIconExclamation);
  FocusAndSelect(kIdAlpha);
  return false;
}

CRectShape::CRectShape(parts::PartPropertyImage& image) : ShapeStylePage(355, "矩形", 201, image) {}

CCircleShape::CCircleShape(parts::PartPropertyImage& image) : ShapeStylePage(358, "圆/椭圆", 204, image) {}

void RegisterShapePages() {
  SetPartPageMaker(355, MakerOf<CRectShape>());
  SetPartPageMaker(358, MakerOf<CCircleShape>());
}

}  // namespace kv::pages
