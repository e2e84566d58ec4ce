// Repaint of an 800 x 480 panel screen holding 100 mixed parts (filled rectangles and
// ellipses with patterns and gradients, texts, lines), as the view and previews paint it:
// the whole drawing into a bitmap of the screen's size. The time column is milliseconds
// per repaint.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/document/vx_document.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"

namespace {

using namespace vx;

void BuildScreen(VxDocument& doc) {
    doc.FileFields().paperVisible = false;
    VxSheet* sheet = doc.AddSheet(u"screen");
    doc.SetActiveSheet(sheet);
    const char16_t* kinds[] = {u"rect", u"circle", u"text", u"line"};
    for (int i = 0; i < 100; ++i) {
        const double x = (i % 10) * 80 + 4, y = (i / 10) * 48 + 4;
        VxUnit* unit = VxCreateUnit(doc, sheet, kinds[i % 4], x, y, 70, 40);
        if (auto* filled = dynamic_cast<VxFilledUnit*>(unit)) {
            // Solid, hatched and gradient fills in turn.
            const int patterns[] = {1, 2, 242, 241, 6};
            filled->SetPattern(patterns[i % 5]);
            filled->SetBackColor(0x00C0FF);
            filled->SetFrontColor(0x804000);
        }
        if (auto* text = dynamic_cast<VxText*>(unit)) text->SetText(u"Part " + std::u16string(1, char16_t(u'0' + i % 10)));
    }
}

void BM_Repaint800x480(benchmark::State& state) {
    VxDocument doc(false);
    BuildScreen(doc);
    kv::draw::Bitmap screen;
    screen.Create(800, 480);
    for (auto _ : state) {
        VxGraphics dc(screen);
        dc.FillRect({0, 0, 800, 480}, kv::draw::Brush::Solid(0xFFFFFF));
        doc.PaintTo(dc, nullptr);
        benchmark::DoNotOptimize(screen.Bits());
    }
}
BENCHMARK(BM_Repaint800x480)->Unit(benchmark::kMillisecond);

}  // namespace
