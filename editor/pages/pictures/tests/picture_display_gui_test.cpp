// The picture display's sheet "图片显示器" through the real main frame: per state a picture
// from a file or the gallery, shown in the previews and written to the state's lines; the
// general page's entry checks, the total that drops states, the refusals of OK, and picture
// files the editor cannot take.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QImage>
#include <QTreeWidget>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "page_sheet_support.h"
#include "pages/galleries.h"
#include "pages/picture_file.h"
#include "pages/pictures/dayamic_mk.h"
#include "pages/pictures/dayamic_pic.h"
#include "pages/pictures/picture_pages.h"
#include "pages/two_state_page.h"
#include "parts/property_path.h"

namespace kv::pages {
namespace {

namespace fs = std::filesystem;
using namespace test;
using G = CDayamic_Pic;
using M = CDayamic_Mk;

// Drives the two pages of the picture display's sheet: a test places the part from the toolbox,
// works the controls in a callback while the sheet is open, and compares message boxes, preview
// properties and stored lines. The general page G is page 0 and the picture page M is page 1. Both
// show the state count and the current state, so a change made on one is checked on the other.
// File answers are queued before the choose button is clicked, because the click asks for the file
// at once. Stored lines are read from Placed() after OkOn has returned.
constexpr int kInsertPictureDisplay = 53058;

class PictureDisplay : public ::testing::Test, public PageSheets {
 protected:
  // The page makers have to be registered before a sheet is opened. copy_file throws when its
  // source is missing, which fails the test before its body runs.
  PictureDisplay() {
    RegisterPicturePages();
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "log.jpg", e_.program.path() / "log.jpg");
  }
  // Returns null when placing fails: a function with a result can only use EXPECT, so callers
  // assert on the pointer before they use it.
  vx::VxUnit* Display() {
    vx::VxUnit* part = e_.PlaceFromToolbox(0, kInsertPictureDisplay, 20, 20, 100, 100);
    EXPECT_NE(part, nullptr) << ::testing::PrintToString(e_.Messages());
    return part;
  }
  // Writes an 8 x 8 picture of one colour and returns its full path. The format is named
  // explicitly, so the content is a bitmap whatever extension the name has.
  std::string Picture(const char* name, Qt::GlobalColor colour) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    const std::string file = (pictures_.path() / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(file), "BMP"));
    return file;
  }
  // setCurrentItem does not emit itemClicked, so the signal is emitted by hand as a mouse click
  // would. A failed assertion leaves only this helper; the calling test goes on.
  static void ClickRow(M& m, int row) {
    auto* list = m.ItemAs<QTreeWidget>(M::kIdList);
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->topLevelItemCount());
    list->setCurrentItem(list->topLevelItem(row));
    emit list->itemClicked(list->topLevelItem(row), 0);
  }
};

// State n is drawn by the unit "rect" followed by n + 1, so the picture chosen for state 2 has to
// appear in rect3, both in the preview and in the placed part.
TEST_F(PictureDisplay, AFilePictureGoesIntoItsStateAndReachesTheLines) {
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  const std::string file = Picture("green.bmp", Qt::green);
  ASSERT_TRUE(OkOn<G>(part, [&](ui::PropertySheet& sheet, G& g) {
    M& m = *PageOf<M>(sheet, 1);
    EXPECT_EQ(m.RowCount(), 2);
    // By value comes before the total, because a part switched by a bit accepts only one or two
    // states and would refuse the 3.
    g.Click(G::kIdByValue);
    g.SetItemText(G::kIdAddress, "LW20");
    g.SetItemText(G::kIdTotal, "3");
    ASSERT_EQ(m.RowCount(), 3);
    // Row 2 exists only since the total grew from 2 to 3; the click also has to carry the state
    // over to the general page.
    ClickRow(m, 2);
    EXPECT_EQ(m.CurrentState(), 2);
    EXPECT_EQ(g.ItemText(G::kIdState), "2");
    m.Click(M::kIdFile);
    e_.answers.QueueFiles({file});
    m.Click(M::kIdChoose);
    // The list and the edit show the name up to its point, the entry keeps the extension.
    EXPECT_EQ(m.RowName(2), "green");
    EXPECT_EQ(m.ItemText(M::kIdName), "green");
    EXPECT_EQ(m.Entries()[2].name, "green.bmp");
    // Both previews show the state's picture.
    ASSERT_EQ(m.Preview().ActiveSheet()->UnitCount(), 1);
    EXPECT_EQ(Property(*g.Part(), u"rect3.pattern"), u"254");
    EXPECT_EQ(Property(*g.Part(), u"rect3.visible"), u"true");
    EXPECT_EQ(Property(*g.Part(), u"rect1.visible"), u"false");
    // A new picture fills the part, so its width equals the part's own.
    EXPECT_EQ(PathNumber(*g.Part(), "rect3.width"), PathNumber(*g.Part(), "width"));
    // Unfitted it sits 40 x 41 at the bottom right, 4 from the edges.
    m.Click(M::kIdFit);
    m.SetItemText(M::kIdMargin, "4");
    // The margin is checked when the edit loses focus. Setting the text does not move the focus,
    // so the notification is sent by hand.
    m.SendCommand(M::kIdMargin, ui::Notify::KillFocus);
    // The buttons are indexed from 0 and the stored positions count from 1: button 8, the last of
    // nine, gives position 9.
    m.Click(M::kPositionIds[8]);
    EXPECT_EQ(m.Entries()[2].fit, 0);
    EXPECT_EQ(m.Entries()[2].position, 9);
    EXPECT_EQ(m.Entries()[2].margin, 4);
    vx::VxUnit& shown = *g.Part();
    EXPECT_EQ(PathNumber(shown, "rect3.width"), 40);
    // The offsets are picture size plus margin: 40 + 4 = 44 from the right edge and 41 + 4 = 45
    // from the bottom. They are sums of doubles, hence the tolerance.
    EXPECT_NEAR(PathNumber(shown, "rect3.left"), PathNumber(shown, "left") + PathNumber(shown, "width") - 44, 1e-9);
    EXPECT_NEAR(PathNumber(shown, "rect3.top"), PathNumber(shown, "top") + PathNumber(shown, "height") - 45, 1e-9);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  // Asserted, not expected, because the fixed indices below would otherwise read past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), 260u);
  EXPECT_EQ((std::vector<std::string>{lines[10], lines[11], lines[12], lines[14]}),
            (std::vector<std::string>{"1", "0", "3", "2"}));
  EXPECT_EQ(lines[18], "LW");
  EXPECT_EQ(lines[19], "20");
  EXPECT_EQ((std::vector<std::string>(lines.begin() + 34, lines.begin() + 41)),
            (std::vector<std::string>{"green.bmp", "4", "1", "1", "1", "9", "0"}));
  EXPECT_EQ(lines[244], "0");
  EXPECT_EQ(Property(*Placed(), u"rect3.pattern"), u"254");
  // The state's unit has the state's own name, as the compiler looks it up.
  ASSERT_NE(parts::FindUnitByPath(*Placed(), "rect3"), nullptr);
  EXPECT_EQ(parts::FindUnitByPath(*Placed(), "rect3")->Name(), u"rect3");
  auto* picture = dynamic_cast<vx::VxFilledUnit*>(parts::FindUnitByPath(*Placed(), "rect3"));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->Picture(), nullptr);
  // The mask drops the top byte, so alpha plays no part. Green reads 0x00FF00 whether red or blue
  // comes first.
  EXPECT_EQ(uint32_t(picture->Picture()->Image().GetPixel(2, 2)) & 0xFFFFFF, 0x00FF00u) << "green";
}

// The gallery is replaced by a callback that puts a named unit on the clipboard and returns true,
// or returns false for a cancel.
TEST_F(PictureDisplay, AGalleryPictureTakesItsNameAndACancelChangesNothing) {
  vx::VxControl gallery;
  gallery.Run(u"");
  vx::VxUnit* chosen = vx::VxCreateUnit(*gallery.Document(), gallery.ActiveSheet(), u"rect", 0, 0, 20, 20);
  ASSERT_NE(chosen, nullptr);
  chosen->SetName(u"阀门");
  bool answer = false;
  SetPictureGallery([&](QWidget*) {
    if (!answer) return false;
    // The old selection is cleared so that only the chosen unit is copied.
    gallery.ActiveSheet()->ClearSelection();
    gallery.ActiveSheet()->Select(chosen);
    gallery.CopyToClipboard();
    return true;
  });
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(OkOn<G>(part, [&](ui::PropertySheet& sheet, G&) {
    M& m = *PageOf<M>(sheet, 1);
    ClickRow(m, 1);
    m.Click(M::kIdGallery);
    m.Click(M::kIdChoose);  // cancelled
    // Entries hold GBK text, so the expected name is converted first; the row name below is
    // compared as UTF-8. The cancel has left the name the state had before.
    EXPECT_EQ(m.Entries()[1].name, gbk::FromUtf8("东屿衡川朔岚测试2.jpg"));
    answer = true;
    m.Click(M::kIdChoose);
    EXPECT_EQ(m.RowName(1), "阀门");
  }));
  // The callback refers to this test's local control and flag, so it is taken out again here.
  SetPictureGallery({});
  const std::vector<std::string> lines = Lines(*Placed());
  // State 1's group starts at 20 + 7 = 27, and its fourth line, 30, tells the picture's source.
  EXPECT_EQ(gbk::ToUtf8(lines[27]), "阀门");
  EXPECT_EQ(lines[30], "0");  // from the gallery
  EXPECT_NE(parts::FindUnitByPath(*Placed(), "rect2"), nullptr);
}

// The general page's entries: each refusal's box, the text it leaves.
TEST_F(PictureDisplay, EntriesOutOfRangeAreRefusedAndReset) {
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  const struct {
    const char* name;
    int type;  // the state type radio
    int edit;
    const char* text;
    const char* message;
    const char* left;
  } cases[] = {
      {"a state not below the total", G::kIdByBit, G::kIdState, "2", "请给状态输入一个小于总状态数的数值!,否则为0状态!", "0"},
      {"a state with a letter", G::kIdByBit, G::kIdState, "1a", "请给状态输入一个正确的数值!,否则为0状态!", "0"},
      {"three states by a bit", G::kIdByBit, G::kIdTotal, "3", "请给状态输入一个1-2之间的数值!,否则为总状态数为:2!", "2"},
      {"no state by a bit", G::kIdByBit, G::kIdTotal, "0", "请给状态输入一个1-2之间的数值!,否则为总状态数为:2!", "2"},
      {"33 states by value", G::kIdByValue, G::kIdTotal, "33", "请给状态输入一个1-32之间的数值!,否则为总状态数为:2!", "2"},
      {"a period of 501", G::kIdAutoSwitch, G::kIdPeriod, "501", "请给变换频率输入一个1-500之间的数值!,否则为:10", "10"},
      {"a period with a letter", G::kIdAutoSwitch, G::kIdPeriod, "5x", "请给变换频率输入一个正确的数值!,否则为:10", "10"},
  };
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    G& g = *PageOf<G>(sheet, 0);
    M& m = *PageOf<M>(sheet, 1);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // The type is chosen first because it decides the allowed range. All cases share one sheet,
      // which works because each refusal puts a valid text back for the next case.
      g.Click(c.type);
      // Counted after the type click, so only boxes raised by the new text are compared.
      const size_t seen = MessageCount();
      g.SetItemText(c.edit, c.text);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message});
      EXPECT_EQ(g.ItemText(c.edit), c.left);
    }
    // The margin, checked only while the picture does not fill the part.
    m.SetItemText(M::kIdMargin, "31");
    size_t seen = MessageCount();
    m.SendCommand(M::kIdMargin, ui::Notify::KillFocus);
    // The picture still fills the part, so the margin has no effect and 31 passes without a box.
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    m.Click(M::kIdFit);
    // One above the limit of 30, an empty text and a letter all give the same box and fall back to
    // 1.
    for (const char* bad : {"31", "", "1a"}) {
      m.SetItemText(M::kIdMargin, bad);
      seen = MessageCount();
      m.SendCommand(M::kIdMargin, ui::Notify::KillFocus);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入0到30的整数：\n\n边距"}) << bad;
      EXPECT_EQ(m.ItemText(M::kIdMargin), "1");
    }
  }));
}

TEST_F(PictureDisplay, AFewerTotalDropsTheLastStatesPictures) {
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  const std::string file = Picture("blue.bmp", Qt::blue);
  ASSERT_TRUE(OkOn<G>(part, [&](ui::PropertySheet& sheet, G& g) {
    M& m = *PageOf<M>(sheet, 1);
    // Auto switch allows the four states needed here; by a bit the total would be held at 2.
    g.Click(G::kIdAutoSwitch);
    g.SetItemText(G::kIdTotal, "4");
    ClickRow(m, 3);
    m.Click(M::kIdFile);
    e_.answers.QueueFiles({file});
    m.Click(M::kIdChoose);
    ASSERT_EQ(m.Entries()[3].name, "blue.bmp");
    EXPECT_EQ(g.ItemText(G::kIdState), "3");
    // Lowering the total from 4 to 2 removes states 2 and 3. The current state 3 no longer exists,
    // so both pages move to the last one left, state 1.
    g.SetItemText(G::kIdTotal, "2");
    EXPECT_EQ(m.RowCount(), 2);
    EXPECT_EQ(m.Entries()[3].name, "");
    EXPECT_EQ(m.CurrentState(), 1);
    EXPECT_EQ(g.ItemText(G::kIdState), "1");
    EXPECT_EQ(Property(*g.Part(), u"rect4.pattern"), u"0");
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[12], "2");
  // The name line of the dropped state 3: 20 + 3 * 7 = 41.
  EXPECT_EQ(lines[41], "");
  EXPECT_EQ(lines[13], "10");
}

TEST_F(PictureDisplay, OkIsRefusedWithoutAPictureOrWithABadAddress) {
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  const size_t seen = MessageCount();
  ASSERT_TRUE(OkOn<G>(
      part,
      [&](ui::PropertySheet& sheet, G& g) {
        M& m = *PageOf<M>(sheet, 1);
        // Both states are emptied, row 1 last, so state 1 is current for the second delete and is
        // the one its message names.
        for (int row : {0, 1}) {
          ClickRow(m, row);
          m.Click(M::kIdDelete);
        }
        const size_t before = MessageCount();
        m.Click(M::kIdDelete);
        EXPECT_EQ(MessagesFrom(before), std::vector<std::string>{"状态1没有图片，删除无效!"});
        sheet.Click(ui::kIdOk);
        // The sheet still being open shows that OK was refused; without that, the steps below
        // would work on a closed sheet.
        ASSERT_TRUE(sheet.InModalLoop());
        m.Click(M::kIdFile);
        e_.answers.QueueFiles({Picture("red.bmp", Qt::red)});
        m.Click(M::kIdChoose);
        // Set last, with state 1 holding a picture again, so that the final box concerns the
        // address.
        g.SetItemText(G::kIdAddress, "XYZ");
      },
      false));
  const std::vector<std::string> shown = MessagesFrom(seen);
  ASSERT_GE(shown.size(), 3u);
  // Box 0 is the refused second delete, so the first refusal of OK is box 1.
  EXPECT_EQ(shown[1], "没有选择图片，请重新选择图片后再确定!");
  EXPECT_NE(shown.back().find("监视地址"), std::string::npos) << shown.back();
}

// Files the editor cannot make a picture of: refused with a message, the state unchanged.
TEST_F(PictureDisplay, PictureFilesThatCannotBeReadAreRefused) {
  const fs::path dir = e_.files.path();
  const std::string green = Picture("good.bmp", Qt::green);
  // The temporary streams close at the end of their statements, so the files are complete before
  // the page reads them.
  std::ofstream(dir / "broken.jpg") << "not a picture";
  // The length 12 is given because the bytes contain zeros; without it the string would end after
  // the first four.
  std::ofstream(dir / "drawing.wmf", std::ios::binary) << std::string("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\0\0", 12);
  // The target is a readable picture, so a refusal can only come from the link itself.
  fs::create_symlink(green, dir / "link.bmp");
  // Opening a pipe that has no writer normally blocks, so this case would hang if the file were
  // simply opened for reading.
  ASSERT_EQ(mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"broken.jpg", kUnreadablePictureText},
      {"drawing.wmf", kMetafilePictureText},
      {"link.bmp", kUnreadablePictureText},
      {"pipe.bmp", kUnreadablePictureText},
      {"missing.bmp", kUnreadablePictureText},
  };
  vx::VxUnit* part = Display();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    M& m = *PageOf<M>(sheet, 1);
    G& g = *PageOf<G>(sheet, 0);
    m.Click(M::kIdFile);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      const size_t seen = MessageCount();
      e_.answers.QueueFiles({(dir / c.file).string()});
      m.Click(M::kIdChoose);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message});
      // State 0 is current when the sheet opens; its entry and its preview picture have to survive
      // every refusal.
      EXPECT_EQ(m.Entries()[0].name, gbk::FromUtf8("东屿衡川朔岚测试1.jpg"));
      EXPECT_NE(Property(*g.Part(), u"rect1.pattern"), u"<none>");
    }
  }));
}

}  // namespace
}  // namespace kv::pages
