// The state pictures of compiled parts, from the parts the editor inserts (the templates of
// the program folder): the states of each kind in their order and looks, the screen-wide
// passes' captures, the frame kinds' geometry bytes, the message table, and the refusals.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_order.h"
#include "common/gbk.h"
#include "compile_fixture.h"
#include "compiler/page_image.h"
#include "compiler/part_pictures.h"
#include "engine/api/script.h"
#include "pictures/rle_picture.h"
#include "simulator/firmware/rle.h"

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

TEST_F(PartPictures, ABitButtonHasItsFourStatesInTheirOrder) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  ASSERT_NE(f.AddTemplatePart(sheet, 1, 20, 20,
                              Lines({{42, std::to_string(kRed)}, {64, std::to_string(kGreen)},
                                     {28, std::to_string(kBlue)}, {60, std::to_string(kYellow)}})),
            nullptr);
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
  ASSERT_NE(f.AddTemplatePart(sheet, 14, 10, 10,
                              Lines({{42, std::to_string(kRed)}, {16, std::to_string(kGreen)},
                                     {28, std::to_string(kBlue)}, {12, std::to_string(kYellow)}})),
            nullptr);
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
  ASSERT_NE(f.AddTemplatePart(sheet, 1, 20, 20, lines), nullptr);
  ASSERT_NE(f.AddTemplatePart(sheet, 1, 60, 20, lines), nullptr);  // covers the first's right half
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
    const uint16_t white = Rgb565Of(16777215);
    const bool on = std::string(warns) == "1";
    EXPECT_EQ(p.At(6, 5), white) << warns;
    EXPECT_EQ(p.At(6, 30 + 5), on ? Rgb565Of(kRed) : white) << warns;
    EXPECT_EQ(p.At(6, 60 + 5), on ? Rgb565Of(kGreen) : white) << warns;
    if (!on) EXPECT_EQ(p.Band(0, 3), p.Band(2, 3)) << "the plain look repeated";
    // The panel writes the number itself: the picture's middle row is the fill only.
    for (int x = 6; x < 74; ++x) EXPECT_EQ(p.At(x, 15), white) << "column " << x << ", " << warns;
  }
}

// Debug mode keeps a copy of every screen-wide painting ("BMP/Test_nnnn.png").
int ScreenCaptures(const FixtureProject& f) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(f.project.folders.programDir) / "BMP", ec))
    n += e.path().filename().string().rfind("Test_", 0) == 0;
  return n;
}

TEST_F(PartPictures, EachGroupPaintsTheScreenOncePerState) {
  struct Case {
    const char* name;
    std::vector<int> kinds;
    int captures;
  };
  for (const Case& c : {Case{"no grouped part", {19}, 0}, Case{"80 bit buttons", std::vector<int>(80, 1), 4},
                        Case{"a bit lamp and a numeric field", {14, 12}, 4 + 1},
                        Case{"a multi-state part", {6}, 32}}) {
    FixtureProject f;
    f.project.debugMode = true;
    vx::VxSheet* sheet = f.AddScreen(800, 480);
    int i = 0;
    for (int kind : c.kinds) {
      ASSERT_NE(f.AddTemplatePart(sheet, kind, 10 + 9 * (i % 80), 10 + 4 * (i / 80), Lines({{522, "2"}})), nullptr);
      ++i;
    }
    const Compiled compiled = Compile(f);
    ASSERT_TRUE(compiled.ok) << c.name;
    EXPECT_EQ(ScreenCaptures(f), c.captures) << c.name;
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

}  // namespace
}  // namespace kv::compiler
