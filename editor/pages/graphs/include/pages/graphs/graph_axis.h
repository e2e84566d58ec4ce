// The axis page "XY轴" of the trend graph (dialog 243, lines 67 to 86) and of the XY graph
// (dialog 453, lines 67 to 90): per axis whether its scale and grid lines are drawn, their
// colours, the main and minor divisions, whether the scale is labelled and in which font
// size; the Y axis (and on the XY graph the X axis too) its range and number format. The
// general page runs the range checks on OK and writes the lines.
#pragma once
#include <string>

#include "pages/part_page.h"

namespace kv::pages {

class CGraphXYAxle : public PartPage {
 public:
  enum : int {
    // X axis
    kIdXScale = 1354,
    kIdXGrid = 1355,
    kIdXColourLabel = 1336,
    kIdXColour = 1377,
    kIdXGridColourLabel = 1337,
    kIdXGridColour = 1378,
    kIdXMainLabel = 1338,
    kIdXMinorLabel = 1339,
    kIdXMain = 1369,
    kIdXMinor = 1370,
    kIdXMainSpin = 1362,
    kIdXMinorSpin = 1363,
    kIdXLabels = 1356,
    kIdXFontLabel = 1340,
    kIdXFont = 1265,
    // the XY graph's X range and format
    kIdXMinLabel = 1359,
    kIdXMaxLabel = 1360,
    kIdXTotalLabel = 1361,
    kIdXDecimalsLabel = 1364,
    kIdXMin = 1025,
    kIdXMax = 1038,
    kIdXTotal = 1070,
    kIdXDecimals = 1071,
    kIdXTotalSpin = 1371,
    kIdXDecimalsSpin = 1372,
    // Y axis
    kIdYScale = 1357,
    kIdYGrid = 1358,
    kIdYColourLabel = 1345,
    kIdYColour = 1379,
    kIdYGridColourLabel = 1346,
    kIdYGridColour = 1380,
    kIdYMainLabel = 1347,
    kIdYMinorLabel = 1348,
    kIdYMain = 1375,
    kIdYMinor = 1376,
    kIdYMainSpin = 1366,
    kIdYMinorSpin = 1135,
    kIdYLabels = 1036,
    kIdYFontLabel = 1349,
    kIdYFont = 1266,
    kIdYMinLabel = 1350,
    kIdYMaxLabel = 1351,
    kIdYTotalLabel = 1352,
    kIdYDecimalsLabel = 1353,
    kIdYMin = 1024,
    kIdYMax = 1037,
    kIdYTotal = 1068,
    kIdYDecimals = 1069,
    kIdYTotalSpin = 1367,
    kIdYDecimalsSpin = 1368,
  };
  // The accepted range texts (TextMember).
  enum : int { kYMin = 0, kYMax = 1, kXMin = 2, kXMax = 3 };

  // The trend graph's page (243).
  explicit CGraphXYAxle(parts::PartPropertyImage& image);

  bool IsXY() const { return xy_; }
  // The range checks the general page's OK runs first: on the XY graph X minimum, X
  // maximum, then on both Y minimum and Y maximum; false after the first refusal.
  bool CheckRanges();
  bool CheckYMin();
  bool CheckYMax();
  bool CheckXMin();
  bool CheckXMax();

  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  CGraphXYAxle(parts::PartPropertyImage& image, bool xy);
  bool OnInitDialog() override;

 private:
  struct Axis;
  static const Axis& XAxis(bool xy);
  static const Axis& YAxis();
  // Shows the axis's controls as its scale, grid and labels check boxes say.
  void ShowAxis(const Axis& axis);
  // The minimum (`isMin`) or maximum check of a range.
  bool CheckRange(int minEdit, int maxEdit, int minMember, int maxMember, bool isMin, const char* axis,
                  const char* caption, const char* emptyMinCaption);
  void OnTotalDigitsChange(int total, int decimals);
  void OnDecimalsChange(int total, int decimals);

  bool xy_;
  bool ready_ = false;
};

// The XY graph's axis page (453): the X axis has its range and format as well.
class CGraph_XYAXIS_XY : public CGraphXYAxle {
 public:
  explicit CGraph_XYAXIS_XY(parts::PartPropertyImage& image);
};

}  // namespace kv::pages
