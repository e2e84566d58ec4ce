// The slider's scale page: axis, ticks and labels beside the track.
#include "pages/meters/slider_scale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/general_page.h"
#include "pages/meters/scale_page_rows.h"
#include "pages/meters/slider.h"
#include "parts/property_path.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using C = CSliderScale;

namespace {

constexpr PageLine kSliderScaleLines[] = {
    {23, LineForm::kFlag, C::kIdShown},      {24, LineForm::kMember, C::kColour},
    {25, LineForm::kText, C::kIdMain},       {26, LineForm::kText, C::kIdMinor},
    {27, LineForm::kFlag, C::kIdAxis},       {28, LineForm::kFlag, C::kIdLabels},
    {29, LineForm::kChoice, C::kIdFontSize}, {30, LineForm::kText, C::kIdMin},
    {31, LineForm::kText, C::kIdMax},        {32, LineForm::kText, C::kIdTotal},
    {33, LineForm::kText, C::kIdDecimals},   {34, LineForm::kMember, C::kPosition},
};

// "显示" also shows and hides the side radios.
constexpr int kSliderSideControls[] = {C::kIdPositionGroup, C::kIdFirstSide, C::kIdSecondSide};

ui::DialogTemplate SliderScaleTemplate() {
  ui::DialogTemplate t = ScalePageTemplate(636, "刻度记号");
  t.controls.push_back({ControlKind::GroupBox, C::kIdPositionGroup, {10, 150, 120, 30}, "位置"});
  // The group style goes on the first radio alone, so the second must follow it directly to belong
  // to the same choice. CaptionSides replaces both captions when the slider lies down.
  t.controls.push_back({ControlKind::Radio, C::kIdFirstSide, {16, 162, 40, 10}, "左", cs::kGroup});
  t.controls.push_back({ControlKind::Radio, C::kIdSecondSide, {70, 162, 40, 10}, "右"});
  return t;
}

void ShowSliderScaleControls(C& page, bool shown) {
  for (int id : ScalePageControls()) page.ShowItem(id, shown);
  for (int id : kSliderSideControls) page.ShowItem(id, shown);
}

// Names that survive the rebuild. A further unit of the slider's body has to be added here, or
// RebuildScale deletes it with the old ticks.
bool KeptSliderUnit(std::u16string_view name) {
  return name == u"Slider_Shape" || name == u"Slider_Line" || name == u"Slider_Rect";
}

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};

Box BoxOf(vx::VxUnit& unit) {
  Box b;
  unit.get_Left(b.left);
  unit.get_Top(b.top);
  unit.get_Width(b.width);
  unit.get_Height(b.height);
  return b;
}

}  // namespace

CSliderScale::CSliderScale(parts::PartPropertyImage& image) : PartPage(SliderScaleTemplate(), image, kSliderScaleLines) {
  OnCommand(kIdShown, [this] { OnShown(); });
  OnCommand(kIdLabels, [this] { OnLabels(); });
  OnCommand(kIdAxis, [this] { OnAxis(); });
  // Only stores the colour. The axis takes it at the next OnAxis, the ticks and labels at the next
  // RebuildScale.
  OnCommand(kIdColor, [this] { SetMember(kColour, int32_t(ItemColor(kIdColor))); });
  OnCommand(kIdFirstSide, [this] { OnSide(0); });
  OnCommand(kIdSecondSide, [this] { OnSide(1); });
}

// Null when there is no sheet, the sheet is empty or its first page is of another type, so callers
// test the result.
CSliderDlg* CSliderScale::SliderPage() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 0 ? dynamic_cast<CSliderDlg*>(sheet->Page(0)) : nullptr;
}

bool CSliderScale::OnInitDialog() {
  PartPage::OnInitDialog();
  PrepareScalePage(*this);
  LoadLines();
  SetItemColor(kIdColor, draw::Color(Member(kColour)));
  // Reduces the stored side to 0 or 1 before the radios read it: a stored 5 becomes 0, so one of
  // them is always ticked.
  SetMember(kPosition, Member(kPosition) == 1 ? 1 : 0);
  CheckItem(kIdFirstSide, Position() == 0 ? 1 : 0);
  CheckItem(kIdSecondSide, Position() == 1 ? 1 : 0);
  if (CSliderDlg* slider = SliderPage()) CaptionSides(slider->Direction());
  // The placed slider shows its scale already: only the fields follow the boxes.
  ShowSliderScaleControls(*this, ShowsScale());
  if (ShowsScale()) OnLabels();
  opened_ = true;
  return true;
}

void CSliderScale::CaptionSides(int direction) {
  const bool upright = direction == 0 || direction == 1;
  SetItemText(kIdFirstSide, upright ? "左" : "上");
  SetItemText(kIdSecondSide, upright ? "右" : "下");
}

void CSliderScale::OnShown() {
  const bool shown = ShowsScale();
  // Goes before OnLabels, which then has the last word on the label fields.
  ShowSliderScaleControls(*this, shown);
  if (!shown) return;
  OnAxis();
  OnLabels();
  RebuildScale();
}

// Changes only which fields are on show. Label units are made or left out by RebuildScale, which
// reads the same box.
void CSliderScale::OnLabels() {
  for (int id : ScaleLabelControls()) ShowItem(id, ItemCheck(kIdLabels) != 0);
}

void CSliderScale::OnAxis() {
  CSliderDlg* slider = SliderPage();
  if (slider == nullptr) return;
  // A switched-off axis stays in the part and takes the frame border's colour. RebuildScale
  // follows the same rule for the axis it creates.
  slider->SetOnSlider("Slider_Mark.LineColor", ShowsAxis() ? int32_t(ItemColor(kIdColor)) : slider->FrameBorderColour());
}

void CSliderScale::OnSide(int position) {
  // Stored before RebuildScale, which asks Position() which edge the axis runs along.
  SetMember(kPosition, position);
  if (CSliderDlg* slider = SliderPage()) {
    slider->SetOnSlider(position == 0 ? "Slider_Rect.L_line2.LineColor" : "Slider_Rect.L_line1.LineColor",
                        slider->KnobBackColour());
    slider->SetOnSlider(position == 0 ? "Slider_Rect.L_line1.LineColor" : "Slider_Rect.L_line2.LineColor", 0);
  }
  RebuildScale();
}

void CSliderScale::RebuildScale() {
  CSliderDlg* page = SliderPage();
  vx::VxUnit* slider = page != nullptr ? page->Part() : nullptr;
  if (slider == nullptr) return;
  vx::VxControl& preview = page->Preview();
  vx::VxSheet& sheet = *preview.ActiveSheet();
  vx::VxDocument& doc = *preview.Document();
  sheet.ClearSelection();
  sheet.Select(slider);
  Unlock(*slider);
  // After the split the slider pointer is not used again; the pieces are found by name on the
  // sheet.
  vx::VxSplitElement(doc, &sheet);
  // The old axis, ticks and labels go; the frame, the track and the knob stay.
  vx::VxUnit* track = nullptr;
  vx::VxUnit* frame = nullptr;
  // Runs backwards, so deleting a unit does not shift the indexes still to be visited.
  for (int i = sheet.UnitCount() - 1; i >= 0; --i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    const std::u16string name = unit->Name();
    if (KeptSliderUnit(name)) {
      if (name == u"Slider_Line") track = unit;
      if (name == u"Slider_Shape") frame = unit;
      continue;
    }
    unit->put_Protect(0);
    sheet.DeleteUnit(unit);
  }
  const int direction = page->Direction();
  const bool upright = direction == 0 || direction == 1;
  // A missing track or frame counts as a box of zeros.
  const Box t = track != nullptr ? BoxOf(*track) : Box{}, f = frame != nullptr ? BoxOf(*frame) : Box{};
  const int position = Position();
  const int32_t colour = int32_t(ItemColor(kIdColor));
  // Upright: the axis down the side of the frame; lying: along its top or bottom.
  const double length = upright ? t.height : t.width;
  // The frame gives the edge and the track gives start and length, so the ticks span the track.
  // Upright with a frame at left 10 and width 40, the axis stands at 10 for side 0 and at 50 for
  // side 1.
  const double x0 = upright ? (position == 0 ? f.left : f.left + f.width) : t.left;
  const double y0 = upright ? t.top : (position == 0 ? f.top : f.top + f.height);
  if (vx::VxUnit* axis = vx::VxCreateUnit(doc, &sheet, u"line", x0, y0, upright ? 0 : length, upright ? length : 0)) {
    axis->SetName(u"Slider_Mark");
    parts::SetPropertyByPath(*axis, "LineColor", ShowsAxis() ? colour : page->FrameBorderColour());
  }
  // At least two main ticks, since main - 1 divides both the length and the value range below. A
  // length of 120 with 4 ticks gives steps of 40.
  const int main = std::max(int(ItemInt(kIdMain)), 2), minor = int(ItemInt(kIdMinor));
  const double step = length / (main - 1);
  auto tick = [&](double along, double size) {
    // Ticks point away from the frame: side 0 starts them a tick's size before the axis, side 1 on
    // the axis itself.
    const double out = position == 0 ? -size : 0;
    vx::VxUnit* line = upright ? vx::VxCreateUnit(doc, &sheet, u"line", x0 + out, y0 + along, size, 0)
                               : vx::VxCreateUnit(doc, &sheet, u"line", x0 + along, y0 + out, 0, size);
    if (line != nullptr) parts::SetPropertyByPath(*line, "LineColor", colour);
  };
  const bool labels = ItemCheck(kIdLabels) != 0;
  const double low = std::atof(ItemText(kIdMin).c_str()), high = std::atof(ItemText(kIdMax).c_str());
  const double valueStep = (high - low) / (main - 1);
  const int size = ItemSel(kIdFontSize) + kScaleFirstFontSize, decimals = std::clamp(int(ItemInt(kIdDecimals)), 0, 10);
  // Up and left count down from the maximum, down and right up from the minimum.
  const bool fromMaximum = direction == 0 || direction == 2;
  for (int k = 0; k < main; ++k) {
    tick(k * step, 10);
    if (!labels) continue;
    // The last label takes the limit itself, so rounding in k * valueStep cannot show there.
    // Counting down from 100 to 0 with 4 ticks and no decimals gives 100, 67, 33, 0.
    const double value = fromMaximum ? (k == main - 1 ? low : high - k * valueStep)
                                     : (k == main - 1 ? high : low + k * valueStep);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // The width grows with the text: "100" at size 16 gets 40 + 3 * 16 / 1.6 = 70, and the height
    // is 20.
    const double h = size / 0.8, w = 40 + double(std::string_view(text).size()) * size / 1.6;
    // Lying labels are centred on their tick. Their near edge is 12 from the axis, which clears
    // the main ticks of 10.
    const double left = upright ? (position == 0 ? x0 - 35 : x0 + 15) : x0 + k * step - w / 2;
    const double top = upright ? y0 + k * step - 6 : (position == 0 ? y0 - 12 - h : y0 + 12);
    vx::VxUnit* label = vx::VxCreateUnit(doc, &sheet, u"text", left, top, w, h);
    if (label == nullptr) continue;
    parts::SetPropertyByPath(*label, "Text", Utf8ToUtf16(text));
    parts::SetPropertyByPath(*label, "FontSize", int32_t(size));
    parts::SetPropertyByPath(*label, "FontColor", colour);
    parts::SetPropertyByPath(*label, "Pattern", int32_t{0});
    parts::SetPropertyByPath(*label, "Border", int32_t{0});
    parts::SetPropertyByPath(*label, "TextAlign", int32_t{4});
    parts::SetPropertyByPath(*label, "Multiline", false);
    label->put_Id(k);
  }
  // Minor counts the parts of a main interval.
  const int parts = minor * (main - 1);
  // With 3 main ticks and minor 5 there are 10 parts; k = 5 falls on a main tick and is skipped. A
  // minor of 0 or less makes parts no greater than 0, so the loop never reaches the division by
  // minor.
  for (int k = 1; k < parts; ++k)
    if (k % minor != 0) tick(k * (length / parts), 5);
  // The slider and its scale are one part again.
  sheet.ClearSelection();
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    Unlock(*sheet.UnitAt(i));
    sheet.Select(sheet.UnitAt(i));
  }
  // Only a successful merge returns a part to lock; on null the units stay separate and unlocked.
  if (vx::VxElement* merged = vx::VxMergeElement(doc, &sheet)) Lock(*merged);
  sheet.ClearSelection();
}

void CSliderScale::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  lines[24] = std::to_string(int32_t(ItemColor(kIdColor)));
}

}  // namespace kv::pages
