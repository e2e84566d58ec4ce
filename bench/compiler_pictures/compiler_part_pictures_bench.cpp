// The state pictures of one 800 x 480 screen of 80 bit buttons and 20 multi-state parts of 4
// states, as the compile makes them: the screen-wide passes, then every part's renderer.
// Reports screens per second, the paintings per screen, and "of_encode": the time of one
// run-length encoding of an 800 x 480 screen as a share of the screen's time.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "compiler/part_kinds.h"
#include "compiler/part_pictures.h"
#include "compiler/part_properties.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "platform/program_dir.h"
#include "pictures/rle_picture.h"

namespace {

using namespace kv::compiler;

constexpr int kWidth = 800, kHeight = 480;

// A copy of unit 0 of the kind's template placed at (left, top), or null.
vx::VxUnit* PlaceTemplate(vx::VxDocument& doc, vx::VxSheet& sheet, int kind, double left, double top,
                          const std::string& lines) {
  // The template document ends with this call, so the sheet gets a copy made for doc and not the
  // template's own unit.
  vx::VxDocument source(true);
  const std::string path = kv::ProgramDir() + "/Default/" + std::to_string(kind) + ".dll";
  if (vx::VxLoadDocumentFile(source, kv::Utf8ToUtf16(path), false) != 0 || source.GetSheet(0) == nullptr) return nullptr;
  vx::VxUnit* original = source.GetSheet(0)->UnitAt(0);
  vx::VxUnit* part = original != nullptr ? vx::VxCopyUnit(&doc, *original) : nullptr;
  if (part == nullptr) return nullptr;
  sheet.AppendUnit(part);
  sheet.EnsureUniqueName(part);
  // MoveBy takes an offset, not a position: a template part at left 30 meant for 100 moves by 70.
  part->MoveBy(left - part->Left(), top - part->Top());
  part->put_Id(kind);
  part->SetDescription(kv::Utf8ToUtf16(lines));
  return part;
}

// Seconds of one run-length encoding of a busy 800 x 480 screen.
double EncodeSeconds() {
  Picture565 picture{kWidth, kHeight, std::vector<uint16_t>(size_t(kWidth) * kHeight)};
  // Of every 35 pixels, the first 7 take their own index, cut to 16 bits, and the other 28 share
  // one colour. Pixels 0 to 6 differ, 7 to 34 form a run, and 35 starts over, so the encoder meets
  // both runs and changing pixels.
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = uint16_t((i / 7) % 5 == 0 ? i : 0x1234);
  RleEncoder encoder;
  std::vector<uint8_t> file;
  const auto start = std::chrono::steady_clock::now();
  int rounds = 0;
  // Whole encodings repeat for about 50 ms and the total is divided by their number, which evens
  // out the clock's resolution. The output vector is reused between rounds.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50)) {
    encoder.Encode(picture, file);
    benchmark::DoNotOptimize(file.data());
    ++rounds;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_ScreenOf100Parts(benchmark::State& state) {
  vx::VxStartUp();
  {
    vx::VxDocument doc(true);
    vx::VxSheet* sheet = doc.AddSheet(u"screen");
    doc.SetActiveSheetIndex(0);
    auto tables = std::make_shared<kv::project::ProjectTables>();
    tables->screens[0].backColor = 0xFFFFFF;
    // The screen record takes one more than the picture size each way, 801 x 481 here.
    tables->screens[0].width = kWidth + 1;
    tables->screens[0].height = kHeight + 1;
    ProjectView screens;
    screens.tables = tables;
    screens.sheetCount = 1;
    std::string button, multi;
    for (int n = 0; n < 700; ++n) button += "\r\n";
    for (int n = 0; n < 700; ++n) multi += (n == 522 ? "4" : "") + std::string("\r\n");
    std::vector<vx::VxUnit*> parts;
    for (int i = 0; i < 80; ++i) parts.push_back(PlaceTemplate(doc, *sheet, 1, 10 + 90 * (i % 8), 10 + 45 * (i / 8), button));
    // Rows are counted upwards from the bottom: parts 0 to 7 have top 415, 8 to 15 have 370 and 16
    // to 19 have 325. These are the positions of the last three button rows, so the parts lie over
    // buttons.
    for (int i = 0; i < 20; ++i) parts.push_back(PlaceTemplate(doc, *sheet, 6, 10 + 90 * (i % 8), 460 - 45 * (i / 8 + 1), multi));
    for (vx::VxUnit* p : parts)
      if (p == nullptr) {
        state.SkipWithError("the part templates of the program folder are missing");
        vx::VxTearDown();
        return;
      }
    const PartKindTable table = PartKindTable::Standard();
    ScreenCapture pictures(doc, screens);
    // Split property lines in the order of parts, since the loop below pairs the two by index. It
    // is filled before the loop because each job keeps a pointer into it.
    std::vector<std::vector<std::string>> lines;
    for (vx::VxUnit* p : parts) {
      std::vector<std::string> l(700);
      if (PartKind(*p) == 6) l[522] = "4";
      lines.push_back(std::move(l));
    }
    std::array<uint8_t, 256> slot{};
    // Paintings() is a running count, so the value before the loop is subtracted to leave only the
    // loop's own.
    const uint64_t paintedBefore = pictures.Paintings();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      pictures.FreeSlots();
      // Screen-wide passes get the whole part list and finish before the first renderer runs, the
      // order the measured screen time stands for.
      for (const ScreenPass& pass : table.ScreenPasses()) pass({&pictures, 0, &parts});
      for (size_t i = 0; i < parts.size(); ++i) {
        PartJob job;
        job.kind = PartKind(*parts[i]);
        job.unit = parts[i];
        job.lines = &lines[i];
        // Left, top, width and height, each cut to a whole number. The width is cut after the
        // subtraction: left 10.6 and right 50.4 give left 10 and width 39.
        job.rect = {int(parts[i]->Left()), int(parts[i]->Top()), int(parts[i]->Right() - parts[i]->Left()),
                    int(parts[i]->Bottom() - parts[i]->Top())};
        job.pageSlot = slot.data();
        job.pictures = &pictures;
        // Set before each render because all parts share one capture; the middle value is the
        // part's index.
        pictures.Naming() = {0, int(i), 0};
        table.Find(job.kind)->render(job);
      }
      // Emptied inside the timed loop, so pictures of one iteration don't pile up in the next and
      // the clearing counts as part of the screen's time.
      pictures.Store().Clear();
    }
    const double rounds = double(state.iterations() > 0 ? state.iterations() : 1);
    const double screenSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["paints_per_screen"] = double(pictures.Paintings() - paintedBefore) / rounds;
    // The encoding is timed here, after the screen time is taken, so it adds nothing to it. An
    // encoding of 2 ms beside a screen of 40 ms gives 0.05.
    state.counters["of_encode"] = EncodeSeconds() / screenSeconds;
  }
  vx::VxTearDown();
}
BENCHMARK(BM_ScreenOf100Parts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
