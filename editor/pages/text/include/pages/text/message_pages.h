// The message display's sheet "消息显示": the general page "一般" (dialog 266) and the text
// page "文字" (dialog 268), then the visibility page. The part shows one of up to 128
// messages, picked by the value of a word; each state has its text, font size, text colour
// and its scrolling ("走马灯") with a speed.
//
// The general page holds the monitor address and its data type, the number of states, the
// look of the frame and the state the preview shows; it loads MessageStateTable from the
// lines when it opens and writes all 128 records back on OK, also those beyond the number
// of states. It writes the whole list (670 lines, 662 to 669 "0").
#pragma once
#include <array>

#include "pages/text/state_text_page.h"

namespace kv::pages {

// StateMarquee: 0 "不移动", 1 "向右移动", 2 "向左移动".
struct MessageState : StateText {
  int32_t marquee = 0;
  int32_t speed = 0;  // index 0 to 9 of the speeds "1" to "10"
};
inline constexpr int kMessageStates = 128;
using MessageStateTable = std::array<MessageState, kMessageStates>;
// The records of the sheet open (there is one at a time).
MessageStateTable& MessageStates();

class CMessageShow : public StateTextLookPage {
 public:
  enum Id {
    kIdCount = 1016,
    kIdCountSpin = 1109,
    kIdDataType = 1021,
    kIdMonitorAddress = 1223,
    kIdMonitorKeypad = 1065,
  };
  static constexpr int kMonitorSlot = 0;
  static constexpr int kFirstStateLine = 22;  // five lines a state: size, colour, text, marquee, speed

  explicit CMessageShow(parts::PartPropertyImage& image);

  StateText& Record(int state) override { return MessageStates()[size_t(state)]; }
  int StateRecords() const override { return kMessageStates; }
  int ListedStates() const override;
  void PreviewState(int state) override;
  void ShowState(int state) override;

  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  bool OnInitDialog() override;
  void OnStateChange() override;

 private:
  bool OnCountKillFocus();
  // The number in the count field, 0 for a text that is none.
  int CountValue() const;
};

class CMessagecharacter : public StateTextListPage {
 public:
  enum Id { kIdMarquee = 1021, kIdSpeedLabel = 1303, kIdSpeed = 1022 };

  explicit CMessagecharacter(parts::PartPropertyImage& image);

 protected:
  void ShowOwnFields(int state) override;

 private:
  void ShowSpeed(bool shown);
  MessageState* Shown();
};

}  // namespace kv::pages
