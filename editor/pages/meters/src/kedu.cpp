// The scale's page: axis, ticks and labels in the preview.
#include "pages/meters/kedu.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/window.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "view/part_editing.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using K = CKEDU;

namespace {

// Draws a scale in the preview: a vertical axis, main ticks with value labels, and minor ticks
// between them. OnInitDialog splits the copied part into units, keeps or creates the axis and
// remembers its place; from then on Rebuild deletes everything else and draws it again after each
// accepted change. The ids given to the units are what later tells axis, ticks and labels apart,
// so they must stay distinct. ready_ holds the handlers back until the set-up is done, and
// CheckValues finally merges the units into one part.
constexpr PageLine kKeduLines[] = {
    {0, LineForm::kMember, K::kLineColour}, {1, LineForm::kMember, K::kTextColour},
    {2, LineForm::kFlag, K::kIdShowAxis},   {3, LineForm::kText, K::kIdMain},
    {4, LineForm::kText, K::kIdMinor},      {5, LineForm::kFlag, K::kIdShowText},
    {6, LineForm::kChoice, K::kIdFontSize}, {7, LineForm::kChoice, K::kIdDecimals},
    {8, LineForm::kText, K::kIdMin},        {9, LineForm::kText, K::kIdMax},
    {10, LineForm::kZero, 0, 10},
};

// These captions have ids of their own, unlike the group boxes, so they can be hidden together
// with their fields.
enum KeduLabelId {
  kIdMainLabel = 1274,
  kIdMinorLabel = 1275,
  kIdMinLabel = 1276,
  kIdMaxLabel = 1277,
  kIdFontSizeLabel = 1278,
  kIdDecimalsLabel = 1285,
};

constexpr int kAxisControls[] = {kIdMainLabel, kIdMinorLabel, K::kIdMain, K::kIdMinor, K::kIdMainSpin,
                                 K::kIdMinorSpin};
constexpr int kTextControls[] = {kIdMinLabel, kIdMaxLabel, kIdFontSizeLabel, kIdDecimalsLabel,
                                 K::kIdMin,   K::kIdMax,   K::kIdFontSize,   K::kIdDecimals};

// The list runs from 8 to 31: position 0 is size 8 and position 23 is size 31. Rebuild turns a
// position back into a size with the same first value.
constexpr int kKeduFirstFontSize = 8, kKeduFontSizes = 24;

ui::DialogTemplate KeduTemplate() {
  return {206,
          "刻度",
          258,
          270,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 160}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 4, 126, 50}, "颜色"},
           {ControlKind::Static, ui::kIdStatic, {131, 18, 40, 10}, "线条色："},
           {ControlKind::ColorPicker, K::kIdLineColor, {175, 16, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {131, 36, 40, 10}, "文本色："},
           {ControlKind::ColorPicker, K::kIdTextColor, {175, 34, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 58, 126, 62}, "坐标轴"},
           {ControlKind::CheckBox, K::kIdShowAxis, {131, 70, 70, 10}, "显示坐标轴"},
           {ControlKind::Static, kIdMainLabel, {131, 86, 40, 10}, "主刻度："},
           {ControlKind::Edit, K::kIdMain, {175, 84, 40, 12}, "", cs::kNumber},
           {ControlKind::Static, kIdMinorLabel, {131, 102, 40, 10}, "次刻度："},
           {ControlKind::Edit, K::kIdMinor, {175, 100, 40, 12}, "", cs::kNumber},
           {ControlKind::GroupBox, ui::kIdStatic, {125, 124, 126, 92}, "文字"},
           {ControlKind::CheckBox, K::kIdShowText, {131, 136, 70, 10}, "显示文字"},
           {ControlKind::Static, kIdMinLabel, {131, 152, 40, 10}, "最 小 值："},
           {ControlKind::Edit, K::kIdMin, {175, 150, 60, 12}, ""},
           {ControlKind::Static, kIdMaxLabel, {131, 168, 40, 10}, "最 大 值："},
           {ControlKind::Edit, K::kIdMax, {175, 166, 60, 12}, ""},
           {ControlKind::Static, kIdFontSizeLabel, {131, 184, 40, 10}, "字体大小："},
           {ControlKind::ComboBox, K::kIdFontSize, {175, 182, 60, 120}, ""},
           {ControlKind::Static, kIdDecimalsLabel, {131, 200, 40, 10}, "小数位数："},
           {ControlKind::ComboBox, K::kIdDecimals, {175, 198, 60, 60}, ""}}};
}

int32_t IdOfUnit(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

// Rebuild numbers the labels from 0 to n - 1, and n is at most 18, so label ids end at 17 and fall
// inside this range. Ids for other kinds of unit must stay out of it.
bool IsLabelId(int32_t id) { return id >= 0 && id <= 18; }

// A whole number from low to high written in digits only.
bool IsCountIn(const std::string& text, long low, long high) {
  // The length limit keeps the conversion below far from overflow. Leading zeros are tolerated
  // within it: "018" counts as 18, "0018" is refused.
  if (!IsDigitsText(text) || text.size() > 3) return false;
  const long value = std::atol(text.c_str());
  return value >= low && value <= high;
}

}  // namespace

CKEDU::CKEDU(parts::PartPropertyImage& image) : GeneralPage(KeduTemplate(), image, kKeduLines) {
  OnNotify(kIdMain, ui::Notify::Changed, [this] { OnMainTicks(); });
  OnNotify(kIdMinor, ui::Notify::Changed, [this] { OnMinorTicks(); });
  OnNotify(kIdMin, ui::Notify::Changed, [this] { OnRange(true); });
  OnNotify(kIdMax, ui::Notify::Changed, [this] { OnRange(false); });
  // Lists and colour pickers cannot hold malformed text, so they go straight to Rebuild; the edit
  // fields pass through a checking handler first.
  for (int list : {kIdFontSize, kIdDecimals}) OnNotify(list, ui::Notify::SelChange, [this] { Rebuild(); });
  for (int colour : {kIdLineColor, kIdTextColor}) OnCommand(colour, [this] { Rebuild(); });
  OnCommand(kIdShowAxis, [this] { OnShowAxis(); });
  OnCommand(kIdShowText, [this] { OnShowText(); });
}

bool CKEDU::OnInitDialog() {
  ResetItemContent(kIdFontSize);
  for (int i = 0; i < kKeduFontSizes; ++i) AddItemString(kIdFontSize, std::to_string(kKeduFirstFontSize + i));
  ResetItemContent(kIdDecimals);
  for (const char* d : {"0", "1", "2", "3"}) AddItemString(kIdDecimals, d);
  // The copied part keeps its size in the preview.
  double width = 0, height = 0;
  if (g_currentUnit != nullptr) {
    g_currentUnit->get_Width(width);
    g_currentUnit->get_Height(height);
  }
  GeneralPage::OnInitDialog();
  // The spin limits repeat those checked in OnMainTicks and OnMinorTicks, 2 to 18 and 0 to 5;
  // change them together.
  ui::AddSpinButton(*this, kIdMainSpin, kIdMain, 2, 18, {217, 84, 10, 12});
  ui::AddSpinButton(*this, kIdMinorSpin, kIdMinor, 0, 5, {217, 100, 10, 12});
  if (!Loaded()) return true;
  // Filling the fields can raise their change notices. With this off, the handlers return at once
  // instead of judging half-loaded values or drawing before the axis is known.
  ready_ = false;
  LoadLines();
  vx::VxSheet& sheet = *Preview().ActiveSheet();
  vx::VxUnit* copied = Part();
  copied->put_Top(10.0);
  copied->put_Left(20.0);
  if (width > 0 && height > 0) {
    copied->put_Width(width);
    copied->put_Height(height);
  }
  // The split works on the selection, so the copied part has to be the one thing selected.
  sheet.ClearSelection();
  sheet.Select(copied);
  vx::VxSplitElement(*Preview().Document(), &sheet);
  // The scale's axis stays; the rest is drawn anew. A part without one (as placed from its
  // template) gets the axis of a new scale.
  vx::VxUnit* axis = nullptr;
  // Runs from the end so that deleting a unit does not shift the ones still to be visited. The
  // first match met is kept as the axis; a further unit of that name would be deleted with the
  // rest.
  for (int i = sheet.UnitCount() - 1; i >= 0; --i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    if (axis == nullptr && vx::VxCompareNames(unit->Name().c_str(), u"LL0") == 0) {
      axis = unit;
      continue;
    }
    unit->put_Protect(0);
    sheet.DeleteUnit(unit);
  }
  if (axis == nullptr) {
    // Width 0 and height 120 make a vertical line.
    axis = vx::VxCreateUnit(*Preview().Document(), &sheet, u"line", 20, 20, 0, 120);
    if (axis != nullptr) axis->SetName(u"LL0");
  }
  if (axis != nullptr) {
    Unlock(*axis);
    // Rebuild spares the unit with this id; without it the axis would be deleted on the first
    // redraw.
    axis->put_Id(kAxisId);
    // Ticks and labels are placed from these three saved values, not from the axis unit, so moving
    // the axis later would not move them.
    axis->get_Top(axisTop_);
    axis->get_Left(axisLeft_);
    axis->get_Height(axisHeight_);
  }
  SetItemColor(kIdLineColor, draw::Color(Member(kLineColour)));
  SetItemColor(kIdTextColor, draw::Color(Member(kTextColour)));
  OnShowAxis();
  OnShowText();
  // Must precede the call below, since Rebuild does nothing while this is false.
  ready_ = true;
  Rebuild();
  return true;
}

// Redraws from the controls' current contents, not from the page's members, so a change shows
// before it is stored. Nothing is updated in place: ticks and labels are new units each time, and
// pointers to the old ones are invalid afterwards.
void CKEDU::Rebuild() {
  if (!ready_) return;
  vx::VxSheet* sheet = Preview().ActiveSheet();
  if (sheet == nullptr) return;
  for (int i = sheet->UnitCount() - 1; i >= 0; --i) {
    vx::VxUnit* unit = sheet->UnitAt(i);
    if (IdOfUnit(*unit) == kAxisId) continue;
    unit->put_Protect(0);
    sheet->DeleteUnit(unit);
  }
  const int n = int(ItemInt(kIdMain));
  // A count outside 2 to 18 leaves the bare axis. The lower bound also keeps n - 1 from being zero
  // in the divisions below.
  if (n < 2 || n > 18) return;
  // Minor ticks cut each main interval into one more piece than their number: 1 minor tick gives m
  // = 2, none gives m = 1.
  const int m = int(ItemInt(kIdMinor)) + 1;
  const int32_t lineColour = int32_t(ItemColor(kIdLineColor)), textColour = int32_t(ItemColor(kIdTextColor));
  const int size = ItemSel(kIdFontSize) + kKeduFirstFontSize, decimals = std::max(ItemSel(kIdDecimals), 0);
  const double low = std::atof(ItemText(kIdMin).c_str()), high = std::atof(ItemText(kIdMax).c_str());
  // For 0 to 100 with 5 main ticks on an axis 120 high, valueStep is 25 and step is 30, so the
  // labels read 100, 75, 50, 25, 0 from top to bottom.
  const double valueStep = (high - low) / (n - 1), step = axisHeight_ / (n - 1);
  const double cw = size / 1.6, h = size / 0.8;
  const double w = double(std::to_string(size).size() + (decimals != 0 ? 1 : 0)) * cw;
  vx::VxDocument& doc = *Preview().Document();
  // A tick is a line of height 0 that starts at the axis and runs to the right; main ticks are 30
  // long, minor ones 15.
  auto tick = [&](double y, double length, int32_t id) {
    if (vx::VxUnit* line = vx::VxCreateUnit(doc, sheet, u"line", axisLeft_, y, length, 0)) {
      line->put_Id(id);
      parts::SetPropertyByPath(*line, "LineColor", lineColour);
    }
  };
  for (int i = 0; i < n; ++i) {
    const double y = axisTop_ + i * step;
    tick(y, 30, kFirstMainTickId + i);
    // The two end labels take the entered limits directly, so rounding in valueStep cannot make
    // them differ from what was typed.
    const double value = i == 0 ? high : i == n - 1 ? low : high - i * valueStep;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    vx::VxUnit* label = vx::VxCreateUnit(doc, sheet, u"text", axisLeft_ + 35, y - 6, w + 40, h);
    if (label == nullptr) continue;
    // The label's id is its index, which is what IsLabelId recognises.
    label->put_Id(i);
    parts::SetPropertyByPath(*label, "Text", Utf8ToUtf16(text));
    parts::SetPropertyByPath(*label, "FontSize", int32_t(size));
    parts::SetPropertyByPath(*label, "FontColor", textColour);
    parts::SetPropertyByPath(*label, "Pattern", int32_t{0});
    parts::SetPropertyByPath(*label, "Border", int32_t{0});
    parts::SetPropertyByPath(*label, "TextAlign", int32_t{4});
    parts::SetPropertyByPath(*label, "Multiline", false);
  }
  // With 5 main ticks and m = 2 there are 8 intervals of 15 on an axis 120 high. Minor ticks fall
  // at j = 1, 3, 5 and 7; even j are skipped because a main tick is already there. With m = 1
  // every j is skipped and none are drawn.
  const int intervals = m * (n - 1);
  int32_t id = kFirstMinorTickId;
  for (int j = 1; j < intervals; ++j)
    if (j % m != 0) tick(axisTop_ + j * (axisHeight_ / intervals), 15, id++);
  // What is switched off stays hidden in the new units.
  SetUnitsVisible(false, ItemCheck(kIdShowAxis) != 0);
  SetUnitsVisible(true, ItemCheck(kIdShowText) != 0);
}

void CKEDU::SetUnitsVisible(bool labels, bool visible) {
  vx::VxSheet* sheet = Preview().ActiveSheet();
  if (sheet == nullptr) return;
  for (int i = 0; i < sheet->UnitCount(); ++i) {
    vx::VxUnit* unit = sheet->UnitAt(i);
    const int32_t id = IdOfUnit(*unit);
    // Labels are found by their id range, ticks by ids from kFirstMainTickId upwards. A new kind
    // of unit needs an id that falls in the right group.
    if (labels ? IsLabelId(id) : id >= kFirstMainTickId) parts::SetPropertyByPath(*unit, "visible", visible);
  }
}

void CKEDU::OnShowAxis() {
  const bool on = ItemCheck(kIdShowAxis) != 0;
  // The settings of a hidden axis disappear as well, but keep their contents, so switching it on
  // again brings back the same ticks.
  for (int id : kAxisControls) ShowItem(id, on);
  SetUnitsVisible(false, on);
}

void CKEDU::OnShowText() {
  const bool on = ItemCheck(kIdShowText) != 0;
  for (int id : kTextControls) ShowItem(id, on);
  SetUnitsVisible(true, on);
}

void CKEDU::Refuse(int edit, const char* text, const char* reset) {
  // Writing the reset text can raise another change notice and lead back here. If the maximum is
  // -5, the reset minimum "0" is itself too large; this return stops a second box and an endless
  // round.
  if (resetting_) return;
  Dialogs().MessageBox(text, kCaption, mb::kOk | mb::kIconError);
  resetting_ = true;
  SetItemText(edit, reset);
  resetting_ = false;
  FocusAndSelect(edit);
}

void CKEDU::OnMainTicks() {
  if (!ready_) return;
  if (!IsCountIn(ItemText(kIdMain), 2, 18)) return Refuse(kIdMain, "请输入一介于2和18之间的整数：\n\n主刻度数", "4");
  Rebuild();
}

void CKEDU::OnMinorTicks() {
  if (!ready_) return;
  if (!IsCountIn(ItemText(kIdMinor), 0, 5)) return Refuse(kIdMinor, "请输入一介于0和5之间的整数：\n\n次刻度数", "0");
  Rebuild();
}

// Checks one limit while it is being typed and redraws if it holds. The form of the text is tested
// before the comparison, since atof would quietly read malformed text as some number.
void CKEDU::OnRange(bool minimum) {
  if (!ready_) return;
  const int edit = minimum ? kIdMin : kIdMax;
  const std::string t = ItemText(edit), other = ItemText(minimum ? kIdMax : kIdMin);
  const char* wrong = minimum ? "请输入一个正确的数：\n\n最小值" : "请输入一个正确的数：\n\n最大值";
  const char* reset = minimum ? "0" : "100";
  if (t.empty()) return Refuse(edit, wrong, reset);
  const size_t point = t.find('.');
  if (!IsIntegerText(t)) {
    // A number that ends in its point is still being typed.
    if (point != std::string::npos && point == t.size() - 1) return;
    if (!IsRealNumberText(t)) return Refuse(edit, wrong, reset);
  }
  const double value = std::atof(t.c_str()), bound = std::atof(other.c_str());
  // The field being edited is the one reset, even if the other limit is the unsuitable one. Equal
  // limits pass, and then all labels show the same value.
  if (minimum && value > bound) return Refuse(edit, "最小值大于最大值：\n\n最小值", reset);
  if (!minimum && bound > value) return Refuse(edit, "最大值小于最小值：\n\n最大值", reset);
  Rebuild();
}

// Turns the separate units back into one part. A single unit counts as already merged, so a second
// call after a success returns true without merging again; an empty sheet fails.
bool CKEDU::CheckValues() {
  vx::VxSheet* sheet = Preview().ActiveSheet();
  if (sheet == nullptr || sheet->UnitCount() == 0) return false;
  if (sheet->UnitCount() == 1) return true;
  sheet->ClearSelection();
  for (int i = 0; i < sheet->UnitCount(); ++i) {
    vx::VxUnit* unit = sheet->UnitAt(i);
    // Each unit is unlocked and selected, because the merge takes the selection.
    Unlock(*unit);
    sheet->Select(unit);
  }
  return vx::VxMergeElement(*Preview().Document(), sheet) != nullptr;
}

void CKEDU::StoreLines(parts::PartPropertyImage& lines) const {
  GeneralPage::StoreLines(lines);
  // A colour click redraws the scale without touching the members, so what the base stored for
  // these two lines may be out of date; the pickers hold the current choice.
  lines[0] = std::to_string(int32_t(ItemColor(kIdLineColor)));
  lines[1] = std::to_string(int32_t(ItemColor(kIdTextColor)));
}

}  // namespace kv::pages
