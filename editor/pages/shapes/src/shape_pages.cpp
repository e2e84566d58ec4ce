// The style pages of the drawn shapes and lines.
#include "pages/shapes/shape_pages.h"

#include "pages/shapes/static_picture_page.h"
#include "pages/shapes/static_text_page.h"
#include "pages/shapes/table_page.h"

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

// Builds the style pages of the drawn shapes and lines, each from a dialog template and a table
// that ties line numbers to controls. PartPage moves the tabled lines; the colours are in no
// table, so each page loads them after LoadLines and writes them after PartPage::StoreLines.
// Combos are filled before the lines are loaded, because the lines hold indices into them.
// CheckTexts sees the stored lines and judges the transparency before the base check.
// RegisterShapePages ties each class to its dialog number and also registers the static text,
// static picture and table pages.
constexpr int kColourLines[] = {0, 1, 2};
// Parallel to kColourLines: the same index pairs a line with its picker, so both arrays have to
// change together.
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
  // Height 201 gives 0 and 204 gives 3, so the circle's border group starts at 48 instead of 45.
  // The transparency group does not move, which lets the spin button keep one fixed place.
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

// An empty text passes, since no character fails. The polygon and the line pages rely on that;
// IsTransparency rules it out itself.
bool AllShapeDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Decimal digits that read 0 to 100.
bool IsTransparency(const std::string& text) {
  // The length and digit tests come before stoi, which would throw on an empty text or a number
  // too large for int. "100" and "007" pass, "101" does not.
  if (text.empty() || text.size() > 3 || !AllShapeDigits(text)) return false;
  return std::stoi(text) <= 100;
}

using LS = LineStylePage;
constexpr PageLine kLineStyleLines[] = {
    {1, LineForm::kChoice, LS::kIdLineType}, {2, LineForm::kChoice, LS::kIdLineWidth},
    {3, LineForm::kChoice, LS::kIdCap},      {4, LineForm::kChoice, LS::kIdArrow},
    {5, LineForm::kText, LS::kIdAlpha},      {6, LineForm::kZero, 0, 14},
};

// The three line dialogs differ only in number and caption, so no vertical offset is needed here.
ui::DialogTemplate LineTemplate(int dialog, const char* caption) {
  return {dialog,
          caption,
          229,
          150,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 7, 215, 32}, "透明度"},
           {ControlKind::Edit, LS::kIdAlpha, {20, 19, 40, 12}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 45, 215, 62}, "线条"},
           {ControlKind::Static, ui::kIdStatic, {20, 59, 40, 10}, "线类型"},
           {ControlKind::ComboBox, LS::kIdLineType, {70, 57, 80, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {20, 75, 40, 10}, "线宽度"},
           {ControlKind::ComboBox, LS::kIdLineWidth, {70, 73, 80, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {20, 91, 40, 10}, "线颜色"},
           {ControlKind::ColorPicker, LS::kIdLineColor, {70, 89, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 111, 215, 34}, "形状"},
           {ControlKind::Static, ui::kIdStatic, {20, 125, 40, 10}, "端点形状"},
           {ControlKind::ComboBox, LS::kIdCap, {62, 123, 50, 60}, ""},
           {ControlKind::Static, ui::kIdStatic, {118, 125, 40, 10}, "末端箭头"},
           {ControlKind::ComboBox, LS::kIdArrow, {160, 123, 55, 120}, ""}}};
}

}  // namespace

ShapeStylePage::ShapeStylePage(int dialog, const char* caption, int height, parts::PartPropertyImage& image,
                               bool anyDigits)
    : PartPage(Template(dialog, caption, height), image, kLines), anyDigits_(anyDigits) {
  // The spin button is not part of the template. It stands at x 61, just right of the edit, which
  // covers 20 to 60.
  AddCustomControl(kIdAlphaSpin, new ui::SpinButton(), {61, 19, 10, 12});
}

// The order matters: combos and spin range first, then the base's start, then the lines, whose
// indices need filled lists to select from.
bool ShapeStylePage::OnInitDialog() {
  if (auto* lineTypes = ItemAs<QComboBox>(kIdLineType)) FillLineTypeCombo(lineTypes_, lineTypes);
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(kIdLineWidth);
  for (int width = 0; width <= 9; ++width) AddItemString(kIdLineWidth, std::to_string(width));
  if (auto* spin = ItemAs<ui::SpinButton>(kIdAlphaSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdAlpha));
    // The range belongs to the spin button; a typed text is judged later by CheckTexts.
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
  // The mask keeps 24 bits, so a colour value of 0xFF0000FF is stored as "255".
  for (size_t i = 0; i < std::size(kColourLines); ++i)
    lines[size_t(kColourLines[i])] = std::to_string(uint32_t(ItemColor(kColourControls[i])) & 0xFFFFFF);
}

bool ShapeStylePage::CheckTexts(const parts::PartPropertyImage& lines) {
  // With anyDigits_ set, "150" and an empty text pass; without it both are refused. Only an
  // accepted transparency reaches the base check.
  if (anyDigits_ ? AllShapeDigits(lines[6]) : IsTransparency(lines[6])) return PartPage::CheckTexts(lines);
  Dialogs().MessageBox(kAlphaRefused, "Kestrun", mb::kOk | mb::kIconExclamation);
  FocusAndSelect(kIdAlpha);
  return false;
}

CRectShape::CRectShape(parts::PartPropertyImage& image) : ShapeStylePage(355, "矩形", 201, image) {}

CCircleShape::CCircleShape(parts::PartPropertyImage& image) : ShapeStylePage(358, "圆/椭圆", 204, image) {}

// The last argument is anyDigits, which loosens the transparency check for this shape alone.
CPolygon::CPolygon(parts::PartPropertyImage& image) : ShapeStylePage(359, "多边形", 201, image, true) {}

LineStylePage::LineStylePage(int dialog, const char* caption, parts::PartPropertyImage& image)
    : PartPage(LineTemplate(dialog, caption), image, kLineStyleLines) {
  AddCustomControl(kIdAlphaSpin, new ui::SpinButton(), {61, 19, 10, 12});
}

// Follows the same order as the shape page: lists first, then the base, then the lines and the one
// colour.
bool LineStylePage::OnInitDialog() {
  if (auto* lineTypes = ItemAs<QComboBox>(kIdLineType)) FillLineTypeCombo(lineTypes_, lineTypes);
  if (auto* arrows = ItemAs<QComboBox>(kIdArrow)) FillArrowCombo(arrows_, arrows);
  ResetItemContent(kIdLineWidth);
  for (int width = 0; width <= 9; ++width) AddItemString(kIdLineWidth, std::to_string(width));
  ResetItemContent(kIdCap);
  for (const char* cap : {"平头", "圆头"}) AddItemString(kIdCap, cap);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdAlphaSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdAlpha));
    spin->SetRange(0, 100);
  }
  PartPage::OnInitDialog();
  LoadLines();
  SetItemColor(kIdLineColor, draw::Color(uint32_t(LineNumber(0))));
  return true;
}

void LineStylePage::StoreLines(parts::PartPropertyImage& lines) const {
  // The base fills the tabled lines first; the colour is then added as a decimal number of at most
  // 24 bits.
  PartPage::StoreLines(lines);
  lines[0] = std::to_string(uint32_t(ItemColor(kIdLineColor)) & 0xFFFFFF);
}

bool LineStylePage::CheckTexts(const parts::PartPropertyImage& lines) {
  // Digits only, with no upper limit: "250" and an empty text are both accepted here.
  if (!AllShapeDigits(lines[5])) {
    Dialogs().MessageBox(ShapeStylePage::kAlphaRefused, "Kestrun", mb::kOk | mb::kIconExclamation);
    FocusAndSelect(kIdAlpha);
    return false;
  }
  return PartPage::CheckTexts(lines);
}

void RegisterShapePages() {
  SetPartPageMaker(355, MakerOf<CRectShape>());
  SetPartPageMaker(358, MakerOf<CCircleShape>());
  SetPartPageMaker(359, MakerOf<CPolygon>());
  // LineStylePage also needs a dialog number and a caption, so the three line dialogs use lambdas.
  // The number appears twice in each and has to be the same.
  SetPartPageMaker(356, [](parts::PartPropertyImage& image) {
    return std::make_unique<LineStylePage>(356, "直线", image);
  });
  SetPartPageMaker(357, [](parts::PartPropertyImage& image) {
    return std::make_unique<LineStylePage>(357, "连接线", image);
  });
  SetPartPageMaker(360, [](parts::PartPropertyImage& image) {
    return std::make_unique<LineStylePage>(360, "曲线", image);
  });
  RegisterStaticTextPage();
  RegisterStaticPicturePage();
  RegisterTablePage();
}

}  // namespace kv::pages
