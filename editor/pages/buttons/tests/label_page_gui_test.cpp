// The two-state label page "标示" in the bit button's sheet: entries refused or corrected
// as the user types them, the values reaching their lines through the general page's OK,
// and each change drawn at once into the general page's preview.
#include <gtest/gtest.h>

#include <QImage>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/bitbutton.h"
#include "pages/buttons/mark.h"
#include "page_sheet_support.h"
#include "pages/galleries.h"
#include "parts/default_record.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {
namespace {

using namespace test;
using M = CMark;

// Works the label page, page 1 of the sheet, together with the general page, page 0, whose Part()
// is the preview part that changes are drawn into. Tabs 0 and 1 hold the texts of states 0 and 1,
// tabs 2 and 3 their pictures. Tests read the preview while the sheet is open and the placed
// part's lines after OK. In those lines state 1's font, text and size stand 14 after state 0's
// (26, 27, 32 and 40, 41, 46), while the picture values stand 4 apart (48 to 51 and 52 to 55).
class LabelPage : public ::testing::Test, public PageSheets {
 protected:
  // `changed` pairs a line index with its new text, so {32, "20"} gives state 0 a stored size of
  // 20.
  vx::VxUnit* Button(const std::vector<std::pair<size_t, std::string>>& changed = {}) { return Insert(53042, changed); }
};

TEST_F(LabelPage, EntriesAreCutOrCorrectedAndReachTheirLines) {
  vx::VxUnit* part = Button();
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  size_t seen = MessageCount();
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    CBitbutton& g = *PageOf<CBitbutton>(sheet, 0);
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    ASSERT_EQ(m.Tab(), 0);
    // The text is cut at the refused character, so the C after it goes too.
    m.SetItemText(M::kIdText, "AB<C");
    EXPECT_EQ(m.ItemText(M::kIdText), "AB");
    // Numbers past the limit are brought down to it: 25 becomes 20 for the margin, 16 becomes 15
    // for the spacing.
    m.SetItemText(M::kIdMargin, "25");
    EXPECT_EQ(m.ItemText(M::kIdMargin), "20");
    m.SetItemText(M::kIdSpacing, "16");
    EXPECT_EQ(m.ItemText(M::kIdSpacing), "15");
    // A number is cut at its first non-digit, and correcting the spacing must leave the margin at
    // 20.
    m.SetItemText(M::kIdSpacing, "3x");
    EXPECT_EQ(m.ItemText(M::kIdSpacing), "3");
    EXPECT_EQ(m.ItemText(M::kIdMargin), "20");
    auto* spin = m.ItemAs<ui::SpinButton>(M::kIdSpacingSpin);
    ASSERT_NE(spin, nullptr);
    spin->Step(1);
    EXPECT_EQ(m.ItemText(M::kIdSpacing), "4");
    m.SetItemSel(M::kIdSize, 4);
    m.SendCommand(M::kIdSize, ui::Notify::SelChange);
    // Position buttons count from 0, the alignment from 1: button 4 is stored as 4 in the lines
    // but drawn as textalign 5.
    m.Click(M::kPositionIds[4]);
    // Drawn at once into the preview: centre alignment, no text border on a button.
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.textalign"), u"5");
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.border"), u"0");
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.text"), u"AB");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  // One message only, for the "<": the corrected numbers give none.
  EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"不能输入非法字符:小于号(<)和双引号(\") "});
  const std::vector<std::string> lines = Lines(*Placed());
  // An ASSERT, because the indexes below would run past a shorter list.
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[27], "AB");
  EXPECT_EQ(lines[33], "20");
  EXPECT_EQ(lines[30], "4");
  EXPECT_EQ(lines[31], "4");
  EXPECT_EQ(lines[32], "24");
  EXPECT_EQ(lines[46], before[46]);  // state 1's size
  EXPECT_EQ(lines[41], before[41]);
}

TEST_F(LabelPage, AStoredSizeOffTheListShowsTwelveAndStays) {
  vx::VxUnit* part = Button({{32, "20"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    // 12 is only what the list falls back to on screen; OK must not write it over the stored 20.
    EXPECT_EQ(m.ItemText(M::kIdSize), "12");
    PageOf<CBitbutton>(sheet, 0)->SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    sheet.Click(ui::kIdOk);
  }));
  EXPECT_EQ(Lines(*Placed())[32], "20");
}

// A face of the font list is selected; one it lacks (a project made where other fonts are
// installed) is shown as it is and written back unchanged.
TEST_F(LabelPage, AStoredFaceShowsAsItIsAndStays) {
  for (const char* face : {"Tahoma", "NoSuchFace"}) {
    SCOPED_TRACE(face);
    vx::VxUnit* part = Button({{26, face}});
    ASSERT_NE(part, nullptr);
    const std::string otherState = Lines(*part)[40];
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      CMark& m = *PageOf<CMark>(sheet, 1);
      EXPECT_EQ(m.ItemText(M::kIdFont), face);
      EXPECT_EQ(m.ItemString(M::kIdFont, 0), "宋体") << "the mapped faces first";
      PageOf<CBitbutton>(sheet, 0)->SetItemText(CBitbutton::kIdWriteAddress, "LB1");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    const std::vector<std::string> lines = Lines(*Placed());
    EXPECT_EQ(lines[26], face);
    EXPECT_EQ(lines[40], otherState);
  }
}

TEST_F(LabelPage, ALineBreakInAStateTextRefusesOk) {
  const struct {
    const char* name;
    int tab;
    const char* message;
  } cases[] = {
      {"state 0", 0, "标识页面-状态0文本不能含有回车换行!"},
      {"state 1", 1, "标识页面-状态1文本不能含有回车换行!"},
  };
  for (const auto& c : cases) {
    vx::VxUnit* part = Button();
    ASSERT_NE(part, nullptr);
    const std::u16string before = part->Description();
    const size_t seen = MessageCount();
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      CMark& m = *PageOf<CMark>(sheet, 1);
      PageOf<CBitbutton>(sheet, 0)->SetItemText(CBitbutton::kIdWriteAddress, "LB1");
      m.SelectTab(c.tab);
      // The line break is accepted on entry and refused only at OK, so exactly one message is
      // expected, naming the state.
      m.SetItemText(M::kIdText, "A\r\nB");
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop()) << c.name;
    }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message}) << c.name;
    // The whole description is compared: a refused OK must not write part of the values, the
    // address included.
    EXPECT_EQ(part->Description(), before) << c.name;
  }
}

TEST_F(LabelPage, CopyGivesTheOtherStateTheTextValues) {
  vx::VxUnit* part = Button();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    CBitbutton& g = *PageOf<CBitbutton>(sheet, 0);
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    m.SetItemText(M::kIdText, "ON");
    m.Click(M::kIdBold);
    // Copy goes from the shown tab to the other state and leaves the tab where it is; the preview
    // of state 1 must follow before OK.
    m.Click(M::kIdCopy);
    EXPECT_EQ(m.Tab(), 0);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE1.txt1.text"), u"ON");
    sheet.Click(ui::kIdOk);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[41], "ON");
  EXPECT_EQ(lines[35], "1");
  EXPECT_EQ(lines[34], "1");
}

TEST_F(LabelPage, AStatePictureFromAFileReachesThePreviewAndGoesAgain) {
  vx::VxUnit* part = Button();
  ASSERT_NE(part, nullptr);
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  const std::string file = (pictures_.path() / "lamp.bmp").string();
  ASSERT_TRUE(image.save(QString::fromStdString(file), "BMP"));
  // Choosing a picture must leave the user's clipboard as it was; the text is read back after OK.
  vx::CopyTextToClipboard(u"the user's");
  size_t seen = 0;
  std::vector<std::string> emptyDelete, emptyCopy;
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    CBitbutton& g = *PageOf<CBitbutton>(sheet, 0);
    m.SelectTab(3);
    ASSERT_EQ(m.Tab(), 3);
    // State 1 of the template has a picture: the preview shows it.
    EXPECT_EQ(m.PicturePreview(1).ActiveSheet()->UnitCount(), 1);
    m.Click(M::kIdDeletePicture);
    // Deleting empties the page's small preview and the part in the general page, which also turns
    // to state 1 so that the change is seen.
    EXPECT_EQ(m.PicturePreview(1).ActiveSheet()->UnitCount(), 0);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE1.PICTURE.width"), u"<none>");
    EXPECT_EQ(g.State(), 1);
    ASSERT_TRUE(m.Click(M::kIdFile));
    m.Click(M::kPositionIds[8]);
    // A click toggles the box, so it is clicked only when checked. The picture must be unfitted
    // for position 8 to decide its place.
    if (m.ItemCheck(M::kIdFit) != 0) m.Click(M::kIdFit);
    // Counting starts here, with state 1 already empty, so that exactly the refusals of the second
    // delete and of the copy are collected.
    seen = MessageCount();
    m.Click(M::kIdDeletePicture);
    m.Click(M::kIdCopy);
    emptyDelete = MessagesFrom(seen);
    // The file answer has to be queued before the click that asks for it.
    e_.answers.QueueFiles({file});
    m.Click(M::kIdChoosePicture);
    ASSERT_EQ(m.PicturePreview(1).ActiveSheet()->UnitCount(), 1);
    vx::VxUnit& shown = *g.Part();
    EXPECT_EQ(Property(shown, u"SHAPE1.PICTURE.pattern"), u"254");
    // The expected corner is worked out from state 1's own rc2 for position 8, then compared with
    // a small tolerance because the values are doubles.
    const PicturePlace p = PlacePicture(8, 0, PathNumber(shown, "SHAPE1.rc2.left"), PathNumber(shown, "SHAPE1.rc2.top"),
                                        PathNumber(shown, "SHAPE1.rc2.width"), PathNumber(shown, "SHAPE1.rc2.height"));
    EXPECT_NEAR(PathNumber(shown, "SHAPE1.PICTURE.left"), p.left, 1e-9);
    EXPECT_NEAR(PathNumber(shown, "SHAPE1.PICTURE.top"), p.top, 1e-9);
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    sheet.Click(ui::kIdOk);
  }));
  EXPECT_EQ(emptyDelete, (std::vector<std::string>{"状态1没有选择任何图片，删除无效!", "没有选择图片，复制无效!"}));
  EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"the user's"));
  const std::vector<std::string> lines = Lines(*Placed());
  // The copy without a picture took the source, fit and position to state 0 all the same.
  EXPECT_EQ((std::vector<std::string>{lines[48], lines[49], lines[51]}), (std::vector<std::string>{"1", "0", "8"}));
  EXPECT_EQ((std::vector<std::string>{lines[52], lines[53], lines[55]}), (std::vector<std::string>{"1", "0", "8"}));
  EXPECT_EQ(Property(*Placed(), u"SHAPE1.PICTURE.pattern"), u"254");
}

TEST_F(LabelPage, AGalleryPictureGoesIntoItsStateAndACancelChangesNothing) {
  vx::VxControl gallery;
  gallery.Run(u"");
  vx::VxUnit* chosen = vx::VxCreateUnit(*gallery.Document(), gallery.ActiveSheet(), u"rect", 0, 0, 20, 20);
  ASSERT_NE(chosen, nullptr);
  bool answer = false;
  // The picture is copied to the clipboard even when the answer is false, so the page has to go by
  // the answer and not by what the clipboard holds.
  SetPictureGallery([&](QWidget*) {
    gallery.ActiveSheet()->ClearSelection();
    gallery.ActiveSheet()->Select(chosen);
    gallery.CopyToClipboard();
    return answer;
  });
  vx::VxUnit* part = Button();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    CBitbutton& g = *PageOf<CBitbutton>(sheet, 0);
    m.SelectTab(2);
    ASSERT_TRUE(m.Click(M::kIdGallery));
    const std::u16string before = Property(*g.Part(), u"SHAPE0.PICTURE.width");
    vx::VxUnit* shown = PreviewPart(m.PicturePreview(0));
    m.Click(M::kIdChoosePicture);  // cancelled
    // The same unit pointer shows that a cancel did not even rebuild the preview.
    EXPECT_EQ(PreviewPart(m.PicturePreview(0)), shown);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.PICTURE.width"), before);
    answer = true;
    if (m.ItemCheck(M::kIdFit) == 0) m.Click(M::kIdFit);
    m.Click(M::kIdChoosePicture);
    vx::VxUnit* picture = PreviewPart(m.PicturePreview(0));
    ASSERT_NE(picture, nullptr);
    double left = 0, top = 0, width = 0;
    picture->get_Left(left);
    picture->get_Top(top);
    picture->get_Width(width);
    EXPECT_EQ(left, kPreviewLeft);
    EXPECT_EQ(top, kPreviewTop);
    // The gallery's rectangle is 20 wide; with fit on it must take the preview's full width.
    EXPECT_EQ(width, kPreviewWidth);
    // Fitted over state 0's rc2.
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.PICTURE.width"), Property(*g.Part(), u"SHAPE0.rc2.width"));
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    sheet.Click(ui::kIdOk);
  }));
  // The callback refers to this test's local gallery and answer, so it must be removed before they
  // go out of scope.
  SetPictureGallery({});
  EXPECT_EQ(Lines(*Placed())[49], "1");
}

TEST_F(LabelPage, APartWithoutStateShapesStaysWhole) {
  vx::VxUnit* part = vx::VxCreateUnit(Doc(), &Screen(), u"rect", 40, 50, 80, 40);
  ASSERT_NE(part, nullptr);
  // Kind 1 and its default record let the bit button's sheet open on a bare rectangle that has no
  // SHAPE0 or SHAPE1.
  part->put_Id(1);
  part->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(1, {&Screen()})));
  const std::vector<std::string> before = Lines(*part);
  // A picture on the clipboard, which a rebuild must not leave beside the part.
  vx::VxControl source;
  source.Run(u"");
  vx::VxUnit* rect = vx::VxCreateUnit(*source.Document(), source.ActiveSheet(), u"rect", 0, 0, 20, 20);
  ASSERT_NE(rect, nullptr);
  source.ActiveSheet()->Select(rect);
  source.CopyToClipboard();
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    CBitbutton& g = *PageOf<CBitbutton>(sheet, 0);
    EXPECT_EQ(m.PicturePreview(0).ActiveSheet()->UnitCount(), 0);
    // The general page's functions are called directly first, then reached through the label
    // page's buttons; neither way may add to or remove the part.
    g.RebuildStatePicture(2, 0, 4, 0);
    g.RemoveStatePicture(3);
    m.SelectTab(3);
    m.Click(M::kIdDeletePicture);
    m.Click(M::kIdCopy);
    m.SetItemText(M::kIdMargin, "7");
    // One unit is the rectangle alone; a picture pasted from the clipboard would make it two.
    EXPECT_EQ(g.Preview().ActiveSheet()->UnitCount(), 1);
    EXPECT_EQ(g.Part()->Name(), part->Name());
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[54], "7");
  EXPECT_EQ(lines[0], before[0]);
}

TEST_F(LabelPage, AStatesPictureIsPlacedAgainstItsOwnShape) {
  vx::VxUnit* part = Button();
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    vx::VxUnit& shown = *PageOf<CBitbutton>(sheet, 0)->Part();
    // State 1's rectangle stands apart from state 0's.
    parts::SetPropertyByPath(shown, "SHAPE1.rc2.left", PathNumber(shown, "SHAPE0.rc2.left") + 10);
    m.SelectTab(3);
    if (m.ItemCheck(M::kIdFit) != 0) m.Click(M::kIdFit);
    m.Click(M::kPositionIds[0]);
    // Position 0 starts at the left edge plus the margin. State 1 was moved 10 to the right of
    // state 0, so a picture placed against state 0's shape would be 10 off.
    EXPECT_EQ(PathNumber(shown, "SHAPE1.PICTURE.left"), PathNumber(shown, "SHAPE1.rc2.left") + m.ItemInt(M::kIdMargin));
  }));
}

TEST_F(LabelPage, ADoubleQuoteIsRefusedLikeALessThan) {
  vx::VxUnit* part = Button();
  ASSERT_NE(part, nullptr);
  const size_t seen = MessageCount();
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    // State 1's tab, so the check on typed text is shown to cover the second state too.
    m.SelectTab(1);
    m.SetItemText(M::kIdText, "ON\"");
    EXPECT_EQ(m.ItemText(M::kIdText), "ON");
    // The focus must be on the text field after the message, so the user can go on typing there.
    EXPECT_EQ(m.FocusedItem(), M::kIdText);
  }));
  EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"不能输入非法字符:小于号(<)和双引号(\") "});
}

}  // namespace
}  // namespace kv::pages
