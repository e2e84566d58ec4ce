// The alarm bar's general page.
#include "pages/alarms/alarm_bar_page.h"

#include <QComboBox>
#include <QLineEdit>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CAlarmBarBar;

namespace {

// Puts the alarm bar's general settings on a dialog page and mirrors their look in a preview part.
// A table ties stored lines to controls or page members, and the constructor hangs a handler on
// each control that needs one. OnInitDialog fills the lists, loads the lines into them and then
// brings the preview up to date. Colours, direction and order are held as members, while style,
// font size and speed are read from their controls. The flag ready_ keeps the speed check quiet
// during loading and while the page corrects the field itself.
constexpr const char* kFontSizes[] = {"16x16", "16x32", "32x16", "32x32", "32x48", "48x32", "48x48"};
constexpr const char* kSampleMessage = "Sample Message";

// The third field is a control id for kText and kChoice lines, but for kMember lines it is the key
// that Member and SetMember take.
constexpr PageLine kBarLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kChoice, I::kIdStyle},
    {11, LineForm::kMember, I::kBorder},
    {12, LineForm::kMember, I::kBack},
    {13, LineForm::kMember, I::kText},
    {14, LineForm::kMember, I::kFore},
    {15, LineForm::kText, I::kIdSpeed},
    {16, LineForm::kMember, I::kDirection},
    {17, LineForm::kMember, I::kOrder},
    {18, LineForm::kChoice, I::kIdFontSize},
    {19, LineForm::kZero, 0, 11},
};

// The colour buttons: their member and the preview's property.
constexpr ColourBinding kBarColours[] = {
    {I::kIdBorderColor, I::kBorder, "SHAPE0.rc1.backColor"},
    {I::kIdBackColor, I::kBack, "SHAPE0.rc2.backColor"},
    {I::kIdForeColor, I::kFore, "SHAPE0.rc2.frontColor"},
    {I::kIdTextColor, I::kText, "SHAPE0.txt1.fontcolor"},
};

ui::DialogTemplate BarTemplate() {
  return {459,
          "一般",
          241,
          200,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 6, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {160, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, I::kIdBackColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, I::kIdForeColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 78, 35, 10}, "样  式："},
           {ControlKind::ComboBox, I::kIdStyle, {162, 76, 72, 120}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 102, 110, 52}, "文本"},
           {ControlKind::Static, ui::kIdStatic, {14, 116, 40, 10}, "字体大小："},
           {ControlKind::ComboBox, I::kIdFontSize, {56, 114, 56, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {14, 136, 40, 10}, "文 本 色："},
           {ControlKind::ColorPicker, I::kIdTextColor, {56, 134, 44, 14}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {124, 102, 110, 92}, "属性"},
           {ControlKind::Static, ui::kIdStatic, {131, 116, 40, 10}, "移动速度："},
           {ControlKind::Edit, I::kIdSpeed, {172, 114, 30, 12}, ""},
           {ControlKind::Radio, I::kIdLeft, {131, 134, 40, 10}, "向左", cs::kGroup},
           {ControlKind::Radio, I::kIdRight, {176, 134, 40, 10}, "向右"},
           {ControlKind::Radio, I::kIdTimeOrder, {131, 152, 90, 10}, "按时间顺序", cs::kGroup},
           {ControlKind::Radio, I::kIdReverseOrder, {131, 166, 90, 10}, "按时间逆序"}}};
}

}  // namespace

CAlarmBarBar::CAlarmBarBar(parts::PartPropertyImage& image) : GeneralPage(BarTemplate(), image, kBarLines) {
  // The spin is not in the template. It stands at x 203, just right of the speed field, which ends
  // at 172 + 30 = 202.
  AddCustomControl(kIdSpeedSpin, new ui::SpinButton(), {203, 114, 10, 12});
  // Capturing c by reference is sound here because kBarColours has static storage and outlives the
  // handlers.
  for (const auto& c : kBarColours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(kIdSpeed, ui::Notify::Changed, [this] { OnSpeedChanged(); });
  OnNotify(kIdFontSize, ui::Notify::SelChange, [this] { OnFontSize(); });
  OnNotify(kIdStyle, ui::Notify::SelChange, [this] { OnStyle(); });
  OnCommand(kIdAppearance, [this] { OnAppearance(); });
  // A click on a radio writes the member only; the preview shows neither direction nor order.
  OnCommand(kIdLeft, [this] { SetMember(kDirection, 0); });
  OnCommand(kIdRight, [this] { SetMember(kDirection, 1); });
  OnCommand(kIdTimeOrder, [this] { SetMember(kOrder, 0); });
  OnCommand(kIdReverseOrder, [this] { SetMember(kOrder, 1); });
}

bool CAlarmBarBar::OnInitDialog() {
  // Both lists need their entries before LoadLines, which can select only what is there.
  if (auto* style = ItemAs<QComboBox>(kIdStyle)) FillPatternCombo(style);
  for (const char* size : kFontSizes) AddItemString(kIdFontSize, size);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdSpeedSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdSpeed));
    spin->SetRange(1, 10);
  }
  GeneralPage::OnInitDialog();
  // Without loaded data the dialog still opens, but no line is read and ready_ is not set here.
  if (!Loaded()) return true;
  LoadLines();
  for (const auto& c : kBarColours) LoadColour(c);
  // Applied by hand so that the preview shows the stored pattern even if selecting an entry in
  // code raises no SelChange.
  OnStyle();
  const int direction = Member(kDirection), order = Member(kOrder);
  // Another stored value checks no radio and is written back as it is.
  if (direction == 0 || direction == 1) CheckRadioButton(kIdLeft, kIdRight, direction == 0 ? kIdLeft : kIdRight);
  if (order == 0 || order == 1) CheckRadioButton(kIdTimeOrder, kIdReverseOrder, order == 0 ? kIdTimeOrder : kIdReverseOrder);
  if (vx::VxUnit* part = Part()) {
    // The page's colours and sample text all address SHAPE0, so that shape is shown and SHAPE1 is
    // hidden.
    parts::SetPropertyByPath(*part, "SHAPE0.visible", true);
    parts::SetPropertyByPath(*part, "SHAPE1.visible", false);
    parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(kSampleMessage));
  }
  // Set last, so that filling in the stored speed cannot raise a message box.
  ready_ = true;
  return true;
}

// The preview's size follows from the list position: entry 0 gives 16 and entry 6 gives 16 + 8 * 6
// = 64. No selection (-1) counts as entry 0.
void CAlarmBarBar::OnFontSize() {
  const int index = std::max(ItemSel(kIdFontSize), 0);
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.FontSize", int32_t(16 + 8 * index));
}

// OnInitDialog calls this too, so it has to cope with a missing part.
void CAlarmBarBar::OnStyle() {
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdStyle)), 0);
}

// The digit test comes first and the length test second, so std::stoi sees only one or two digits.
// An empty field or "-3" gets the first message; "123" is refused by its length, "0" and "11" by
// their value. After a refusal the field holds 1, selected and focused for retyping.
void CAlarmBarBar::OnSpeedChanged() {
  if (!ready_) return;
  const std::string text = ItemText(kIdSpeed);
  const char* refusal = nullptr;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    refusal = "请给移动速度输入一有效的整数,否则为1";
  else if (text.size() > 2 || std::stoi(text) < 1 || std::stoi(text) > 10)
    refusal = "请给移动速度输入一个1-10之间的整数,否则为1";
  if (refusal == nullptr) return;
  Dialogs().MessageBox(refusal, "Kestrun", mb::kOk | mb::kIconExclamation);
  ready_ = false;  // the correction raises no second message
  SetItemText(kIdSpeed, "1");
  ready_ = true;
  FocusAndSelect(kIdSpeed);
}

void CAlarmBarBar::OnAppearance() {
  // Built before the gallery opens and alive until the method returns, so it spans both the choice
  // and the paste.
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(this)) return;
  vx::VxUnit* part = PasteOutline();
  if (part == nullptr) return;
  // A newly pasted outline carries none of the page's choices, so visibility, sample text,
  // colours, pattern and font size are all set again from the members and controls.
  parts::SetPropertyByPath(*part, "SHAPE1.Visible", false);
  parts::SetPropertyByPath(*part, "SHAPE0.Visible", true);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(kSampleMessage));
  const int index = std::max(ItemSel(kIdFontSize), 0);
  ApplyPartStyle(Preview(), Member(kBorder), Member(kBack), Member(kText), Member(kFore),
                 IndexToPattern(ItemSel(kIdStyle)), 16 + 8 * index, "宋体");
  // Comes after the last property has been set; the selection is then cleared so that the preview
  // shows the bare part.
  Lock(*part);
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
}

}  // namespace kv::pages
