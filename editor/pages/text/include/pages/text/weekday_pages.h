// The weekday display's sheet "星期显示": the general page "一般" (dialog 237) and the text
// page "文字" (dialog 236). The part shows one of seven texts, Sunday (0) to Saturday (6),
// each with its own style: margin, font size, colour, blink, one of nine alignments (1 top
// left to 9 bottom right, in reading order), line and word spacing.
//
// The general page holds the look of the frame and the day the preview shows; it loads
// g_weekdayStyles from the lines when it opens and writes the whole list on OK (80 lines,
// 62 to 79 "0"). The blink is stored but not shown on the preview.
#pragma once
#include <array>

#include "pages/text/state_text_page.h"

namespace kv::pages {

struct WeekdayTextStyle : StateText {
  int32_t margin = 0;
  int32_t blink = 0;
  int32_t alignment = 5;
  int32_t lineSpacing = 0;
  int32_t wordSpacing = 0;
};
inline constexpr int kWeekdays = 7;
extern std::array<WeekdayTextStyle, kWeekdays> g_weekdayStyles;

class CWeekdayDisplay : public StateTextLookPage {
 public:
  static constexpr int kFirstTextLine = 6;    // the seven texts
  static constexpr int kFirstStyleLine = 13;  // seven lines a day: margin, size, colour,
                                              // blink, alignment, line and word spacing

  explicit CWeekdayDisplay(parts::PartPropertyImage& image);

  StateText& Record(int state) override { return g_weekdayStyles[size_t(state)]; }
  int StateRecords() const override { return kWeekdays; }
  int ListedStates() const override { return kWeekdays; }
  void PreviewState(int state) override;
  void ShowState(int state) override;

  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  bool OnInitDialog() override;
  void OnStateChange() override;
};

class CWeekdayCharacter : public StateTextListPage {
 public:
  enum Id {
    kIdMargin = 1025,
    kIdMarginSpin = 1213,
    kIdBlink = 1029,
    kIdLineSpacing = 1016,
    kIdLineSpacingSpin = 1134,
    kIdWordSpacing = 1033,
    kIdWordSpacingSpin = 1109,
  };
  // The alignment buttons 1 to 9, row by row from the top left.
  static constexpr int kAlignIds[9] = {1145, 1017, 1018, 1019, 1052, 1044, 1045, 1046, 1047};

  explicit CWeekdayCharacter(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
  void ShowOwnFields(int state) override;

 private:
  bool OnSpacing(int edit);
  void OnAlign(int alignment);
  WeekdayTextStyle& Shown() { return g_weekdayStyles[size_t(State())]; }
};

}  // namespace kv::pages
