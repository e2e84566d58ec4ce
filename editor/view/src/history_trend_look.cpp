// The history displays' insert commands and the history trend graph's look, rebuilt from
// its lines after its sheet's OK.
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "engine/api/window.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "platform/dialog_service.h"
#include "project/tables.h"
#include "view/his_trend_builder.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv {

// Both check for the collector, as the toolbox does: InsertPart.
void CSmView::OnInsertHistoryTrend() { InsertPart(80); }

void CSmView::OnInsertHistoryDataDisplay() { InsertPart(77); }

// Moves the settings from the property image into a builder and lets it draw the graph anew, in
// place of the selected one when an existing part is being edited.
void CSmView::RebuildHistoryTrendLook() {
  parts::PartPropertyImage& image = parts::PropertyImage();
  auto line = [&](int n) { return int(std::atol(image[size_t(n)].c_str())); };
  auto real = [&](int n) { return std::strtod(image[size_t(n)].c_str(), nullptr); };
  canvas_.BeginUpdate();
  HisTrendBuilder builder;
  builder.SetCanvas(&canvas_);
  const std::vector<vx::VxUnit*> selection = Selected();
  // Both are needed: the edit flag alone gives no bounds to read when nothing is selected.
  const bool existing = g_editExisting == 1 && !selection.empty();
  if (existing) {
    // The bounds must be read now, since Build deletes the selected graph. Fractions are cut off:
    // 12.9 becomes 12.
    double l = 0, t = 0, w = 0, h = 0;
    selection.front()->get_Left(l);
    selection.front()->get_Top(t);
    selection.front()->get_Width(w);
    selection.front()->get_Height(h);
    builder.SetBounds(int(l), int(t), int(w), int(h));
  } else {
    builder.SetBounds(20, 20, 400, 250);
  }
  builder.SetTimeAxisShow(line(50), line(56));
  builder.SetValueAxisShow(line(62), line(68));
  builder.SetGridShow(line(63), line(51));
  builder.SetAxisColors(line(52), line(64));
  builder.SetBackColor(line(76));
  builder.SetPlotBackColor(line(77));
  builder.SetGridColors(line(65), line(53));
  builder.SetTimeDivisions(line(54), line(55));
  builder.SetValueDivisions(line(66), line(67));
  builder.SetValueDecimals(line(73));
  builder.SetValueAxisPosition(line(74));
  // Must precede the two pen setters, which copy only as many entries as this count allows.
  builder.SetPenCount(line(79));
  int32_t colours[HisTrendBuilder::kMaxPens] = {}, types[HisTrendBuilder::kMaxPens] = {};
  for (int p = 0; p < HisTrendBuilder::kMaxPens; ++p) {
    // Each pen takes five lines, the type at 13 and the colour at 14 for the first, 18 and 19 for
    // the second. The stored type counts from 0 and the builder's from 1, so 0 becomes the solid
    // line.
    colours[p] = line(14 + 5 * p);
    types[p] = line(13 + 5 * p) + 1;
  }
  builder.SetPenColors(colours);
  builder.SetPenLineTypes(types);
  builder.SetFontSizes(GraphLabelFontSize(line(58)), GraphLabelFontSize(line(69)));
  builder.SetTimeRange(line(59), line(60), line(61));
  builder.SetValueRange(real(71), real(70));
  builder.SetTimeFormat(line(57));
  // Has to come before Build, whose DeleteSelection removes the old graph.
  if (existing) ReleaseHeldUnits();
  // On null the current unit and its properties stay untouched, and EndUpdate still runs.
  if (vx::VxUnit* graph = builder.Build(!existing)) {
    g_currentUnit = graph;
    WritePartProperties();
  }
  canvas_.EndUpdate();
}

}  // namespace kv
