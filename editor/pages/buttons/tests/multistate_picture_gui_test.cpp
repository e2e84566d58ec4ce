// The picture page "图片" of the multi-state sheets through the real main frame and view:
// it puts a gallery picture or a picture file into its owner page's current state, placed
// on the position grid with the margin or fitted over the state's rc2, keeps a preview
// sheet per state, and the owner page writes the picture records on OK.
#include <gtest/gtest.h>

#include <cmath>

#include <QCoreApplication>
#include <QImage>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "pages/buttons/polymorphism_button.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "pages/buttons/polymorphism_picture.h"
#include "pages/galleries.h"
#include "pages/two_state_page.h"
#include "parts/property_path.h"
#include "page_sheet_support.h"
#include "pages/picture_file.h"
#include "platform/ui/grid.h"

namespace kv::pages {
namespace {

using namespace test;
using ML = CPolymorphismLamp;
using MP = CPolymorphismPicture;

constexpr size_t PictureLine(int state, int field) { return size_t(234 + 5 * state + field); }

class MultiStatePicturePage : public ::testing::Test, public PageSheets {
 protected:
  void SetUp() override {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    file_ = (pictures_.path() / "lamp.on.bmp").string();
    ASSERT_TRUE(image.save(QString::fromStdString(file_), "BMP"));
  }
  void TearDown() override { SetPictureGallery({}); }
  static ui::Grid& States(MP& p) { return *p.ItemAs<ui::Grid>(MP::kIdStates); }
  static void Leave(ui::Dialog& page, int edit, const std::string& text) {
    page.SetItemText(edit, text);
    page.SendCommand(edit, ui::Notify::KillFocus);
  }
  static void Fit(MP& p, bool on) {
    if ((p.ItemCheck(MP::kIdFit) != 0) != on) p.Click(MP::kIdFit);
  }
  // The picture's box and the box it should have against the state's rc2.
  static std::array<double, 4> PictureBox(vx::VxUnit& part, int state) {
    const std::string p = "SHAPE" + std::to_string(state) + ".PICTURE.";
    return {PathNumber(part, p + "left"), PathNumber(part, p + "top"), PathNumber(part, p + "width"),
            PathNumber(part, p + "height")};
  }
  static std::array<double, 4> Rc2(vx::VxUnit& part, int state) {
    const std::string p = "SHAPE" + std::to_string(state) + ".rc2.";
    return {PathNumber(part, p + "left"), PathNumber(part, p + "top"), PathNumber(part, p + "width"),
            PathNumber(part, p + "height")};
  }
  // Boxes read back through the engine's texts: alike to a thousandth.
  static bool Alike(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    for (size_t i = 0; i < 4; ++i)
      if (std::abs(a[i] - b[i]) > 1e-3) return false;
    return true;
  }
  static std::array<double, 4> OnGrid(vx::VxUnit& part, int state, int position, int margin) {
    const auto [x, y, w, h] = Rc2(part, state);
    const PicturePlace p = PlacePicture(position, margin, x, y, w, h);
    return {p.left, p.top, kPictureWidth, kPictureHeight};
  }

  std::string file_;
};

TEST_F(MultiStatePicturePage, AFilePictureGoesToItsStateThePreviewAndTheLines) {
  vx::VxUnit* lamp = Insert(53047, {{522, "4"}});
  ASSERT_NE(lamp, nullptr);
  const std::string oneName = Lines(*lamp)[PictureLine(1, 4)];
  vx::CopyTextToClipboard(u"the user's");
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    MP* picture = PageOf<MP>(sheet, 2);
    ASSERT_NE(picture, nullptr);
    MP& p = *picture;
    ASSERT_EQ(States(p).Rows(), 5);
    EXPECT_EQ(States(p).TextMatrix(0, 1), "位图");
    // A click on a row shows that state in every page.
    States(p).ClickCell(MP::RowOf(2), 0);
    EXPECT_EQ(l.CurrentState(), 2);
    EXPECT_EQ(p.Pictures().ActiveSheetIndex(), 2);
    Leave(p, MP::kIdMargin, "5");
    Fit(p, false);
    p.Click(MP::kPositionIds[8]);
    ASSERT_TRUE(p.Click(MP::kIdFile));
    e_.answers.QueueFiles({file_});
    p.Click(MP::kIdChoose);
    // The row shows the name up to its first dot, the field the whole name.
    EXPECT_EQ(States(p).TextMatrix(MP::RowOf(2), 1), "lamp");
    EXPECT_EQ(p.ItemText(MP::kIdName), "lamp.on.bmp");
    ASSERT_EQ(p.Pictures().ActiveSheet()->UnitCount(), 1);
    vx::VxUnit& part = *l.Part();
    EXPECT_EQ(Property(part, u"SHAPE2.PICTURE.pattern"), u"254");
    EXPECT_PRED2(Alike, PictureBox(part, 2), OnGrid(part, 2, 8, 5));
    EXPECT_NE(Property(part, u"SHAPE1.PICTURE.pattern"), u"254") << "another state keeps its own";
    EXPECT_EQ(Property(part, u"SHAPE2.Visible"), Property(part, u"true"));
    // Fitted, the picture covers rc2; the position is stored but moves nothing.
    Fit(p, true);
    EXPECT_PRED2(Alike, PictureBox(part, 2), Rc2(part, 2));
    p.Click(MP::kPositionIds[4]);
    EXPECT_PRED2(Alike, PictureBox(part, 2), Rc2(part, 2));
    Fit(p, false);
    EXPECT_PRED2(Alike, PictureBox(*l.Part(), 2), OnGrid(*l.Part(), 2, 4, 5));
    // Another state shows its own record and sheet: its picture, deleted, goes from both.
    States(p).ClickCell(MP::RowOf(1), 0);
    EXPECT_EQ(p.ItemText(MP::kIdName), gbk::ToUtf8(oneName));
    EXPECT_EQ(p.Pictures().ActiveSheet()->UnitCount(), 1);
    p.Click(MP::kIdDelete);
    EXPECT_EQ(p.ItemText(MP::kIdName), "");
    EXPECT_EQ(p.Pictures().ActiveSheet()->UnitCount(), 0);
    EXPECT_EQ(Property(*l.Part(), u"SHAPE1.PICTURE.pattern"), u"<none>");
    EXPECT_NE(Property(*l.Part(), u"SHAPE1.txt1.width"), u"<none>") << "state 1 keeps its text";
    EXPECT_EQ(Property(*l.Part(), u"SHAPE2.PICTURE.pattern"), u"254");
    l.SetItemText(ML::kIdWatchAddress, "LW3");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"the user's"));
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, lamp);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 550u);
  EXPECT_EQ((std::vector<std::string>{lines[PictureLine(2, 0)], lines[PictureLine(2, 1)], lines[PictureLine(2, 2)],
                                      lines[PictureLine(2, 3)], lines[PictureLine(2, 4)]}),
            (std::vector<std::string>{"5", "1", "0", "4", "lamp.on.bmp"}));
  EXPECT_EQ(lines[PictureLine(1, 4)], "");
  EXPECT_EQ(Property(*placed, u"SHAPE2.PICTURE.pattern"), u"254");
  EXPECT_EQ(Property(*placed, u"SHAPE1.PICTURE.pattern"), u"<none>");

  // Reopened: the whole name in the row and the field, the picture in state 2's sheet.
  ASSERT_TRUE(Edit(placed, [&](ui::PropertySheet& sheet) {
    MP& p = *PageOf<MP>(sheet, 2);
    EXPECT_EQ(States(p).TextMatrix(MP::RowOf(2), 1), "lamp.on.bmp");
    States(p).ClickCell(MP::RowOf(2), 0);
    EXPECT_EQ(p.ItemText(MP::kIdName), "lamp.on.bmp");
    EXPECT_EQ(p.ItemText(MP::kIdMargin), "5");
    EXPECT_EQ(p.ItemCheck(MP::kIdFile), 1);
    EXPECT_EQ(p.ItemCheck(MP::kPositionIds[4]), 1);
    EXPECT_EQ(p.ItemCheck(MP::kPositionIds[8]), 0);
    EXPECT_EQ(p.Pictures().ActiveSheet()->UnitCount(), 1);
    // Deleted, the state has no picture; Cancel keeps the part as it was.
    p.Click(MP::kIdDelete);
    EXPECT_EQ(Property(*PageOf<ML>(sheet, 0)->Part(), u"SHAPE2.PICTURE.pattern"), u"<none>");
    EXPECT_EQ(States(p).TextMatrix(MP::RowOf(2), 1), "");
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Placed(), placed);
  EXPECT_EQ(Property(*placed, u"SHAPE2.PICTURE.pattern"), u"254");
}

TEST_F(MultiStatePicturePage, RefusedMarginsAndAnEmptyDelete) {
  vx::VxUnit* button = Insert(53048, {{522, "5"}});
  ASSERT_NE(button, nullptr);
  const std::string margin = "请输入0到30的整数：\n\n图片页面-边距";
  ASSERT_TRUE(Edit(button, [&](ui::PropertySheet& sheet) {
    auto& b = *PageOf<CPolymorphismButton>(sheet, 0);
    MP& p = *PageOf<MP>(sheet, 2);
    States(p).ClickCell(MP::RowOf(3), 0);
    ASSERT_EQ(b.CurrentState(), 3);
    Leave(p, MP::kIdMargin, "7");
    struct Case {
      const char* name;
      const char* text;
    };
    for (const Case& c : {Case{"above 30", "31"}, Case{"negative", "-1"}, Case{"letters", "3x"}, Case{"empty", ""}}) {
      const size_t seen = MessageCount();
      Leave(p, MP::kIdMargin, c.text);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{margin}) << c.name;
      EXPECT_EQ(p.ItemText(MP::kIdMargin), "0") << c.name;
      EXPECT_EQ(StatePictureTable[3].margin, 7) << c.name << ": the record keeps its margin";
    }
    size_t seen = MessageCount();
    Leave(p, MP::kIdMargin, "30");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    EXPECT_EQ(StatePictureTable[3].margin, 30);
    // The state's picture deleted, a second delete finds none.
    if (p.Pictures().ActiveSheet()->UnitCount() > 0) p.Click(MP::kIdDelete);
    seen = MessageCount();
    p.Click(MP::kIdDelete);
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"状态3没有图片，删除无效!"});
    // A cancelled file dialog stores the source and changes nothing else.
    ASSERT_TRUE(p.Click(MP::kIdFile));
    e_.answers.QueueCancel();
    p.Click(MP::kIdChoose);
    EXPECT_EQ(p.Pictures().ActiveSheet()->UnitCount(), 0);
    // A file that is no picture is refused and changes nothing.
    const std::string bad = (pictures_.path() / "bad.jpg").string();
    kv::test::WriteFile(bad, "no picture");
    seen = MessageCount();
    e_.answers.QueueFiles({bad});
    p.Click(MP::kIdChoose);
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{kUnreadablePictureText});
    EXPECT_EQ(p.ItemText(MP::kIdName), "");
    EXPECT_EQ(p.Pictures().ActiveSheet()->UnitCount(), 0);
    b.SetItemText(CPolymorphismButton::kIdWriteAddress, "LW1");
    b.SetItemText(CPolymorphismButton::kIdWatchAddress, "LW1");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 570u);
  EXPECT_EQ(lines[PictureLine(3, 0)], "30");
  EXPECT_EQ(lines[PictureLine(3, 1)], "1");
  EXPECT_EQ(lines[PictureLine(3, 4)], "");
}

// A gallery picture in state 1 stays in its state when an outline from the appearance
// gallery replaces the part.
TEST_F(MultiStatePicturePage, AGalleryPictureOutlivesANewOutline) {
  vx::VxControl gallery;
  gallery.Run(u"");
  vx::VxUnit* star = vx::VxCreateUnit(*gallery.Document(), gallery.ActiveSheet(), u"Rect", 0, 0, 30, 30);
  ASSERT_NE(star, nullptr);
  star->SetName(u"星");
  parts::SetPropertyByPath(*star, "backColor", int32_t{0x123456});
  SetPictureGallery([&](QWidget*) {
    gallery.ActiveSheet()->ClearSelection();
    gallery.ActiveSheet()->Select(star);
    gallery.CopyToClipboard();
    return true;
  });
  TemplateGallery outline(e_.program.path(), 15);
  ASSERT_TRUE(outline.Loaded());
  outline.answer = true;
  vx::VxUnit* lamp = Insert(53047, {{522, "3"}});
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    MP& p = *PageOf<MP>(sheet, 2);
    States(p).ClickCell(MP::RowOf(1), 0);
    ASSERT_TRUE(p.Click(MP::kIdGallery));
    Fit(p, true);
    p.Click(MP::kIdChoose);
    EXPECT_EQ(States(p).TextMatrix(MP::RowOf(1), 1), "星");
    EXPECT_EQ(p.ItemText(MP::kIdName), "星");
    EXPECT_PRED2(Alike, PictureBox(*l.Part(), 1), Rc2(*l.Part(), 1));
    l.SetItemText(ML::kIdState, "0");
    l.Click(ML::kIdAppearance);
    vx::VxUnit& part = *l.Part();
    EXPECT_PRED2(Alike, PictureBox(part, 1), Rc2(part, 1));
    EXPECT_EQ(Property(part, u"SHAPE1.PICTURE.backColor"), u"1193046");
    EXPECT_NE(Property(part, u"SHAPE0.PICTURE.backColor"), u"1193046");
    EXPECT_EQ(Property(part, u"SHAPE0.Visible"), Property(part, u"true"));
    EXPECT_EQ(p.Pictures().ActiveSheetIndex(), 0);
    l.SetItemText(ML::kIdWatchAddress, "LW3");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[PictureLine(1, 4)], gbk::FromUtf8("星"));
  EXPECT_EQ(lines[PictureLine(1, 1)], "0");
  EXPECT_EQ(lines[PictureLine(1, 2)], "1");
  EXPECT_EQ(Property(*Placed(), u"SHAPE1.PICTURE.backColor"), u"1193046");
}

}  // namespace
}  // namespace kv::pages
