// Document load and save beside pugixml. Three generated documents of 2,000, 20,000 and
// 200,000 parts (sheets of 100 mixed units, every tenth with a script) are saved once by
// the engine; then, in one run and alternating the two sides, the engine and pugixml's
// load_file / save_file read and write the same XML file. Printed per size: MB/s of each
// side and the engine's share of pugixml's speed, the peak heap a load holds as a multiple
// of the file size, and the binary form's load and save rates; below the table, how the
// time grows from one size to the next (10x the parts).
//
// Peak heap is counted by the allocator of this program (every operator new of the engine,
// every allocation pugixml makes through its memory hooks): the largest number of live
// bytes during the operation minus those live before it, file buffer included. Beside the
// engine's peak stands the heap its loaded document keeps (live bytes after the load minus
// those before), which tells the document from what the load only held on the way. The heap
// is counted in a round of its own: the timed rounds run on the plain allocator, since the
// counting costs the engine, which allocates per unit, far more than pugixml, which
// allocates pages.
//
// Below them, the clipboard: 2,500 to 20,000 units of one sheet copied (their unit text and
// the picture of the selection) and pasted into another document, beside the load of the
// same units from an XML file, with the growth of each as the units double.
//
// Files live in /dev/shm when it exists, so that the engine's synced, renamed save is
// measured by its own work rather than by the disk.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_commands.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"

// --- counting heap ---------------------------------------------------------------------------

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
// Set only while a heap-counting round runs; live bytes are told apart by their change
// within such a round, so blocks made outside one may be freed inside it.
bool g_counting = false;

void* CountedAlloc(size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr || !g_counting) return p;
    long long live = g_live += static_cast<long long>(malloc_usable_size(p));
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void CountedFree(void* p) {
    if (p == nullptr) return;
    if (g_counting) g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the work and returns its seconds; peak receives the most heap it held beyond what
// was live when it began.
template <typename Work>
double Measure(Work&& work, long long* peak = nullptr, long long* kept = nullptr) {
    long long before = g_live.load();
    g_peak = before;
    auto t0 = Clock::now();
    work();
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (peak != nullptr) *peak = g_peak.load() - before;
    if (kept != nullptr) *kept = g_live.load() - before;
    return seconds;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

fs::path Folder() {
    static fs::path dir = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("vx_io_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

const char16_t kScript[] =
    u"<!--\r\npublic function OnClick(x, y)\r\n  Tag = Tag + 1\r\nend function\r\n-->\r\n";

// A document of parts units: sheets of perSheet (100 unless given), mixed classes, a caption
// on each text, colours on rectangles and ellipses, a script on every tenth unit.
void Generate(vx::VxDocument& doc, int parts, int perSheet = 100) {
    static const char16_t* const kClasses[] = {u"text", u"rect", u"circle", u"line", u"rect"};
    vx::VxSheet* sheet = nullptr;
    for (int u = 0; u < parts; ++u) {
        if (u % perSheet == 0) sheet = doc.AddSheet(nullptr);
        int i = u % 100;
        vx::VxUnit* unit = vx::VxCreateUnit(doc, sheet, kClasses[i % 5], (i % 10) * 80 + 0.5 * (u % 3),
                                            (i / 10) * 48 + 0.25 * (u % 5), 40 + i % 7, 30 + i % 11);
        if (i % 5 == 0) static_cast<vx::VxText*>(unit)->SetText(u"Part " + Wide(std::to_string(u)));
        if (auto* filled = dynamic_cast<vx::VxFilledUnit*>(unit); filled != nullptr && i % 5 != 3) {
            filled->SetBackColor(0x00C0FF + u % 64);
            filled->SetLineColor(0x804000);
        }
        if (i % 10 == 3) unit->SetProgram(kScript);
    }
}

struct Sample {
    int parts;
    fs::path xml, bin, pugiOut, engineOut, binOut;
    double xmlBytes = 0, binBytes = 0;
};

struct Row {
    double engineLoad = 1e9, pugiLoad = 1e9, engineSave = 1e9, pugiSave = 1e9, binLoad = 1e9, binSave = 1e9;
    long long enginePeak = 0, engineKept = 0, pugiPeak = 0;
};

void* PugiAlloc(size_t size) { return CountedAlloc(size); }

double MBps(double bytes, double seconds) { return bytes / 1e6 / seconds; }

}  // namespace

int main(int argc, char** argv) {
    // "--quick" runs the two smaller sizes once (a check that the bench still works);
    // "--parts N" runs one document of N parts once, for counting instructions of one size
    // (valgrind --tool=callgrind --toggle-collect='vx::VxLoadDocumentFile*').
    bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    int only = argc > 2 && std::string(argv[1]) == "--parts" ? std::atoi(argv[2]) : 0;
    quick = quick || only > 0;
    pugi::set_memory_management_functions(&PugiAlloc, &CountedFree);
    std::vector<int> sizes = only > 0  ? std::vector<int>{only}
                             : quick ? std::vector<int>{2000, 20000}
                                     : std::vector<int>{2000, 20000, 200000};
    std::vector<Sample> samples;
    for (int parts : sizes) {
        Sample s;
        s.parts = parts;
        std::string stem = "doc" + std::to_string(parts);
        s.xml = Folder() / (stem + ".tbl");
        s.bin = Folder() / (stem + ".bin");
        s.engineOut = Folder() / (stem + "_engine.tbl");
        s.pugiOut = Folder() / (stem + "_pugi.tbl");
        s.binOut = Folder() / (stem + "_out.bin");
        vx::VxDocument doc(true);
        Generate(doc, parts);
        if (!vx::VxSaveDocumentFile(doc, Wide(s.xml.string())) || !vx::VxSaveDocumentFile(doc, Wide(s.bin.string()))) {
            std::fprintf(stderr, "engine_io_bench: cannot write %s\n", s.xml.c_str());
            return 1;
        }
        s.xmlBytes = static_cast<double>(fs::file_size(s.xml));
        s.binBytes = static_cast<double>(fs::file_size(s.bin));
        samples.push_back(s);
    }

    std::vector<Row> rows(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) {
        const Sample& s = samples[k];
        Row& r = rows[k];
        // Rounds alternate the sides; each side keeps its fastest round.
        int rounds = quick ? 1 : s.parts >= 200000 ? 3 : 7;
        // The counting round stays out of "--parts", whose instruction count is one XML
        // load and one binary load.
        if (only == 0) {
            g_counting = true;
            long long peak = 0, kept = 0;
            auto* doc = new vx::VxDocument(true);
            Measure([&] {
                if (vx::VxLoadDocumentFile(*doc, Wide(s.xml.string()), false) != 0) std::abort();
            }, &peak, &kept);
            r.enginePeak = peak;
            r.engineKept = kept;
            delete doc;
            pugi::xml_document pdoc;
            Measure([&] {
                if (!pdoc.load_file(s.xml.c_str())) std::abort();
            }, &peak);
            r.pugiPeak = peak;
            g_counting = false;
        }
        for (int round = 0; round < rounds; ++round) {
            auto* doc = new vx::VxDocument(true);
            double t = Measure([&] {
                if (vx::VxLoadDocumentFile(*doc, Wide(s.xml.string()), false) != 0) std::abort();
            });
            r.engineLoad = std::min(r.engineLoad, t);
            r.engineSave = std::min(r.engineSave, Measure([&] {
                if (!vx::VxSaveDocumentFile(*doc, Wide(s.engineOut.string()))) std::abort();
            }));
            delete doc;

            auto* pdoc = new pugi::xml_document;
            t = Measure([&] {
                if (!pdoc->load_file(s.xml.c_str())) std::abort();
            });
            r.pugiLoad = std::min(r.pugiLoad, t);
            r.pugiSave = std::min(r.pugiSave, Measure([&] {
                if (!pdoc->save_file(s.pugiOut.c_str())) std::abort();
            }));
            delete pdoc;

            doc = new vx::VxDocument(true);
            r.binLoad = std::min(r.binLoad, Measure([&] {
                if (vx::VxLoadDocumentFile(*doc, Wide(s.bin.string()), false) != 0) std::abort();
            }));
            r.binSave = std::min(r.binSave, Measure([&] {
                if (!vx::VxSaveDocumentFile(*doc, Wide(s.binOut.string()))) std::abort();
            }));
            delete doc;
        }
    }

    std::printf("%8s %8s | %-30s | %-30s | %-26s | %s\n", "", "", "load MB/s", "save MB/s",
                "peak heap / file (kept)", "binary form");
    std::printf("%8s %8s | %9s %9s %10s | %9s %9s %10s | %8s %8s %8s | %8s %9s %9s\n", "parts", "MB", "engine",
                "pugixml", "engine/pg", "engine", "pugixml", "engine/pg", "engine", "(kept)", "pugixml", "MB",
                "load MB/s", "save MB/s");
    for (size_t k = 0; k < samples.size(); ++k) {
        const Sample& s = samples[k];
        const Row& r = rows[k];
        std::printf("%8d %8.2f | %9.1f %9.1f %9.1f%% | %9.1f %9.1f %9.1f%% | %7.1fx (%5.1fx) %7.1fx | %8.2f %9.1f "
                    "%9.1f\n",
                    s.parts, s.xmlBytes / 1e6, MBps(s.xmlBytes, r.engineLoad), MBps(s.xmlBytes, r.pugiLoad),
                    100 * r.pugiLoad / r.engineLoad, MBps(s.xmlBytes, r.engineSave), MBps(s.xmlBytes, r.pugiSave),
                    100 * r.pugiSave / r.engineSave, r.enginePeak / s.xmlBytes, r.engineKept / s.xmlBytes,
                    r.pugiPeak / s.xmlBytes, s.binBytes / 1e6, MBps(s.binBytes, r.binLoad), MBps(s.binBytes, r.binSave));
    }
    std::printf("\ntime growth per tenfold size (10x the parts):\n");
    for (size_t k = 1; k < samples.size(); ++k) {
        const Row& a = rows[k - 1];
        const Row& b = rows[k];
        std::printf("  %d -> %d parts: load engine x%.1f pugixml x%.1f | save engine x%.1f pugixml x%.1f | binary "
                    "load x%.1f save x%.1f\n",
                    samples[k - 1].parts, samples[k].parts, b.engineLoad / a.engineLoad, b.pugiLoad / a.pugiLoad,
                    b.engineSave / a.engineSave, b.pugiSave / a.pugiSave, b.binLoad / a.binLoad,
                    b.binSave / a.binSave);
    }
    // The clipboard: copy and paste of one sheet of 2,500 .. 20,000 units beside their load
    // from a file; the paste should grow as the load does, linearly in the units.
    std::printf("\nclipboard, units of one sheet: copy + paste beside the load of the same units from a file\n");
    std::printf("%8s | %9s %9s %9s | %10s %10s\n", "units", "copy ms", "paste ms", "load ms", "paste/load",
                "(copy+paste)/load");
    double lastPaste = 0, lastLoad = 0;
    for (int units : quick ? std::vector<int>{2500, 5000} : std::vector<int>{2500, 5000, 10000, 20000}) {
        vx::VxDocument source(true);
        Generate(source, units, units);
        vx::VxSheet* sheet = source.GetSheet(0);
        source.SetActiveSheet(sheet);
        const fs::path file = Folder() / ("clip" + std::to_string(units) + ".tbl");
        if (!vx::VxSaveDocumentFile(source, Wide(file.string()))) std::abort();
        for (int i = 0; i < sheet->UnitCount(); ++i) sheet->Select(sheet->UnitAt(i));
        double copy = 1e9, paste = 1e9, load = 1e9;
        for (int round = 0; round < (quick ? 1 : 5); ++round) {
            copy = std::min(copy, Measure([&] { vx::VxCopyToClipboard(source); }));
            auto* target = new vx::VxDocument(true);
            target->SetActiveSheet(target->AddSheet(u"main"));
            paste = std::min(paste, Measure([&] {
                if (!vx::VxPasteFromClipboard(*target) || target->ActiveSheet()->UnitCount() != units) std::abort();
            }));
            delete target;
            auto* loaded = new vx::VxDocument(true);
            load = std::min(load, Measure([&] {
                if (vx::VxLoadDocumentFile(*loaded, Wide(file.string()), false) != 0) std::abort();
            }));
            delete loaded;
        }
        std::printf("%8d | %9.1f %9.1f %9.1f | %9.2fx %9.2fx", units, copy * 1e3, paste * 1e3, load * 1e3,
                    paste / load, (copy + paste) / load);
        if (lastPaste > 0) std::printf("   (2x the units: paste x%.1f, load x%.1f)", paste / lastPaste, load / lastLoad);
        std::printf("\n");
        lastPaste = paste;
        lastLoad = load;
    }
    std::error_code ec;
    if (!std::getenv("VX_IO_BENCH_KEEP")) fs::remove_all(Folder(), ec);
    return 0;
}
