// The screen stage on real painting: page slots, background offsets, the page image and
// the screen picture files, the limits, the per-kind table, the failures that end a
// compile.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/byte_order.h"
#include "compile_fixture.h"
#include "compiler/page_image.h"
#include "compiler/part_geometry.h"
#include "pictures/screen_picture_file.h"
#include "records/part_record_encoder.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using test::FirstValue;
using test::ReadBytes;
using test::FixtureProject;
using test::RunCompile;
using test::Texts;
using K = CompileEventKind;

// Slot i of screen s of the written page image.
struct Slots {
  std::vector<uint8_t> bytes;
  const uint8_t* At(int s, int i) const { return bytes.data() + size_t(s) * kScreenImageSize + size_t(i) * kSlotSize; }
  uint32_t Be24(int s, int i, size_t at) const { return ReadBe24(At(s, i) + at); }
  uint32_t Be32(int s, int i, size_t at) const { return ReadBe32(At(s, i) + at); }
  PictureRect Rect(int s, int i) const {
    const uint8_t* p = At(s, i) + kSlotRect;
    return {int16_t(ReadBe16(p)), int16_t(ReadBe16(p + 2)), int16_t(ReadBe16(p + 4)), int16_t(ReadBe16(p + 6))};
  }
};

Slots PageImageOf(const FixtureProject& f) { return {ReadBytes(f.CompileFolder() + "/WriteControlPara.dat")}; }

bool Succeeded(const std::vector<CompileEvent>& events) {
  return FirstValue(events, K::Finished) == 1 && FirstValue(events, K::End) == 1;
}

// A renderer that captures the part live in `states` states and joins them.
PartRenderer LiveStates(int states) {
  return [states](PartJob& job) {
    for (int k = 0; k < states; ++k)
      if (PictureStatus s = job.pictures->CapturePartState(26, job.rect); s != PictureStatus::Ok) return s;
    return job.pictures->PackStatePictures(states);
  };
}

TEST(ScreenStage, ThreeScreensGiveTheirBackgroundsOffsetsAndFiles) {
  FixtureProject f;
  for (const char16_t* name : {u"one", u"two", u"three"}) f.AddScreen(800, 480, 0xFFFFFF, name);
  const auto events = RunCompile(f.Request());
  ASSERT_TRUE(Succeeded(events));
  EXPECT_EQ(test::FileNames(f.CompileFolder()),
            (std::vector<std::string>{"0_Page.ypg", "1_Page.ypg", "2_Page.ypg", "HistoryFile.dat", "QVRamQM01.dat",
                                      "WriteControlPara.dat", "alarmFile.dat", "com1ParaFile.dat", "com1Prog.bin",
                                      "com2ParaFile.dat", "com2Prog.bin", "macroProgFile.dat",
                                      "macroVarFile.dat", "sheetPara.dat", "systemPara.dat",
                                      "trendParaFile.dat", "ziku.xbin"}));
  const Slots page = PageImageOf(f);
  ASSERT_EQ(page.bytes.size(), 3u * 25600);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(page.At(s, 0)[0], 3) << "screen count, screen " << s;
    EXPECT_EQ(page.At(s, 0)[1], 0) << "no parts, screen " << s;
    EXPECT_EQ(page.Be32(s, 0, 238), uint32_t(s) * 768000) << "background offset, screen " << s;
    EXPECT_EQ(page.Be32(s, 0, 242), 768000u) << "background size, screen " << s;
  }
  // A screen without parts still has its background picture: 800 x 480.
  const auto file = ReadBytes(f.CompileFolder() + "/1_Page.ypg");
  ASSERT_GE(file.size(), 28u);
  EXPECT_EQ(ReadBe32(file.data() + 4), 1u);
  EXPECT_EQ(ReadBe32(file.data() + 8), 16u);
  EXPECT_EQ(ReadBe16(file.data() + 16), 800);
  EXPECT_EQ(ReadBe16(file.data() + 18), 480);
  EXPECT_EQ(Texts(events, K::Status), (std::vector<std::string>{"正在编译画面 (000:one)", "正在编译画面 (001:two)",
                                                                 "正在编译画面 (002:three)"}));
  std::vector<int> progress;
  for (const auto& e : test::OfKind(events, K::Progress)) progress.push_back(e.value);
  EXPECT_EQ(progress, (std::vector<int>{0, 33, 66, 100, 100}));
  const auto lines = Texts(events, K::OutputLine);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "编译成功，数据已生成.");
}

TEST(ScreenStage, SlotsTakePartsFromTheEndWithRecordsAndPictureSizes) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  f.AddPart(sheet, 26, 10, 10, 40, 20);   // first in the sheet: slot 2
  f.AddPart(sheet, 22, 60, 30, 30, 10);   // slot 1
  f.AddPart(sheet, 5, 0, 0, 10, 10);      // a scale: not a part of the page image
  f.AddPart(sheet, 81, 100, 100, 5, 5);   // a timer, last in the sheet: slot 0, an empty picture
  CompileRequest r = f.Request();
  PartKindEntry encoded;
  encoded.encode = [](const PartJob& job, PartRecord& record) {
    record.fill(uint8_t(job.kind));
    record[1] = uint8_t(job.slot);
    return std::string();
  };
  encoded.render = LiveStates(2);
  r.kinds.Set(26, encoded);
  r.kinds.Set(22, encoded);
  ASSERT_TRUE(Succeeded(RunCompile(std::move(r))));
  const Slots page = PageImageOf(f);
  EXPECT_EQ(page.At(0, 0)[1], 3) << "slots used";
  EXPECT_EQ(page.Rect(0, 0).left, 100);
  EXPECT_EQ(page.Rect(0, 1).left, 60);
  EXPECT_EQ(page.Rect(0, 1).width, 30);
  EXPECT_EQ(page.Rect(0, 2).left, 10);
  EXPECT_EQ(page.Rect(0, 2).height, 20);
  // The record's bytes 0..199 at 30..229.
  EXPECT_EQ(page.At(0, 0)[30], 81) << "the timer's record from its standard encoder";
  EXPECT_EQ(page.At(0, 1)[30], 22);
  EXPECT_EQ(page.At(0, 1)[31], 1);
  EXPECT_EQ(page.At(0, 2)[31], 2);
  EXPECT_EQ(page.At(0, 2)[229], 26);
  EXPECT_EQ(page.At(0, 1)[230], 0) << "bytes 200.. of the record stay in the editor";
  // Offsets and sizes of the pictures: two states each, none for the timer.
  EXPECT_EQ(page.Be24(0, 0, 8), 0u);
  EXPECT_EQ(page.Be24(0, 0, 11), 0u);
  EXPECT_EQ(page.Be24(0, 1, 8), 0u);
  EXPECT_EQ(page.Be24(0, 1, 11), 30u * 10 * 2 * 2);
  EXPECT_EQ(page.Be24(0, 2, 8), 1200u);
  EXPECT_EQ(page.Be24(0, 2, 11), 40u * 20 * 2 * 2);
  EXPECT_EQ(page.Be32(0, 0, 234), 1200u + 3200u);
  // The screen picture file: background, then one picture per slot, the timer's empty.
  const auto file = ReadBytes(f.CompileFolder() + "/0_Page.ypg");
  ASSERT_EQ(ReadBe32(file.data() + 4), 4u);
  EXPECT_EQ(ReadBe32(file.data() + 8 + 8 * 1 + 4), 0u) << "the timer's picture is empty";
  EXPECT_EQ(ReadBe16(file.data() + ReadBe32(file.data() + 8 + 8 * 2) + 2), 20) << "two 10-pixel states";
}

TEST(ScreenStage, PartsPastTheRightEdgeAreCutAndRotatedOnesTakeTheirBoundingBox) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  vx::VxShape* rotated = f.AddPart(sheet, 26, 50, 40, 40, 20);
  rotated->put_Origin(70, 50);
  rotated->put_Angle(45);
  f.AddPart(sheet, 26, 150, 100, 40, 19);  // ends at 190 x 119: inside
  f.AddPart(sheet, 26, 170, 10, 40, 10);   // passes the right edge (after the start clamp)
  CompileRequest r = f.Request();
  ASSERT_TRUE(Succeeded(RunCompile(std::move(r))));
  const Slots page = PageImageOf(f);
  // The stage moved the last part in (left 160) and cut it to end at column 199.
  EXPECT_EQ(page.Rect(0, 0).left, 160);
  EXPECT_EQ(page.Rect(0, 0).width, 40);
  EXPECT_EQ(page.Rect(0, 1).height, 19);
  const PictureRect box = page.Rect(0, 2);
  const PictureRect expected = RotatedBounds(50, 40, 40, 20, 45, 70, 50);
  EXPECT_EQ(box.left, expected.left);
  EXPECT_EQ(box.top, expected.top);
  EXPECT_EQ(box.width, expected.width);
  EXPECT_EQ(box.height, expected.height);
}

TEST(ScreenStage, TheRecordEncoderFillsTheSlotOfItsKinds) {
  FixtureProject f;
  vx::VxSheet* sheet = f.AddScreen(200, 120);
  const std::vector<std::string> lines = {"灯", "0", "0", "LB", "7"};
  f.AddPart(sheet, 14, 10, 10, 30, 30, lines);
  ASSERT_TRUE(Succeeded(RunCompile(f.Request())));
  AddressConverters converters;
  const LinkRecords links = f.project.Links();
  const EncodedPart direct = EncodePart(14, lines, links.data(), 0, 0, converters);
  ASSERT_TRUE(direct.Ok()) << direct.error;
  const Slots page = PageImageOf(f);
  EXPECT_TRUE(std::equal(direct.record.begin(), direct.record.begin() + 200, page.At(0, 0) + 30));
  EXPECT_EQ(page.At(0, 0)[30], 14);
}

// Twelve trend graphs on two screens register twelve sampling groups in encoding order;
// the trend parameter file carries the first ten.
TEST(ScreenStage, GraphsRegisterTheirSamplingGroupsAsTheyAreEncoded) {
  FixtureProject f;
  std::vector<std::string> graph(80);
  graph[61] = "300";
  for (int first : {45, 50, 62}) {
    graph[size_t(first)] = "0";
    graph[size_t(first) + 3] = first == 50 ? "LW" : "LB";
    graph[size_t(first) + 4] = "5";
  }
  for (int s = 0; s < 2; ++s) {
    vx::VxSheet* sheet = f.AddScreen(200, 120);
    for (int i = 0; i < 6; ++i) f.AddPart(sheet, 31, 10 * i, 10, 8, 8, graph);
  }
  CompileRequest r = f.Request();
  PartKindEntry trend = *r.kinds.Find(31);
  trend.render = nullptr;  // an empty picture: the groups are what this test is about
  r.kinds.Set(31, trend);
  ASSERT_TRUE(Succeeded(RunCompile(std::move(r))));
  const std::vector<uint8_t> file = ReadBytes(f.CompileFolder() + "/trendParaFile.dat");
  ASSERT_GE(file.size(), 420u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const uint8_t* e = file.data() + 24 * i;
    EXPECT_EQ(e[20], i < 6 ? 0 : 1) << "screen";
    EXPECT_EQ(e[21], (i % 6)) << "slot, in encoding order";
    EXPECT_EQ(e[22], 10) << "entries in the file";
    EXPECT_EQ(e[23], 31);
    EXPECT_EQ(ReadBe16(file.data() + 400 + 2 * i), 300);
  }
  const Slots page = PageImageOf(f);
  EXPECT_EQ(page.At(1, 5)[30], 31);
}

}  // namespace
}  // namespace kv::compiler
