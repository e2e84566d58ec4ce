// The pages' gallery buttons with the editor's own galleries: "外形" opens the appearance
// gallery on the graph library, the picture source "系统图库" the gallery list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTreeWidget>

#include <filesystem>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/appearance_gallery_dialog.h"
#include "galleries/gallery_list_dialog.h"
#include "page_sheet_support.h"
#include "pages/buttons/bitbutton.h"
#include "pages/buttons/mark.h"
#include "pages/galleries.h"
#include "platform/ui/modal_loop.h"
#include "tests/support/test_files.h"
#include "view/part_editing.h"

namespace kv::pages {
namespace {

using namespace test;
namespace fs = std::filesystem;
using M = CMark;

// Checks two page buttons against the galleries the editor registers, where other tests install a
// callback. SetUp places the graph library and one small shape file in the program directory;
// TearDown installs empty callbacks, because they are set through free functions and would stay in
// place for later tests. In both tests the action for a gallery window is queued before the click
// that opens it, and a flag set inside that action is checked after the sheet closes, so a gallery
// that never opened fails the test.
class PageGalleries : public ::testing::Test, public PageSheets {
 protected:
  void SetUp() override {
    RegisterGalleries();
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQGraph.dll", e_.program.path() / "RQGraph.dll");
    kv::test::WriteFile(e_.program.path() / "RQShapeA" / "图形" / "组" / "灯.dll",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vx>\n<sheet name=\"g\">\n"
                        "<circle name=\"lamp\" bounds=\"10,10,90,70\" backcolor=\"$FF\" pattern=\"1\" "
                        "protect=\"1023\" selectmode=\"1\"/>\n</sheet>\n</vx>\n");
  }
  void TearDown() override {
    SetAppearanceGallery({});
    SetPictureGallery({});
  }
};

TEST_F(PageGalleries, TheOutlineButtonTakesTheClickedLibraryOutline) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  bool shown = false;
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CBitbutton& g = *PageOf<CBitbutton>(sheet, 0);
    vx::VxUnit* before = g.Part();
    before->SetHint(u"replaced");  // marks the part the outline is to take the place of
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
      // A failed ASSERT here leaves only this lambda; the flag then stays false and the check
      // after the sheet fails as well.
      ASSERT_NE(gallery, nullptr);
      shown = true;
      EXPECT_EQ(g_currentKind, 1);
      vx::VxSheet* outlines = gallery->Preview().ActiveSheet();
      ASSERT_NE(outlines, nullptr);
      EXPECT_EQ(gallery->Preview().ActiveSheetIndex(), 0);
      // Selecting from code is followed by a hand-sent selection notice. The action ends without
      // clicking OK, so that notice has to make the choice.
      outlines->Select(outlines->UnitByName(u"box1"));
      vx::VxOnHostNotification(gallery->Preview().Document(), vx::kNotifySelectChange, 0, nullptr);
    });
    ASSERT_TRUE(g.Click(CBitbutton::kIdAppearance));
    QCoreApplication::processEvents();
    // The part is fetched again because the gallery replaces it; the hint set on the old part
    // tells the two apart.
    vx::VxUnit* outline = g.Part();
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(outline->Hint(), u"replaced") << "the gallery's outline, not the part it replaced";
    EXPECT_EQ(IdOf(*outline), 1);
    EXPECT_NE(Property(*outline, u"SHAPE1.rc2.width"), u"<none>");
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    sheet.Click(ui::kIdOk);
  }));
  EXPECT_TRUE(shown);
}

TEST_F(PageGalleries, TheSystemGalleryPutsThePickedPictureIntoTheStatePreview) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  bool listed = false;
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    CMark& m = *PageOf<CMark>(sheet, 1);
    // Tab 2 holds state 0's picture, hence PicturePreview(0) below.
    m.SelectTab(2);
    ASSERT_TRUE(m.Click(M::kIdGallery));
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* list = dynamic_cast<GalleryListDialog*>(window);
      ASSERT_NE(list, nullptr);
      listed = true;
      // The search must be recursive: the file lies two folders down, and a plain search looks at
      // top-level items only.
      const QList<QTreeWidgetItem*> found = list->Tree().findItems("灯", Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      list->Tree().setCurrentItem(found.front());
      vx::VxSheet* entries = list->Preview().ActiveSheet();
      ASSERT_NE(entries, nullptr);
      entries->Select(entries->UnitByName(u"lamp"));
      list->Click(ui::kIdOk);
    });
    ASSERT_TRUE(m.Click(M::kIdChoosePicture));
    vx::VxUnit* picture = PreviewPart(m.PicturePreview(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Name(), u"lamp");
    double left = 0, top = 0;
    picture->get_Left(left);
    picture->get_Top(top);
    // The file puts the lamp at 10,10; in the preview it has to stand at the preview's own corner.
    EXPECT_EQ(left, kPreviewLeft);
    EXPECT_EQ(top, kPreviewTop);
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace kv::pages
