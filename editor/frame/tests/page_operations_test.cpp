// The frame's operations on all pages: borders laid out from the screen records, the
// background rectangle for screen pictures and its removal, helper and history clean-up.
#include "editor/frame/page_operations.h"

#include <gtest/gtest.h>

#include <memory>

#include "border/screen_border.h"
#include "engine/api/document.h"
#include "engine/api/model.h"

namespace kv {
namespace {

// Each test starts with two sheets whose screen records and borders agree at 801 x 481. Sheet i
// belongs to record i, so a test can disturb one side and watch the page operation bring the two
// together again.
class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      vx::VxSheet* sheet = doc_->AddSheet(nullptr);
      screens_->at(size_t(i)).width = 801;
      screens_->at(size_t(i)).height = 481;
      // The colours differ by one, 0x123456 and 0x123457, so a page painted from the other page's
      // record is caught.
      screens_->at(size_t(i)).backColor = 0x123456 + i;
      doc_->SetActiveSheetIndex(i);
      view::AddScreenBorder(*doc_, *sheet, 801, 481);
    }
    doc_->SetActiveSheetIndex(0);
  }
  vx::VxUnit* Add(int sheet, const char16_t* name, int32_t id) {
    vx::VxUnit* u = vx::VxCreateUnit(*doc_, doc_->GetSheet(sheet), u"rect", 5, 5, 10, 10);
    u->SetName(name);
    u->put_Id(id);
    return u;
  }
  static double Left(const vx::VxUnit* u) {
    double v = 0;
    u->get_Left(v);
    return v;
  }
  static bool Visible(const vx::VxUnit* u) {
    bool v = false;
    u->get_Visible(v);
    return v;
  }
  vx::VxUnit* Unit(int sheet, const char16_t* name) { return doc_->GetSheet(sheet)->UnitByName(name); }

  std::unique_ptr<vx::VxDocument> doc_ = std::make_unique<vx::VxDocument>(true);
  std::unique_ptr<project::ScreenTable> screens_ = std::make_unique<project::ScreenTable>();
};

TEST_F(Pages, ScreenPicturesAndBackToEditing) {
  vx::VxUnit* part = Add(1, u"BB0000", 3);
  part->put_Visible(0);  // hidden by a state preview
  PreparePagesForImage(*doc_, *screens_);
  for (int i = 0; i < 2; ++i) {
    auto* road = dynamic_cast<vx::VxShape*>(Unit(i, u"road"));
    ASSERT_NE(road, nullptr);
    // The road has to be unit 0, ahead of the borders in the sheet's order.
    EXPECT_EQ(doc_->GetSheet(i)->UnitAt(0), road);
    EXPECT_EQ(road->BackColor(), 0x123456 + i);
    EXPECT_EQ(road->LineColor(), 0x123456 + i);
    EXPECT_EQ(road->FrontColor(), 0x123456 + i);
    EXPECT_FALSE(Visible(Unit(i, u"Lock1")));
    EXPECT_FALSE(Visible(Unit(i, u"Lock4")));
  }
  PreparePagesForImage(*doc_, *screens_);  // a second time adds no second road
  // Four borders and one road make five on sheet 0; sheet 1 also holds BB0000.
  EXPECT_EQ(doc_->GetSheet(0)->UnitCount(), 5);

  Add(0, u"helper", kHelperUnitId);
  // Both units carry the helper id, so the id alone does not decide: "helper" goes, while the
  // border-like name keeps this one.
  Add(0, u"myLOCK2", kHelperUnitId);  // the name holds "lock2" once lower-cased
  doc_->SetActiveSheetIndex(1);
  RestorePagesForEditing(*doc_);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Unit(i, u"road"), nullptr);
    EXPECT_TRUE(Visible(Unit(i, u"Lock2")));
    EXPECT_EQ(doc_->GetSheet(i)->UnitAt(0), Unit(i, u"Lock4"));
  }
  EXPECT_EQ(Unit(0, u"helper"), nullptr);
  EXPECT_NE(Unit(0, u"myLOCK2"), nullptr);
  EXPECT_TRUE(Visible(part));
  EXPECT_EQ(doc_->ActiveSheet(), doc_->GetSheet(1));
}

TEST_F(Pages, BordersFollowTheScreenRecordAndPagesInOrderStayUnchanged) {
  // Sheet 0 has its borders disturbed under an unchanged record, and sheet 1 gets a new record
  // under unchanged borders. One layout call has to settle both.
  Unit(0, u"Lock1")->put_Left(5);
  Unit(0, u"Lock3")->put_Visible(0);
  screens_->at(1).width = 401;
  screens_->at(1).height = 301;
  LayoutPageBorders(*doc_, *screens_);
  EXPECT_EQ(Left(Unit(0, u"Lock1")), 801);  // right of the page
  EXPECT_TRUE(Visible(Unit(0, u"Lock3")));
  EXPECT_EQ(Left(Unit(1, u"Lock4")), 401);
  double top = 0;
  Unit(1, u"Lock2")->get_Top(top);  // below the page
  EXPECT_EQ(top, 301);

  // With the flag cleared, only the second layout could set it again. Borders already in place
  // must not be written, or merely laying out the pages would mark the document as changed.
  doc_->ClearModified();
  LayoutPageBorders(*doc_, *screens_);
  EXPECT_FALSE(doc_->IsModified());
}

TEST_F(Pages, HistoryPartsGoFromEverySheet) {
  for (int sheet : {0, 1}) {
    Add(sheet, u"HD", 77);
    Add(sheet, u"BB", 3);
    Add(sheet, u"HT", 80);
  }
  DeleteHistoryParts(*doc_);
  for (int sheet : {0, 1}) {
    EXPECT_EQ(Unit(sheet, u"HD"), nullptr);
    EXPECT_EQ(Unit(sheet, u"HT"), nullptr);
    EXPECT_NE(Unit(sheet, u"BB"), nullptr);
  }
  // SetUp ended on sheet 0, yet sheet 1 is active now, so a caller cannot count on finding its
  // former sheet active.
  EXPECT_EQ(doc_->ActiveSheet(), doc_->GetSheet(1));
}

TEST_F(Pages, FindingPagesByItemText) {
  doc_->GetSheet(1)->SetName(u"画面");
  EXPECT_EQ(FindPageIndex(*doc_, "001:画面"), 1);
  // Index and name must both fit: sheet 0 exists but has another name, so the answer is -1 and not
  // the page that does have the name.
  EXPECT_EQ(FindPageIndex(*doc_, "000:画面"), -1);
  EXPECT_EQ(FindPageIndex(*doc_, ""), -1);
  EXPECT_EQ(FindPageNamed(*doc_, "画面"), 1);
  EXPECT_EQ(FindPageNamed(*doc_, "none"), -1);
}

}  // namespace
}  // namespace kv
