// The only page of the time display's sheet "时间显示" (dialog 441) and of the date display's
// "日期显示" (dialog 442): the look of the frame (foreground, border, background and text
// colour, fill pattern), the format of the panel clock, the font (normal or digital) and its
// size, and the alignment. The preview shows the PC's clock in the chosen format. There are
// no checks; OK writes the 30 lines (13 to 29 "0") and replaces the part.
#pragma once
#include <ctime>
#include <string>
#include <vector>

#include "pages/look_page.h"

namespace kv::pages {

class ClockShowPage : public LookPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdForeColor = 1180,
    kIdBorderColor = 1177,
    kIdBackColor = 1178,
    kIdTextColor = 1179,
    kIdPattern = 1326,
    kIdFormat = 1244,
    kIdFontKind = 1020,
    kIdFontSize = 1245,
    kIdAlignLeft = 1017,
    kIdAlignCenter = 1167,
    kIdAlignRight = 1019,
  };
  enum ClockMember {
    kCarried = 0,  // a line carried through unchanged
    kFontPixels = 1,
    kBorder = 2,
    kBack = 3,
    kFore = 4,
    kText = 5,
    kAlignment = 6,
  };
  static constexpr int kSampleText = 0;

  // The clock's text in a format of the page's kind.
  virtual std::string FormatClock(int format, const std::tm& now) const = 0;

 protected:
  ClockShowPage(int dialog, const char* caption, std::initializer_list<const char*> formats,
                parts::PartPropertyImage& image);
  bool OnInitDialog() override;

 private:
  void OnAlign(int alignment);
  void OnFormatChange();
  void ApplyAppearance(vx::VxUnit& part) override;

  std::vector<const char*> formats_;
};

class CTimeShow : public ClockShowPage {
 public:
  explicit CTimeShow(parts::PartPropertyImage& image);
  std::string FormatClock(int format, const std::tm& now) const override;
};

class CDateShow : public ClockShowPage {
 public:
  explicit CDateShow(parts::PartPropertyImage& image);
  std::string FormatClock(int format, const std::tm& now) const override;
};

}  // namespace kv::pages
