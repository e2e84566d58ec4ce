// The slider's general page: direction, colours, data type, write address and range.
#include "pages/meters/slider.h"

#include <algorithm>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/app_paths.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/meters/gauge_range.h"
#include "pages/meters/slider_scale.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using D = CSliderDlg;

namespace {

constexpr PageLine kSliderLines[] = {
    {0, LineForm::kText, D::kIdName},
    {1, LineForm::kZero, 0, 9},
    {10, LineForm::kMember, D::kDirection},
    {11, LineForm::kMember, D::kFrameBorderColour},
    {12, LineForm::kMember, D::kFrameBackColour},
    {13, LineForm::kMember, D::kKnobBorderColour},
    {14, LineForm::kMember, D::kKnobBackColour},
    {15, LineForm::kChoice, D::kIdDataType},
    {16, LineForm::kAddress, D::kIdAddress, D::kAddressSlot},
    {21, LineForm::kTextMember, D::kMinText},
    {22, LineForm::kTextMember, D::kMaxText},
    {35, LineForm::kZero, 0, 25},
};

constexpr PageCheck kSliderChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, D::kIdAddress, D::kAddressSlot, "写入地址"},
};

constexpr AddressField kSliderAddresses[] = {
    {D::kIdAddress, D::kIdKeypad, D::kAddressSlot, kAddressWord},
};

// The row number is passed as the data type to the range check, so the order of the names carries
// meaning.
constexpr const char* kSliderDataTypes[] = {"16位正整数",    "32位正整数",    "16位整数",  "32位整数",
                                            "16位BCD正整数", "32位BCD正整数", "32位浮点数"};
// The position is the stored direction: 0 up, 1 down, 2 left, 3 right. PlaceSlider and the library
// sheet use the same numbering.
constexpr int kSliderDirections[] = {D::kIdUp, D::kIdDown, D::kIdLeft, D::kIdRight};

// Pairs each picker with its member, so that wiring, loading and storing the colours run over one
// table.
constexpr struct {
  int control, member;
} kSliderColours[] = {{D::kIdFrameBorder, D::kFrameBorderColour},
                      {D::kIdFrameBack, D::kFrameBackColour},
                      {D::kIdKnobBorder, D::kKnobBorderColour},
                      {D::kIdKnobBack, D::kKnobBackColour}};

ui::DialogTemplate SliderTemplate() {
  return {635,
          "一般",
          241,
          230,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 110}, ""},
           {ControlKind::Edit, D::kIdName, {125, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 4, 109, 44}, "外框"},
           {ControlKind::Static, ui::kIdStatic, {131, 16, 40, 10}, "边框色:"},
           {ControlKind::ColorPicker, D::kIdFrameBorder, {175, 14, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {131, 32, 40, 10}, "背景色:"},
           {ControlKind::ColorPicker, D::kIdFrameBack, {175, 30, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 52, 109, 44}, "指标"},
           {ControlKind::Static, ui::kIdStatic, {131, 64, 40, 10}, "边框色:"},
           {ControlKind::ColorPicker, D::kIdKnobBorder, {175, 62, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {131, 80, 40, 10}, "背景色:"},
           {ControlKind::ColorPicker, D::kIdKnobBack, {175, 78, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 100, 109, 40}, "方向"},
           {ControlKind::Radio, D::kIdUp, {131, 112, 45, 10}, "向上", cs::kGroup},
           {ControlKind::Radio, D::kIdDown, {180, 112, 45, 10}, "向下"},
           {ControlKind::Radio, D::kIdLeft, {131, 126, 45, 10}, "向左"},
           {ControlKind::Radio, D::kIdRight, {180, 126, 45, 10}, "向右"},
           {ControlKind::Static, ui::kIdStatic, {7, 148, 45, 10}, "数据类别:"},
           {ControlKind::ComboBox, D::kIdDataType, {52, 146, 90, 100}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 166, 45, 10}, "写入地址:"},
           {ControlKind::Edit, D::kIdAddress, {52, 164, 90, 12}, ""},
           {ControlKind::Button, D::kIdKeypad, {145, 162, 16, 16}, "..."},
           {ControlKind::Static, ui::kIdStatic, {7, 184, 45, 10}, "最小值:"},
           {ControlKind::Edit, D::kIdMin, {52, 182, 70, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 184, 45, 10}, "最大值:"},
           {ControlKind::Edit, D::kIdMax, {170, 182, 64, 12}, ""}}};
}

// The slider's place in the preview: tall for up and down, wide for left and right.
void PlaceSlider(vx::VxUnit& slider, int direction) {
  // Directions 0 and 1 are upright, 44 by 140; the other two swap these measures.
  const bool upright = direction == 0 || direction == 1;
  slider.put_Left(upright ? 40.0 : -15.0);
  slider.put_Top(upright ? -15.0 : 20.0);
  slider.put_Width(upright ? 44.0 : 140.0);
  slider.put_Height(upright ? 140.0 : 44.0);
}

}  // namespace

CSliderDlg::CSliderDlg(parts::PartPropertyImage& image)
    : GeneralPage(SliderTemplate(), image, kSliderLines, kSliderChecks, kSliderAddresses) {
  // The loop value is captured by copy because the handler runs long after the loop has ended.
  for (int d = 0; d < int(std::size(kSliderDirections)); ++d) OnCommand(kSliderDirections[d], [this, d] { OnDirection(d); });
  // The handlers keep a reference to the table entry, which is sound because the table is a
  // constant with static lifetime and no loop copy.
  for (const auto& c : kSliderColours)
    OnCommand(c.control, [this, &c] {
      SetMember(c.member, int32_t(ItemColor(c.control)));
      ApplyColours();
    });
}

CSliderDlg::~CSliderDlg() = default;

// Null when there is no sheet, no second page or another type of page there, so the callers test
// it.
CSliderScale* CSliderDlg::ScalePage() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CSliderScale*>(sheet->Page(1)) : nullptr;
}

// The data types are added before LoadLines so that the stored row exists. Nothing past the base
// class's part runs when no part was loaded.
bool CSliderDlg::OnInitDialog() {
  ResetItemContent(kIdDataType);
  for (const char* name : kSliderDataTypes) AddItemString(kIdDataType, name);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  LoadLines();
  // A stored direction outside 0 to 3 is pulled into range before it is used to check a radio and
  // place the slider.
  SetMember(kDirection, std::clamp(Member(kDirection), 0, 3));
  for (int d = 0; d < 4; ++d) CheckItem(kSliderDirections[d], d == Direction() ? 1 : 0);
  for (const auto& c : kSliderColours) SetItemColor(c.control, draw::Color(Member(c.member)));
  SetItemText(kIdMin, gbk::ToUtf8(TextMember(kMinText)));
  SetItemText(kIdMax, gbk::ToUtf8(TextMember(kMaxText)));
  if (vx::VxUnit* slider = Part()) PlaceSlider(*slider, Direction());
  // Runs after the pickers are filled, since most colours are read from them, and before opened_
  // is set, so the mark line is left as it was saved.
  ApplyColours();
  opened_ = true;
  return true;
}

// The slider is looked up at each call, so the setter reaches the new unit after LoadTemplate has
// replaced the old one.
void CSliderDlg::SetOnSlider(const char* path, int32_t colour) {
  if (vx::VxUnit* slider = Part()) parts::SetPropertyByPath(*slider, path, colour);
}

void CSliderDlg::ApplyColours() {
  SetOnSlider("Slider_Shape.LineColor", FrameBorderColour());
  CSliderScale* scale = ScalePage();
  const bool scaleOpen = scale != nullptr && scale->Opened();
  // The mark line takes the frame's border colour just when the scale is drawn without its axis.
  if (opened_ && scaleOpen && scale->ShowsScale() && !scale->ShowsAxis())
    SetOnSlider("Slider_Mark.LineColor", FrameBorderColour());
  SetOnSlider("Slider_Shape.BackColor", int32_t(ItemColor(kIdFrameBack)));
  SetOnSlider("Slider_Rect.Slider.LineColor", int32_t(ItemColor(kIdKnobBorder)));
  SetOnSlider("Slider_Rect.Slider.BackColor", KnobBackColour());
  if (!scaleOpen) return;
  // Of the two lines beside the knob, one takes the knob's back colour and the other 0; the
  // scale's position decides which. At position 0 it is L_line2 that is coloured.
  const bool first = scale->Position() == 0;
  SetOnSlider("Slider_Rect.L_line2.LineColor", first ? KnobBackColour() : 0);
  SetOnSlider("Slider_Rect.L_line1.LineColor", first ? 0 : KnobBackColour());
}

// Replaces the slider with the library's drawing for the direction. The caller must pass 0 or
// more, as just the upper end is tested here; the radios give 0 to 3.
void CSliderDlg::LoadTemplate(int direction) {
  if (library_ == nullptr) {
    library_ = std::make_unique<vx::VxControl>();
    library_->Run(Utf8ToUtf16(GetGraphLibraryPath()));
  }
  vx::VxDocument* library = library_->Document();
  // The sliders are on the sheet with index 6, so at least seven sheets are needed.
  vx::VxSheet* sliders = library != nullptr && library->GetSheetCount() > 6 ? library->GetSheet(6) : nullptr;
  vx::VxUnit* drawn = sliders != nullptr && direction < sliders->UnitCount() ? sliders->UnitAt(direction) : nullptr;
  // Without the library's slider the preview keeps the one it shows.
  if (drawn == nullptr) return;
  // The new slider takes over what the old one was beyond its shapes.
  PartIdentity identity;
  // The identity is taken before the reset, while the old slider still exists.
  if (vx::VxUnit* old = Part()) identity.Take(*old);
  ResetPreview(Preview());
  vx::VxSheet* sheet = Preview().ActiveSheet();
  vx::VxUnit* slider = sheet != nullptr ? vx::VxCopyUnit(Preview().Document(), *drawn) : nullptr;
  if (slider == nullptr) return;
  // A refused copy does not belong to the sheet and is deleted here.
  if (!sheet->AppendUnit(slider)) {
    delete slider;
    return;
  }
  // An id of 0 means that nothing was taken over, and the copy then keeps what it brought from the
  // library.
  if (identity.id != 0) identity.Give(*slider);
  Unlock(*slider);
  PlaceSlider(*slider, direction);
  Lock(*slider);
  sheet->ClearSelection();
  // The copy arrives in the library's colours, so the chosen ones are applied again.
  ApplyColours();
}

// The new slider has to be in place before the scale is rebuilt. A scale page not yet opened is
// left alone.
void CSliderDlg::OnDirection(int direction) {
  SetMember(kDirection, direction);
  LoadTemplate(direction);
  if (CSliderScale* scale = ScalePage(); scale != nullptr && scale->Opened()) {
    scale->CaptionSides(direction);
    // The scale the lines keep is drawn beside the new slider.
    if (scale->ShowsScale()) scale->RebuildScale();
  }
}

bool CSliderDlg::CheckAddresses() {
  if (!Loaded()) return false;
  // The minimum is checked first, then the maximum, and the first refusal ends the check before
  // the base class looks at the address.
  for (bool minimumFirst : {true, false})
    if (!CheckGaugeRange(*this, ItemSel(kIdDataType), {kIdMin, kIdMax, kMinText, kMaxText, kCaption}, minimumFirst))
      return false;
  return GeneralPage::CheckAddresses();
}

void CSliderDlg::StoreLines(parts::PartPropertyImage& lines) const {
  GeneralPage::StoreLines(lines);
  for (const auto& c : kSliderColours) lines[size_t(11 + (c.member - kFrameBorderColour))] = std::to_string(int32_t(ItemColor(c.control)));
}

}  // namespace kv::pages
