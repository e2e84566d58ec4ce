// Hit testing as the mouse moves over a sheet of 1,000 units (filled and unfilled
// rectangles and circles, polygons, polylines and texts): the topmost unit under each
// point of a mouse path, as the document window asks on every mouse move (time per hit
// test), and the document's mouse-move handling along the same path (time per 1,000
// moves). Times in milliseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"

using namespace vx;

namespace {

struct Scene {
    VxDocument doc;
    VxSheet* sheet = nullptr;

    explicit Scene(int count, bool design = true) : doc(design) {
        doc.SetRange({0, 0, 1000, 800});
        sheet = doc.AddSheet(u"bench");
        doc.SetActiveSheet(sheet);
        for (int i = 0; i < count; ++i) {
            const double x = (i * 37) % 960, y = (i * 53) % 760;
            VxUnit* unit = nullptr;
            switch (i % 5) {
                case 0:
                case 1: {
                    auto* shape = new VxShape(&doc);
                    shape->SetType(i % 5 == 0 ? u"rect" : u"circle");
                    shape->SetRect(x, y, x + 40, y + 30);
                    sheet->AppendUnit(shape);
                    shape->SetPattern(i % 2);  // half of them filled
                    unit = shape;
                    break;
                }
                case 2:
                case 3: {
                    auto* line = new VxLine(&doc);
                    line->AssignPoints({{x, y}, {x + 30, y + 5}, {x + 20, y + 35}, {x, y + 25}},
                                       {kPointMoveTo, kPointLineTo, kPointLineTo,
                                        static_cast<uint8_t>(i % 5 == 2 ? kPointLineTo | kPointClose : kPointLineTo)});
                    sheet->AppendUnit(line);
                    if (i % 5 == 2) line->SetPattern(1);
                    unit = line;
                    break;
                }
                default: {
                    auto* text = new VxText(&doc);
                    text->SetRect(x, y, x + 50, y + 16);
                    sheet->AppendUnit(text);
                    unit = text;
                    break;
                }
            }
            if (i % 50 == 0) unit->SetSelected(true);
        }
        doc.UndoBuffer()->Reset();
    }
};

// The mouse path: a slow spiral over the sheet, one point per mouse-move message.
std::vector<VxIntPoint> MousePath(int n) {
    std::vector<VxIntPoint> path;
    for (int i = 0; i < n; ++i) {
        const double a = i * 0.05, r = 20 + i * 0.35;
        path.push_back({static_cast<int32_t>(500 + r * std::cos(a)), static_cast<int32_t>(400 + r * std::sin(a))});
    }
    return path;
}

void BM_HitTestOnMouseMove(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const std::vector<VxIntPoint> path = MousePath(1000);
    size_t next = 0;
    int found = 0;
    for (auto _ : state) {
        VxUnit* unit = scene.sheet->UnitAtPoint(path[next], nullptr);
        found += unit != nullptr;
        benchmark::DoNotOptimize(unit);
        next = (next + 1) % path.size();
    }
    state.counters["hit_ratio"] = benchmark::Counter(found / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HitTestOnMouseMove)->Arg(1000)->Unit(benchmark::kMillisecond);

// The document's whole mouse-move handling along the path, 1,000 moves per iteration:
// design mode (the unit highlighted under the mouse, the hint) and run mode (the event
// targets of "onmouseenter" and "onmousemove" searched at every move, the hint).
void BM_OnMouseMove(benchmark::State& state) {
    Scene scene(1000, state.range(0) != 0);
    const std::vector<VxIntPoint> path = MousePath(1000);
    for (auto _ : state) {
        for (const VxIntPoint& p : path) scene.doc.OnMouseMove(0, p);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(path.size()));
}
BENCHMARK(BM_OnMouseMove)->ArgName("design")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
