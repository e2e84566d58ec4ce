// The looks of the trend graph (kind 31) and the XY curve (kind 30), rebuilt from the
// property image after their sheet's OK. The template's sub-units are only shown, hidden,
// placed and coloured; a sub-unit the template lacks is skipped.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv {

namespace {

// The sub-units of each family the builders address.
constexpr int kMainUnits = 20, kMinorUnits = 40, kPens = 8;

// The lines of the two kinds that differ.
struct GraphLines {
  // Apart from the kind, the fields are indexes into the property image, not values. Both tables
  // below are filled by position, so a field added or moved here must move in both of them too.
  int32_t kind;
  int xTicks, xGrid, xColour, xGridColour, xMain, xMinor, xLabels, xFont;
  int xMin, xMax, xDecimals;  // the XY curve's; -1 for the trend graph
  int points;                 // the trend graph's points per group; -1 for the XY curve
  int yTicks, yGrid, yColour, yGridColour, yMain, yMinor, yLabels, yFont, yMin, yMax, yDecimals;
};

constexpr GraphLines kTrend{31, 67, 68, 69, 70, 71, 72, 73, 74, -1, -1, -1, 56,
                            75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 86};
constexpr GraphLines kXY{30, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 78, -1,
                         79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 90};
constexpr int kPenCountLine = 55, kFirstPenColourLine = 13, kFrameColourLine = 43, kPlotColourLine = 60;

// Reads settings by image line and writes the part by property path. It holds references only, so
// the part and the image must outlive it.
class Look {
 public:
  Look(vx::VxUnit& part, const parts::PartPropertyImage& image) : part_(part), image_(image) {}

  // Empty or non-numeric text gives 0. The index is not checked: a field that is -1 for a kind
  // must not get here, since as size_t it would point far outside the image.
  int Int(int line) const { return int(std::atol(image_[size_t(line)].c_str())); }
  double Real(int line) const { return std::strtod(image_[size_t(line)].c_str(), nullptr); }
  // Only 1 counts as on; an empty line, 0 or any other number is off.
  bool Flag(int line) const { return Int(line) == 1; }
  double Read(const char* path) const { return parts::GetNumberByPath(part_, path); }

  void Set(const std::string& path, const parts::PropertyValue& value) { parts::SetPropertyByPath(part_, path, value); }
  void Set(const char* prefix, int n, const char* member, const parts::PropertyValue& value) {
    Set(prefix + std::to_string(n) + member, value);
  }
  void Show(const char* prefix, int n, bool shown) { Set(prefix, n, ".visible", shown); }

 private:
  vx::VxUnit& part_;
  const parts::PartPropertyImage& image_;
};

// "%.<decimals>f" of the value; the decimals are kept within 0 to 9.
std::string Fixed(double value, int decimals) {
  // A very large value can need more than 63 characters in this notation; snprintf then cuts the
  // text and still terminates it.
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9), value);
  return text;
}

// One axis's positions: its main positions 0..main, the minor ones between them. `main`
// below 1 draws nothing; only the positions whose sub-units exist are visited.
template <class MainAt, class MinorAt>
void WalkAxis(int main, int minor, double length, MainAt mainAt, MinorAt minorAt) {
  // This test also guards the division below, and it lets the callbacks divide by `main` without a
  // test of their own.
  if (main < 1) return;
  const double step = length / main;
  const double minorStep = minor > 0 ? step / minor : 0;
  // Both ends count, so 4 divisions give 5 positions. With more than 19 divisions the walk stops
  // after 20 positions, while the step still comes from the full count.
  for (int i = 0; i <= main && i < kMainUnits; ++i) {
    mainAt(i, i * step);
    // Minor positions lie between two main ones, so none follow the last.
    if (i == main) break;
    // A division cut into `minor` parts has minor - 1 inner marks; 1, 0 or a negative number gives
    // none.
    for (int j = 0; j <= minor - 2; ++j) {
      // Numbers the minor marks from 1 without gaps across the divisions. With minor 5, division 0
      // uses 1 to 4 and division 1 uses 5 to 8; for a length of 200 and 4 divisions, mark 5 lies
      // at 50 + 10 = 60.
      const int k = i * (minor - 1) + j + 1;
      if (k > kMinorUnits) break;
      minorAt(k, i * step + (j + 1) * minorStep);
    }
  }
}

// Works in a fixed order: measure the template, hide its movable sub-units, size the plot area,
// then place and show what the settings ask for, and finally colour and write back. There is no
// early return, so BeginUpdate always meets its EndUpdate.
void BuildGraphLook(CSmView& view, vx::VxUnit& part, const GraphLines& g) {
  view.Canvas().BeginUpdate();
  const parts::PartPropertyImage& image = parts::PropertyImage();
  Look l(part, image);
  const double FL = l.Read("rect1.left"), FT = l.Read("rect1.top"), FW = l.Read("rect1.width"),
               FH = l.Read("rect1.height");
  // Tick and label sizes come from the first sub-unit of each family and stand for the whole
  // family.
  const double TY = l.Read("yline_L1.width"), WY = l.Read("ytxt1.width"), TX = l.Read("xline_L1.height"),
               HX = l.Read("xtxt1.height"), WX = l.Read("xtxt1.width");

  // Everything is hidden first, because the code below only shows units. Without this, marks from
  // an earlier look with more divisions would stay visible.
  for (int n = 1; n <= kMainUnits; ++n)
    for (const char* prefix : {"yline_L", "yline_M", "ytxt", "xline_L", "xline_M", "xtxt"}) l.Show(prefix, n, false);
  for (int n = 1; n <= kMinorUnits; ++n)
    for (const char* prefix : {"yline_N", "xline_N", "yline_K", "xline_K"}) l.Show(prefix, n, false);
  for (int n = 1; n <= kPens; ++n) l.Show("L", n, false);

  // Labels are shown only with their ticks.
  const bool yTicks = l.Flag(g.yTicks), yLabels = yTicks && l.Flag(g.yLabels);
  const bool xTicks = l.Flag(g.xTicks), xLabels = xTicks && l.Flag(g.xLabels);
  const double PT = FT + 15;
  // Without ticks the plot keeps a margin of 15 on each side. The cases below replace these values
  // rather than add to them, so their order matters.
  double PL = FL + 15, PW = FW - 30, PH = FH - 30;
  if (yTicks && !yLabels) PL = FL + 5 + TY, PW = FW - 30 - TY;
  // Labels imply ticks, so this case and the one above exclude each other.
  if (yLabels) PL = FL + TY + WY, PW = FW - 30 - TY - WY;
  if (xTicks) PH = FH - 30 - TX;
  // X labels change the width as well, so this must come after the Y cases. For a 400 by 250 frame
  // at 0,0 with ticks 10 long, Y labels 40 wide and X labels 16 high, all shown: PL is 50, PW is
  // 400 - 40 - 10 - 40 = 310 and PH is 250 - 10 - 10 - 16 = 214.
  if (xLabels) {
    PH = FH - 30 - TX - HX;
    // The first X label is centred on the plot's left edge and reaches out to its left, so the
    // margin grows from 15 to 35.
    if (!yTicks) PL = FL + 35, PW = FW - 68;
    else if (!yLabels) PW = FW - 45 - TY;
    else PW = FW - 40 - TY - WY, PH = FH - 10 - TX - HX;
  }
  l.Set("er.left", PL);
  l.Set("er.top", PT);
  l.Set("er.width", PW);
  l.Set("er.height", PH);

  // Y axis, labels from the maximum at the top down.
  const int yMain = l.Int(g.yMain), yDecimals = l.Int(g.yDecimals);
  // Without divisions the step is 0 instead of a division by zero, and WalkAxis then calls
  // nothing.
  const double yMax = l.Real(g.yMax), yValueStep = yMain > 0 ? (yMax - l.Real(g.yMin)) / yMain : 0;
  const int32_t yFont = GraphLabelFontSize(l.Int(g.yFont));
  const bool yGrid = l.Flag(g.yGrid);
  WalkAxis(
      yMain, l.Int(g.yMinor), PH,
      [&](int i, double offset) {
        // Positions count from 0, the template's sub-units from 1.
        const int n = i + 1;
        const double y = PT + offset;
        if (yTicks) {
          l.Set("yline_L", n, ".left", PL - TY);
          l.Set("yline_L", n, ".top", y);
          l.Show("yline_L", n, true);
        }
        if (yLabels) {
          l.Set("ytxt", n, ".left", FL);
          l.Set("ytxt", n, ".top", y - HX / 2);
          l.Set("ytxt", n, ".fontsize", yFont);
          // With labels on, PL is FL + TY + WY, so this is the width read from ytxt1 again and
          // repeated rebuilds do not make it drift.
          l.Set("ytxt", n, ".width", PL - FL - TY);
          // A range of 0 to 100 in 4 divisions gives 100, 75, 50, 25 and 0 from the top down.
          l.Set("ytxt", n, ".text", gbk::ToUtf16(Fixed(yMax - i * yValueStep, yDecimals)));
          l.Show("ytxt", n, true);
        }
        // The first and last positions are the plot's own edges, so they get no grid line.
        if (yGrid && i > 0 && i < yMain) {
          l.Set("yline_M", n, ".left", PL);
          l.Set("yline_M", n, ".top", y);
          l.Set("yline_M", n, ".width", PW);
          l.Show("yline_M", n, true);
        }
      },
      [&](int k, double offset) {
        if (yTicks) {
          // Minor ticks start half a tick length left of the plot, main ticks a full one.
          l.Set("yline_K", k, ".left", PL - TY / 2);
          l.Set("yline_K", k, ".top", PT + offset);
          l.Show("yline_K", k, true);
        }
        if (yGrid) {
          l.Set("yline_N", k, ".left", PL);
          l.Set("yline_N", k, ".top", PT + offset);
          l.Set("yline_N", k, ".width", PW);
          l.Show("yline_N", k, true);
        }
      });

  // X axis, labels from the left.
  const int xMain = l.Int(g.xMain);
  const int32_t xFont = GraphLabelFontSize(l.Int(g.xFont));
  const bool xGrid = l.Flag(g.xGrid);
  auto xLabel = [&](int i) {
    // Labels count points from 0, rounded to whole numbers: 100 points in 3 divisions give 0, 33,
    // 67 and 100. The test on g.points also keeps the trend graph away from the X range lines it
    // lacks.
    if (g.points >= 0) return Fixed(i * (double(l.Int(g.points)) / xMain), 0);
    const double xMin = l.Real(g.xMin);
    return Fixed(xMin + i * (l.Real(g.xMax) - xMin) / xMain, l.Int(g.xDecimals));
  };
  WalkAxis(
      xMain, l.Int(g.xMinor), PW,
      [&](int i, double offset) {
        const int n = i + 1;
        const double x = PL + offset;
        if (xTicks) {
          l.Set("xline_L", n, ".left", x);
          l.Set("xline_L", n, ".top", PT + PH);
          l.Show("xline_L", n, true);
        }
        if (xLabels) {
          l.Set("xtxt", n, ".left", x - WX / 2);
          l.Set("xtxt", n, ".top", PT + PH + 14);
          l.Set("xtxt", n, ".fontsize", xFont);
          l.Set("xtxt", n, ".text", gbk::ToUtf16(xLabel(i)));
          l.Show("xtxt", n, true);
        }
        if (xGrid && i > 0 && i < xMain) {
          l.Set("xline_M", n, ".left", x);
          l.Set("xline_M", n, ".top", PT);
          l.Set("xline_M", n, ".height", PH);
          l.Show("xline_M", n, true);
        }
      },
      [&](int k, double offset) {
        if (xTicks) {
          l.Set("xline_K", k, ".left", PL + offset);
          l.Set("xline_K", k, ".top", PT + PH);
          l.Show("xline_K", k, true);
        }
        if (xGrid) {
          l.Set("xline_N", k, ".left", PL + offset);
          l.Set("xline_N", k, ".top", PT);
          l.Set("xline_N", k, ".height", PH);
          l.Show("xline_N", k, true);
        }
      });

  // Pens and colours; the pen count is kept within the eight pens.
  const int pens = std::clamp(l.Int(kPenCountLine), 1, kPens);
  // Only the horizontal extent is set; a pen keeps the vertical placing it has in the part.
  for (int n = 1; n <= pens; ++n) {
    l.Set("L", n, ".left", PL);
    l.Set("L", n, ".width", PW);
    l.Show("L", n, true);
  }
  l.Set("rect1.backcolor", int32_t(l.Int(kFrameColourLine)));
  l.Set("er.backcolor", int32_t(l.Int(kPlotColourLine)));
  for (int n = 1; n <= pens; ++n) l.Set("L", n, ".linecolor", int32_t(l.Int(kFirstPenColourLine + 4 * (n - 1))));
  const int32_t yColour = l.Int(g.yColour), yGridColour = l.Int(g.yGridColour);
  const int32_t xColour = l.Int(g.xColour), xGridColour = l.Int(g.xGridColour);
  // Hidden units are coloured too, so the loops run over whole families whatever the division
  // counts are.
  for (int n = 1; n <= kMainUnits; ++n) {
    l.Set("yline_L", n, ".linecolor", yColour);
    l.Set("ytxt", n, ".fontcolor", yColour);
    l.Set("yline_M", n, ".linecolor", yGridColour);
    l.Set("xline_L", n, ".linecolor", xColour);
    l.Set("xtxt", n, ".fontcolor", xColour);
    l.Set("xline_M", n, ".linecolor", xGridColour);
  }
  for (int n = 1; n <= kMinorUnits; ++n) {
    l.Set("yline_K", n, ".linecolor", yColour);
    l.Set("yline_N", n, ".linecolor", yGridColour);
    l.Set("xline_K", n, ".linecolor", xColour);
    l.Set("xline_N", n, ".linecolor", xGridColour);
  }

  part.put_Id(g.kind);
  // WritePartProperties takes no unit as an argument, so the id and the current unit are set
  // before the call, as in PlaceGalleryEntry.
  g_currentUnit = &part;
  view.WritePartProperties();
  view.Canvas().EndUpdate();
}

}  // namespace

int32_t GraphLabelFontSize(int index) {
  constexpr int32_t kSizes[] = {8, 12, 16, 24};
  // The settings store a list index, not a size: 2 gives 16. An index outside 0 to 3 falls back to
  // 8.
  return kSizes[index >= 0 && index < 4 ? index : 0];
}

void CSmView::BuildTrendGraphLook(vx::VxUnit& part) { BuildGraphLook(*this, part, kTrend); }

void CSmView::BuildXYCurveLook(vx::VxUnit& part) { BuildGraphLook(*this, part, kXY); }

}  // namespace kv
