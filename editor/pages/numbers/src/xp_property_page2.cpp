// The numeric display's advanced page.
#include "pages/numbers/xp_property_page2.h"

#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
using I = CXPPropertyPage2;

namespace {

// Describes the numeric display's advanced page as tables and hands them to ScaleRangePage, which
// supplies the behaviour. kLines ties list lines to controls and members, kAddresses ties the
// limit edits to their keypads and slots, and kIds names the same controls again for the scaling
// and range logic, so the three have to agree. The page itself adds only the colour buttons, whose
// values live in members 0 to 3. An address entry covers five lines, which is why 35 is followed
// by 40.
constexpr PageLine kLines[] = {
    {24, LineForm::kFlag, I::kIdScaling},
    {25, LineForm::kFlag, I::kIdRangeDisplay},
    {26, LineForm::kFlag, I::kIdVariableRange},
    {27, LineForm::kTextMember, I::kGain},
    {28, LineForm::kTextMember, I::kOffset},
    {29, LineForm::kTextMember, I::kLowLimit},
    {30, LineForm::kTextMember, I::kHighLimit},
    {31, LineForm::kMember, 0},
    {32, LineForm::kMember, 1},
    {33, LineForm::kMember, 2},
    {34, LineForm::kMember, 3},
    {35, LineForm::kAddress, I::kIdLow, I::kLowSlot},
    {40, LineForm::kAddress, I::kIdHigh, I::kHighSlot},
};

// The colour buttons, each with the member of its line (31 to 34).
constexpr struct {
  int control;
  int member;
} kColours[] = {{I::kIdHighText, 0}, {I::kIdHighBack, 1}, {I::kIdLowText, 2}, {I::kIdLowBack, 3}};

constexpr AddressField kAddresses[] = {
    {I::kIdLow, I::kIdLowKeypad, I::kLowSlot, kAddressWord},
    {I::kIdHigh, I::kIdHighKeypad, I::kHighSlot, kAddressWord},
};

constexpr int kScaleControls[] = {I::kIdGainLabel, I::kIdOffsetLabel, I::kIdGain, I::kIdOffset};
// The keypad buttons are left out because they need the variable box as well as the range box;
// OnRange and OnVariableRange show and hide them.
constexpr int kRangeControls[] = {I::kIdLowLabel,      I::kIdHighLabel,    I::kIdHighGroup,    I::kIdHighTextLabel,
                                  I::kIdHighBackLabel, I::kIdLowGroup,     I::kIdLowTextLabel, I::kIdLowBackLabel,
                                  I::kIdVariableRange, I::kIdLow,          I::kIdHigh,         I::kIdHighText,
                                  I::kIdLowText,       I::kIdHighBack,     I::kIdLowBack};

// The values are positional. 35 and 40 repeat the first address lines from kLines. The nullptr is
// the caption for a bad offset: without it a gain such as 1.2.3 is replaced by 0 instead of being
// left for correction.
const ScaleRangeIds kIds = {I::kIdScaling,  I::kIdGain,        I::kIdOffset,     I::kIdRangeDisplay, I::kIdVariableRange,
                            I::kIdLow,      I::kIdHigh,        I::kIdLowKeypad,  I::kIdHighKeypad,   35,
                            40,             I::kLowSlot,       I::kHighSlot,     kScaleControls,     kRangeControls,
                            "低限值",       "高限值",          "数值显示",       nullptr,            "数值显示-高级页面",
                            "高级页面-低限值地址", "高级页面-高限值地址"};

// Edits and colour pickers carry no text here; OnInitDialog fills them from the part.
ui::DialogTemplate Template() {
  return {110,
          "高级",
          241,
          254,
          {{ControlKind::CheckBox, I::kIdScaling, {10, 8, 60, 10}, "缩放"},
           {ControlKind::Static, I::kIdGainLabel, {20, 26, 40, 10}, "增  益："},
           {ControlKind::Edit, I::kIdGain, {62, 24, 70, 12}, ""},
           {ControlKind::Static, I::kIdOffsetLabel, {20, 44, 40, 10}, "偏移量："},
           {ControlKind::Edit, I::kIdOffset, {62, 42, 70, 12}, ""},
           {ControlKind::CheckBox, I::kIdRangeDisplay, {10, 64, 60, 10}, "范围显示"},
           {ControlKind::CheckBox, I::kIdVariableRange, {80, 64, 60, 10}, "范围可变"},
           {ControlKind::Static, I::kIdLowLabel, {20, 82, 40, 10}, "低限值："},
           {ControlKind::Edit, I::kIdLow, {62, 80, 100, 12}, ""},
           {ControlKind::Button, I::kIdLowKeypad, {166, 78, 16, 16}, "..."},
           {ControlKind::Static, I::kIdHighLabel, {20, 100, 40, 10}, "高限值："},
           {ControlKind::Edit, I::kIdHigh, {62, 98, 100, 12}, ""},
           {ControlKind::Button, I::kIdHighKeypad, {166, 96, 16, 16}, "..."},
           {ControlKind::GroupBox, I::kIdHighGroup, {10, 120, 220, 54}, "高位色"},
           {ControlKind::Static, I::kIdHighTextLabel, {20, 136, 40, 10}, "文本颜色："},
           {ControlKind::ColorPicker, I::kIdHighText, {62, 134, 44, 14}, ""},
           {ControlKind::Static, I::kIdHighBackLabel, {20, 154, 40, 10}, "背 景 色："},
           {ControlKind::ColorPicker, I::kIdHighBack, {62, 152, 44, 14}, ""},
           {ControlKind::GroupBox, I::kIdLowGroup, {10, 182, 220, 54}, "低位色"},
           {ControlKind::Static, I::kIdLowTextLabel, {20, 198, 40, 10}, "文本颜色："},
           {ControlKind::ColorPicker, I::kIdLowText, {62, 196, 44, 14}, ""},
           {ControlKind::Static, I::kIdLowBackLabel, {20, 216, 40, 10}, "背 景 色："},
           {ControlKind::ColorPicker, I::kIdLowBack, {62, 214, 44, 14}, ""}}};
}

}  // namespace

CXPPropertyPage2::CXPPropertyPage2(parts::PartPropertyImage& image)
    : ScaleRangePage(Template(), image, kLines, {}, kAddresses, kIds) {
  // The handler keeps a reference to the table entry after the constructor ends, which works
  // because kColours has static storage. A local table would leave it dangling.
  for (const auto& c : kColours)
    OnCommand(c.control, [this, &c] { SetMember(c.member, int32_t(ItemColor(c.control))); });
}

// LoadLines comes before the rest: it fills the members that the colour loop reads, and the check
// boxes and text members on which LoadScaleRange bases what it shows.
bool CXPPropertyPage2::OnInitDialog() {
  PartPage::OnInitDialog();
  LoadLines();
  for (const auto& c : kColours) SetItemColor(c.control, draw::Color(Member(c.member)));
  LoadScaleRange();
  return true;
}

}  // namespace kv::pages
