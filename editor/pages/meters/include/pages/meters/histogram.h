// The general page "一般" (dialog 125) of the bar graph (kind 28, sheet "柱状图") and the
// tank graph (kind 29, sheet "罐体图"): background and bar colours, bar pattern, direction
// (bar graph), bipolar mid value (bar graph), data type, range and watched address, and
// for the tank graph its outline (the tank style chooser) and fill. The preview holds a
// copy of the part; OK checks this page's range, the range page's limits, the mid value
// and the addresses, writes the 77 lines (43 to 76 "0") and replaces the part.
#pragma once
#include <string>

#include "pages/general_page.h"
#include "parts/property_path.h"

namespace kv::pages {

class CHistogram : public GeneralPage {
 public:
  enum Id {
    kIdName = 1229,
    kIdBackColor = 1215,
    kIdBackLabel = 1277,
    kIdBarColor = 1214,
    kIdBarBackColor = 1245,
    kIdBarBackLabel = 1397,
    kIdDirectionGroup = 1322,
    kIdUp = 1145,
    kIdDown = 1017,
    kIdLeft = 1018,
    kIdRight = 1019,
    kIdDataType = 1230,
    kIdAddress = 1015,
    kIdKeypad = 1069,
    kIdMin = 1033,
    kIdMax = 1066,
    kIdBipolarGroup = 1398,
    kIdBipolar = 1029,
    kIdMidLabel = 1028,
    kIdMid = 1034,
    kIdPattern = 1326,
    kIdTankStyle = 1393,
    kIdTankBackColor = 1216,
    kIdTankBackLabel = 1394,
    kIdTankFrontColor = 1217,
    kIdTankFrontLabel = 1396,
    kIdTankPattern = 1327,
    kIdTankPatternLabel = 1395,
  };
  enum Members { kBack = 0, kBarColour = 1, kBarBack = 2, kDirection = 3 };
  enum TextMembers { kMinText = 0, kMaxText = 1, kMidText = 2 };
  enum CheckResult { kPassed = 0, kMinRefused = 1, kMaxRefused = 2 };
  static constexpr int kAddressSlot = 1;
  static constexpr const char* kCaption = "柱状图";

  explicit CHistogram(parts::PartPropertyImage& image);

  bool Tank() const { return tank_; }
  int LastCheck() const { return checkResult_; }
  // The checks of OK before the lines are written, in their order.
  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  // A path of the bar's units, inside BG0000 on a tank graph.
  std::string BarPath(const char* path) const;
  void SetOnPart(const std::string& path, const parts::PropertyValue& value);
  void ApplyDirection();
  void OnColour(int control, int member, const char* path);
  void OnTankStyle();
  void LoadTankColours();
  bool CheckRange(bool minimumFirst);
  bool CheckMidValue();

  bool tank_ = false;
  int checkResult_ = kPassed;
};

}  // namespace kv::pages
