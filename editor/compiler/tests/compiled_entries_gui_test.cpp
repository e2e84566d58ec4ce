// Every entry of the compiled archive of a small mixed project, byte for byte, against the
// entries this compiler wrote when the golden files were made: whatever changes in how the
// pictures are painted, cut or joined, the panel gets the same bytes.
//
// The project: parts of several kinds with states from the program folder's templates,
// bit parts overlapping one another and a lamp over a button of another group, multi-state
// parts of 3, 5 and 2 states overlapping, a part over the left edge and one over the bottom
// right corner, a timer of size 0, a live kind over a cut one, and a second screen with
// GIF displays of different frame counts overlapping, a meter over a multi-state lamp and
// an invisible screen button.
//
// After an intended change of the compiled bytes, run the test with KV_UPDATE_GOLDEN=1 in
// the environment and look at what changed in tests/golden/compiled_entries before
// committing the new files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "common/zip_archive.h"
#include "compile_fixture.h"
#include "compiler/project_macros.h"
#include "engine/api/script.h"
#include "files/parameter_files.h"
#include "files/system_para_file.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using test::FirstValue;
using test::FixtureProject;
using test::RunCompile;
using K = CompileEventKind;

// Line n of a part's list set to `value`, the others empty.
std::vector<std::string> LinesWith(std::initializer_list<std::pair<size_t, std::string>> set) {
  std::vector<std::string> lines(700);
  lines[0] = "part";
  for (const auto& [n, v] : set) lines[n] = v;
  return lines;
}

std::string Colour(uint32_t rgb) { return std::to_string(rgb); }

struct MixedProject : FixtureProject {
  bool built = true;

  void Add(vx::VxSheet* sheet, int kind, double left, double top, std::vector<std::string> lines) {
    built = built && AddTemplatePart(sheet, kind, left, top, std::move(lines)) != nullptr;
  }

  MixedProject() {
    vx::VxSheet* main = AddScreen(240, 160, 0xC0C0C0, u"main");
    const auto bit = LinesWith({{42, Colour(0x0000FF)}, {64, Colour(0x00FF00)}, {28, Colour(0xFF0000)},
                                {60, Colour(0x00FFFF)}});
    // Two bit buttons overlapping, and a bit lamp over the second.
    Add(main, 1, 10, 10, bit);
    Add(main, 1, 30, 20, bit);
    Add(main, 14, 50, 30, LinesWith({{42, Colour(0x804000)}, {16, Colour(0x008040)}, {28, Colour(0x400080)},
                                     {12, Colour(0xFFFF00)}}));
    // Multi-state parts of 3, 5 and 2 states overlapping one another.
    Add(main, 15, 110, 10, LinesWith({{522, "3"}}));
    Add(main, 6, 125, 25, LinesWith({{522, "5"}}));
    Add(main, 27, 140, 40, LinesWith({{522, "2"}}));
    // A word button over the left edge, a numeric display (painted live) over a numeric
    // input (cut), a function button over the bottom right corner.
    Add(main, 2, -20, 90, LinesWith({{49, Colour(0x3366CC)}, {28, Colour(0xFFFFFF)}}));
    Add(main, 12, 70, 100, LinesWith({}));
    Add(main, 16, 90, 110, LinesWith({{25, "1"}, {32, Colour(0x00FF00)}, {34, Colour(0xFF00FF)}, {45, Colour(0x222222)}}));
    Add(main, 4, 215, 140, LinesWith({{43, Colour(0x999900)}, {28, Colour(0x000000)}}));
    // A timer of size 0: a page slot and an empty picture.
    AddPart(main, 81, 5, 150, 0, 0);

    vx::VxSheet* second = AddScreen(120, 80, 0x203040, u"second");
    Add(second, 14, 10, 10, LinesWith({{42, Colour(0xFFFFFF)}, {16, Colour(0x0000FF)}}));
    Add(second, 15, 20, 15, LinesWith({{522, "4"}}));
    Add(second, 1, 90, 55, bit);
    // GIF displays of 3 and 5 frames overlapping, a meter (painted live, compiled before the
    // parts under it) over the lamp, and an invisible screen button over the bit button.
    Add(second, 25, 5, 40, LinesWith({{11, "3"}}));
    Add(second, 25, 20, 45, LinesWith({{11, "5"}}));
    Add(second, 19, 30, 20, LinesWith({}));
    Add(second, 3, 80, 50, LinesWith({{54, "1"}, {43, Colour(0x0080FF)}}));
  }

  // The request with the compile time of the system parameter file held still.
  CompileRequest FixedTimeRequest() {
    CompileRequest r = Request();
    r.steps.writeParameterFiles = [](CompileRun& run) {
      AddressConverters converters;
      const CalendarTime now{2026, 3, 4, 5, 6, 7, 3};
      std::string failed = WriteParameterFiles(run.Project(), run.TrendGroups(), converters, now);
      if (failed.empty()) failed = WriteMacroFiles(run.Project(), run.MacroImages(), converters);
      return failed;
    };
    return r;
  }
};

class CompiledEntries : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vx::VxStartUp(); }
  static void TearDownTestSuite() { vx::VxTearDown(); }
};

std::string FileNameOf(const std::string& entry) { return entry.substr(entry.find('/') + 1); }

TEST_F(CompiledEntries, AMixedProjectCompilesToTheSameBytes) {
  MixedProject f;
  ASSERT_TRUE(f.built) << "the part templates of the program folder";
  const auto events = RunCompile(f.FixedTimeRequest());
  ASSERT_EQ(FirstValue(events, K::Finished), 1);
  ASSERT_EQ(FirstValue(events, K::End), 1);

  ZipReader zip;
  ASSERT_EQ(zip.OpenFile(f.Archive(), f.Request().archivePassword), ZipError::Ok);
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "tests/golden/compiled_entries";
  const char* update = std::getenv("KV_UPDATE_GOLDEN");
  const bool updating = update != nullptr && *update == '1';
  std::string names;
  for (size_t i = 0; i < zip.Entries().size(); ++i) names += zip.Entries()[i].name + "\n";
  if (updating) {
    fs::remove_all(golden);
    kv::test::WriteFile(golden / "entries.txt", names);
  }
  EXPECT_EQ(names, kv::test::ReadFile(golden / "entries.txt")) << "the archive's entries";

  // The model's font, RAM and firmware images and the link programs are copies of the
  // program folder's files: each is compared with the file the compile folder kept.
  std::map<std::string, fs::path> kept;
  for (const auto& e : fs::directory_iterator(f.CompileFolder())) {
    std::string lower = e.path().filename().string();
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    kept[lower] = e.path();
  }
  for (size_t i = 0; i < zip.Entries().size(); ++i) {
    const std::string name = FileNameOf(zip.Entries()[i].name);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(zip.Extract(i, bytes), ZipError::Ok) << name;
    const std::string got(bytes.begin(), bytes.end());
    if (name.ends_with(".bin") || name.ends_with(".xbin") || name.starts_with("qvram")) {
      ASSERT_TRUE(kept.count(name)) << name;
      const std::string source = kv::test::ReadFile(kept[name]);
      EXPECT_FALSE(source.empty()) << name;
      EXPECT_TRUE(got == source) << name << " differs from the copy in the compile folder";
      continue;
    }
    if (updating) kv::test::WriteFile(golden / name, got);
    const std::string want = kv::test::ReadFile(golden / name);
    EXPECT_EQ(got.size(), want.size()) << name;
    if (got == want) continue;
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    ADD_FAILURE() << name << " differs first at byte " << at;
  }
}

// A part with pictures but no pixels on its screen (of size 0, or wholly beside the screen,
// where the compile command's start checks have not moved it) ends the compile with an
// error line that names it; nothing is packed.
TEST_F(CompiledEntries, APartWithoutPixelsOnItsScreenIsNamedInAnError) {
  const struct {
    const char* name;
    int kind;
    double left, top, width, height;
  } cases[] = {
      {"bit button of size 0", 1, 20, 20, 0, 0},
      {"multi-state lamp 0 high", 15, 20, 20, 40, 0},
      {"numeric display of size 0 (live)", 16, 20, 20, 0, 0},
      {"bit lamp left of the screen", 14, -200, 20, 40, 40},
      {"bit button above the screen", 1, 20, -100, 40, 40},
  };
  for (const auto& c : cases) {
    MixedProject f;
    ASSERT_TRUE(f.built);
    vx::VxSheet* sheet = f.doc.GetSheet(0);
    vx::VxUnit* part = f.AddTemplatePart(sheet, c.kind, c.left, c.top, LinesWith({{522, "3"}}));
    ASSERT_NE(part, nullptr) << c.name;
    part->put_Width(c.width);
    part->put_Height(c.height);
    CompileRequest request = f.FixedTimeRequest();
    // The name the part has in the compile's own document.
    vx::VxSheet* compiled = request.document->GetSheet(0);
    const std::string name = Utf16ToUtf8(compiled->UnitAt(compiled->UnitCount() - 1)->Name());
    const auto events = RunCompile(std::move(request));
    EXPECT_EQ(FirstValue(events, K::Finished), 0) << c.name;
    EXPECT_EQ(FirstValue(events, K::End), 2) << c.name;
    bool named = false;
    for (const auto& line : test::Texts(events, K::OutputLine))
      named |= line.starts_with("error:") && line.find("[" + name + "]") != std::string::npos;
    EXPECT_TRUE(named) << c.name;
    EXPECT_FALSE(fs::exists(f.Archive())) << c.name;
  }
}

// A part that runs a macro the project has not compiled stops the compile with an error
// line naming the part (its name is line 0, "part") and its macro line; nothing is packed.
TEST_F(CompiledEntries, AMacroThatIsNoCompiledMacroIsNamedInAnError) {
  MixedProject f;
  ASSERT_TRUE(f.built);
  ASSERT_NE(f.AddTemplatePart(f.doc.GetSheet(0), 1, 20, 20, LinesWith({{78, "1"}, {79, "-1"}})), nullptr);
  const auto events = RunCompile(f.FixedTimeRequest());
  EXPECT_EQ(FirstValue(events, K::End), 2);
  bool named = false;
  for (const auto& line : test::Texts(events, K::OutputLine))
    named |= line.starts_with("error:") && line.find("\"part\"(位按钮) 第79行") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_FALSE(fs::exists(f.Archive()));
}

}  // namespace
}  // namespace kv::compiler
