// The project records at a quarter, half and full capacity (full: 200 recipes x 256 items x
// 2 words, all 512 bit and 128 analog alarms, 200 macros of 10 KB with 50 variables each):
// SaveProjectRecords into a document and LoadProjectRecords back, in MB/s of record text,
// beside memcpy of the same number of bytes. The best of several rounds is printed per
// size, and below the table how the time grows from one size to the next (2x the recipes
// and macros), which stays near 2 while the work is linear in the records' size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/vx_document.h"
#include "project/project_records.h"
#include "project/record_places.h"

namespace {

using namespace kv::project;
using Clock = std::chrono::steady_clock;

std::unique_ptr<vx::VxDocument> Document() {
  auto doc = std::make_unique<vx::VxDocument>(true);
  vx::VxSheet* sheet = doc->AddSheet(u"S0");
  for (const char16_t* name : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"}) {
    auto* u = new vx::VxUnit(doc.get());
    u->StoreName(name);
    sheet->AppendUnit(u);
  }
  return doc;
}

// Tables filled to `share` of every count that can grow.
std::unique_ptr<ProjectTables> Tables(double share) {
  auto t = std::make_unique<ProjectTables>();
  t->system.recipesEnabled = 1;
  t->system.collectorCount = 1;
  RecipeTable& r = t->recipes;
  r.recipeName = "recipe";
  r.recipeCount = int(200 * share);
  r.itemCount = 256;
  r.dataType = 3;
  for (int i = 0; i < r.recipeCount; ++i) r.recipeNames[size_t(i)] = "R" + std::to_string(i);
  for (size_t i = 0; i < r.recipeValues.size(); ++i) r.recipeValues[i] = uint16_t(i * 7919);
  t->collector.collectorName = "collector";
  for (int k = 1; k <= kBitAlarms; ++k) t->bitAlarms.entries[size_t(k)] = {1, "alarm " + std::to_string(k), 3, 4};
  for (int k = 1; k <= kAnalogLimits; ++k) t->analogAlarms.entries[size_t(k)] = {1, "limit", "-12", "5", 1};
  const int macros = int(200 * share);
  t->macros.compiledCount = macros;
  std::string source;
  while (source.size() < 10240) source += "int value = read_word(100); /* % # */\r\n";
  source.resize(10240);
  for (int m = 0; m < macros; ++m) {
    t->macros.entries[size_t(m)] = {m, "macro_" + std::to_string(m), source, {}, "", ""};
    MacroVariableTable& v = t->macroVariables[size_t(m)];
    v.variableRows = 51;
    for (MacroVariable& var : v.variables) var = {"var", 1, 1, 2, 1, 1, "D", "100"};
  }
  return t;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <typename F>
double Best(int rounds, F f) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

size_t RecordBytes(const vx::VxDocument& doc) {
  size_t bytes = DescriptionText(doc.GetSheet(0)).size() + HintText(doc.GetSheet(0)).size();
  for (const char16_t* name : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"}) {
    const vx::VxUnit* u = FindBorderUnit(doc, name);
    bytes += DescriptionText(u).size() + HintText(u).size();
  }
  return bytes;
}

}  // namespace

int main() {
  std::printf("%-8s %12s %12s %12s %12s\n", "share", "bytes", "save MB/s", "load MB/s", "copy MB/s");
  std::vector<double> saves, loads;
  for (const double share : {0.25, 0.5, 1.0}) {
    auto tables = Tables(share);
    auto doc = Document();
    if (auto error = SaveProjectRecords(*tables, *doc)) {
      std::printf("refused: %s\n", error->Text().c_str());
      return 1;
    }
    const size_t bytes = RecordBytes(*doc);
    auto back = std::make_unique<ProjectTables>();
    const double save = Best(5, [&] { (void)SaveProjectRecords(*tables, *doc); });
    const double load = Best(5, [&] { LoadProjectRecords(*back, *doc, 3); });
    std::vector<char> from(bytes, 'x'), to(bytes);
    const double copy = Best(20, [&] {
      std::memcpy(to.data(), from.data(), bytes);
      asm volatile("" : : "r"(to.data()) : "memory");
    });
    const double mb = double(bytes) / 1e6;
    std::printf("%-8.2f %12zu %12.1f %12.1f %12.1f\n", share, bytes, mb / save, mb / load, mb / copy);
    saves.push_back(save);
    loads.push_back(load);
  }
  for (size_t i = 1; i < saves.size(); ++i)
    std::printf("x2 size: save time x%.2f, load time x%.2f\n", saves[i] / saves[i - 1], loads[i] / loads[i - 1]);
  return 0;
}
