// A keystroke inside a 10,000-character text: the lines rebuilt from the changed line on
// (RewrapFrom) against a full relayout (Relayout), the ratio of the two being the point;
// and hit tests of a point against 1,000 lines on a sheet. Reports time per keystroke and
// per sweep over all lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_text.h"

using namespace vx;

namespace {

// Words of four to nine letters with spaces and a paragraph break now and then, wrapped
// in a box 300 units wide: about 220 lines.
std::unique_ptr<VxText> MakeText() {
  auto text = std::make_unique<VxText>(nullptr);
  text->SetRect(0, 0, 304, 10000);
  std::u16string s;
  for (int word = 0; s.size() < 10000; ++word) {
    s.append(static_cast<size_t>(4 + word % 6), static_cast<char16_t>(u'a' + word % 26));
    s += word % 40 == 39 ? u"\r\n" : u" ";
  }
  s.resize(10000);
  text->SetText(s);
  return text;
}

// One character typed in the middle of the text and deleted again, the lines rebuilt.
void BM_KeystrokeRewrap(benchmark::State& state) {
  auto text = MakeText();
  for (auto _ : state) {
    VxChange insert(text.get(), kChangeTextInsert, 5000);
    insert.text = u"x";
    text->ApplyChange(insert);  // rebuilds through RewrapFrom
    text->ApplyChange(insert);  // its inverse: the deletion
  }
  state.SetItemsProcessed(state.iterations() * 2);
  state.counters["lines"] = text->GetLineCount();
}
BENCHMARK(BM_KeystrokeRewrap);

// The same two edits, each followed by a full relayout of the text.
void BM_KeystrokeRelayout(benchmark::State& state) {
  auto text = MakeText();
  for (auto _ : state) {
    VxChange insert(text.get(), kChangeTextInsert, 5000);
    insert.text = u"x";
    text->ApplyChange(insert);
    text->Relayout();
    text->ApplyChange(insert);
    text->Relayout();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeystrokeRelayout);

// 1,000 selected polylines of four points on a design sheet; one sweep hit-tests a point
// against each of them, as the window does to find the unit under the mouse.
void BM_LineHitTests(benchmark::State& state) {
  VxDocument doc(true);
  doc.SetRange({0, 0, 2000, 2000});
  VxSheet* sheet = doc.AddSheet(u"bench");
  doc.SetActiveSheet(sheet);
  std::vector<VxLine*> lines;
  for (int i = 0; i < 1000; ++i) {
    auto* line = new VxLine(&doc);
    const double x = (i % 40) * 50.0, y = (i / 40) * 80.0;
    line->AssignPoints({{x, y}, {x + 40, y}, {x + 40, y + 60}, {x + 5, y + 70}}, {6, 2, 2, 2});
    VxChange insert(sheet, kChangeInsertUnit);
    insert.unitArg = line;
    doc.NotifyChange(insert);
    line->SetSelected(true);
    lines.push_back(line);
  }
  int hits = 0;
  for (auto _ : state) {
    for (VxLine* line : lines) hits += line->HitTest({1021, 830}) != 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_LineHitTests);

}  // namespace
