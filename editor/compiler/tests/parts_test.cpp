// Part rectangles, property lines, the screen estimate, the start checks and the compile's
// copy of the document.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk.h"
#include "compile_fixture.h"
#include "compiler/compile_start.h"
#include "compiler/part_geometry.h"
#include "compiler/part_properties.h"
#include "compiler/screen_estimate.h"
#include "engine/api/document.h"
#include "parts/part_kinds.h"
#include "records/part_record_encoder.h"

namespace kv::compiler {
namespace {

using test::FixtureProject;

TEST(PartGeometry, RotatedPartsTakeTheBoundingBoxOfTheirQuarter) {
  struct Case {
    double angle, ox, oy;
    PictureRect box;
  } cases[] = {
      // A 99 x 49 part (100 x 50 with the edges) turned about its top-left corner.
      {45, 0, 0, {-35, 0, 106, 106}},
      {135, 0, 0, {-106, -35, 106, 106}},
      {225, 0, 0, {-70, -106, 106, 106}},
      {315, 0, 0, {0, -70, 106, 106}},
      {-45, 0, 0, {0, -70, 106, 106}},  // taken modulo 360
      {405, 0, 0, {-35, 0, 106, 106}},
      // A quarter turn about its centre: with pi as 3.14159265359 the sides come out a
      // hair below 50 and 100, and truncation takes them down.
      {90, 50, 25, {25, -24, 49, 99}},
  };
  for (const auto& c : cases) {
    const PictureRect r = RotatedBounds(0, 0, 99, 49, c.angle, c.ox, c.oy);
    EXPECT_EQ(r.left, c.box.left) << c.angle;
    EXPECT_EQ(r.top, c.box.top) << c.angle;
    EXPECT_EQ(r.width, c.box.width) << c.angle;
    EXPECT_EQ(r.height, c.box.height) << c.angle;
  }
}

TEST(PartGeometry, PartsEndBeforeTheStoredLastColumnAndRow) {
  // An 800 x 480 screen is stored as 801 x 481.
  const struct {
    PictureRect in;
    int width, height;
  } cases[] = {{{10, 10, 100, 50}, 100, 50}, {{700, 10, 100, 50}, 100, 50}, {{750, 450, 100, 50}, 50, 30}};
  for (const auto& c : cases) {
    const PictureRect r = CutToScreen(c.in, 801, 481);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
  }
}

TEST(PartProperties, LinesAreGbkAndNumbersPlainDecimals) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(100, 100);
  vx::VxShape* part = f.AddPart(s, 6, 0, 0, 10, 10, {"多状态", " 12", "-3x", "", "abc", "99999999999"});
  const auto lines = ReadPartProperties(*part);
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[0], gbk::FromUtf8("多状态"));
  const struct {
    size_t line;
    int32_t value;
  } numbers[] = {{1, 12}, {2, -3}, {3, 0}, {4, 0}, {5, INT32_MAX}, {6, 0}, {100, 0}};
  for (const auto& n : numbers) EXPECT_EQ(PropertyNumber(*lines, n.line), n.value) << n.line;
  ASSERT_EQ(lines->size(), 570u);  // every line of the kind
  part->SetDescription(u"");
  EXPECT_FALSE(ReadPartProperties(*part));
  // Fewer CR LF-ended lines than the kind has: damaged too, as the view reads it.
  part->SetDescription(u"a\r\nb\r\n");
  EXPECT_FALSE(ReadPartProperties(*part));
  EXPECT_EQ(PartKind(*part), 6);
  for (int kind : {1, 4, 6, 34, 77, 81}) EXPECT_TRUE(IsCompiledKind(kind)) << kind;
  for (int kind : {0, 5, 35, 76, 83, 100}) EXPECT_FALSE(IsCompiledKind(kind)) << kind;
}

// The editor's kinds, the compiled kinds and the record encodings list the same kinds: a
// kind added to one table and not the others would compile to an empty record or not at all.
TEST(PartProperties, EveryKindOfTheEditorThatCompilesHasARecord) {
  for (const parts::PartKindInfo& k : parts::kPartKinds)
    EXPECT_EQ(IsCompiledKind(k.code), HasPartEncoding(k.code)) << k.code;
  for (int32_t code = 0; code <= 255; ++code) {
    if (HasPartEncoding(code)) {
      EXPECT_NE(parts::FindPartKind(code), nullptr) << code;
    }
  }
}

TEST(ScreenEstimate, EachKindAddsItsShareAndTheBackgroundComesLast) {
  struct Case {
    int kind;
    std::vector<std::string> lines;
    bool counted;
    uint64_t bytes;  // for a 10 x 20 part
  } cases[] = {
      {1, {}, true, 1600},   {14, {}, true, 1600},  {28, {}, true, 1600},  {2, {}, true, 800},
      {31, {}, true, 800},   {78, {}, true, 800},   {7, {}, true, 400},    {80, {}, true, 400},
      {22, {}, true, 2800},  {23, {}, true, 0},     {24, {}, true, 0},     {79, {}, true, 1200},
      {29, {}, false, 0},    {81, {}, false, 0},    {5, {}, false, 0},     {100, {}, false, 0},
  };
  for (const auto& c : cases) {
    FixtureProject f;
    vx::VxSheet* s = f.AddScreen(800, 480);
    f.AddPart(s, c.kind, 5, 5, 10.9, 20.5, {"p"});
    const ScreenEstimate e = EstimateScreenPictures(*s, f.project);
    EXPECT_EQ(e.parts, c.counted ? 1 : 0) << c.kind;
    EXPECT_EQ(e.bytes, c.bytes + 801u * 481 * 2) << c.kind;
  }
  // State counts from property lines 522 (kinds 6, 15, 27), 11 (25) and 12 (26).
  const struct {
    int kind;
    size_t line;
  } states[] = {{6, 522}, {15, 522}, {27, 522}, {25, 11}, {26, 12}};
  for (const auto& c : states) {
    FixtureProject f;
    vx::VxSheet* s = f.AddScreen(800, 480);
    std::vector<std::string> lines(c.line + 1, "0");
    lines[c.line] = "3";
    f.AddPart(s, c.kind, 0, 0, 10, 20, lines);
    f.AddPart(s, c.kind, 0, 0, 10, 20, {"no state count"});
    const ScreenEstimate e = EstimateScreenPictures(*s, f.project);
    EXPECT_EQ(e.parts, 2) << c.kind;
    EXPECT_EQ(e.bytes, 10u * 20 * 2 * 3 + 801u * 481 * 2) << c.kind;
  }
}

TEST(StartChecks, AWindowAsStartScreenStopsTheCompile) {
  FixtureProject f;
  f.AddScreen(320, 240);
  f.AddScreen(100, 80);
  f.tables->screens[1].pageKind = 1;
  f.tables->system.startScreen = 1;
  std::filesystem::create_directories(f.project.folders.workFolder + "/Compile");
  const StartCheck c = RunStartChecks(f.doc, f.project, CompileCommand::Compile);
  EXPECT_FALSE(c.proceed);
  EXPECT_EQ(c.message, "启动画面不能为窗口，请双击系统参数重新修改！");
  EXPECT_TRUE(std::filesystem::exists(f.project.folders.workFolder)) << "nothing else happens";
}

TEST(StartChecks, PartsOutsideTheirScreensAreMovedInAndTheCompileGoesOn) {
  for (const auto command : {CompileCommand::Compile, CompileCommand::CompileAndDownload}) {
    FixtureProject f;
    vx::VxSheet* s = f.AddScreen(320, 240);
    vx::VxShape* left = f.AddPart(s, 26, -10, 5, 20, 20);
    vx::VxShape* wide = f.AddPart(s, 26, 300, 230, 400, 30);
    vx::VxShape* locked = f.AddPart(s, 26, -50, -50, 10, 10);
    locked->SetName(u"Lock1");
    vx::VxShape* helper = f.AddPart(s, 100, -50, -50, 10, 10);
    kv::test::WriteFile(f.project.folders.workFolder + "/Compile/old.dat", "old");
    const StartCheck c = RunStartChecks(f.doc, f.project, command);
    EXPECT_TRUE(c.proceed);
    EXPECT_EQ(c.message, command == CompileCommand::Compile
                             ? "检测到有控件坐标超出范围，已自动调整，请检查工程源码重新编译即可！"
                             : "检测到有控件坐标超出范围，已自动调整，请重新检查工程源码！");
    EXPECT_FALSE(std::filesystem::exists(f.project.folders.workFolder));
    EXPECT_EQ(left->Left(), 0);
    // Width 400 cut to the stored 321, then moved to end at 321; height 30 moved up.
    EXPECT_EQ(wide->Right() - wide->Left(), 321);
    EXPECT_EQ(wide->Left(), 0);
    EXPECT_EQ(wide->Top(), 241 - 30);
    EXPECT_EQ(locked->Left(), -50);
    EXPECT_EQ(helper->Left(), -50);
    // Inside already: no message.
    EXPECT_EQ(RunStartChecks(f.doc, f.project, command).message, "");
  }
}

TEST(CompileCopy, IsARunModeDocumentOfItsOwn) {
  FixtureProject f;
  vx::VxSheet* s = f.AddScreen(320, 240, 0xFFFFFF, u"main");
  f.AddScreen(320, 240, 0xFFFFFF, u"second");
  vx::VxShape* part = f.AddPart(s, 26, 10, 10, 20, 20, {"名前", "1"});
  part->SetName(u"lamp");
  const auto copy = CopyDocumentForCompile(f.doc);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->IsDesign());
  EXPECT_TRUE(copy->ScriptsBlocked());
  EXPECT_FALSE(copy->IsModified());
  ASSERT_EQ(copy->GetSheetCount(), 2);
  EXPECT_EQ(copy->GetSheet(1)->Name(), u"second");
  vx::VxUnit* copied = copy->GetSheet(0)->UnitByName(u"lamp");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(PartKind(*copied), 26);
  EXPECT_EQ(copied->Description(), part->Description());
  copied->put_Visible(0);
  copied->put_Width(5);
  EXPECT_TRUE(part->IsVisible()) << "the renderers' changes stay in the copy";
  EXPECT_EQ(part->Right() - part->Left(), 20);
}

TEST(CompileCopy, IsTheDocumentItsSavedTextReadsBackAs) {
  // A part of every kind as the editor inserts it, over two screens, one with a script
  // that holds "--" (written escaped rather than in a comment) and text to escape.
  FixtureProject f;
  vx::VxSheet* screens[2] = {f.AddScreen(320, 240, 0x808080, u"main"), f.AddScreen(160, 120, 0x102030, u"second")};
  int placed = 0;
  for (const parts::PartKindInfo& kind : parts::kPartKinds) {
    vx::VxSheet* sheet = screens[placed % 2];
    const double at = 3 * (placed % 40);
    vx::VxUnit* part = f.AddTemplatePart(sheet, kind.code, at, at, {"part", "<a & \"b\">"});
    if (part == nullptr) part = f.AddPart(sheet, kind.code, at, at, 20, 10, {"part"});
    if (placed == 5) {
      ASSERT_EQ(part->SetProgram(u"public function Go()\r\nRETURN 1 -- 2 < 3\r\nend function\r\n", false), 0);
    }
    ++placed;
  }
  const std::u16string text = vx::VxSaveDocumentBuffer(f.doc);
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = char(text[i] & 0xFF);
    bytes[2 * i + 1] = char(text[i] >> 8);
  }
  vx::VxDocument readBack(false);
  readBack.SetFileName(f.doc.FileName());
  readBack.SetScriptsBlocked(true);
  ASSERT_EQ(vx::VxReadDocumentBytes(readBack, bytes), 0);
  readBack.SetActiveSheetIndex(0);

  const auto copy = CopyDocumentForCompile(f.doc);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetSheetCount(), 2);
  EXPECT_EQ(copy->GetSheet(0)->UnitCount() + copy->GetSheet(1)->UnitCount(),
            screens[0]->UnitCount() + screens[1]->UnitCount());
  const std::u16string copied = vx::VxSaveDocumentBuffer(*copy), read = vx::VxSaveDocumentBuffer(readBack);
  EXPECT_TRUE(copied == read) << "the copy's text (" << copied.size() << " units) is not the read-back text's ("
                              << read.size() << " units)";
}

}  // namespace
}  // namespace kv::compiler
