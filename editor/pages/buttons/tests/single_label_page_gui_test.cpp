// The single-state label page "标示" in the sheets "画面按钮" and "功能按钮" through the real
// main frame and view: the text and its look drawn at once into the general page's SHAPE0,
// written into lines 26 to 40 by OK and shown again on reopening; texts the page refuses,
// in the order each sheet checks them, with nothing written; the picture tab with a file
// picture, an empty delete and a cancelled gallery.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "page_sheet_support.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark_word.h"
#include "pages/buttons/screenbutton.h"
#include "pages/galleries.h"
#include "pages/single_state_page.h"

namespace kv::pages {
namespace {

using namespace test;
using W = CMark_Word;

// Pairs the caption expected on an opened sheet, also used as the trace label, with the command
// that inserts its part, so one test body can serve both sheets.
struct SheetKind {
  const char* caption;
  int command;
};
constexpr SheetKind kSingleStateSheets[] = {{"画面按钮", 53044}, {"功能按钮", 53045}};

class SingleLabelPage : public ::testing::Test, public PageSheets {};

TEST_F(SingleLabelPage, TheTextReachesItsLinesAndComesBack) {
  for (const SheetKind& k : kSingleStateSheets) {
    SCOPED_TRACE(k.caption);
    vx::VxUnit* part = Insert(k.command);
    ASSERT_NE(part, nullptr);
    // Taken before the sheet opens, so that the comparison after it closes sees just this round's
    // messages and not those of the previous sheet kind.
    const size_t seen = MessageCount();
    // Lives outside the callback because the stored colour is compared with it after the sheet has
    // closed.
    int32_t red = 0;
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      EXPECT_EQ(sheet.Caption(), k.caption);
      // An ASSERT inside the callback leaves the callback alone, not the test. It still keeps the
      // page lookups below from running on a sheet of another shape.
      ASSERT_EQ(sheet.PageCount(), 4);
      W* m = PageOf<W>(sheet, 1);
      auto* g = PageOf<SingleStatePage>(sheet, 0);
      ASSERT_NE(m, nullptr);
      ASSERT_NE(g, nullptr);
      ASSERT_NE(g->Part(), nullptr);
      EXPECT_EQ(m->Tab(), 0);
      m->SetItemText(W::kIdText, "返回");
      m->SetItemColor(W::kIdColor, 0xFF0000);
      // Pending Qt events run before the colour is read back. What the control then reports, not
      // the literal set above, is the value expected later on the page and in the stored line.
      QCoreApplication::processEvents();
      red = int32_t(m->ItemColor(W::kIdColor));
      m->SetItemText(W::kIdSpacing, "5");
      m->SetItemText(W::kIdMargin, "2");
      m->Click(W::kIdBold);
      m->Click(W::kIdStrike);
      // The index and the drawn value differ by one: position 3 is stored as "3" in entry 31,
      // while the drawn text's textalign reads 4.
      m->Click(W::kPositionIds[3]);
      // The picture tab shows its own values; the text tab's come back.
      m->SelectTab(2);
      EXPECT_EQ(m->Tab(), 2);
      EXPECT_EQ(m->ItemText(W::kIdText), "");
      EXPECT_EQ(m->ItemText(W::kIdSpacing), "0");
      m->SelectTab(0);
      EXPECT_EQ(m->ItemText(W::kIdText), "返回");
      EXPECT_EQ(int32_t(m->ItemColor(W::kIdColor)), red);
      EXPECT_EQ(m->ItemText(W::kIdSpacing), "5");
      // This is the general page's own part, read before OK is clicked, so these checks cover the
      // immediate drawing and not the stored lines.
      vx::VxUnit& shown = *g->Part();
      EXPECT_EQ(Property(shown, u"SHAPE0.txt1.text"), u"返回");
      EXPECT_EQ(Property(shown, u"SHAPE0.txt1.textalign"), u"4");
      EXPECT_EQ(Property(shown, u"SHAPE0.txt1.wordinterval"), u"5");
      EXPECT_EQ(Property(shown, u"SHAPE0.txt1.border"), u"2") << "the margin is the text's border";
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    const std::vector<std::string> lines = Lines(*Placed());
    // Guards the fixed indexes below; the list counts from 0.
    ASSERT_EQ(lines.size(), 70u);
    // The page's edit works in UTF-8 but the line is stored in GBK, so the expected text is
    // converted: two characters, six bytes in the edit and four in the line.
    EXPECT_EQ(lines[27], gbk::FromUtf8("返回"));
    EXPECT_EQ(lines[28], std::to_string(red));
    EXPECT_EQ(lines[30], "5");
    EXPECT_EQ(lines[31], "3");
    EXPECT_EQ(lines[33], "2");
    EXPECT_EQ(lines[34], "9");  // bold and strike-through
    EXPECT_EQ(Property(*Placed(), u"SHAPE0.txt1.text"), u"返回");

    // Reopens the placed part to show that the controls are filled from the stored lines.
    // Underline was never clicked, so its 0 shows that the style flags are told apart.
    ASSERT_TRUE(Edit(Placed(), [&](ui::PropertySheet& sheet) {
      W& m = *PageOf<W>(sheet, 1);
      EXPECT_EQ(m.ItemText(W::kIdText), "返回");
      EXPECT_EQ(m.ItemText(W::kIdSpacing), "5");
      EXPECT_EQ(m.ItemText(W::kIdMargin), "2");
      EXPECT_EQ(m.ItemCheck(W::kIdStrike), 1);
      EXPECT_EQ(m.ItemCheck(W::kIdUnderline), 0);
      EXPECT_EQ(m.ItemCheck(W::kPositionIds[3]), 1);
    }));
  }
}

// The screen button checks the label text before the addresses, the function button after
// them; either way a refusal writes nothing.
TEST_F(SingleLabelPage, RefusedTextsWriteNothing) {
  // Each character takes three bytes in UTF-8 and two in GBK, so the 1000 characters are 3000
  // bytes in the edit and 2000 in the stored line.
  const std::string longText = [] {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "返";
    return text;
  }();
  const struct {
    const char* name;
    int command;
    std::string text;
    bool controlBit;  // the advanced page's control bit ticked with no address
    // The exact boxes expected, in order. With two faults present just one is listed, since the
    // first refusal ends the checks.
    std::vector<std::string> messages;
    // Independent of the messages: a typed "<" or double quote brings up a box, yet OK still
    // closes the sheet.
    bool closes;
  } cases[] = {
      {"line break", 53044, "A\r\nB", false, {"标识页面-文本不能含有回车换行!"}, false},
      {"line break before an empty control bit", 53044, "A\r\nB", true, {"标识页面-文本不能含有回车换行!"}, false},
      {"empty control bit before a line break", 53045, "A\r\nB", true, {"高级页面-控制位地址不能为空"}, false},
      {"less-than typed", 53045, "A<B", false, {"不能输入非法字符:小于号(<)和双引号(\") "}, true},
      {"double quote typed", 53044, "A\"B", false, {"不能输入非法字符:小于号(<)和双引号(\") "}, true},
      {"2000 bytes of GBK", 53044, longText, false, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vx::VxUnit* part = Insert(c.command);
    ASSERT_NE(part, nullptr);
    // The whole description is kept, so a refusal that altered anything in it would show, not just
    // a change of the label.
    const std::u16string before = part->Description();
    const size_t seen = MessageCount();
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      W& m = *PageOf<W>(sheet, 1);
      if (c.controlBit) PageOf<CHighpage>(sheet, 2)->Click(CHighpage::kIdTouchByBit);
      m.SetItemText(W::kIdText, c.text);
      sheet.Click(ui::kIdOk);
      EXPECT_EQ(sheet.InModalLoop(), !c.closes);
      // The function button reaches the address check first and moves the focus to the empty edit.
      // The screen button has already stopped at the label, so no focus is checked for it.
      if (c.command == 53045 && c.controlBit) {
        EXPECT_EQ(PageOf<CHighpage>(sheet, 2)->FocusedItem(), CHighpage::kIdControlBit);
      }
    }));
    EXPECT_EQ(MessagesFrom(seen), c.messages);
    if (!c.closes) {
      EXPECT_EQ(part->Description(), before) << "nothing written";
      continue;
    }
    const std::string stored = Lines(*Placed())[27];
    // The label is cut, not refused: "A<B" and "A\"B" both have the character at index 1, which
    // leaves "A". The long text has neither and must be stored whole.
    if (c.text.find_first_of("<\"") != std::string::npos) {
      EXPECT_EQ(stored, "A") << "cut before the character";
    }
    else
      EXPECT_EQ(stored, gbk::FromUtf8(c.text));
  }
}

TEST_F(SingleLabelPage, HidingTheScreenButtonLabelsIt) {
  vx::VxUnit* part = Insert(53044);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    W& m = *PageOf<W>(sheet, 1);
    CScreenbutton& g = *PageOf<CScreenbutton>(sheet, 0);
    // A click on the general page changes the label page's edit. The text is then followed from
    // that edit to the drawn part and, after OK, to the stored line.
    g.Click(CScreenbutton::kIdHidden);
    EXPECT_EQ(m.ItemText(W::kIdText), CScreenbutton::kHiddenText);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.text"), u"控件隐藏");
    sheet.Click(ui::kIdOk);
  }));
  EXPECT_EQ(Lines(*Placed())[27], gbk::FromUtf8(CScreenbutton::kHiddenText));
}

TEST_F(SingleLabelPage, APictureTabOfOneState) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  const std::string file = (e_.files.path() / "back.bmp").string();
  ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
  // Stays false throughout, so the gallery callback answers as if the user had cancelled.
  bool galleryAnswer = false;
  SetPictureGallery([&](QWidget*) { return galleryAnswer; });
  for (const SheetKind& k : kSingleStateSheets) {
    SCOPED_TRACE(k.caption);
    vx::VxUnit* part = Insert(k.command);
    ASSERT_NE(part, nullptr);
    // A marker text: choosing and deleting pictures must leave the user's clipboard as it was,
    // which is checked after the sheet closes.
    vx::CopyTextToClipboard(u"the user's");
    const size_t seen = MessageCount();
    std::vector<std::string> emptyDelete;
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      W& m = *PageOf<W>(sheet, 1);
      auto& g = *PageOf<SingleStatePage>(sheet, 0);
      m.SelectTab(2);
      ASSERT_EQ(m.Tab(), 2);
      // Deletes a picture the new part may already show. The condition matters: a delete on an
      // empty preview brings up a box, and exactly one is expected from the deliberate empty
      // delete below.
      if (m.PicturePreview(0).ActiveSheet()->UnitCount() > 0) m.Click(W::kIdDeletePicture);
      EXPECT_EQ(Property(*g.Part(), u"SHAPE0.PICTURE.width"), u"<none>");
      m.Click(W::kIdDeletePicture);
      // Collected at once, so that messages from the later gallery and file steps cannot mix into
      // the comparison.
      emptyDelete = MessagesFrom(seen);
      // A cancelled gallery changes nothing.
      ASSERT_TRUE(m.Click(W::kIdGallery));
      m.Click(W::kIdChoosePicture);
      EXPECT_EQ(m.PicturePreview(0).ActiveSheet()->UnitCount(), 0);
      // A file picture, fitted to the part.
      ASSERT_TRUE(m.Click(W::kIdFile));
      // A click toggles the box, so it is clicked only when off; otherwise a box already ticked
      // would be cleared.
      if (m.ItemCheck(W::kIdFit) == 0) m.Click(W::kIdFit);
      // The answer has to be queued before the click, because the click is what asks for the file.
      e_.answers.QueueFiles({file});
      m.Click(W::kIdChoosePicture);
      ASSERT_EQ(m.PicturePreview(0).ActiveSheet()->UnitCount(), 1);
      vx::VxUnit& shown = *g.Part();
      EXPECT_EQ(Property(shown, u"SHAPE0.PICTURE.pattern"), u"254");
      EXPECT_EQ(Property(shown, u"SHAPE0.PICTURE.left"), Property(shown, u"SHAPE0.rc2.left"));
      // The function button's fitted picture takes rc1's size, the screen button's rc2's.
      const char16_t* size = k.command == 53045 ? u"SHAPE0.rc1.width" : u"SHAPE0.rc2.width";
      EXPECT_EQ(Property(shown, u"SHAPE0.PICTURE.width"), Property(shown, size));
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    EXPECT_EQ(emptyDelete, std::vector<std::string>{"没有选择任何图片，删除无效!"});
    EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"the user's"));
    const std::vector<std::string> lines = Lines(*Placed());
    EXPECT_EQ(lines[37], "1");  // from a file
    EXPECT_EQ(lines[38], "1");  // fitted
    EXPECT_EQ(Property(*Placed(), u"SHAPE0.PICTURE.pattern"), u"254");
    EXPECT_NE(Property(*Placed(), u"SHAPE1.rc1.width"), u"<none>") << "state 1 stays in the part";
  }
  // The installed callback refers to a local variable of this test, so it is replaced before that
  // variable goes away.
  SetPictureGallery({});
}

}  // namespace
}  // namespace kv::pages
