// Property changes through the change hub with undo recording, and recording at the
// undo size limit where every push evicts old records. Reports time per change. Then a
// sheet built unit by unit through the hub, a sheet of up to a million units read from its
// XML text, and the hit test at a point on the top unit and
// at one that misses every unit, at 1k, 10k and 100k units, each beside its reference: a
// plain array of the units filled in order, and a box scan over an array of their bounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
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

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Units added one by one as new parts are; the reference appends the same units to an
// array. per_unit_us shows whether an add stays constant as the sheet grows.
void BM_SheetBuild(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double ours = 0, reference = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        auto scene = std::make_unique<Scene>(count);
        double s = Seconds(t0);
        t0 = Clock::now();
        std::vector<VxUnit*> plain;
        for (VxUnit* u : scene->units) plain.push_back(u);
        benchmark::DoNotOptimize(plain.data());
        reference += Seconds(t0);
        ours += s;
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["per_unit_us"] = ours / n / count * 1e6;
    state.counters["reference_us"] = reference / n / count * 1e6;
}
BENCHMARK(BM_SheetBuild)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A document of n rects read from its XML text: per_unit_us shows whether reading stays
// linear up to a million units; the reference is a pass that copies the text's bytes.
void BM_SheetLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string xml = "<?xml version=\"1.0\"?><document><sheet name=\"bench\">";
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 2000), y = std::to_string(i / 2000 * 12);
        xml += "<rect name=\"rect" + std::to_string(i + 1) + "\" bounds=\"" + x + "," + y + "," + x + "5," + y + "9\"/>";
    }
    xml += "</sheet></document>";
    double ours = 0, reference = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        {
            VxDocument doc(true);
            if (VxReadDocumentBytes(doc, xml) != 0 || doc.GetSheetCount() != 1 || doc.GetSheet(0)->UnitCount() != count) {
                state.SkipWithError("the document did not read");
                break;
            }
            ours += Seconds(t0);
            state.SetIterationTime(Seconds(t0));
        }
        t0 = Clock::now();
        std::string copy(xml.begin(), xml.end());
        benchmark::DoNotOptimize(copy.data());
        reference += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["per_unit_us"] = ours / n / count * 1e6;
    state.counters["copy_us"] = reference / n / count * 1e6;
}
BENCHMARK(BM_SheetLoad)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The hit test at a point: range(1) 1 on the top unit, 0 where no unit lies.
void BM_HitTest(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool hit = state.range(1) != 0;
    // One sheet per size serves both points: building one of 100,000 units takes long.
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& held = scenes[count];
    if (!held) held = std::make_unique<Scene>(count);
    Scene& scene = *held;
    std::vector<VxRect> boxes;
    for (VxUnit* u : scene.units) {
        VxRect box;
        u->GetBounds(box);
        boxes.push_back(box);
    }
    const VxIntPoint point = hit ? VxIntPoint{count - 1 + 5, count - 1 + 5} : VxIntPoint{-50, count / 2};
    const int rounds = 64;
    // The reference is timed apart, once per size and point: run inside the loop it would
    // cost far more than the hit test it stands beside, and the loop runs until the hit
    // test has taken its time.
    double reference = 0;
    for (int r = 0; r < rounds; ++r) {
        Clock::time_point t0 = Clock::now();
        int found = -1;
        for (int i = count - 1; i >= 0; --i) {
            if (boxes[static_cast<size_t>(i)].Contains(point.x, point.y)) {
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        reference += Seconds(t0);
    }
    reference /= rounds;
    double ours = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        for (int r = 0; r < rounds; ++r) benchmark::DoNotOptimize(scene.sheet->UnitAtPoint(point, nullptr));
        double s = Seconds(t0);
        ours += s;
        // An iteration is the rounds; the counters are per hit test.
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations()) * rounds;
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["scan_us"] = reference * 1e6;
    state.counters["ratio"] = reference > 0 ? ours / n / reference : 0;
}
BENCHMARK(BM_HitTest)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"units", "hit"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
