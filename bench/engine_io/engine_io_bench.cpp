// Loads and saves a generated document of 200 sheets with 100 units each (a quarter of
// them with script text), in both forms, plus background picture data, and reads the same files plainly; the rate is the file size per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"

namespace {

namespace fs = std::filesystem;

const char* const kClasses[] = {"text", "rect", "circle", "line", "element"};
const char16_t kScript[] =
    u"<!--\r\npublic function OnClick(x, y)\r\n  if x > 10 then Tag = Tag + 1\r\nend function\r\n"
    u"private function OnLoad()\r\n  Left = Left + 1\r\nend function\r\n-->\r\n";
const char16_t kScriptEscaped[] = u"<!--\r\npublic function OnClick(x, y)\r\n  Tag = Tag -- 1\r\nend function\r\n-->\r\n";

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

fs::path Folder() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("vx_io_bench_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

vx::VxDocument& Sample() {
    static vx::VxDocument* doc = [] {
        auto* d = new vx::VxDocument(true);
        for (int s = 0; s < 200; ++s) {
            vx::VxSheet* sheet = d->AddSheet(nullptr);
            for (int u = 0; u < 100; ++u) {
                std::u16string cls = Wide(kClasses[u % 5]);
                vx::VxUnit* unit = vx::VxCreateUnit(*d, sheet, cls, u * 3.5, u * 2.25, 40 + u % 7, 30 + u % 11);
                if (u % 5 == 0) static_cast<vx::VxText*>(unit)->SetText(u"label text of the unit");
                // Every fourth unit carries a script, every twentieth one that must be
                // written escaped (it holds "--").
                if (u % 4 == 0)
                    unit->SetProgram(u % 20 == 0 ? kScriptEscaped : kScript);
            }
        }
        // Background picture data text: 10 million characters, 20 MB in the binary form.
        std::u16string data(10'000'000, u'0');
        for (size_t i = 0; i < data.size(); ++i) data[i] = u"0123456789ABCDEF"[(i * 7) % 16];
        d->FileFields().pictureData = std::move(data);
        d->ClearModified();
        return d;
    }();
    return *doc;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Save(benchmark::State& state, const char* name) {
    std::u16string path = Wide((Folder() / name).string());
    for (auto _ : state) {
        Sample().SetModified();
        if (!vx::VxSaveDocumentFile(Sample(), path)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fs::file_size(Folder() / name));
}

void Load(benchmark::State& state, const char* name) {
    std::u16string path = Wide((Folder() / name).string());
    Sample().SetModified();
    vx::VxSaveDocumentFile(Sample(), path);
    for (auto _ : state) {
        vx::VxDocument doc(true);
        if (vx::VxLoadDocumentFile(doc, path, false) != 0) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fs::file_size(Folder() / name));
}

void PlainRead(benchmark::State& state, const char* name) {
    std::u16string path = Wide((Folder() / name).string());
    Sample().SetModified();
    vx::VxSaveDocumentFile(Sample(), path);
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes = ReadAll(Folder() / name);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

BENCHMARK_CAPTURE(Save, xml, "doc.tbl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, xml, "doc.tbl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainRead, xml, "doc.tbl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, binary, "doc.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, binary, "doc.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainRead, binary, "doc.bin")->Unit(benchmark::kMillisecond);

}  // namespace
