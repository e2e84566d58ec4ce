// The GIF display's sheet "GIF显示器" through the real main frame: a GIF file split into the
// part's frames, played in the preview and written to the lines with the advanced page's
// control bit; OK's refusals in their order; GIF files the editor cannot take.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/picture_file.h"
#include "pages/pictures/gifhighpage.h"
#include "pages/pictures/gifmonitor.h"
#include "pages/pictures/picture_pages.h"
#include "parts/property_path.h"
#include "platform/imaging/image_codec.h"
#include "tests/support/test_files.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

namespace fs = std::filesystem;
using namespace test;
using Gif = CGifMonitor;
using Touch = CGifHighpage;

// Works the GIF display as a user does: a part is placed, file answers are queued, buttons are
// clicked on the sheet's pages, and the part's lines and pictures are compared afterwards. GifOf
// makes files whose frames have one known colour each, so a single pixel tells which frame landed
// in which rect. FrameColour and Shown read that back, both from the part in the preview and from
// the one on the screen. The test run is played by advancing the timers by hand.
constexpr int kInsertGifDisplay = 53059;

// Frames of one colour each (0x00BBGGRR), 4 x 4 pixels.
std::vector<uint8_t> GifOf(const std::vector<uint32_t>& colours, int side = 4) {
  std::vector<imaging::RgbImage> frames;
  for (uint32_t c : colours) {
    imaging::RgbImage f;
    f.width = f.height = side;
    // The low byte is red: 0x0000FF is written as the bytes FF, 00, 00, a red pixel.
    for (int i = 0; i < side * side; ++i) f.rgb.insert(f.rgb.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    frames.push_back(std::move(f));
  }
  std::vector<uint8_t> gif;
  EXPECT_TRUE(imaging::EncodeGif(frames, {}, gif));
  return gif;
}

class GifDisplay : public ::testing::Test, public PageSheets {
 protected:
  GifDisplay() {
    // The page makers have to be known before a sheet is opened, so they are registered before any
    // part is placed.
    RegisterPicturePages();
  }
  vx::VxUnit* Display() {
    vx::VxUnit* part = e_.PlaceFromToolbox(0, kInsertGifDisplay, 20, 20, 100, 100);
    EXPECT_NE(part, nullptr) << ::testing::PrintToString(e_.Messages());
    return part;
  }
  std::string File(const char* name, const std::vector<uint8_t>& bytes) {
    const fs::path file = e_.files.path() / name;
    // The string is built from the vector's iterators, so zero bytes inside a GIF do not cut it
    // short.
    kv::test::WriteFile(file, std::string(bytes.begin(), bytes.end()));
    return file.string();
  }
  // The picture's colour of frame f, 0xFFFFFFFF without a picture.
  static uint32_t FrameColour(vx::VxUnit& part, int f) {
    // One pixel is enough, as GifOf fills a frame evenly. A missing rect, a missing picture and an
    // empty one give the same value, which no test colour can equal, since those leave the top
    // byte 0.
    auto* frame = dynamic_cast<vx::VxFilledUnit*>(parts::FindUnitByPath(part, "rect" + std::to_string(f)));
    if (frame == nullptr || frame->Picture() == nullptr || frame->Picture()->IsEmpty()) return 0xFFFFFFFF;
    return uint32_t(frame->Picture()->Image().GetPixel(0, 0));
  }
  static std::vector<int> Shown(vx::VxUnit& part) {
    std::vector<int> shown;
    // Asks every slot, so a result of {1} also says that slots 2 to kMaxFrames are hidden.
    for (int f = 1; f <= Gif::kMaxFrames; ++f)
      if (Property(part, gbk::ToUtf16("rect" + std::to_string(f) + ".visible").c_str()) == u"true") shown.push_back(f);
    return shown;
  }
};

TEST_F(GifDisplay, AGifBecomesThePartsFramesAndPlaysInThePreview) {
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  const std::string file = File("三色.gif", GifOf({0x0000FF, 0x00FF00, 0xFF0000}));
  ASSERT_TRUE(OkOn<Gif>(part, [&](ui::PropertySheet& sheet, Gif& g) {
    ASSERT_EQ(sheet.PageCount(), 3);
    // Queued before the click, because the file is asked for while the click is being handled.
    e_.answers.QueueFiles({file});
    g.Click(Gif::kIdChoose);
    EXPECT_EQ(g.ItemText(Gif::kIdFile), "三色.gif");
    EXPECT_EQ(g.FrameCount(), 3);
    vx::VxUnit& shown = *g.Part();
    EXPECT_EQ(FrameColour(shown, 1), 0x0000FFu);
    EXPECT_EQ(FrameColour(shown, 2), 0x00FF00u);
    EXPECT_EQ(FrameColour(shown, 3), 0xFF0000u);
    // The GIF has three frames, so the fourth slot has to be without a picture.
    EXPECT_EQ(FrameColour(shown, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Property(shown, u"rect2.pattern"), u"254");
    EXPECT_EQ(Shown(shown), std::vector<int>{1});
    // The test run: a frame every 100 ms, around again after the last; stopped, frame 1.
    g.Click(Gif::kIdRunTest);
    EXPECT_EQ(g.ItemText(Gif::kIdRunTest), "停止运行");
    std::vector<int> played;
    // Four ticks for three frames, so the way around is seen as well. Frame 1 is already visible
    // at the start, and the first tick shows it again because the count begins at 0.
    for (int tick = 0; tick < 4; ++tick) {
      e_.timers.Advance(Gif::kTestPeriodMs);
      played.push_back(Shown(*g.Part()).at(0));
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 1}));
    // Moves on to frame 2 before the stop. Without this tick the run would stand at frame 1
    // anyway, and the next check could not tell that stopping brought it back.
    e_.timers.Advance(Gif::kTestPeriodMs);
    g.Click(Gif::kIdRunTest);
    EXPECT_EQ(g.ItemText(Gif::kIdRunTest), "运行测试");
    EXPECT_EQ(Shown(*g.Part()), std::vector<int>{1});
    // A further period after the stop: had the timer stayed alive, its tick would have moved the
    // run on.
    e_.timers.Advance(Gif::kTestPeriodMs);
    EXPECT_EQ(Shown(*g.Part()), std::vector<int>{1});
    // Touch only while LB7 is 0.
    Touch& h = *PageOf<Touch>(sheet, 1);
    EXPECT_FALSE(h.IsItemVisible(Touch::kIdBit));
    h.Click(Touch::kIdByBit);
    EXPECT_TRUE(h.IsItemVisible(Touch::kIdBit));
    h.SetItemText(Touch::kIdBit, "LB7");
    h.Click(Touch::kIdValid0);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0].substr(0, 2), "GD");
  // The lines hold GBK bytes, while the edit gives the same name in UTF-8.
  EXPECT_EQ(lines[10], gbk::FromUtf8("三色.gif"));
  EXPECT_EQ((std::vector<std::string>(lines.begin() + 11, lines.end())),
            (std::vector<std::string>{"3", "1", "0", "100", "1", "LB", "7", "0", "0"}));
  // The screen's part carries the frames, frame 1 shown.
  EXPECT_EQ(FrameColour(*Placed(), 2), 0x00FF00u);
  EXPECT_EQ(Shown(*Placed()), std::vector<int>{1});
  // A second GIF starts from a fresh template: no frame of the first stays.
  const std::string two = File("two.gif", GifOf({0x00FFFF, 0xFF00FF}));
  ASSERT_TRUE(OkOn<Gif>(Placed(), [&](ui::PropertySheet& sheet, Gif& g) {
    // Before the new file is chosen the pages show what the first OK wrote, so the values have
    // come back from the part's lines.
    EXPECT_EQ(g.FrameCount(), 3);
    EXPECT_EQ(PageOf<Touch>(sheet, 1)->ItemText(Touch::kIdBit), "LB7");
    e_.answers.QueueFiles({two});
    g.Click(Gif::kIdChoose);
    EXPECT_EQ(FrameColour(*g.Part(), 2), 0xFF00FFu);
    // The first GIF had a blue frame here; a rebuilt part that kept it would fail.
    EXPECT_EQ(FrameColour(*g.Part(), 3), 0xFFFFFFFFu);
  }));
  EXPECT_EQ(Lines(*Placed())[11], "2");
  EXPECT_EQ(FrameColour(*Placed(), 3), 0xFFFFFFFFu);
}

TEST_F(GifDisplay, ALongGifKeepsItsFirst32FramesAndBadFilesAreRefused) {
  const fs::path dir = e_.files.path();
  std::vector<uint32_t> forty;
  // Frame f gets the colour f * 5, counted from 0, so slot 32 has to show index 31, which is 155.
  for (uint32_t f = 0; f < 40; ++f) forty.push_back(f * 5);
  const std::string longGif = File("long.gif", GifOf(forty));
  std::vector<uint32_t> many(10000, 0x808080);
  // The first of the many frames gets a colour of its own, so slot 1 can be told from the grey
  // ones after it.
  many[0] = 0x0000FF;
  const std::string manyGif = File("many.gif", GifOf(many, 1));
  const std::string good = File("good.gif", GifOf({0x00FF00}));
  File("none.gif", {'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, 0, 0, 0, ';'});
  File("huge.gif", {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ';'});
  std::ofstream(dir / "png.gif") << "\x89PNG\r\n\x1a\n not really";
  // The length is given because the text contains zero bytes; as a plain C string it would end at
  // the first of them, after 4 of the 12.
  std::ofstream(dir / "drawing.gif", std::ios::binary) << std::string("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\0\0", 12);
  // The link leads to a GIF that can be read, so a refusal can only be due to the link.
  fs::create_symlink(good, dir / "link.gif");
  // Nothing writes to the pipe, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(mkfifo((dir / "pipe.gif").c_str(), 0600), 0);
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(OkOn<Gif>(part, [&](ui::PropertySheet&, Gif& g) {
    e_.answers.QueueFiles({longGif});
    g.Click(Gif::kIdChoose);
    EXPECT_EQ(g.FrameCount(), 32);
    EXPECT_EQ(FrameColour(*g.Part(), 32), 31u * 5);
    e_.answers.QueueFiles({manyGif});
    g.Click(Gif::kIdChoose);
    EXPECT_EQ(g.FrameCount(), 32);
    EXPECT_EQ(FrameColour(*g.Part(), 1), 0x0000FFu);
    const struct {
      const char* file;
      const char* message;
    } refused[] = {
        {"none.gif", kUnreadablePictureText},   {"huge.gif", kUnreadablePictureText},
        {"png.gif", kUnreadablePictureText},    {"drawing.gif", kMetafilePictureText},
        {"link.gif", kUnreadablePictureText},   {"pipe.gif", kUnreadablePictureText},
        {"missing.gif", kUnreadablePictureText},
    };
    // The cases share one sheet and follow many.gif, whose name, count and first colour are the
    // state each refusal has to leave alone. No file is made for missing.gif.
    for (const auto& c : refused) {
      SCOPED_TRACE(c.file);
      const size_t seen = MessageCount();
      e_.answers.QueueFiles({(dir / c.file).string()});
      g.Click(Gif::kIdChoose);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message});
      // The preview and the file as they were.
      EXPECT_EQ(g.ItemText(Gif::kIdFile), "many.gif");
      EXPECT_EQ(g.FrameCount(), 32);
      EXPECT_EQ(FrameColour(*g.Part(), 1), 0x0000FFu);
    }
  }));
  // OK after the refusals still writes the last GIF that was taken.
  EXPECT_EQ(Lines(*Placed())[11], "32");
  EXPECT_EQ(Lines(*Placed())[10], "many.gif");
}

// No GIF, then the visibility page's bit before the advanced page's: each refusal keeps the
// sheet open and writes nothing.
TEST_F(GifDisplay, OkIsRefusedWithoutAGifThenByTheVisibilityAndTheControlBit) {
  vx::VxUnit* part = Insert(kInsertGifDisplay, {{10, ""}});
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  const std::string file = File("one.gif", GifOf({0x00FF00}));
  const size_t seen = MessageCount();
  ASSERT_TRUE(OkOn<Gif>(
      part,
      [&](ui::PropertySheet& sheet, Gif& g) {
        EXPECT_EQ(g.ItemText(Gif::kIdFile), "");
        sheet.Click(ui::kIdOk);
        // Still in the loop means that OK was refused; a closed sheet would make the clicks below
        // meaningless.
        ASSERT_TRUE(sheet.InModalLoop());
        e_.answers.QueueFiles({file});
        g.Click(Gif::kIdChoose);
        Touch& h = *PageOf<Touch>(sheet, 1);
        h.Click(Touch::kIdByBit);
        // Ticked but without an address, the control bit is wrong from here on. The visibility
        // page is made wrong too, so the next OK shows which of the two is asked first.
        h.SetItemText(Touch::kIdBit, "");
        auto* visibility = PageOf<ui::PropertyPage>(sheet, 2);
        ASSERT_NE(visibility, nullptr);
        visibility->Click(VisibilityPage::kIdBitControl);
        sheet.Click(ui::kIdOk);
        ASSERT_TRUE(sheet.InModalLoop());
        // Takes the visibility page's fault away again, which leaves the empty control bit as the
        // reason for the OK that follows this callback.
        visibility->Click(VisibilityPage::kIdBitControl);
      },
      false));
  const std::vector<std::string> shown = MessagesFrom(seen);
  // The first two messages and the last one are checked; how many lie between them is left open.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[0], "没有选择GIF图片，请重新选择图片后再确定!");
  EXPECT_NE(shown[1].find("显现页面"), std::string::npos) << shown[1];
  EXPECT_NE(shown.back().find("高级页面-控制位地址"), std::string::npos) << shown.back();
  // A GIF had been taken in the preview by then, yet the part on the screen has to keep its lines.
  EXPECT_EQ(Lines(*part), before);
}

}  // namespace
}  // namespace kv::pages
