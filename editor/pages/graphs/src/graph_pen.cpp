// The graphs' pens page.
#include "pages/graphs/graph_pen.h"

#include <QComboBox>

#include "common/gbk.h"
#include "pages/graphs/graph.h"
#include "pages/graphs/range_entry.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;

namespace {

// The ids follow no pattern, so a pen's controls are reached through this table, pen n at index n
// - 1. The four labels belong, in order, to the minimum, the maximum, the line style and the
// colour.
constexpr std::array<PenControls, CGraphPen::kPens> kPenControls{{
    {1310, {1311, 1312, 1313, 1314}, 1328, 1329, 1331, 1028, "笔 1#"},
    {1250, {1315, 1303, 1316, 1317}, 1330, 1299, 1332, 1065, "笔 2#"},
    {1292, {1284, 1318, 1307, 1286}, 1297, 1298, 1333, 1055, "笔 3#"},
    {1291, {1251, 1282, 1283, 1319}, 1031, 1295, 1336, 1067, "笔 4#"},
    {1320, {1321, 1322, 1323, 1324}, 1033, 1294, 1337, 1068, "笔 5#"},
    {1325, {1326, 1252, 1275, 1309}, 1035, 1293, 1338, 1069, "笔 6#"},
    {1288, {1269, 1327, 1271, 1272}, 1039, 1040, 1339, 1070, "笔 7#"},
    {1287, {1265, 1308, 1253, 1268}, 1043, 1044, 1340, 1029, "笔 8#"},
}};

// Pen n's first line.
constexpr size_t PenLine(int n) { return size_t(10 + 4 * (n - 1)); }

ui::DialogTemplate PenTemplate() {
  ui::DialogTemplate t{242, "笔", 241, 230, {}};
  for (int n = 1; n <= CGraphPen::kPens; ++n) {
    const PenControls& p = kPenControls[size_t(n - 1)];
    // Two columns, odd pens on the left: pen 3 is at x = 4, y = 60 and pen 4 at x = 122 in the
    // same row.
    const int x = 4 + ((n - 1) % 2) * 118, y = 4 + ((n - 1) / 2) * 56;
    // Pens 5 to 8 are hidden but for their style lists.
    const unsigned hidden = n > 4 ? cs::kHidden : 0;
    const std::string title = "笔 #" + std::to_string(n);
    t.controls.push_back({ControlKind::GroupBox, p.group, {x, y, 114, 52}, title, hidden});
    t.controls.push_back({ControlKind::Static, p.labels[0], {x + 5, y + 14, 28, 10}, "最小值：", hidden});
    t.controls.push_back({ControlKind::Edit, p.minimum, {x + 33, y + 12, 24, 12}, "", hidden});
    t.controls.push_back({ControlKind::Static, p.labels[1], {x + 59, y + 14, 28, 10}, "最大值：", hidden});
    t.controls.push_back({ControlKind::Edit, p.maximum, {x + 88, y + 12, 22, 12}, "", hidden});
    t.controls.push_back({ControlKind::Static, p.labels[2], {x + 5, y + 34, 28, 10}, "线样式：", hidden});
    t.controls.push_back({ControlKind::ComboBox, p.style, {x + 33, y + 32, 29, 100}, ""});
    t.controls.push_back({ControlKind::Static, p.labels[3], {x + 63, y + 34, 25, 10}, "颜  色：", hidden});
    t.controls.push_back({ControlKind::ColorPicker, p.colour, {x + 88, y + 31, 22, 14}, "", hidden});
  }
  return t;
}

}  // namespace

const std::array<PenControls, CGraphPen::kPens>& CGraphPen::Controls() { return kPenControls; }

// The list of lines is empty because OnInitDialog and StoreLines move the pens' lines themselves.
CGraphPen::CGraphPen(parts::PartPropertyImage& image) : PartPage(PenTemplate(), image, {}) {}

bool CGraphPen::OnInitDialog() {
  PartPage::OnInitDialog();
  for (int n = 1; n <= kPens; ++n) {
    const PenControls& p = kPenControls[size_t(n - 1)];
    FillPenStyleCombo(styleImages_[size_t(n - 1)], ItemAs<QComboBox>(p.style));
  }
  ui::PropertySheet* sheet = Sheet();
  if (auto* general = sheet != nullptr ? dynamic_cast<CGraph*>(sheet->Page(0)) : nullptr)
    general->ShowPenGroups(LineNumber(55));
  const parts::PartPropertyImage& image = Image();
  std::array<std::string, 16>& ranges = PenRangeTexts();
  for (int n = 1; n <= kPens; ++n) {
    const PenControls& p = kPenControls[size_t(n - 1)];
    const size_t b = PenLine(n);
    // Refills the shared texts from this image, replacing what an earlier sheet left there.
    // ShowRangeTexts below depends on it.
    ranges[size_t(2 * (n - 1))] = image[b];
    ranges[size_t(2 * (n - 1) + 1)] = image[b + 1];
    SetItemSel(p.style, LineNumber(int(b + 2)));
    // A style the list does not hold is its first.
    if (ItemSel(p.style) < 0) SetItemSel(p.style, 0);
    SetItemColor(p.colour, draw::Color(LineNumber(int(b + 3))));
  }
  ShowRangeTexts();
  return true;
}

void CGraphPen::ShowRangeTexts() {
  const std::array<std::string, 16>& ranges = PenRangeTexts();
  for (int n = 1; n <= kPens; ++n) {
    const PenControls& p = kPenControls[size_t(n - 1)];
    SetItemText(p.minimum, gbk::ToUtf8(ranges[size_t(2 * (n - 1))]));
    SetItemText(p.maximum, gbk::ToUtf8(ranges[size_t(2 * (n - 1) + 1)]));
  }
}

// Checks one limit and leaves the outcome in checkResult_: 0 for accepted, 1 for a refused
// minimum, 2 for a refused maximum. A pen number outside 1 to 8 checks nothing and leaves 0.
void CGraphPen::CheckPen(int pen, bool isMin) {
  checkResult_ = 0;
  if (pen < 1 || pen > kPens) return;
  const PenControls& p = kPenControls[size_t(pen - 1)];
  const RangeEntry range{p.minimum, p.maximum, "最小值", "最大值", p.label, p.label, "最小值大于最大值!"};
  std::string accepted;
  if (!CheckRangeEntry(*this, GraphDataType(Sheet()), range, isMin, &accepted)) {
    checkResult_ = isMin ? 1 : 2;
    return;
  }
  // The text is kept only after it was accepted. Pen 3's maximum, for example, goes to index 2 * 2
  // + 1 = 5.
  PenRangeTexts()[size_t(2 * (pen - 1) + (isMin ? 0 : 1))] = accepted;
}

void CGraphPen::CheckPenMin(int pen) { CheckPen(pen, true); }

void CGraphPen::CheckPenMax(int pen) { CheckPen(pen, false); }

void CGraphPen::StoreLines(parts::PartPropertyImage& lines) const {
  const std::array<std::string, 16>& ranges = PenRangeTexts();
  for (int n = 1; n <= kPens; ++n) {
    const PenControls& p = kPenControls[size_t(n - 1)];
    const size_t b = PenLine(n);
    lines[b] = ranges[size_t(2 * (n - 1))];
    lines[b + 1] = ranges[size_t(2 * (n - 1) + 1)];
    lines[b + 2] = std::to_string(ItemSel(p.style));
    lines[b + 3] = std::to_string(int32_t(ItemColor(p.colour)));
  }
}

}  // namespace kv::pages
