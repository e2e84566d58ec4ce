// The numeric input's advanced page.
#include "pages/numbers/datainputhigepage.h"

#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CDatainputHigepage;

namespace {

// Binds the property lines of dialog 124 to controls and addresses, and opens the page from them.
// The scaling and range rows are written out here, the touch and notify rows are derived from
// kBlock, and JoinRows makes one table of both. The base class handles scaling and range through
// kIds, while block_ handles touch and notify; OnInitDialog loads them in that order. The
// numbering moves on by five after an address (42, then 47), so new rows must stay out of that
// gap.
constexpr PageLine kScaleRangeLines[] = {
    {35, LineForm::kFlag, I::kIdScaling},
    {36, LineForm::kTextMember, I::kGain},
    {37, LineForm::kTextMember, I::kOffset},
    {38, LineForm::kTextMember, I::kLowLimit},
    {39, LineForm::kTextMember, I::kHighLimit},
    {40, LineForm::kFlag, I::kIdRangeCheck},
    {41, LineForm::kFlag, I::kIdVariableRange},
    {42, LineForm::kAddress, I::kIdMin, I::kMinSlot},
    {47, LineForm::kAddress, I::kIdMax, I::kMaxSlot},
};

// One layout feeds the line, check and address tables and also block_, so a changed line or slot
// reaches them together. Designated initialisers must keep the order in which the struct declares
// its fields.
constexpr TouchNotifyLayout kBlock = {.touchByBitLine = 52,
                                      .controlBitLine = 53,
                                      .validStateLine = 58,
                                      .touchByLevelLine = 59,
                                      .levelLine = 60,
                                      .notifyLine = 61,
                                      .notifyBitLine = 62,
                                      .notifyStateLine = 67,
                                      .controlSlot = I::kControlSlot,
                                      .notifySlot = I::kNotifySlot,
                                      .validMember = I::kValidState,
                                      .notifyMember = I::kNotifyState,
                                      .controlLabel = I::kIdControlLabel,
                                      .validLabel = I::kIdValidLabel,
                                      .levelLabel = I::kIdLevelLabel,
                                      .notifyLabel = I::kIdNotifyLabel,
                                      .notifyStateLabel = I::kIdNotifyStateLabel,
                                      .levelWinsOnOpen = true};

// std::to_array turns the plain array into a std::array, which a function can return by value, so
// the joined table is built at compile time.
constexpr auto kLines = JoinRows(std::to_array(kScaleRangeLines), TouchNotifyLines(kBlock));
constexpr auto kChecks = TouchNotifyChecks(kBlock);
// The slots must be those of rows 42 and 47 above, or the keypad and the loaded line would work on
// different addresses.
constexpr std::array<AddressField, 2> kLimitAddresses = {{
    {I::kIdMin, I::kIdMinKeypad, I::kMinSlot, kAddressWord},
    {I::kIdMax, I::kIdMaxKeypad, I::kMaxSlot, kAddressWord},
}};
constexpr auto kAddresses = JoinRows(kLimitAddresses, TouchNotifyAddresses(kBlock));

constexpr int kScaleControls[] = {I::kIdGainLabel, I::kIdOffsetLabel, I::kIdGain, I::kIdOffset};
// The two keypad buttons are not in this list; kIds passes them separately.
constexpr int kRangeControls[] = {I::kIdMinLabel, I::kIdMaxLabel, I::kIdMin, I::kIdMax, I::kIdVariableRange};

// Values are matched by position, so two swapped ids of the same type would still compile. The 42
// and 47 repeat the line numbers of the minimum and maximum rows in kScaleRangeLines and must
// change with them.
const ScaleRangeIds kIds = {I::kIdScaling,  I::kIdGain,      I::kIdOffset,        I::kIdRangeCheck,
                            I::kIdVariableRange, I::kIdMin,  I::kIdMax,           I::kIdMinKeypad,
                            I::kIdMaxKeypad, 42,             47,                  I::kMinSlot,
                            I::kMaxSlot,    kScaleControls,  kRangeControls,      "最小值",
                            "最大值",       "数值输入与显示", "数值输入",           "数值输入与显示-高级页面",
                            "高级页面-最小值地址", "高级页面-最大值地址"};

// Fields that depend on a check box start hidden through h. Rectangles are left, top, width and
// height: the minimum edit runs from 62 to 162 and its keypad button starts at 166. kGroup on the
// first radio button of a pair starts a new group, which keeps the valid state and notify state
// choices apart.
ui::DialogTemplate Template() {
  constexpr unsigned h = cs::kHidden;
  return {124,
          "高级",
          241,
          254,
          {{ControlKind::CheckBox, I::kIdScaling, {10, 6, 60, 10}, "缩放"},
           {ControlKind::Static, I::kIdGainLabel, {20, 22, 40, 10}, "增  益：", h},
           {ControlKind::Edit, I::kIdGain, {62, 20, 70, 12}, "", h},
           {ControlKind::Static, I::kIdOffsetLabel, {20, 38, 40, 10}, "偏移量：", h},
           {ControlKind::Edit, I::kIdOffset, {62, 36, 70, 12}, "", h},
           {ControlKind::CheckBox, I::kIdRangeCheck, {10, 56, 60, 10}, "范围检查"},
           {ControlKind::CheckBox, I::kIdVariableRange, {80, 56, 60, 10}, "范围可变", h},
           {ControlKind::Static, I::kIdMinLabel, {20, 72, 40, 10}, "最小值：", h},
           {ControlKind::Edit, I::kIdMin, {62, 70, 100, 12}, "", h},
           {ControlKind::Button, I::kIdMinKeypad, {166, 68, 16, 16}, "...", h},
           {ControlKind::Static, I::kIdMaxLabel, {20, 90, 40, 10}, "最大值：", h},
           {ControlKind::Edit, I::kIdMax, {62, 88, 100, 12}, "", h},
           {ControlKind::Button, I::kIdMaxKeypad, {166, 86, 16, 16}, "...", h},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 108, 227, 80}, "触控有效"},
           {ControlKind::CheckBox, I::kIdControlBitBox, {15, 120, 80, 10}, "受位控制"},
           {ControlKind::Static, I::kIdControlLabel, {25, 136, 45, 10}, "控 制 位：", h},
           {ControlKind::Edit, I::kIdControlBit, {72, 134, 100, 12}, "", h},
           {ControlKind::Button, I::kIdControlKeypad, {176, 132, 16, 16}, "...", h},
           {ControlKind::Static, I::kIdValidLabel, {25, 152, 45, 10}, "有效状态：", h},
           {ControlKind::Radio, I::kIdValid1, {72, 152, 25, 10}, "1", cs::kGroup | h},
           {ControlKind::Radio, I::kIdValid0, {100, 152, 25, 10}, "0", h},
           {ControlKind::CheckBox, I::kIdUserLevelBox, {15, 166, 100, 10}, "受用户等级控制"},
           {ControlKind::Static, I::kIdLevelLabel, {120, 166, 60, 10}, "有效最低等级：", h},
           {ControlKind::ComboBox, I::kIdLevel, {180, 164, 40, 80}, "", h},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 192, 227, 56}, ""},
           {ControlKind::CheckBox, I::kIdNotify, {15, 200, 60, 10}, "通知"},
           {ControlKind::Static, I::kIdNotifyLabel, {25, 216, 45, 10}, "通知位：", h},
           {ControlKind::Edit, I::kIdNotifyBit, {72, 214, 100, 12}, "", h},
           {ControlKind::Button, I::kIdNotifyKeypad, {176, 212, 16, 16}, "...", h},
           {ControlKind::Static, I::kIdNotifyStateLabel, {25, 232, 45, 10}, "状  态：", h},
           {ControlKind::Radio, I::kIdNotify1, {72, 232, 25, 10}, "1", cs::kGroup | h},
           {ControlKind::Radio, I::kIdNotify0, {100, 232, 25, 10}, "0", h}}};
}

}  // namespace

// Base classes are constructed before members, so block_ receives a page whose base part is
// already complete.
CDatainputHigepage::CDatainputHigepage(parts::PartPropertyImage& image)
    : ScaleRangePage(Template(), image, kLines, kChecks, kAddresses, kIds), block_(*this, kBlock) {}

// Calls PartPage's version directly and then does the loading itself. FillLevels comes before
// LoadLines because a combo box can select only an item it already holds.
bool CDatainputHigepage::OnInitDialog() {
  PartPage::OnInitDialog();
  block_.FillLevels();
  LoadLines();
  LoadScaleRange();
  // A part with both touch conditions opens with the user level only.
  block_.Load();
  return true;
}

}  // namespace kv::pages
