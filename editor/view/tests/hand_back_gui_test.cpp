// The hand-back of a replaced part in the real frame and view: after OK, a multi-function
// key or a history data display is replaced only by the part that its own sheet's pages
// handed back, never by what an earlier sheet or an earlier project left behind. The key's
// first page here is a small stand-in that hands the key back with a mark, as the key's
// action page does with its finished part.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/window.h"
#include "parts/default_record.h"
#include "platform/ui/modal_loop.h"
#include "view/page_makers.h"
#include "view/sm_view.h"
#include "view/visibility_page.h"
#include "view_support.h"
#include "widgets/new_wizard.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::IdOf;
using test::Lines;

constexpr int kKeyActionDialog = 587;

// The key's first page: on OK, the part handed out to the sheet goes back with the name
// `mark` and line 1 set, unless `handBack` is off.
class HandingBackPage : public CPropPageBase {
 public:
  explicit HandingBackPage(parts::PartPropertyImage& image)
      : CPropPageBase({kKeyActionDialog, "功能", 120, 60, {}}), image_(image) {}
  bool OnApply() override {
    if (handBack && g_pSmView != nullptr)
      if (vx::VxUnit* part = g_pSmView->HandBackBufferPart()) {
        part->SetName(mark);
        image_[1] = "1";
        g_pSmView->HandBackPart(*part);
      }
    return CPropPageBase::OnApply();
  }
  static inline bool handBack = true;
  static inline std::u16string mark = u"KEYBACK";

 private:
  parts::PartPropertyImage& image_;
};

class HandBack : public ::testing::Test {
 protected:
  HandBack() {
    SetPartPageMaker(kKeyActionDialog, [](parts::PartPropertyImage& image) -> std::unique_ptr<ui::PropertyPage> {
      return std::make_unique<HandingBackPage>(image);
    });
    path_ = (e_.files.path() / "hand_back.qvhmi").string();
    test::WriteProjectFile(path_, *test::ExampleTables(1), 1);
    Open();
  }
  ~HandBack() override {
    SetPartPageMaker(kKeyActionDialog, {});
    HandingBackPage::handBack = true;
  }
  void Open() {
    e_.OpenWithCommand(path_);
    e_.view->Canvas().SetActiveSheetIndex(0);
  }
  vx::VxDocument& Doc() { return *e_.view->Canvas().Document(); }
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }
  // A part of the kind with its default record and a name of its own.
  vx::VxUnit* Place(int32_t kind, const std::u16string& name, double left) {
    vx::VxUnit* u = vx::VxCreateUnit(Doc(), &Screen(), u"rect", left, 50, 80, 40);
    u->put_Id(kind);
    u->SetName(name);
    u->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(kind, {&Screen()})));
    return u;
  }
  vx::VxUnit* Named(const std::u16string& name) {
    for (int i = 0; i < Screen().UnitCount(); ++i)
      if (Screen().UnitAt(i)->Name() == name) return Screen().UnitAt(i);
    return nullptr;
  }
  int CountNamed(const std::u16string& name) {
    int n = 0;
    for (int i = 0; i < Screen().UnitCount(); ++i) n += Screen().UnitAt(i)->Name() == name ? 1 : 0;
    return n;
  }
  // Double-clicks the unit; `edit` runs on the sheet, which then closes with `button`.
  void Edit(vx::VxUnit* unit, int button, const std::function<void(ui::PropertySheet&)>& edit = {}) {
    Screen().ClearSelection();
    Screen().Select(unit);
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
      ASSERT_NE(sheet, nullptr);
      if (edit) edit(*sheet);
      sheet->Click(button);
    });
    vx::VxOnHostNotification(&Doc(), vx::kNotifyDblClick, 0, nullptr);
  }
  // The history data display's sheet with its visibility page changed, then OK.
  void EditDisplay() {
    vx::VxUnit* display = Named(u"HDD");
    ASSERT_NE(display, nullptr);
    Edit(display, ui::kIdOk, [](ui::PropertySheet& sheet) {
      auto* visibility = dynamic_cast<VisibilityPage*>(sheet.Page(2));
      ASSERT_NE(visibility, nullptr);
      if (visibility->ItemCheck(VisibilityPage::kIdLevelControl) == 0) visibility->Click(VisibilityPage::kIdLevelControl);
      visibility->SetItemSel(VisibilityPage::kIdLevel, 3);
    });
  }
  // The display is still itself: its own unit, kind and lines.
  void ExpectDisplayKept() {
    vx::VxUnit* display = Named(u"HDD");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(IdOf(*display), 77);
    const std::vector<std::string> lines = Lines(*display);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], "1");
    EXPECT_EQ(lines[4], "3");
  }

  test::Editor e_;
  std::string path_;
};

TEST_F(HandBack, TheKeyThenTheDisplayEachKeepTheirOwnPart) {
  Place(78, u"KEY", 20);
  Place(77, u"HDD", 200);
  // The key's sheet only looked at: what it handed out stays out of the display's place.
  Edit(Named(u"KEY"), ui::kIdCancel);
  EditDisplay();
  ExpectDisplayKept();
  EXPECT_EQ(CountNamed(u"KEY"), 1);
  Edit(Named(u"KEY"), ui::kIdOk);
  ASSERT_NE(Named(u"KEYBACK"), nullptr) << "the key as its page handed it back";
  EXPECT_EQ(IdOf(*Named(u"KEYBACK")), 78);
  EXPECT_EQ(Lines(*Named(u"KEYBACK"))[1], "1");
  EditDisplay();
  ExpectDisplayKept();
  EXPECT_EQ(CountNamed(u"KEYBACK"), 1) << "no copy of the key in the display's place";
}

TEST_F(HandBack, TheDisplayThenTheKeyEachKeepTheirOwnPart) {
  Place(78, u"KEY", 20);
  Place(77, u"HDD", 200);
  EditDisplay();
  ExpectDisplayKept();
  Edit(Named(u"KEY"), ui::kIdOk);
  ASSERT_NE(Named(u"KEYBACK"), nullptr);
  EXPECT_EQ(IdOf(*Named(u"KEYBACK")), 78);
  ExpectDisplayKept();
}

TEST_F(HandBack, AKeySheetThatHandsNothingBackReplacesNothing) {
  Place(78, u"KEY", 20);
  HandingBackPage::handBack = false;
  Edit(Named(u"KEY"), ui::kIdOk);
  ASSERT_NE(Named(u"KEY"), nullptr);
  EXPECT_EQ(IdOf(*Named(u"KEY")), 78);
}

// What a key's sheet handed out in one project never takes a part's place in the next.
TEST_F(HandBack, NothingOfAnEarlierProjectSurvives) {
  Place(78, u"KEY", 20);
  Place(77, u"HDD", 200);
  Edit(Named(u"KEY"), ui::kIdCancel);
  e_.view->SaveProject();
  Open();
  ASSERT_NE(Named(u"HDD"), nullptr);
  EditDisplay();
  ExpectDisplayKept();
  EXPECT_EQ(CountNamed(u"KEY"), 1);
  Edit(Named(u"KEY"), ui::kIdOk);
  EXPECT_EQ(CountNamed(u"KEYBACK"), 1);
  ExpectDisplayKept();
}

}  // namespace
}  // namespace kv
