// Property changes through the change hub with undo recording, and recording at the
// undo size limit where every push evicts old records. Reports time per change.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/document/vx_document.h"
#include "engine/model/vx_system_params.h"

using namespace vx;

namespace {

struct Scene {
    VxDocument doc{true};
    VxSheet* sheet = nullptr;
    std::vector<VxUnit*> units;

    explicit Scene(int count) {
        sheet = doc.AddSheet(u"bench");
        doc.SetActiveSheet(sheet);
        for (int i = 0; i < count; ++i) {
            auto* u = new VxUnit(&doc);
            u->SetRect(i, i, i + 10, i + 10);
            VxChange insert(sheet, kChangeInsertUnit);
            insert.unitArg = u;
            doc.NotifyChange(insert);
            units.push_back(u);
        }
        doc.UndoBuffer()->Reset();
    }
};

// 100,000 alternating property changes on 100 units, all recorded for undo.
void BM_HubChangesWithUndo(benchmark::State& state) {
    SystemParams().undoBufferSize = VxSystemParams::kMaxUndoBufferSize;
    const int changes = static_cast<int>(state.range(0));
    std::unique_ptr<Scene> holder;
    for (auto _ : state) {
        state.PauseTiming();
        holder.reset();
        holder = std::make_unique<Scene>(100);
        Scene& scene = *holder;
        state.ResumeTiming();
        for (int i = 0; i < changes; ++i) {
            VxUnit* u = scene.units[static_cast<size_t>(i % 100)];
            switch (i % 4) {
            case 0: u->put_Alpha(i % 2 ? 40 : 60); break;
            case 1: u->put_Angle(i % 360); break;
            case 2: u->put_Width(5 + i % 7); break;
            default: u->put_ShadowColor(i); break;
            }
        }
        benchmark::DoNotOptimize(scene.doc.CanUndo());
    }
    state.SetItemsProcessed(state.iterations() * changes);
    state.counters["per_change"] = benchmark::Counter(static_cast<double>(state.iterations() * changes),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HubChangesWithUndo)->Arg(100000)->Unit(benchmark::kMillisecond);

// Recording at the limit: the stack holds a run of compound changes and every further
// step evicts the oldest one.
void BM_UndoEvictionAtLimit(benchmark::State& state) {
    SystemParams().undoBufferSize = static_cast<int32_t>(state.range(0));
    Scene scene(10);
    int i = 0;
    for (auto _ : state) {
        VxUnit* u = scene.units[static_cast<size_t>(i % 10)];
        u->SetBounds(i % 13, i % 7, 5 + i % 3, 5 + i % 5);
        ++i;
    }
    benchmark::DoNotOptimize(scene.doc.UndoBuffer()->UndoStack().TotalSize());
    state.SetItemsProcessed(state.iterations());
    SystemParams().undoBufferSize = VxSystemParams::kMaxUndoBufferSize;
}
BENCHMARK(BM_UndoEvictionAtLimit)->Arg(32 * 1000)->Arg(32 * 100000);

}  // namespace
