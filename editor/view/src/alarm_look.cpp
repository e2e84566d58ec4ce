// The look of the alarm control (kind 32) and the history alarm display (kind 34), rebuilt
// from the property image after their sheet's OK: the part sized to its rows (no more than
// the panel's page holds), the headings laid out by the shown columns, the grid placed and
// everything coloured. The template's sub-units are only shown, hidden, placed and coloured.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "project/tables.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv {

namespace {

constexpr int kHeadingHeights[] = {20, 28, 37, 44, 52, 60};
constexpr int kHeadingFonts[] = {16, 24, 32, 40, 48, 56};
constexpr int kRowHeights[] = {20, 37, 20, 37, 52, 37, 52};
constexpr int kRowLines = 25;

// Index into a table, index 0 for one outside it.
template <size_t N>
int At(const int (&table)[N], int index) {
  return table[index >= 0 && size_t(index) < N ? size_t(index) : 0];
}

// The page height of the project's panel: the models 0 to 5 have pages 480 high.
int AlarmTablePageLimit(int32_t panelModel) { return panelModel >= 0 && panelModel <= 5 ? 480 : 272; }

}  // namespace

void CSmView::BuildAlarmTableLook(vx::VxUnit& part) {
  canvas_.BeginUpdate();
  parts::PartPropertyImage& image = parts::PropertyImage();
  auto line = [&](int n) { return int(std::atol(image[size_t(n)].c_str())); };
  auto set = [&](const std::string& path, const parts::PropertyValue& value) { parts::SetPropertyByPath(part, path, value); };
  auto row = [&](int n, const char* member, const parts::PropertyValue& value) {
    set("L" + std::to_string(n) + member, value);
  };

  part.put_Id(g_currentKind);
  part.SetName(gbk::ToUtf16(image[0]));
  const int HH = At(kHeadingHeights, line(15)), HF = At(kHeadingFonts, line(15)), RH = At(kRowHeights, line(21));

  const bool columnLines = line(10) != 0, rowLines = line(11) != 0;
  set("LL1.visible", columnLines);
  set("LL4.visible", columnLines);
  set("text1.visible", true);
  for (int n = 1; n <= kRowLines - 1; ++n) row(n, ".visible", rowLines);

  // No more rows than the panel's page holds; a cut count is the one stored.
  int rows = std::max(line(23), 0);
  const int limit = AlarmTablePageLimit(project::Tables().system.panelModel);
  if (rows * RH + HH > limit) {
    rows = (limit - HH) / RH;
    image[23] = std::to_string(rows);
  }
  double T = 0, X = 0, W = 0;
  part.get_Top(T);
  part.get_Left(X);
  part.put_Height(rows * RH + HH);
  part.get_Width(W);
  set("rect1.height", int32_t(HH));
  set("rect2.height", int32_t(rows * RH));
  set("rect2.top", int32_t(HH + T));
  for (const char* heading : {"text1", "text2", "text3"}) {
    set(std::string(heading) + ".fontsize", int32_t(HF));
    set(std::string(heading) + ".fontname", gbk::ToUtf16(image[16]));
  }
  for (int i = 0; i <= rows && i < kRowLines; ++i) {
    row(i + 1, ".top", T + HH + double(i) * RH);
    row(i + 1, ".left", int32_t(X));
  }
  for (int n = rows + 2; n <= kRowLines; ++n) row(n, ".visible", false);

  // The headings by the shown columns: date and time two ninths each, the message the rest.
  auto place = [&](const char* heading, double left, double width, int textLine) {
    const std::string h(heading);
    set(h + ".left", left);
    set(h + ".top", T);
    set(h + ".width", width);
    set(h + ".height", double(HH));
    set(h + ".text", gbk::ToUtf16(image[size_t(textLine)]));
    set(h + ".visible", true);
  };
  const bool date = line(19) == 1, time = line(20) == 1;
  const double ninth = W / 9;
  if (date) place("text1", X, 2 * ninth, 25);
  else set("text1.visible", false);
  if (time) place("text2", date ? X + 2 * ninth : X, 2 * ninth, 24);
  else set("text2.visible", false);
  const int before = (date ? 2 : 0) + (time ? 2 : 0);
  place("text3", X + before * ninth, W - before * ninth, 26);
  if (!date || !time) set("LL4.visible", false);
  if (!date && !time) set("LL1.visible", false);

  const int32_t grid = line(12);
  set("LL1.linecolor", grid);
  set("LL4.linecolor", grid);
  for (int n = 1; n <= kRowLines - 1; ++n) row(n, ".linecolor", grid);
  set("rect2.backcolor", int32_t(line(13)));
  set("rect2.linecolor", int32_t(line(14)));
  set("rect1.backcolor", int32_t(line(17)));
  for (const char* heading : {"text1", "text2", "text3"}) set(std::string(heading) + ".fontcolor", int32_t(line(18)));

  g_currentUnit = &part;
  WritePartProperties();
  canvas_.EndUpdate();
}

}  // namespace kv
