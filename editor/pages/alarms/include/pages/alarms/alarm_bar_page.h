// The alarm bar's general page "一般" (dialog 459), page 0 of the sheet "报警条" (kind 33):
// the bar's fill style and colours, the text colour and size of the moving messages, their
// speed (1 to 10), direction and order. Its apply writes the whole list (30 lines, 19 to
// 29 "0") with the visibility page's lines 1 to 9 and replaces the part on the screen.
#pragma once
#include "pages/general_page.h"

namespace kv::pages {

class CAlarmBarBar : public GeneralPage {
 public:
  enum Id {
    kIdName = 1016,
    kIdAppearance = 1274,
    kIdBorderColor = 1183,
    kIdBackColor = 1184,
    kIdForeColor = 1275,
    kIdTextColor = 1276,
    kIdStyle = 1326,
    kIdFontSize = 1021,
    kIdSpeed = 1025,
    kIdSpeedSpin = 1133,
    kIdLeft = 1017,
    kIdRight = 1018,
    kIdTimeOrder = 1019,
    kIdReverseOrder = 1022,
  };
  // The page's numbers (Member).
  enum MemberIndex { kBorder, kBack, kText, kFore, kDirection, kOrder };

  explicit CAlarmBarBar(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;

 private:
  void OnSpeedChanged();
  void OnFontSize();
  void OnStyle();
  void OnAppearance();
  bool ready_ = false;
};

}  // namespace kv::pages
