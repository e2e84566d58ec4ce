// The shared advanced page.
#include "pages/buttons/highpage.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CHighpage;

namespace {

// Holds the property image line numbers, slots, members and label ids for the touch and notify
// block. The three tables below are computed from this one layout and the first constructor hands
// the same layout to block_, so a line number changed here moves for loading, checking and address
// entry together.
constexpr TouchNotifyLayout kBlock = {.touchByBitLine = 10,
                                      .controlBitLine = 16,
                                      .validStateLine = 12,
                                      .touchByLevelLine = 13,
                                      .levelLine = 14,
                                      .notifyLine = 15,
                                      .notifyBitLine = 21,
                                      .notifyStateLine = 11,
                                      .controlSlot = 2,
                                      .notifySlot = 3,
                                      .validMember = I::kMemberValidState,
                                      .notifyMember = I::kMemberNotifyState,
                                      .controlLabel = I::kIdControlLabel,
                                      .validLabel = I::kIdValidLabel,
                                      .levelLabel = I::kIdLevelLabel,
                                      .notifyLabel = I::kIdNotifyLabel,
                                      .notifyStateLabel = I::kIdNotifyStateLabel,
                                      .levelWinsOnOpen = false};
constexpr auto kLines = TouchNotifyLines(kBlock);
constexpr auto kChecks = TouchNotifyChecks(kBlock);
constexpr auto kAddresses = TouchNotifyAddresses(kBlock);

// The multi-state button's: the same block at lines 536 to 551.
constexpr TouchNotifyLayout kMultiStateBlock = [] {
  TouchNotifyLayout l = kBlock;
  l.touchByBitLine = 536;
  l.notifyStateLine = 537;
  l.validStateLine = 538;
  l.touchByLevelLine = 539;
  l.levelLine = 540;
  l.notifyLine = 541;
  l.controlBitLine = 542;
  l.notifyBitLine = 547;
  return l;
}();
constexpr auto kMultiStateBlockLines = TouchNotifyLines(kMultiStateBlock);
constexpr auto kMultiStateChecks = TouchNotifyChecks(kMultiStateBlock);
constexpr auto kMultiStateAddresses = TouchNotifyAddresses(kMultiStateBlock);

// Dialog number and notify caption are the only parts that vary. The control ids stay the same for
// both pages, which lets one block_ implementation and one set of label ids serve either dialog.
ui::DialogTemplate Template(int dialog = 323, const char* notifyCaption = "启用") {
  return {dialog,
          "高级",
          241,
          200,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 7, 227, 100}, "触控有效"},
           {ControlKind::CheckBox, I::kIdTouchByBit, {15, 20, 80, 10}, "受位控制"},
           {ControlKind::Static, I::kIdControlLabel, {25, 38, 45, 10}, "控 制 位："},
           {ControlKind::Edit, I::kIdControlBit, {72, 36, 100, 12}},
           {ControlKind::Button, I::kIdControlKeypad, {176, 34, 16, 16}, "..."},
           {ControlKind::Static, I::kIdValidLabel, {25, 56, 45, 10}, "有效状态："},
           {ControlKind::Radio, I::kIdValid1, {72, 56, 25, 10}, "1", cs::kGroup},
           {ControlKind::Radio, I::kIdValid0, {100, 56, 25, 10}, "0"},
           {ControlKind::CheckBox, I::kIdTouchByLevel, {15, 74, 100, 10}, "受用户等级控制"},
           {ControlKind::Static, I::kIdLevelLabel, {25, 90, 60, 10}, "有效最低等级："},
           {ControlKind::ComboBox, I::kIdLevel, {88, 88, 50, 80}},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 112, 227, 80}, "通知"},
           {ControlKind::CheckBox, I::kIdNotify, {15, 125, 60, 10}, notifyCaption},
           {ControlKind::Static, I::kIdNotifyLabel, {25, 143, 45, 10}, "通知位："},
           {ControlKind::Edit, I::kIdNotifyBit, {72, 141, 100, 12}},
           {ControlKind::Button, I::kIdNotifyKeypad, {176, 139, 16, 16}, "..."},
           {ControlKind::Static, I::kIdNotifyStateLabel, {25, 163, 45, 10}, "状  态："},
           {ControlKind::Radio, I::kIdNotify1, {72, 163, 25, 10}, "1", cs::kGroup},
           {ControlKind::Radio, I::kIdNotify0, {100, 163, 25, 10}, "0"}}};
}

}  // namespace

CHighpage::CHighpage(parts::PartPropertyImage& image)
    : PartPage(Template(), image, kLines, kChecks, kAddresses), block_(*this, kBlock) {}

// Lets a derived page bring its own dialog number, caption and layout. The three tables must be
// computed from the same layout that is passed, or loading and checking would use different lines.
// The spans own nothing, so the arrays behind them have to outlive the page; namespace-scope
// constants do.
CHighpage::CHighpage(parts::PartPropertyImage& image, int dialog, const char* notifyCaption,
                     const TouchNotifyLayout& layout, std::span<const PageLine> lines,
                     std::span<const PageCheck> checks, std::span<const AddressField> addresses)
    : PartPage(Template(dialog, notifyCaption), image, lines, checks, addresses), block_(*this, layout) {}

// Differs from the base page only in these arguments; OnInitDialog is inherited and works through
// block_, which was given the multi-state layout.
CPolymorphisnHigepage::CPolymorphisnHigepage(parts::PartPropertyImage& image)
    : CHighpage(image, 479, "通知", kMultiStateBlock, kMultiStateBlockLines, kMultiStateChecks, kMultiStateAddresses) {}

// The order matters: the level list gets its entries before LoadLines, because a stored level can
// only be selected in a list that already has rows, and block_ loads last, once the lines have
// been read.
bool CHighpage::OnInitDialog() {
  PartPage::OnInitDialog();
  block_.FillLevels();
  LoadLines();
  block_.Load();
  return true;
}

}  // namespace kv::pages
