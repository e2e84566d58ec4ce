// The state pictures of compiled parts, from the parts the editor inserts (the templates of
// the program folder): the states of each kind in their order and looks, the screen-wide
// passes' captures, the frame kinds' geometry bytes, the message table, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include <QImage>

#include "common/byte_order.h"
#include "common/gbk.h"
#include "compile_fixture.h"
#include "compiler/page_image.h"
#include "compiler/part_pictures.h"
#include "engine/api/script.h"
#include "compiler/part_geometry.h"
#include "compiler/part_properties.h"
#include "parts/property_path.h"
#include "pictures/rle_picture.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/project_files.h"
#include "simulator/firmware/rle.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using test::FirstValue;
using test::ReadBytes;
using test::FixtureProject;
using test::RunCompile;
using test::Texts;
using K = CompileEventKind;

uint16_t Rgb565Of(uint32_t colour) { return ToRgb565(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); }

// Line n of a part's list set to `value`, the others empty.
std::vector<std::string> Lines(std::initializer_list<std::pair<size_t, std::string>> set) {
  std::vector<std::string> lines(700);
  lines[0] = "part";
  for (const auto& [n, v] : set) lines[n] = v;
  return lines;
}

// A decoded picture and its bands.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
  uint16_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
  // Band k of n: the pixels of state k.
  std::vector<uint16_t> Band(int k, int n) const {
    const size_t rows = size_t(height / n);
    return {pixels.begin() + ptrdiff_t(size_t(k) * rows * size_t(width)),
            pixels.begin() + ptrdiff_t(size_t(k + 1) * rows * size_t(width))};
  }
};

// The compiled screen picture file of a screen.
struct Compiled {
  std::vector<uint8_t> file;
  std::vector<uint8_t> page;  // the page image
  bool ok = false;

  uint32_t Count() const { return ReadBe32(file.data() + 4); }
  std::vector<uint8_t> Entry(uint32_t i) const {
    const uint32_t offset = ReadBe32(file.data() + 8 + 8 * i), size = ReadBe32(file.data() + 12 + 8 * i);
    return {file.begin() + offset, file.begin() + offset + size};
  }
  // Picture i + 1: the part of slot i.
  Decoded Part(int slot, size_t skip = 0) const {
    const std::vector<uint8_t> e = Entry(uint32_t(slot) + 1);
    Decoded d;
    if (e.size() < skip + kRleHeaderSize) return d;
    const uint8_t* stream = e.data() + skip;
    d.width = ReadBe16(stream);
    d.height = ReadBe16(stream + 2);
    d.pixels.resize(size_t(d.width) * size_t(d.height));
    rle_decode(stream, d.pixels.data(), uint32_t(e.size() - skip));
    return d;
  }
  const uint8_t* Slot(int slot) const { return page.data() + size_t(slot) * kSlotSize; }
  int16_t SlotValue(int slot, size_t at) const { return int16_t(ReadBe16(Slot(slot) + at)); }
};

Compiled Compile(FixtureProject& f, CompileRequest request, std::vector<CompileEvent>* events = nullptr) {
  Compiled c;
  const auto got = RunCompile(std::move(request));
  if (events) *events = got;
  c.ok = FirstValue(got, K::Finished) == 1 && FirstValue(got, K::End) == 1;
  if (!c.ok) return c;
  c.file = ReadBytes(f.CompileFolder() + "/0_Page.ypg");
  c.page = ReadBytes(f.CompileFolder() + "/WriteControlPara.dat");
  return c;
}
Compiled Compile(FixtureProject& f) { return Compile(f, f.Request()); }

// The script classes know the units' properties, as while the editor's canvas exists.
class PartPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { vx::VxStartUp(); }
  static void TearDownTestSuite() { vx::VxTearDown(); }
};

constexpr uint32_t kRed = 255, kGreen = 65280, kBlue = 16711680, kYellow = 65535, kGrey = 9211020;
// The background of the numeric display's default look.
constexpr uint32_t kLightGrey = 14737632;

// The two looks of a bit part filled solid ("纯色"), as its general page fills them: its
// default record leaves them unfilled ("透明").
bool FillBothStates(vx::VxUnit* part) {
  if (part == nullptr) return false;
  for (const char* path : {"SHAPE0.rc1.Pattern", "SHAPE0.rc2.Pattern", "SHAPE1.rc1.Pattern", "SHAPE1.rc2.Pattern"})
    if (!parts::SetPropertyByPath(*part, path, 1).set) return false;
  return true;
}

TEST_F(PartPictures, ABitButtonHasItsFourStatesInTheirOrder) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  ASSERT_TRUE(FillBothStates(f.AddTemplatePart(sheet, 1, 20, 20,
                                               Lines({{42, std::to_string(kRed)}, {64, std::to_string(kGreen)},
                                                      {28, std::to_string(kBlue)}, {60, std::to_string(kYellow)}}))));
  const Compiled c = Compile(f);
  ASSERT_TRUE(c.ok);
  const Decoded p = c.Part(0);
  ASSERT_EQ(p.width, 80);
  ASSERT_EQ(p.height, 4 * 40);
  // A point of the fill away from the label: ON in its look, ON exchanged (fill = ON label
  // colour), OFF, OFF exchanged (fill = OFF label colour).
  const uint16_t fills[] = {Rgb565Of(kGrey), Rgb565Of(kRed), Rgb565Of(kGrey), Rgb565Of(kBlue)};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p.At(6, 40 * k + 5), fills[k]) << "state " << k;
  EXPECT_NE(p.Band(0, 4), p.Band(2, 4)) << "the ON and OFF labels differ";
  EXPECT_EQ(ReadBe24(c.Slot(0) + kSlotPictureSize), 80u * 160 * 2);
}

TEST_F(PartPictures, ABitLampTakesItsOwnColourLines) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  ASSERT_TRUE(FillBothStates(f.AddTemplatePart(sheet, 14, 10, 10,
                                               Lines({{42, std::to_string(kRed)}, {16, std::to_string(kGreen)},
                                                      {28, std::to_string(kBlue)}, {12, std::to_string(kYellow)}}))));
  const Compiled c = Compile(f);
  ASSERT_TRUE(c.ok);
  const Decoded p = c.Part(0);
  ASSERT_EQ(p.height, 4 * 40);
  const uint16_t grey = Rgb565Of(14737632);
  const uint16_t fills[] = {grey, Rgb565Of(kRed), grey, Rgb565Of(kBlue)};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p.At(4, 40 * k + 4), fills[k]) << "state " << k;
}

TEST_F(PartPictures, OverlappingBitButtonsShowEachOtherInTheSameState) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  const auto lines = Lines({{42, std::to_string(kRed)}, {28, std::to_string(kBlue)}});
  ASSERT_TRUE(FillBothStates(f.AddTemplatePart(sheet, 1, 20, 20, lines)));
  ASSERT_TRUE(FillBothStates(f.AddTemplatePart(sheet, 1, 60, 20, lines)));  // covers the first's right half
  const Compiled c = Compile(f);
  ASSERT_TRUE(c.ok);
  // Slot 1 is the first button; its right half shows the second one's state k.
  const Decoded first = c.Part(1);
  ASSERT_EQ(first.height, 160);
  EXPECT_EQ(first.At(46, 40 + 5), Rgb565Of(kRed)) << "state 1 of the other button";
  EXPECT_EQ(first.At(46, 120 + 5), Rgb565Of(kBlue)) << "state 3 of the other button";
}

TEST_F(PartPictures, TheNumericDisplayAlwaysHasThreeStates) {
  for (const char* warns : {"0", "1"}) {
    FixtureProject f;
    vx::VxSheet* sheet = f.AddScreen(200, 120);
    ASSERT_NE(f.AddTemplatePart(sheet, 16, 10, 10,
                                Lines({{25, warns}, {32, std::to_string(kRed)}, {34, std::to_string(kGreen)}})),
              nullptr);
    const Compiled c = Compile(f);
    ASSERT_TRUE(c.ok) << warns;
    const Decoded p = c.Part(0);
    ASSERT_EQ(p.height, 3 * 30) << warns;
    const uint16_t plain = Rgb565Of(kLightGrey);
    const bool on = std::string(warns) == "1";
    EXPECT_EQ(p.At(6, 5), plain) << warns;
    EXPECT_EQ(p.At(6, 30 + 5), on ? Rgb565Of(kRed) : plain) << warns;
    EXPECT_EQ(p.At(6, 60 + 5), on ? Rgb565Of(kGreen) : plain) << warns;
    if (!on) { EXPECT_EQ(p.Band(0, 3), p.Band(2, 3)) << "the plain look repeated"; }
    // The panel writes the number itself: the picture's middle row is the fill only.
    for (int x = 6; x < 74; ++x) EXPECT_EQ(p.At(x, 15), plain) << "column " << x << ", " << warns;
  }
}

// A display without a fill of its own holds what lies under it, so that each new number
// is drawn over the screen and not over the number before.
TEST_F(PartPictures, ATransparentNumericDisplayHoldsTheScreenUnderIt) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120, kBlue);
  vx::VxUnit* part = f.AddTemplatePart(sheet, 16, 10, 10, Lines({{45, std::to_string(kRed)}}));
  ASSERT_NE(part, nullptr);
  for (const char* shape : {"SHAPE0.rc1.Pattern", "SHAPE0.rc2.Pattern"})
    ASSERT_TRUE(parts::SetPropertyByPath(*part, shape, 0).set) << shape;
  const Compiled c = Compile(f);
  ASSERT_TRUE(c.ok);
  const Decoded p = c.Part(0);
  ASSERT_EQ(p.height, 3 * 30);
  for (int k = 0; k < 3; ++k)
    for (int x = 6; x < 74; ++x) ASSERT_EQ(p.At(x, 30 * k + 15), Rgb565Of(kBlue)) << "state " << k << ", column " << x;
}

// Debug mode keeps a copy of every painting of a pass ("BMP/Test_nnnn.png").
int ScreenCaptures(const FixtureProject& f) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(f.project.folders.programDir) / "BMP", ec))
    n += e.path().filename().string().rfind("Test_", 0) == 0;
  return n;
}

// A pass paints each part's rectangle once per state the part's pictures hold: a lamp of
// 3 states paints 3 whatever the states of the other parts of its group.
TEST_F(PartPictures, EachGroupPaintsTheStatesItsPartsUse) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> parts;  // kind, state count line
    int paintings;
  };
  const auto many = [](int kind, int n) { return std::vector<std::pair<int, const char*>>(size_t(n), {kind, "2"}); };
  for (const Case& c : {Case{"no grouped part", {{19, "2"}}, 0}, Case{"80 bit buttons", many(1, 80), 4 * 80},
                        Case{"a bit lamp and a numeric field", {{14, "2"}, {12, "2"}}, 4 + 1},
                        Case{"a numeric display, painted by its renderer", {{16, "2"}}, 0},
                        Case{"a multi-state lamp of 3 states", {{15, "3"}}, 3},
                        Case{"multi-state parts of 3 and 5 states", {{15, "3"}, {6, "5"}}, 3 + 5},
                        Case{"GIF displays of 2 and 4 frames", {{25, "2"}, {25, "4"}}, 2 + 4}}) {
    FixtureProject f;
    f.project.debugMode = true;
    vx::VxSheet* sheet = f.AddScreen(800, 480);
    int i = 0;
    for (const auto& [kind, count] : c.parts) {
      ASSERT_NE(f.AddTemplatePart(sheet, kind, 10 + 9 * (i % 80), 10 + 4 * (i / 80), Lines({{522, count}, {11, count}})),
                nullptr);
      ++i;
    }
    const Compiled compiled = Compile(f);
    ASSERT_TRUE(compiled.ok) << c.name;
    EXPECT_EQ(ScreenCaptures(f), c.paintings) << c.name;
  }
}

TEST_F(PartPictures, StateCountsOfMultiStatePartsAndTheirRefusals) {
  struct Case {
    const char* count;
    int pictures;  // 0: refused
  };
  for (const Case& c : {Case{"2", 2}, Case{"0", 1}, Case{"32", 32}, Case{"33", 0}, Case{"200", 0}}) {
    FixtureProject f;
    vx::VxSheet* sheet = f.AddScreen(200, 120);
    vx::VxUnit* part = f.AddTemplatePart(sheet, 15, 10, 10, Lines({{522, c.count}}));
    ASSERT_NE(part, nullptr);
    std::vector<CompileEvent> events;
    const Compiled compiled = Compile(f, f.Request(), &events);
    if (c.pictures == 0) {
      EXPECT_FALSE(compiled.ok) << c.count;
      const auto lines = Texts(events, K::OutputLine);
      bool named = false;
      for (const auto& line : lines)
        named |= line.find("error:") == 0 && line.find(Utf16ToUtf8(part->Name())) != std::string::npos;
      EXPECT_TRUE(named) << "the error line names the part, count " << c.count;
      continue;
    }
    ASSERT_TRUE(compiled.ok) << c.count;
    EXPECT_EQ(compiled.Part(0).height, 40 * c.pictures) << c.count;
  }
}

// One part rendered on its own screen of the fixture, after the screen-wide passes, as the
// screen stage renders it: its pictures stay in the capture stage, its slot in `slot`.
struct Alone {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(400, 300);
  ScreenCapture pictures{f.doc, f.project};
  std::array<uint8_t, kSlotSize> slot{};
  std::vector<std::string> lines;
  vx::VxUnit* part = nullptr;

  PictureStatus Render(int kind, double left, double top, std::vector<std::string> withLines) {
    part = f.AddTemplatePart(sheet, kind, left, top, withLines);
    if (part == nullptr) return PictureStatus::MissingPicture;
    return RenderAgain(std::move(withLines));
  }
  PictureStatus RenderAgain(std::vector<std::string> withLines) {
    lines = std::move(withLines);
    const std::vector<vx::VxUnit*> parts{part};
    const PartKindTable table = PartKindTable::Standard();
    for (const ScreenPass& pass : table.ScreenPasses())
      if (PictureStatus s = pass({&pictures, 0, &parts}); s != PictureStatus::Ok) return s;
    PartJob job;
    job.kind = PartKind(*part);
    job.unit = part;
    job.lines = &lines;
    job.rect = UnitRectOf(*part);
    job.pageSlot = slot.data();
    job.pictures = &pictures;
    pictures.Naming() = {0, 0, 0};
    return StateRendererOf(job.kind)(job);
  }
  // The joined picture, decoded (after the message table's length for a message display).
  Decoded Picture(size_t skip = 0) {
    const std::vector<uint8_t>* file = pictures.Store().File(PartPictureName(0, 0));
    Decoded d;
    if (file == nullptr || file->size() < skip + kRleHeaderSize) return d;
    d.width = ReadBe16(file->data() + skip);
    d.height = ReadBe16(file->data() + skip + 2);
    d.pixels.resize(size_t(d.width) * size_t(d.height));
    rle_decode(file->data() + skip, d.pixels.data(), uint32_t(file->size() - skip));
    return d;
  }
  int16_t SlotValue(size_t at) const { return int16_t(ReadBe16(slot.data() + at)); }
  vx::VxUnit* Sub(const char* path) const { return parts::FindUnitByPath(*part, path); }
  // Copies of the part's unit `path` named stem + first .. stem + last, added to the part.
  void AddCopies(const char* path, const std::string& stem, int first, int last) {
    vx::VxUnit* source = Sub(path);
    ASSERT_NE(source, nullptr) << path;
    for (int k = first; k <= last; ++k) {
      vx::VxUnit* copy = vx::VxCopyUnit(&f.doc, *source);
      ASSERT_NE(copy, nullptr);
      copy->StoreName(Utf8ToUtf16(stem + std::to_string(k)));
      ASSERT_TRUE(static_cast<vx::VxElement*>(part)->AppendUnit(copy));
    }
  }
  int32_t Back(const char* path) const {
    vx::VxUnit* u = Sub(path);
    return u != nullptr && u->ClassId() == vx::kClassShape ? static_cast<vx::VxFilledUnit*>(u)->BackColor() : -1;
  }
  bool Shown(const std::string& path) const {
    vx::VxUnit* u = parts::FindUnitByPath(*part, path);
    return u != nullptr && u->IsVisible();
  }
  void Place(const char* path, double left, double top, double width, double height) {
    if (vx::VxUnit* u = Sub(path)) u->SetRect(left, top, left + width, top + height);
  }
  // The fill of a shape, the colour of a line.
  void Colour(const std::string& path, uint32_t colour) {
    parts::SetPropertyByPath(*part, path + ".backcolor", int32_t(colour));
    parts::SetPropertyByPath(*part, path + ".linecolor", int32_t(colour));
  }
};

TEST_F(PartPictures, FrameKindsWriteWhereThePanelDrawsTheirChangingElements) {
  {
    Alone a;
    ASSERT_EQ(a.Render(19, 90, 40, Lines({})), PictureStatus::Ok);
    // Set after the render's own pass: the geometry is read after the capture.
    a.Place("Meter.circle1", 100, 50, 40, 40);
    a.Place("Meter.L2", 118, 10, 4, 60);
    ASSERT_EQ(a.RenderAgain(Lines({})), PictureStatus::Ok);
    const uint8_t needle[] = {0x00, 0x78, 0x00, 0x46, 0x00, 0x3C};
    EXPECT_TRUE(std::equal(std::begin(needle), std::end(needle), a.slot.begin() + 100)) << "meter";
    EXPECT_TRUE(a.Shown("Meter.L2") && a.Shown("Meter.circle1")) << "needle and hub shown again";
  }
  struct Area {
    int kind;
    const char* unit;
    double left, top, width, height;
    std::array<int16_t, 4> want;
  };
  for (const Area& c : {Area{31, "er", 10.5, 20, 300, 200, {10, 20, 302, 202}},
                        Area{30, "er", 10, 20, 299, 199, {10, 20, 300, 200}},
                        Area{32, "rect2", 10, 20, 300, 200, {10, 20, 301, 201}},
                        Area{34, "rect2", 0, 0, 300, 200, {0, 0, 301, 201}},
                        Area{80, "HisBackRect1", 10, 20, 300, 200, {10, 20, 301, 201}}}) {
    Alone a;
    ASSERT_EQ(a.Render(c.kind, 0, 0, Lines({})), PictureStatus::Ok) << c.kind;
    a.Place(c.unit, c.left, c.top, c.width, c.height);
    ASSERT_EQ(a.RenderAgain(Lines({})), PictureStatus::Ok) << c.kind;
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a.SlotValue(246 + 2 * i), c.want[i]) << c.kind << " value " << i;
  }
  {
    Alone a;
    ASSERT_EQ(a.Render(33, 20, 30, Lines({})), PictureStatus::Ok);
    const int16_t want[] = {22, 32, 316, 26};  // SHAPE0.rc2 of the 320 x 30 bar
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a.SlotValue(100 + 2 * i), want[i]) << "alarm bar " << i;
  }
  {
    Alone a;
    ASSERT_EQ(a.Render(77, 30, 40, Lines({})), PictureStatus::Ok);
    const int16_t want[] = {30, 40 + 27, 320, 160 - 27};  // below the 26-pixel title row of its default look
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a.SlotValue(246 + 2 * i), want[i]) << "history data " << i;
  }
}

TEST_F(PartPictures, GeometryOfMissingSubUnitsReadsAsZero) {
  Alone a;
  ASSERT_EQ(a.Render(32, 10, 10, Lines({})), PictureStatus::Ok);
  vx::VxUnit* area = a.Sub("rect2");
  ASSERT_TRUE(static_cast<vx::VxElement*>(a.part)->RemoveUnit(area));
  delete area;
  ASSERT_EQ(a.RenderAgain(Lines({})), PictureStatus::Ok);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(a.SlotValue(246 + 2 * i), 0) << i;
  EXPECT_EQ(a.SlotValue(250), 1) << "the width + 1 of nothing";
}

TEST_F(PartPictures, TheHistoryTrendHidesItsCurvesAndLabelsForItsPictures) {
  Alone a;
  ASSERT_EQ(a.Render(80, 10, 10, Lines({})), PictureStatus::Ok);
  // The default look has one curve and five labels; a trend of eight pens and eleven labels
  // holds the others beside them.
  a.AddCopies("Line_1", "Line_", 2, 8);
  a.AddCopies("YText0", "YText", 1, 10);
  for (int j = 1; j <= 8; ++j) a.Colour("Line_" + std::to_string(j), j <= 4 ? kRed : kGreen);
  ASSERT_EQ(a.RenderAgain(Lines({{79, "4"}, {54, "5"}})), PictureStatus::Ok);
  const Decoded p = a.Picture();
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 400) << "the graph, then its plot area";
  size_t red = 0, green = 0;
  for (size_t i = 0; i < size_t(320 * 200); ++i) red += p.pixels[i] == Rgb565Of(kRed), green += p.pixels[i] == Rgb565Of(kGreen);
  EXPECT_EQ(red, 0u) << "curves 1 to 4 hidden";
  EXPECT_GT(green, 0u) << "curves past line 79 stay";
  for (int j = 0; j <= 10; ++j) EXPECT_TRUE(a.Shown("YText" + std::to_string(j))) << "label " << j << " shown again";
  EXPECT_TRUE(a.Shown("Line_1"));
}

TEST_F(PartPictures, TheMessageDisplaySendsItsMessagesWithItsPicture) {
  Alone a;
  const std::string exact(100, 'a'), longer(130, 'b');
  ASSERT_EQ(a.Render(7, 10, 10,
                     Lines({{15, "3"}, {22, "24"}, {23, "16711935"}, {24, exact}, {25, "1"}, {26, "7"}, {29, longer},
                            {34, "short"}})),
            PictureStatus::Ok);
  const std::vector<uint8_t>& file = *a.pictures.Store().File(PartPictureName(0, 0));
  const uint32_t length = ReadBe32(file.data());
  ASSERT_EQ(file.size(), 4 + length + 3 * kMessageRecordSize);
  EXPECT_EQ(a.Picture(4).height, 40) << "one picture";
  const uint8_t* m = file.data() + 4 + length;
  EXPECT_EQ(m[0], 24);
  EXPECT_EQ(ReadBe24(m + 1), 16711935u & 0xFFFFFF);
  EXPECT_EQ(m[4], 1);
  EXPECT_EQ(m[5], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 6), 100), exact) << "100 bytes, no terminator";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + kMessageRecordSize + 6), 100), longer.substr(0, 100));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m + 2 * kMessageRecordSize + 6)), "short");
  EXPECT_TRUE(a.Shown("SHAPE0.txt1")) << "the text shown again";
  for (const char* count : {"500", "-3"}) {
    Alone b;
    ASSERT_EQ(b.Render(7, 10, 10, Lines({{15, count}})), PictureStatus::Ok) << count;
    const std::vector<uint8_t>& f = *b.pictures.Store().File(PartPictureName(0, 0));
    const size_t messages = std::string(count) == "500" ? 128 : 0;
    EXPECT_EQ(f.size(), 4 + ReadBe32(f.data()) + messages * kMessageRecordSize) << count;
  }
}

TEST_F(PartPictures, TheFlowBlockMarksEveryThirdSegmentInTurn) {
  Alone a;
  const auto lines = Lines({{10, "2"}, {22, std::to_string(kGreen)}, {23, std::to_string(kRed)}});
  // The segments past the marked ones keep the colour their template gives them.
  FixtureProject drawn;
  vx::VxUnit* fresh = drawn.AddTemplatePart(drawn.AddScreen(400, 300), 79, 10, 10, lines);
  ASSERT_NE(fresh, nullptr);
  vx::VxUnit* pipe8 = parts::FindUnitByPath(*fresh, "pipe8");
  ASSERT_TRUE(pipe8 != nullptr && pipe8->ClassId() == vx::kClassShape);
  const int32_t asDrawn = static_cast<vx::VxFilledUnit*>(pipe8)->BackColor();
  ASSERT_EQ(a.Render(79, 10, 10, lines), PictureStatus::Ok);
  const Decoded p = a.Picture();
  ASSERT_EQ(p.height, 3 * 20);
  auto marked = [&](int state, int j) { return p.At((j - 2) * 160 / 9 + 8, 20 * state + 10) == Rgb565Of(kRed); };
  for (int j = 2; j <= 7; ++j) {
    EXPECT_EQ(marked(1, j), j == 3 || j == 6) << "state 1, pipe" << j;
    EXPECT_EQ(marked(2, j), j == 2 || j == 5) << "state 2, pipe" << j;
    EXPECT_EQ(a.Back(("pipe" + std::to_string(j)).c_str()), int32_t(j == 4 || j == 7 ? kRed : kGreen))
        << "final look, pipe" << j;
  }
  EXPECT_EQ(a.Back("pipe8"), asDrawn) << "past 3n + 1 as drawn";
}

// The picture display shows the picture of each state's frame. The pictures lie beside the
// project, named fully or relative to it as the editor stores them; the compile works on a
// copy of the document. A state whose frame has no picture shows what lies under the part.
TEST_F(PartPictures, APictureDisplayShowsThePictureOfEachState) {
  FixtureProject f;
  f.doc.SetFileName(Utf8ToUtf16(f.tables->system.projectPath));
  const uint32_t back = 0x203040;
  vx::VxSheet* sheet = f.AddScreen(200, 150, back);
  vx::VxUnit* part = f.AddTemplatePart(sheet, 26, 20, 20, Lines({{12, "4"}}));
  ASSERT_NE(part, nullptr);
  fs::create_directories(f.dir.path() / "pictures");
  const struct {
    const char* frame;
    std::string file;  // as the frame names it
    Qt::GlobalColor colour;
  } frames[] = {{"rect1", (f.dir.path() / "red.png").string(), Qt::red},
                {"rect2", "pictures/blue.png", Qt::blue},
                {"rect3", (f.dir.path() / "pictures" / "green.png").string(), Qt::green}};
  for (const auto& frame : frames) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(frame.colour);
    const fs::path file = frame.file[0] == '/' ? fs::path(frame.file) : f.dir.path() / frame.file;
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
    ASSERT_TRUE(parts::SetPropertyByPath(*part, std::string(frame.frame) + ".Picture", Utf8ToUtf16(frame.file)).set);
  }
  const Compiled c = Compile(f);
  ASSERT_TRUE(c.ok);
  const Decoded p = c.Part(0);
  ASSERT_EQ(p.width, 100);
  ASSERT_EQ(p.height, 4 * 100);
  const uint16_t want[] = {Rgb565Of(kRed), Rgb565Of(kBlue), Rgb565Of(kGreen), Rgb565Of(back)};
  for (int k = 0; k < 4; ++k)
    for (const auto& [x, y] : {std::pair{2, 2}, {50, 50}, {97, 97}})
      EXPECT_EQ(p.At(x, 100 * k + y), want[k]) << "state " << k << " at " << x << ", " << y;
}

TEST_F(PartPictures, FinalLooksAreTheFirstStatesInTheirNormalColours) {
  {
    Alone a;
    ASSERT_EQ(a.Render(1, 10, 10, Lines({{42, "1"}, {64, "2"}, {28, "3"}, {60, "4"}})), PictureStatus::Ok);
    EXPECT_TRUE(a.Shown("SHAPE0"));
    EXPECT_FALSE(a.Shown("SHAPE1"));
    EXPECT_EQ(a.Back("SHAPE0.rc2"), 4);
    EXPECT_EQ(a.Back("SHAPE1.rc2"), 2);
  }
  {
    Alone a;
    ASSERT_EQ(a.Render(25, 10, 10, Lines({{11, "4"}})), PictureStatus::Ok);
    const Decoded p = a.Picture();
    ASSERT_EQ(p.height, 4 * 80);
    EXPECT_NE(p.Band(0, 4), p.Band(3, 4)) << "each picture shows its own frame";
    EXPECT_TRUE(a.Shown("rect1"));
    for (int k = 2; k <= 32; ++k) EXPECT_FALSE(a.Shown("rect" + std::to_string(k))) << k;
  }
  {
    Alone a;
    ASSERT_EQ(a.Render(6, 10, 10, Lines({{522, "3"}})), PictureStatus::Ok);
    EXPECT_EQ(a.Picture().height, 3 * 40);
    EXPECT_TRUE(a.Shown("SHAPE0"));
    for (int k = 1; k < 32; ++k) EXPECT_FALSE(a.Shown("SHAPE" + std::to_string(k))) << k;
  }
  {
    Alone a;
    ASSERT_EQ(a.Render(22, 10, 10, Lines({})), PictureStatus::Ok);
    const Decoded p = a.Picture();
    EXPECT_EQ(p.height, 14 * 30) << "a look and a blank of each day";
  }
  {
    // Kind 29 keeps its bar in BG0000: the loop hides that, the screen shows it again.
    Alone a;
    ASSERT_EQ(a.Render(29, 10, 10, Lines({})), PictureStatus::Ok);
    EXPECT_EQ(a.Picture().height, 4 * 120);
    a.Sub("BG0000")->put_Visible(0);
    a.part->put_Visible(0);
    ShowScreenUnits(*a.sheet);
    EXPECT_TRUE(a.part->IsVisible());
    EXPECT_TRUE(a.Shown("BG0000"));
  }
}

TEST_F(PartPictures, PartsOutsideTheScreenAndOfOnePixelAreCutOrRefusedNeverReadPast) {
  // The compile moves parts past the right or bottom edge into their screen, children and
  // all, and cuts those past the left or top edge.
  for (const auto& [left, top] : {std::pair<double, double>{380, 290}, {-30, -10}, {500, 400}}) {
    FixtureProject f;
    vx::VxSheet* sheet = f.AddScreen(400, 300);
    for (int kind : {1, 16, 31, 80}) ASSERT_NE(f.AddTemplatePart(sheet, kind, left, top, Lines({})), nullptr);
    const Compiled c = Compile(f);
    ASSERT_TRUE(c.ok) << left;
    for (int slot = 0; slot < 4; ++slot) EXPECT_GT(c.Entry(uint32_t(slot) + 1).size(), 0u) << left << " slot " << slot;
  }
  // A part wholly outside its screen on its own has nothing to show: refused.
  Alone outside;
  EXPECT_EQ(outside.Render(1, 500, 400, Lines({})), PictureStatus::EmptyRect);
  Alone thin;
  ASSERT_NE(thin.f.AddTemplatePart(thin.sheet, 14, 10, 10, Lines({})), nullptr);
  thin.part = thin.sheet->UnitAt(0);
  thin.part->put_Width(1);
  EXPECT_EQ(thin.RenderAgain(Lines({})), PictureStatus::Ok);
  EXPECT_EQ(thin.Picture().width, 1);
}


// Every kind the editor inserts, compiled by the worker, loaded by the simulator's own
// loaders: each part's pictures lie where the panel draws them from, pixel for pixel.
TEST_F(PartPictures, TheSimulatorFindsEveryPartsPicturesWhereItDrawsThem) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(480, 320, 0x102030);
  const int kinds[] = {1, 2, 3, 4, 6, 7, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24,
                       25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 77, 78, 79, 80, 81};
  int i = 0;
  for (int kind : kinds) {
    std::vector<std::string> lines = Lines({});
    if (kind == 6 || kind == 15 || kind == 27) lines[522] = "2";
    if (kind == 25) lines[11] = "2";
    if (kind == 26) lines[12] = "2";
    if (kind == 7) lines[15] = "1";
    if (kind == 79) lines[10] = "1";
    ASSERT_NE(f.AddTemplatePart(sheet, kind, 12 * (i % 12), 12 * (i / 12)), nullptr) << kind;
    vx::VxUnit* part = sheet->UnitAt(sheet->UnitCount() - 1);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    part->SetDescription(Utf8ToUtf16(text));
    ++i;
  }
  std::vector<CompileEvent> events;
  const Compiled c = Compile(f, f.Request(), &events);
  std::string log;
  for (const auto& line : Texts(events, K::OutputLine)) log += line + "\n";
  ASSERT_TRUE(c.ok) << log;

  fixture::reset_project_tables();
  fixture::FlashProject flash;
  fs::copy_file(f.Archive(), flash.archive());
  ASSERT_GT(flash.reload(), 0);
  project_files_load();
  current_screen = 0;
  window_open = 0;
  screen_page_load(0, 0);
  ASSERT_EQ(int(part_count), int(std::size(kinds)));
  for (int slot = 0; slot < int(part_count); ++slot) {
    const PartEntry& p = part_table[slot];
    const int kind = p.kind;
    if (kind == 23 || kind == 24 || kind == 81) {
      EXPECT_EQ(p.picture_size, 0u) << kind;
      continue;
    }
    const Decoded want = c.Part(slot, kind == 7 ? 4 : 0);
    ASSERT_GT(want.width, 0) << kind;
    const uint16_t* got = screen_part_pictures + p.picture_offset / 2;
    if (kind == 7) {
      // The message display's picture, then its messages in a block of the same size.
      const size_t bytes = want.pixels.size() * 2;
      ASSERT_EQ(p.picture_size, uint32_t(2 * bytes));
      EXPECT_EQ(part_state_size(slot), uint32_t(bytes));
      EXPECT_TRUE(std::equal(want.pixels.begin(), want.pixels.end(), got));
      const std::vector<uint8_t> entry = c.Entry(uint32_t(slot) + 1);
      const uint8_t* messages = reinterpret_cast<const uint8_t*>(got) + bytes;
      EXPECT_TRUE(std::equal(entry.end() - ptrdiff_t(kMessageRecordSize), entry.end(), messages)) << "message 0";
      continue;
    }
    ASSERT_EQ(p.picture_size, uint32_t(want.pixels.size() * 2)) << kind;
    if (kind == 30 || kind == 31 || kind == 80) {
      // The plot area of state 1 is packed after state 0 for the panel's drawing.
      const size_t cells = size_t(p.width) * p.height;
      EXPECT_TRUE(std::equal(want.pixels.begin(), want.pixels.begin() + ptrdiff_t(cells), got)) << kind;
      const int pw = p.cfg_int[68], ph = p.cfg_int[69];
      ASSERT_EQ(part_state_size(slot), uint32_t(cells * 2)) << kind;
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          ASSERT_EQ(got[cells + size_t(y) * size_t(pw) + size_t(x)], want.At(x, 2 * want.height / 2 - ph + y))
              << kind << " plot " << x << ", " << y;
      continue;
    }
    EXPECT_TRUE(std::equal(want.pixels.begin(), want.pixels.end(), got)) << "kind " << kind;
    // Each state the panel picks lies inside the part's pictures.
    const uint32_t state = part_state_size(slot);
    ASSERT_GT(state, 0u) << kind;
    EXPECT_EQ(p.picture_size % state, 0u) << kind;
  }
}

}  // namespace
}  // namespace kv::compiler
