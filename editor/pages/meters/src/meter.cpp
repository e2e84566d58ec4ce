// The meter's general page: the dial preview, pointer, colours, range and address.
#include "pages/meters/meter.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QComboBox>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/window.h"
#include "pages/galleries.h"
#include "pages/meters/gauge_range.h"
#include "pages/meters/meter_scale.h"
#include "pages/numbers/numeric_types.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "galleries/appearance_gallery_dialog.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using M = CMeter;

namespace {

constexpr PageLine kMeterLines[] = {
    {0, LineForm::kText, M::kIdName},
    {10, LineForm::kMember, M::kDialStyle},
    {11, LineForm::kMember, M::kPointerColour},
    {12, LineForm::kMember, M::kHubColour},
    {13, LineForm::kMember, M::kBackColour},
    {14, LineForm::kMember, M::kDirection},
    {15, LineForm::kChoice, M::kIdDataType},
    {16, LineForm::kTextMember, M::kMinText},
    {17, LineForm::kTextMember, M::kMaxText},
    {18, LineForm::kAddress, M::kIdAddress, M::kAddressSlot},
    {34, LineForm::kChoice, M::kIdPointerType},
    {35, LineForm::kZero, 0, 25},
};

constexpr PageCheck kMeterChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, M::kIdAddress, M::kAddressSlot, "监视地址"},
};

// The address slot here also stands in the line table and in the word address check, so the three
// have to be changed together.
constexpr AddressField kMeterAddresses[] = {
    {M::kIdAddress, M::kIdKeypad, M::kAddressSlot, kAddressWord},
};

// The combo row is compared directly with the pointer constants in ApplyPointerType and is itself
// the stored choice, so reordering these names would change the pointer of saved meters.
constexpr const char* kPointerTypes[] = {"细直线", "粗直线", "菱形", "三角形", "箭头"};

// Where the dial sits in the preview.
constexpr double kDialLeft = 27, kDialTop = 15;

ui::DialogTemplate MeterTemplate() {
  return {261,
          "一般",
          241,
          230,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Edit, M::kIdName, {125, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, M::kIdStyle, {125, 8, 50, 14}, "样式"},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 26, 109, 30}, "方向"},
           {ControlKind::Radio, M::kIdClockwise, {131, 38, 45, 10}, "顺时钟", cs::kGroup},
           {ControlKind::Radio, M::kIdCounterClockwise, {180, 38, 45, 10}, "逆时钟"},
           {ControlKind::Static, ui::kIdStatic, {125, 62, 40, 10}, "指针颜色"},
           {ControlKind::ColorPicker, M::kIdPointerColor, {170, 60, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 78, 40, 10}, "针座颜色"},
           {ControlKind::ColorPicker, M::kIdHubColor, {170, 76, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 94, 40, 10}, "背景颜色"},
           {ControlKind::ColorPicker, M::kIdBackColor, {170, 92, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 108, 45, 10}, "指针类型："},
           {ControlKind::ComboBox, M::kIdPointerType, {52, 106, 70, 80}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 126, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, M::kIdDataType, {52, 124, 90, 100}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 144, 45, 10}, "监视地址："},
           {ControlKind::Edit, M::kIdAddress, {52, 142, 90, 12}, ""},
           {ControlKind::Button, M::kIdKeypad, {145, 140, 16, 16}, "..."},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 160, 227, 46}, "范围"},
           {ControlKind::Static, ui::kIdStatic, {14, 174, 40, 10}, "最小值："},
           {ControlKind::Edit, M::kIdMin, {56, 172, 70, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 190, 40, 10}, "最大值："},
           {ControlKind::Edit, M::kIdMax, {56, 188, 70, 12}, ""}}};
}

}  // namespace

// The two direction buttons pass the values that are stored: 0 for clockwise and 1 for
// counterclockwise. The range edits get no handler here; what is typed in them is checked when
// CheckAddresses runs.
CMeter::CMeter(parts::PartPropertyImage& image)
    : GeneralPage(MeterTemplate(), image, kMeterLines, kMeterChecks, kMeterAddresses) {
  OnCommand(kIdStyle, [this] { OnStyle(); });
  OnCommand(kIdClockwise, [this] { OnDirection(0); });
  OnCommand(kIdCounterClockwise, [this] { OnDirection(1); });
  OnNotify(kIdDataType, ui::Notify::SelChange, [this] { OnDataTypeChange(); });
  OnCommand(kIdPointerColor, [this] { OnColour(kIdPointerColor, kPointerColour); });
  OnCommand(kIdHubColor, [this] { OnColour(kIdHubColor, kHubColour); });
  OnCommand(kIdBackColor, [this] { OnColour(kIdBackColor, kBackColour); });
  OnNotify(kIdPointerType, ui::Notify::SelChange, [this] { ApplyPointerType(); });
}

CMeter::~CMeter() = default;

// The scale page is expected as the second page of the sheet. The result is null when there is no
// sheet yet, when it has one page, or when the second page is of another type, so callers must
// test it.
CMeterScale* CMeter::ScalePage() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CMeterScale*>(sheet->Page(1)) : nullptr;
}

// The tick and label settings live on the scale page, which collects them and calls back into
// BuildDialPreview. Until that page has been opened its rebuild returns at once, so a new style or
// direction is merely stored and gets drawn when the page opens.
void CMeter::Redraw() {
  if (CMeterScale* scale = ScalePage()) scale->RebuildDialScale();
}

// The combos are filled before LoadLines because a stored choice needs its row to exist. The
// colours, radios and range edits follow LoadLines because they are set from the members it fills.
bool CMeter::OnInitDialog() {
  ResetItemContent(kIdDataType);
  for (const char* name : NumericTypeNames()) AddItemString(kIdDataType, name);
  ResetItemContent(kIdPointerType);
  for (const char* name : kPointerTypes) AddItemString(kIdPointerType, name);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  LoadLines();
  // The copied part split into its units: the dial among them is the meter unit.
  vx::VxSheet* sheet = Preview().ActiveSheet();
  vx::VxUnit* copied = Part();
  // Place and size are set while the part is still one unit, before the split leaves the dial,
  // ticks and labels as separate units.
  copied->put_Top(15.0);
  copied->put_Left(27.0);
  copied->put_Width(106.0);
  copied->put_Height(70.8);
  sheet->ClearSelection();
  // The split is given the sheet and not the part, so the part has to be the sheet's selection at
  // this point.
  sheet->Select(copied);
  vx::VxSplitElement(*Preview().Document(), sheet);
  meter_ = nullptr;
  // Every unit is locked, not just the dial. A missing dial leaves meter_ null, which the later
  // setters tolerate.
  for (int i = 0; i < sheet->UnitCount(); ++i) {
    vx::VxUnit* unit = sheet->UnitAt(i);
    unit->put_Locked(1);
    if (vx::VxCompareNames(unit->Name().c_str(), u"meter") == 0) meter_ = unit;
  }
  if (meter_ == nullptr) WriteDebugLogText("Meter unit is NULL.");
  sheet->ClearSelection();
  SetItemColor(kIdPointerColor, draw::Color(Member(kPointerColour)));
  SetItemColor(kIdHubColor, draw::Color(Member(kHubColour)));
  SetItemColor(kIdBackColor, draw::Color(Member(kBackColour)));
  // Any stored direction other than 1 counts as clockwise, so one of the two radios is checked
  // whatever the line held.
  CheckItem(kIdClockwise, Member(kDirection) == 1 ? 0 : 1);
  CheckItem(kIdCounterClockwise, Member(kDirection) == 1 ? 1 : 0);
  SetItemText(kIdMin, gbk::ToUtf8(TextMember(kMinText)));
  SetItemText(kIdMax, gbk::ToUtf8(TextMember(kMaxText)));
  // The copied dial shows the line pointer under the name L2.
  pointerType_ = kThinLine;
  ApplyPointerType();
  // Set after the pointer has been applied: ApplyColours does nothing before this, so opening the
  // page leaves the hub and back colours of the copied dial as they are.
  initialised_ = true;
  Preview().SetRange(0, 0);
  Preview().SetRange(1, 0);
  Preview().SetRange(2, 92);
  Preview().SetRange(3, 74);
  return true;
}

// Does nothing while there is no dial, so callers may set properties without testing meter_
// themselves.
void CMeter::SetOnMeter(const char* path, const parts::PropertyValue& value) {
  if (meter_ != nullptr) parts::SetPropertyByPath(*meter_, path, value);
}

// Called by the scale page with the complete settings, and replaces the whole preview instead of
// adjusting it. The three flags decide visibility, not existence: hidden ticks and labels are
// still created and so stay in the merged part.
void CMeter::BuildDialPreview(const DialScale& scale, int32_t colour, bool labels, bool axis, bool ticks) {
  // The library is loaded at the first rebuild and kept for later ones.
  if (library_ == nullptr) {
    library_ = std::make_unique<vx::VxControl>();
    library_->Run(Utf8ToUtf16(GetGraphLibraryPath()));
  }
  vx::VxDocument* library = library_->Document();
  // The dials are on the sheet with index 4, so at least five sheets are needed, and the style is
  // the index of the dial on it. Both are tested before the preview is touched.
  vx::VxSheet* dials = library != nullptr && library->GetSheetCount() > 4 ? library->GetSheet(4) : nullptr;
  vx::VxUnit* dial = dials != nullptr && scale.style >= 0 && scale.style < dials->UnitCount()
                         ? dials->UnitAt(scale.style)
                         : nullptr;
  // Without the library's dial the preview keeps the meter it shows.
  if (dial == nullptr) {
    WriteDebugLogText("Meter unit is NULL.");
    return;
  }
  // The pointer is cleared before the reset because the unit it refers to goes away with the old
  // preview; an early return below then leaves null and not a stale pointer.
  meter_ = nullptr;
  ResetPreview(Preview());
  vx::VxSheet* sheet = Preview().ActiveSheet();
  vx::VxUnit* g = sheet != nullptr ? vx::VxCopyUnit(Preview().Document(), *dial) : nullptr;
  if (g == nullptr) return;
  // The sheet owns the copy once it has been appended. If that is refused the copy is still ours
  // and has to be deleted here.
  if (!sheet->AppendUnit(g)) {
    delete g;
    return;
  }
  Unlock(*g);
  g->put_Top(kDialTop);
  g->put_Left(kDialLeft);
  g->SetName(u"Meter");
  // The circle is measured after the dial has been moved, so the centre is in preview coordinates.
  // With circle1 at left 40 and 30 wide, cx is 55.
  const double left = parts::GetNumberByPath(*g, "circle1.left"), top = parts::GetNumberByPath(*g, "circle1.top");
  const double cx = left + parts::GetNumberByPath(*g, "circle1.width") / 2;
  const double cy = top + parts::GetNumberByPath(*g, "circle1.height") / 2;
  double width = 0;
  g->get_Width(width);
  const DialLayout layout = LayOutDial(scale, cx, cy, width);
  vx::VxDocument& doc = *Preview().Document();
  // The vector t.dx, t.dy leads from the outer point to the centre of the dial, so the line runs
  // under the dial and just its outer end stays visible.
  auto tick = [&](const DialTick& t) {
    vx::VxUnit* line = vx::VxCreateUnit(doc, sheet, u"line", t.x, t.y, t.dx, t.dy);
    if (line == nullptr) return;
    parts::SetPropertyByPath(*line, "LineColor", colour);
    line->put_Locked(1);
    if (!ticks) parts::SetPropertyByPath(*line, "Visible", false);
  };
  for (const DialTick& t : layout.main) tick(t);
  for (const DialLabel& l : layout.labels) {
    vx::VxUnit* text = vx::VxCreateUnit(doc, sheet, u"text", l.left, l.top, l.width, l.height);
    if (text == nullptr) continue;
    parts::SetPropertyByPath(*text, "Text", Utf8ToUtf16(l.text));
    parts::SetPropertyByPath(*text, "FontSize", int32_t(scale.fontSize));
    parts::SetPropertyByPath(*text, "FontColor", colour);
    parts::SetPropertyByPath(*text, "Pattern", int32_t{0});
    parts::SetPropertyByPath(*text, "Border", int32_t{0});
    parts::SetPropertyByPath(*text, "TextAlign", int32_t(l.align));
    parts::SetPropertyByPath(*text, "Multiline", false);
    text->put_Locked(1);
    if (!labels) parts::SetPropertyByPath(*text, "Visible", false);
  }
  for (const DialTick& t : layout.minor) tick(t);
  // The axis is switched off here but not on, because the fresh library copy is left as it was
  // drawn when the axis is wanted.
  if (!axis) parts::SetPropertyByPath(*g, "L1.LineType", false);
  // The dial over the inner ends of the ticks.
  sheet->ClearSelection();
  sheet->Select(g);
  g->BringToFront(true);
  // From here on the setters reach the new dial, so this has to come before ApplyColours and
  // ApplyPointerType.
  meter_ = g;
  g->put_Locked(1);
  sheet->ClearSelection();
  ApplyColours();
  // The fresh copy has its line pointer named L2 and the shapes under their own names. The
  // remembered type must say so, or ApplyPointerType would look for the line under a shape's name.
  pointerType_ = kThinLine;
  ApplyPointerType();
}

// The colours come from the pickers, not from the members. L2 is the name of whichever pointer is
// shown, so the pointer colour needs no case for each pointer type.
void CMeter::ApplyColours() {
  if (!initialised_) return;
  SetOnMeter("circle1.backcolor", int32_t(ItemColor(kIdHubColor)));
  SetOnMeter("L1.backcolor", int32_t(ItemColor(kIdBackColor)));
  SetOnMeter("L2.linecolor", int32_t(ItemColor(kIdPointerColor)));
  SetOnMeter("L2.Backcolor", int32_t(ItemColor(kIdPointerColor)));
}

// The member is what gets saved and the picker is what gets drawn, so both are brought into step
// here without rebuilding the dial.
void CMeter::OnColour(int control, int member) {
  SetMember(member, int32_t(ItemColor(control)));
  ApplyColours();
}

// Exchanges the names of the shown pointer and another, so that L2 goes on naming the visible one.
// With "PT1" the diamond becomes L2 and the former L2 becomes PT1. Both units are found before the
// first rename, since the lookup goes by name.
void CMeter::SwapWithActivePointer(const char* name) {
  if (meter_ == nullptr) return;
  vx::VxUnit* shown = parts::FindUnitByPath(*meter_, "L2");
  vx::VxUnit* other = parts::FindUnitByPath(*meter_, name);
  if (shown == nullptr || other == nullptr) return;
  // The interim name keeps two units from sharing a name during the exchange.
  other->SetName(u"PTT1");
  shown->SetName(Utf8ToUtf16(name));
  other->SetName(u"L2");
}

// The same exchange between two pointers that are not shown. The unit called a passes through the
// interim name and ends as b, while b becomes a.
void CMeter::SwapUnitNames(const char* a, const char* b) {
  if (meter_ == nullptr) return;
  vx::VxUnit* first = parts::FindUnitByPath(*meter_, a);
  vx::VxUnit* second = parts::FindUnitByPath(*meter_, b);
  if (first == nullptr || second == nullptr) return;
  first->SetName(u"PTT1");
  second->SetName(Utf8ToUtf16(a));
  first->SetName(Utf8ToUtf16(b));
}

// Rests on one rule: L2 is the visible pointer, and the line pointer is parked under the name of
// the shape that replaced it. With the diamond shown, L2 is the diamond, PT1 the line and PT2 the
// triangle. Visibility is set under the old names, before the swap.
void CMeter::ApplyPointerType() {
  const int n = ItemSel(kIdPointerType), c = pointerType_;
  if (n == kThinLine || n == kThickLine || n == kArrow) {
    // Thin line, thick line and arrow are one unit with different settings. Both values are
    // written each time, so going from arrow to thin line also removes the arrow head.
    const int32_t width = n == kThickLine ? 3 : 1, arrow = n == kArrow ? 1 : 0;
    // Finds where the line is parked: under PT1 after a diamond, under PT2 after a triangle, and
    // otherwise still under L2.
    const std::string_view line = c == kDiamond ? "PT1" : c == kTriangle ? "PT2" : "L2";
    for (std::string_view name : {"L2", "PT1", "PT2"}) SetOnMeter((std::string(name) + ".Visible").c_str(), name == line);
    SetOnMeter((std::string(line) + ".LineWidth").c_str(), width);
    SetOnMeter((std::string(line) + ".EndArrow").c_str(), arrow);
    if (line != "L2") SwapWithActivePointer(std::string(line).c_str());
  } else if (n == kDiamond || n == kTriangle) {
    const bool current = n == c;
    const std::string_view shape = n == kDiamond ? "PT1" : "PT2";
    for (std::string_view name : {"L2", "PT1", "PT2"})
      SetOnMeter((std::string(name) + ".Visible").c_str(), current ? name == "L2" : name == shape);
    if (!current) {
      SwapWithActivePointer(std::string(shape).c_str());
      // Going from triangle to diamond, the first swap leaves the diamond as L2, the triangle as
      // PT1 and the line as PT2. This second swap puts the line under PT1 and the triangle under
      // PT2, where the next change looks for them.
      if ((n == kDiamond && c == kTriangle) || (n == kTriangle && c == kDiamond)) SwapUnitNames("PT1", "PT2");
    }
  }
  // The colours follow the renaming so that they land on the pointer now shown.
  SetOnMeter("L2.linecolor", int32_t(ItemColor(kIdPointerColor)));
  SetOnMeter("L2.Backcolor", int32_t(ItemColor(kIdPointerColor)));
  pointerType_ = n;
}

void CMeter::OnStyle() {
  if (!RunAppearanceGallery(this)) return;
  // The gallery leaves its choice in a global. It is clamped because the style is used as an index
  // into the sweep table and the library's dials.
  SetMember(kDialStyle, std::clamp(g_galleryMeterStyle, 0, kDialStyles - 1));
  Redraw();
}

void CMeter::OnDirection(int direction) {
  SetMember(kDirection, direction);
  Redraw();
}

// A new type replaces both bounds with that type's limits. For a type without a range the stored
// bounds stay, and the edits are set back to them, dropping any text not yet stored.
void CMeter::OnDataTypeChange() {
  const int type = ItemSel(kIdDataType);
  if (const GaugeRange* range = GaugeRangeOf(type)) {
    SetTextMember(kMinText, range->low);
    SetTextMember(kMaxText, range->high);
  }
  SetItemText(kIdMin, gbk::ToUtf8(TextMember(kMinText)));
  SetItemText(kIdMax, gbk::ToUtf8(TextMember(kMaxText)));
}

// The flag chooses which bound is checked first, and the result records which one was refused.
bool CMeter::CheckRange(bool minimumFirst) {
  const bool ok =
      CheckGaugeRange(*this, ItemSel(kIdDataType), {kIdMin, kIdMax, kMinText, kMaxText, kCaption}, minimumFirst);
  checkResult_ = ok ? kPassed : minimumFirst ? kMinRefused : kMaxRefused;
  return ok;
}

bool CMeter::CheckMinimum() { return CheckRange(true); }
bool CMeter::CheckMaximum() { return CheckRange(false); }

// The checks stop at the first failure: this page's range, then the scale page's range, then the
// base class's address check. A passing scale bound is also stored on the way, so this is more
// than a test.
bool CMeter::CheckAddresses() {
  if (!Loaded()) return false;
  if (!CheckMinimum() || !CheckMaximum()) return false;
  if (CMeterScale* scale = ScalePage(); scale != nullptr && (!scale->ValidateMinimum() || !scale->ValidateMaximum()))
    return false;
  return GeneralPage::CheckAddresses();
}

// Undoes the split made for editing. A sheet that already holds a single unit needs no merge and
// passes, while an empty one fails.
bool CMeter::CheckValues() {
  // The dial, its ticks and labels become one part again.
  vx::VxSheet* sheet = Preview().ActiveSheet();
  if (sheet == nullptr || sheet->UnitCount() == 0) return false;
  if (sheet->UnitCount() == 1) return true;
  sheet->ClearSelection();
  for (int i = 0; i < sheet->UnitCount(); ++i) {
    vx::VxUnit* unit = sheet->UnitAt(i);
    // The units were locked when they were drawn or split; they are released before being selected
    // for the merge.
    unit->put_Locked(0);
    sheet->Select(unit);
  }
  vx::VxElement* merged = vx::VxMergeElement(*Preview().Document(), sheet);
  if (merged == nullptr) return false;
  // After the merge the dial sits inside the new element, so the pointer is looked up again there.
  meter_ = merged->UnitByName(u"Meter");
  return true;
}

}  // namespace kv::pages
