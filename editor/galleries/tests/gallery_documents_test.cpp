// The gallery documents the build writes into the program folder: each reads as an engine
// document and holds the units the dialogs and pages take from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_folders.h"
#include "parts/property_path.h"

namespace kv::galleries {
namespace {

namespace fs = std::filesystem;

// Loads documents from the build's program folder and examines their units by index, path and
// frame. Sheet() keeps the loaded document in doc_ and replaces it on the next call, so sheet and
// unit pointers last only until then. Missing() returns the paths that lead to no unit, and
// comparing its result with an empty list makes a failure print what is absent. The engine is
// started once for the suite and torn down after its last test.
class GalleryDocuments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vx::VxStartUp(); }
  // Each test's fixture, and doc_ with it, is destroyed before this runs, so no document outlives
  // the engine.
  static void TearDownTestSuite() { vx::VxTearDown(); }

  // Loads the document; sheet `index` of it, or null.
  vx::VxSheet* Sheet(const fs::path& file, int index) {
    doc_ = std::make_unique<vx::VxDocument>(true);
    // Zero means success. Any other result gives null, which the callers assert on.
    if (vx::VxLoadDocumentFile(*doc_, file.u16string(), false) != 0) return nullptr;
    return doc_->GetSheet(index);
  }
  static std::vector<std::string> Missing(vx::VxUnit& unit, const std::vector<std::string>& paths) {
    std::vector<std::string> missing;
    for (const std::string& path : paths)
      if (parts::FindUnitByPath(unit, path) == nullptr) missing.push_back(path);
    return missing;
  }
  static std::string Name(const vx::VxUnit& unit) { return Utf16ToUtf8(unit.Name()); }

  std::unique_ptr<vx::VxDocument> doc_;
};

const fs::path kProgram(KV_PROGRAM_DIR);

// Counts from 0, so a stem of SHAPE and a count of 32 give SHAPE0 to SHAPE31.
std::vector<std::string> Numbered(const std::string& stem, int count, const std::string& tail = {}) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(stem + std::to_string(i) + tail);
  return names;
}

TEST_F(GalleryDocuments, TheGraphLibraryHoldsWhatThePagesTakeFromEachSheet) {
  struct Case {
    int sheet;
    int units;  // at least this many, each with the paths
    std::vector<std::string> paths;
  };
  // Three parts for each of 32 shapes, 96 paths in all.
  std::vector<std::string> states;
  for (const std::string& shape : Numbered("SHAPE", 32))
    for (const char* sub : {".rc1", ".rc2", ".txt1"}) states.push_back(shape + sub);
  std::vector<std::string> frames;
  // These names run from rect1 to rect32, so Numbered, which starts at 0, does not fit.
  for (int i = 1; i <= 32; ++i) frames.push_back("rect" + std::to_string(i));
  const std::vector<Case> cases = {
      {0, 1, {"SHAPE0.rc1", "SHAPE0.rc2", "SHAPE0.txt1", "SHAPE1.rc1", "SHAPE1.rc2", "SHAPE1.txt1"}},
      {1, 1, frames},
      {3, 1, states},
      {4, 4, {"circle1", "L1", "L2", "PT1", "PT2"}},
      {5, 1, {}},
      {6, 4, {"Slider_Mark", "Slider_Rect.Slider", "Slider_Rect.L_line1", "Slider_Rect.L_line2", "Slider_Line",
              "Slider_Shape"}},
  };
  for (const Case& c : cases) {
    vx::VxSheet* sheet = Sheet(kProgram / "RQGraph.dll", c.sheet);
    ASSERT_NE(sheet, nullptr) << c.sheet;
    // Asserted rather than expected, because the loop below takes units by index up to this count.
    ASSERT_GE(sheet->UnitCount(), c.units) << c.sheet;
    for (int u = 0; u < c.units; ++u)
      EXPECT_EQ(Missing(*sheet->UnitAt(u), c.paths), std::vector<std::string>{}) << c.sheet << " unit " << u;
  }
  // Every outline of the boxed and multi-state sheets has its state shapes; every unit of
  // the library has a frame of its own. The sheets are hidden: a preview shows the one it
  // makes active, not the others over it.
  for (int s = 0; s <= 6; ++s) {
    vx::VxSheet* sheet = Sheet(kProgram / "RQGraph.dll", s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->IsVisible()) << s;
    for (int u = 0; u < sheet->UnitCount(); ++u) {
      // The table above looks only at the first unit of these two sheets; here one part of each of
      // the first two states is looked up in all their units.
      if (s == 0 || s == 3) {
        EXPECT_EQ(Missing(*sheet->UnitAt(u), {"SHAPE0.rc2", "SHAPE1.txt1"}), std::vector<std::string>{}) << s;
      }
      // Set to 0 first, so a getter that leaves them untouched fails the checks.
      double width = 0, height = 0;
      sheet->UnitAt(u)->get_Width(width);
      sheet->UnitAt(u)->get_Height(height);
      EXPECT_GT(width, 0) << s << " " << Name(*sheet->UnitAt(u));
      EXPECT_GT(height, 0) << s << " " << Name(*sheet->UnitAt(u));
    }
  }
}

TEST_F(GalleryDocuments, TheMeterDialsEndInTheirStyleDigitInStyleOrder) {
  vx::VxSheet* sheet = Sheet(kProgram / "RQGraph.dll", 4);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->UnitCount(), 4);
  for (int style = 0; style < 4; ++style) {
    const std::string name = Name(*sheet->UnitAt(style));
    // back() on an empty string is undefined, so this has to stop the test first.
    ASSERT_FALSE(name.empty());
    // Unit 0 must end in '0' and unit 3 in '3'. The appearance gallery takes the meter style from
    // this character, so reordering or renaming the dials would change the style chosen.
    EXPECT_EQ(name.back(), char('0' + style)) << name;
    // The line pointer shows; the two other pointers wait hidden.
    vx::VxUnit* shown = parts::FindUnitByPath(*sheet->UnitAt(style), "L2");
    vx::VxUnit* hidden = parts::FindUnitByPath(*sheet->UnitAt(style), "PT1");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
  }
}

TEST_F(GalleryDocuments, TheTankOutlinesAreTankGraphs) {
  vx::VxSheet* sheet = Sheet(kProgram / "Default" / "qvpp.dll", 0);
  ASSERT_NE(sheet, nullptr);
  ASSERT_GE(sheet->UnitCount(), 2);
  // The chooser offers all outlines of the sheet, so each one is checked and not just the first.
  for (int u = 0; u < sheet->UnitCount(); ++u)
    EXPECT_EQ(Missing(*sheet->UnitAt(u), {"BG0000.RECT_BASE.SHAPE0.rc1", "BG0000.RECT_BACK", "BG0000.RECT_BANG"}),
              std::vector<std::string>{})
        << u;
}

TEST_F(GalleryDocuments, TheShippedGalleriesReadAndLieInTheGalleryGrid) {
  // Passing false lists all categories, not only the custom ones.
  const std::vector<GalleryCategory> tree = ReadGalleryTree((kProgram / "RQShapeA").string(), false);
  ASSERT_GE(tree.size(), 2u);
  int custom = 0, galleries = 0, emptyCustom = 0;
  for (const GalleryCategory& c : tree) {
    custom += IsCustomCategory(c.name) ? 1 : 0;
    for (const GalleryGroup& g : c.groups)
      for (const GalleryFile& f : g.files) {
        ++galleries;
        vx::VxSheet* sheet = Sheet(f.path, 0);
        ASSERT_NE(sheet, nullptr) << f.path;
        if (IsCustomCategory(c.name) && sheet->UnitCount() == 0) ++emptyCustom;
        // A gallery without entries passes here unchecked; the counters below account for the
        // empty custom one.
        for (int k = 0; k < sheet->UnitCount(); ++k) {
          vx::VxUnit& entry = *sheet->UnitAt(k);
          double left = 0, top = 0, width = 0, height = 0;
          int32_t protect = 0;
          entry.get_Left(left);
          entry.get_Top(top);
          entry.get_Width(width);
          entry.get_Height(height);
          entry.get_Protect(protect);
          // Four entries to a row: entry 5 lies in column 1 of row 1, with left 10 + 100 = 110 and
          // top 10 + 80 = 90. These are whole numbers, so comparing doubles exactly is fine.
          EXPECT_EQ(left, 10 + 100 * (k % 4)) << f.path << " " << k;
          EXPECT_EQ(top, 10 + 80 * (k / 4)) << f.path << " " << k;
          EXPECT_EQ(width, 80);
          EXPECT_EQ(height, 60);
          EXPECT_EQ(protect, 1023);
        }
      }
  }
  EXPECT_EQ(custom, 1);
  // The one custom category must come with exactly one gallery that has no entries yet.
  EXPECT_EQ(emptyCustom, 1);
  EXPECT_GE(galleries, 3);
}

}  // namespace
}  // namespace kv::galleries
