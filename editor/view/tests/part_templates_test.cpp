// The part templates of the program folder: every insertable kind's unit 0 carries the
// named sub-units its pages, the state previews and the compiler's renderers address, with
// the state shown that a new part starts in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "parts/property_path.h"

namespace kv {
namespace {

class PartTemplates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vx::VxStartUp(); }
  static void TearDownTestSuite() { vx::VxTearDown(); }

  // Unit 0 of the kind's template, loaded into `doc_`.
  vx::VxUnit* Part(int kind) {
    const std::filesystem::path file = std::filesystem::path(KV_PROGRAM_DIR) / "Default" / (std::to_string(kind) + ".dll");
    doc_ = std::make_unique<vx::VxDocument>(true);
    if (vx::VxLoadDocumentFile(*doc_, file.u16string(), false) != 0) return nullptr;
    vx::VxSheet* sheet = doc_->ActiveSheet() ? doc_->ActiveSheet() : doc_->GetSheet(0);
    return sheet != nullptr ? sheet->UnitAt(0) : nullptr;
  }
  static bool Shown(vx::VxUnit& part, const std::string& path) {
    vx::VxUnit* unit = parts::FindUnitByPath(part, path);
    return unit != nullptr && unit->IsVisible();
  }

  std::unique_ptr<vx::VxDocument> doc_;
};

std::vector<std::string> Numbered(const std::string& stem, int first, int last, const std::string& tail = {}) {
  std::vector<std::string> names;
  for (int k = first; k <= last; ++k) names.push_back(stem + std::to_string(k) + tail);
  return names;
}

TEST_F(PartTemplates, EveryKindCarriesTheSubUnitsItsLooksAreSetOn) {
  const std::vector<std::string> twoStates = {"SHAPE0.rc1", "SHAPE0.rc2", "SHAPE0.txt1", "SHAPE0.PICTURE",
                                              "SHAPE1.rc1", "SHAPE1.rc2", "SHAPE1.txt1", "SHAPE1.PICTURE"};
  const std::vector<std::string> field = {"SHAPE0.rc1", "SHAPE0.rc2", "SHAPE0.txt1", "SHAPE1.rc2", "SHAPE1.txt1"};
  const std::vector<std::string> bar = {"RECT_BASE.SHAPE0", "RECT_BACK", "RECT_BANG"};
  std::vector<std::string> multi = Numbered("SHAPE", 0, 31, ".rc2");
  for (const std::string& s : Numbered("SHAPE", 0, 31, ".txt1")) multi.push_back(s);
  std::vector<std::string> graph = {"rect1", "er"};
  for (const std::string& s : Numbered("L", 1, 8)) graph.push_back(s);
  for (const char* stem : {"xtxt", "ytxt", "yline_L", "yline_M", "xline_L", "xline_M"})
    for (const std::string& s : Numbered(stem, 1, 20)) graph.push_back(s);
  for (const char* stem : {"yline_K", "yline_N", "xline_K", "xline_N"})
    for (const std::string& s : Numbered(stem, 1, 40)) graph.push_back(s);
  std::vector<std::string> alarms = {"rect1", "rect2", "text1", "text2", "text3", "LL1", "LL4"};
  for (const std::string& s : Numbered("L", 1, 25)) alarms.push_back(s);
  // The history trend's look builder draws its curves and labels anew on every OK; its
  // template holds those of its default record, one curve.
  std::vector<std::string> trend = {"HisBackRect1", "Line_1", "YText0"};
  std::vector<std::string> tank;
  for (const std::string& s : bar) tank.push_back("BG0000." + s);
  struct Case {
    std::vector<int> kinds;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 14, 78}, twoStates},
      {{7, 12, 13, 16, 17, 20, 21, 22, 33}, field},
      {{6, 15, 27}, multi},
      {{25, 26}, Numbered("rect", 1, 32)},
      {{19}, {"Meter.L2", "Meter.circle1"}},
      {{28}, bar},
      {{29}, tank},
      {{30, 31}, graph},
      {{32, 34}, alarms},
      {{77}, {"Title"}},
      {{79}, Numbered("pipe", 2, 10)},
      {{80}, trend},
  };
  for (const Case& c : cases)
    for (int kind : c.kinds) {
      vx::VxUnit* part = Part(kind);
      ASSERT_NE(part, nullptr) << kind;
      for (const std::string& path : c.paths) EXPECT_NE(parts::FindUnitByPath(*part, path), nullptr) << kind << " " << path;
    }
}

// A new part shows the state its default record shows in the editor (the bit button's line
// 56 and the bit lamp's line 25 say state 1), in the record's colours and fills.
TEST_F(PartTemplates, ANewPartShowsTheStateItsRecordShows) {
  const struct {
    int kind;
    int shown;
  } cases[] = {{1, 1}, {14, 1}, {2, 0}, {16, 0}, {6, 0}, {27, 0}};
  for (const auto& c : cases) {
    vx::VxUnit* part = Part(c.kind);
    ASSERT_NE(part, nullptr) << c.kind;
    const std::string shown = "SHAPE" + std::to_string(c.shown), hidden = "SHAPE" + std::to_string(1 - c.shown);
    EXPECT_TRUE(Shown(*part, shown)) << c.kind;
    EXPECT_FALSE(Shown(*part, hidden)) << c.kind;
    EXPECT_TRUE(Shown(*part, shown + ".txt1")) << c.kind;
    if (c.kind == 1 || c.kind == 14) {
      EXPECT_FALSE(Shown(*part, shown + ".PICTURE")) << "no picture chosen yet";
    }
  }
  // The bit button's texts and colours are those of its default record: both states
  // unfilled ("透明") in their border and background colours, the texts white.
  vx::VxUnit* button = Part(1);
  ASSERT_NE(button, nullptr);
  const auto off = parts::GetPropertyByPath(*button, "SHAPE0.txt1.text");
  const auto on = parts::GetPropertyByPath(*button, "SHAPE1.txt1.text");
  ASSERT_TRUE(off && on);
  EXPECT_EQ(std::get<std::u16string>(*off), u"OFF");
  EXPECT_EQ(std::get<std::u16string>(*on), u"ON");
  for (const auto& [path, colour] : {std::pair<const char*, int32_t>{"SHAPE1.rc2", 9211020}, {"SHAPE0.rc1", 15263976}}) {
    vx::VxUnit* unit = parts::FindUnitByPath(*button, path);
    ASSERT_TRUE(unit != nullptr && unit->ClassId() == vx::kClassShape) << path;
    auto* shape = static_cast<vx::VxFilledUnit*>(unit);
    EXPECT_EQ(shape->BackColor(), colour) << path;
    EXPECT_EQ(int(shape->Pattern()), 0) << path << " is not filled";
  }
  for (const char* path : {"SHAPE0.txt1", "SHAPE1.txt1"}) {
    vx::VxUnit* text = parts::FindUnitByPath(*button, path);
    ASSERT_TRUE(text != nullptr && text->ClassId() == vx::kClassText) << path;
    int32_t colour = 0;
    static_cast<vx::VxText*>(text)->GetFontColor(colour);
    EXPECT_EQ(colour, 16777215) << path;
  }
}

}  // namespace
}  // namespace kv
