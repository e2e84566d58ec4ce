// The touch condition and notify bit of the advanced pages.
#include "pages/touch_notify_block.h"

namespace kv::pages {

using I = TouchNotifyIds;

namespace {

// Runs the controls of a touch condition, given by a bit or by a level, and those of a notify bit.
// The two touch ticks exclude each other: the handler of a newly set one clears the other and
// hides its controls, while both may be off. Load replays these handlers so that what is shown
// agrees with the ticks.
void ShowControlBitRow(PartPage& page, const TouchNotifyLayout& l, bool on) {
  for (int id : {l.controlLabel, l.validLabel, I::kValid1, I::kValid0, I::kControlBit, I::kControlKeypad})
    page.ShowItem(id, on);
}

}  // namespace

// The handlers capture this, so the block has to stay alive and in place while the page can still
// call them.
TouchNotifyBlock::TouchNotifyBlock(PartPage& page, const TouchNotifyLayout& layout) : page_(page), layout_(layout) {
  page_.OnCommand(I::kTouchByBit, [this] { OnTouchByBit(); });
  page_.OnCommand(I::kTouchByLevel, [this] { OnTouchByLevel(); });
  page_.OnCommand(I::kNotify, [this] { OnNotify(); });
  page_.OnCommand(I::kValid1, [this] { page_.SetMember(layout_.validMember, 1); });
  page_.OnCommand(I::kValid0, [this] { page_.SetMember(layout_.validMember, 0); });
  page_.OnCommand(I::kNotify1, [this] { page_.SetMember(layout_.notifyMember, 1); });
  page_.OnCommand(I::kNotify0, [this] { page_.SetMember(layout_.notifyMember, 0); });
}

void TouchNotifyBlock::FillLevels() {
  page_.ResetItemContent(I::kLevel);
  for (const char* level : {"1", "2", "3", "4", "5", "6", "7", "8"}) page_.AddItemString(I::kLevel, level);
}

void TouchNotifyBlock::Load() {
  OnTouchByBit();
  // Decides the case where both conditions are stored as on. OnTouchByBit has just cleared the
  // level tick; setting it again from its line lets OnTouchByLevel below clear the bit tick
  // instead.
  if (layout_.levelWinsOnOpen)
    page_.CheckItem(I::kTouchByLevel, LineValue(page_.Image()[size_t(layout_.touchByLevelLine)]) != 0 ? 1 : 0);
  OnTouchByLevel();
  // A state other than 0 or 1 checks neither radio and is written back as it was.
  const int valid = page_.Member(layout_.validMember), notify = page_.Member(layout_.notifyMember);
  page_.CheckRadioButton(I::kValid1, I::kValid0, valid == 1 ? I::kValid1 : valid == 0 ? I::kValid0 : 0);
  page_.CheckRadioButton(I::kNotify1, I::kNotify0, notify == 1 ? I::kNotify1 : notify == 0 ? I::kNotify0 : 0);
  OnNotify();
}

void TouchNotifyBlock::OnTouchByBit() {
  const bool on = page_.ItemCheck(I::kTouchByBit) != 0;
  if (on) {
    page_.CheckItem(I::kTouchByLevel, 0);
    page_.ShowItem(layout_.levelLabel, false);
    page_.ShowItem(I::kLevel, false);
  }
  ShowControlBitRow(page_, layout_, on);
}

void TouchNotifyBlock::OnTouchByLevel() {
  const bool on = page_.ItemCheck(I::kTouchByLevel) != 0;
  // Only a set tick touches the other condition, so clearing this one leaves the bit's row as it
  // stands.
  if (on) {
    page_.CheckItem(I::kTouchByBit, 0);
    ShowControlBitRow(page_, layout_, false);
  }
  page_.ShowItem(layout_.levelLabel, on);
  page_.ShowItem(I::kLevel, on);
}

void TouchNotifyBlock::OnNotify() {
  const bool on = page_.ItemCheck(I::kNotify) != 0;
  for (int id : {layout_.notifyLabel, layout_.notifyStateLabel, I::kNotify1, I::kNotify0, I::kNotifyBit, I::kNotifyKeypad})
    page_.ShowItem(id, on);
}

}  // namespace kv::pages
