// The gallery dialogs on their own, over a program folder of the test's: the tank chooser,
// the appearance gallery by part kind, and the gallery manager's layout, saves and bad
// files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/appearance_gallery_dialog.h"
#include "galleries/gallery_manager_dialog.h"
#include "galleries/tank_style_dialog.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "tests/support/gallery_files.h"
#include "tests/support/input_events.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using test::Frame;
using test::GalleryXml;
using test::ProtectOf;
using test::SelectModeOf;

// The one unit the clipboard holds, pasted into a control of its own.
struct Pasted {
  Pasted() {
    control.Design(u"");
    control.PasteFromClipboard();
  }
  int Count() { return control.ActiveSheet() ? control.ActiveSheet()->UnitCount() : 0; }
  // Null unless exactly one unit was pasted, so a test that asserts on it also proves that no
  // second unit came along.
  vx::VxUnit* Unit() { return Count() == 1 ? control.ActiveSheet()->UnitAt(0) : nullptr; }
  // Holds the pasted unit, so a pointer from Unit() is good only while this object lives.
  vx::VxControl control;
};

// Gives each test a program folder of its own with two gallery documents copied in, so a test can
// overwrite or remove them without touching those in KV_PROGRAM_DIR.
class GalleryDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // copy_file creates no folders, so Default has to exist before the second copy.
    fs::create_directories(program_.path() / "Default");
    for (const char* file : {"RQGraph.dll", "Default/qvpp.dll"})
      fs::copy_file(fs::path(KV_PROGRAM_DIR) / file, program_.path() / file);
    SetProgramDirForTesting(program_.path().string());
    // The clipboard outlives a test. Replacing its content here means that units found later can
    // only come from the dialog under test.
    vx::CopyTextToClipboard(u"kept");  // no units on it
  }
  // The program folder setting is shared by the whole process and must not keep pointing at this
  // test's folder.
  void TearDown() override { SetProgramDirForTesting(""); }

  test::TempDir program_{"kv_gallery_program"};
  // Collects the message boxes the dialogs raise, so a test can count them and read their text
  // afterwards.
  RecordingDialogService answers_;
};

TEST_F(GalleryDialogs, TheTankChooserHandsOverTheOutlineDoubleClicked) {
  bool ran = false;
  // DoModal does not return until the dialog ends, so the checks are queued beforehand and run
  // inside its loop. A failed ASSERT leaves only the lambda, which is why ran is checked again
  // outside.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* chooser = dynamic_cast<TankStyleDialog*>(window);
    ASSERT_NE(chooser, nullptr);
    ran = true;
    EXPECT_EQ(chooser->Caption(), "请双击选择一个罐体样式");
    vx::VxControl& preview = chooser->Preview();
    vx::VxSheet* sheet = preview.ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_GE(sheet->UnitCount(), 2);
    // OnInitDialog sets this protection on each unit of the sheet after loading, so no unit may
    // have been passed over.
    for (int i = 0; i < sheet->UnitCount(); ++i) EXPECT_EQ(ProtectOf(*sheet->UnitAt(i)), 15);
    EXPECT_EQ(preview.Paper(4), 1024.0);
    EXPECT_EQ(preview.Paper(5), 1024.0);
    EXPECT_EQ(preview.Zoom(), 1.0);
    // Empty paper: nothing; two (a rubber band) and Enter: nothing.
    vx::VxOnHostNotification(preview.Document(), vx::kNotifyDblClick, 0, nullptr);
    // With nothing selected OnDblClick returns before OnOK, and the loop goes on.
    EXPECT_TRUE(chooser->InModalLoop());
    sheet->Select(sheet->UnitAt(0));
    sheet->Select(sheet->UnitAt(1));
    // Enter skips the selection test in OnDblClick, so here it is OnOK itself that has to turn
    // down two units.
    test::KeyPress(chooser, Qt::Key_Return);
    EXPECT_TRUE(chooser->InModalLoop());
    sheet->ClearSelection();
    sheet->Select(sheet->UnitAt(1));
    vx::VxOnHostNotification(preview.Document(), vx::kNotifyDblClick, 0, nullptr);
    // The loop flag drops as soon as the notification has been handled, before DoModal returns.
    EXPECT_FALSE(chooser->InModalLoop());
  });
  TankStyleDialog chooser;
  EXPECT_EQ(chooser.DoModal(), ui::kIdOk);
  ASSERT_TRUE(ran);
  Pasted pasted;
  ASSERT_NE(pasted.Unit(), nullptr);
  EXPECT_EQ(pasted.Unit()->Name(), u"tank1");
  // The preview had put protection 15 on this unit, so the 0 shows that the handed-over copy is
  // unlocked again.
  EXPECT_EQ(ProtectOf(*pasted.Unit()), 0);
  EXPECT_EQ(SelectModeOf(*pasted.Unit()), 0);
}

TEST_F(GalleryDialogs, TheTankChooserCancelsOnEscAndWithoutItsDocument) {
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* chooser = dynamic_cast<TankStyleDialog*>(window);
    ASSERT_NE(chooser, nullptr);
    vx::VxSheet* sheet = chooser->Preview().ActiveSheet();
    // An outline is selected first, so Esc has to cancel even though OnOK would have accepted the
    // selection.
    sheet->Select(sheet->UnitAt(0));
    test::KeyPress(chooser, Qt::Key_Escape);
  });
  {
    TankStyleDialog chooser;
    EXPECT_EQ(chooser.DoModal(), ui::kIdCancel);
  }
  EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
  // With the document gone OnInitDialog ends the dialog by itself, so no modal action is queued
  // for this second run.
  fs::remove(program_.path() / "Default" / "qvpp.dll");
  TankStyleDialog chooser;
  EXPECT_EQ(chooser.DoModal(), ui::kIdCancel);
  // Exactly one box also proves that cancelling with Esc in the first run raised none.
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  EXPECT_EQ(answers_.messageBoxes()[0].text, "[10093] 缺少文件，请重新安装软件！");
  EXPECT_EQ(answers_.messageBoxes()[0].caption, "Kestrun");
  EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
}

TEST_F(GalleryDialogs, TheAppearanceGalleryShowsTheSheetOfTheKind) {
  struct Case {
    int32_t kind;
    int sheet;  // -1: an empty preview without a tab
    // Whether the preview is in design mode. Kinds 32 and 34 show sheet 0 like kinds 1, 14 and 78
    // but not in design mode, so the sheet alone does not decide it.
    bool design;
  };
  const Case cases[] = {{1, 0, true},  {14, 0, true}, {78, 0, true}, {6, 3, true},  {15, 3, true}, {27, 3, true},
                        {19, 4, true}, {32, 0, false}, {34, 0, false}, {5, -1, true}, {29, -1, true}, {1001, -1, true}};
  for (const Case& c : cases) {
    // Capturing c by reference is fine because DoModal runs the action within the same pass of the
    // loop.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
      ASSERT_NE(gallery, nullptr);
      EXPECT_EQ(gallery->Caption(), "外形");
      EXPECT_EQ(gallery->pos(), QPoint(500, 230)) << c.kind;
      vx::VxControl& preview = gallery->Preview();
      if (c.sheet < 0) {
        EXPECT_EQ(gallery->Tabs().count(), 0) << c.kind;
        EXPECT_EQ(preview.Document(), nullptr) << c.kind;
      } else {
        ASSERT_EQ(gallery->Tabs().count(), 1) << c.kind;
        EXPECT_EQ(gallery->Tabs().tabText(0), "1");
        // The single tab reads "1" whatever the sheet, so the sheet index is what tells the kinds
        // apart.
        EXPECT_EQ(preview.ActiveSheetIndex(), c.sheet) << c.kind;
        EXPECT_EQ(preview.IsDesign(), c.design) << c.kind;
      }
      EXPECT_FALSE(vx::SystemParams().showGrid);
      gallery->SendCommand(ui::kIdCancel);
    });
    AppearanceGalleryDialog gallery(nullptr, c.kind);
    EXPECT_EQ(gallery.DoModal(), ui::kIdCancel) << c.kind;
  }
  // All the runs were cancelled, so the clipboard must still be without units.
  EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
}

// Selects units of the shown sheet as a click or a rubber band would; the dialog's result.
int ChooseOutlines(int32_t kind, std::vector<int> first, std::vector<int> then = {}) {
  // Both lists are copied into the action, so it does not depend on the parameters of this call.
  ui::QueueModalActionForTesting([first, then](QWidget* window) {
    auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
    ASSERT_NE(gallery, nullptr);
    vx::VxSheet* sheet = gallery->Preview().ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    for (const std::vector<int>* units : {&first, &then}) {
      // Skips a second selection that was not given, and leaves the sheet alone once the first
      // selection has closed the dialog.
      if (units->empty() || !gallery->InModalLoop()) continue;
      std::vector<vx::VxUnit*> band;
      for (int u : *units) band.push_back(sheet->UnitAt(u));
      sheet->ClearSelection();
      sheet->SelectionGroup()->Clear();
      for (vx::VxUnit* unit : band) sheet->SelectionGroup()->Add(unit);
      // The group was filled directly, so the notification is sent by hand to make the gallery
      // look at the new selection.
      vx::VxOnHostNotification(gallery->Preview().Document(), vx::kNotifySelectChange, 0, nullptr);
      // Runs events that are still posted, so that InModalLoop is up to date for the next pass and
      // for the cancel below.
      QApplication::processEvents();
    }
    // Without this a selection that chooses nothing would leave DoModal waiting forever.
    if (gallery->InModalLoop()) gallery->SendCommand(ui::kIdCancel);
  });
  AppearanceGalleryDialog gallery(nullptr, kind);
  return gallery.DoModal();
}

TEST_F(GalleryDialogs, OneClickedOutlineIsChosenAndAMeterTakesItsStyleDigit) {
  // Two outlines at once choose nothing.
  EXPECT_EQ(ChooseOutlines(1, {0, 1}), ui::kIdCancel);
  EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
  // Starts from 7, which is not the final digit of box2, so an unwanted update by the bit button
  // would show.
  g_galleryMeterStyle = 7;
  // The pair leaves the gallery open, and the single outline 2 that follows closes it with kIdOk.
  EXPECT_EQ(ChooseOutlines(1, {0, 1}, {2}), ui::kIdOk);
  {
    Pasted pasted;
    ASSERT_NE(pasted.Unit(), nullptr) << pasted.Count();
    EXPECT_EQ(pasted.Unit()->Name(), u"box2");
    EXPECT_EQ(ProtectOf(*pasted.Unit()), 0);
    EXPECT_EQ(SelectModeOf(*pasted.Unit()), 0);
  }
  EXPECT_EQ(g_galleryMeterStyle, 7);  // a bit button leaves it
  // Outline 2 of the dial sheet is Meter2, so its last character replaces the 7 with 2.
  EXPECT_EQ(ChooseOutlines(19, {2}), ui::kIdOk);
  EXPECT_EQ(g_galleryMeterStyle, 2);
  {
    Pasted pasted;
    ASSERT_NE(pasted.Unit(), nullptr);
    EXPECT_EQ(pasted.Unit()->Name(), u"Meter2");
  }
}

TEST_F(GalleryDialogs, AMeterOutlineWithoutAFinalDigitGivesStyleZero) {
  // A library of the user's whose dial is named without its digit.
  test::WriteFile(program_.path() / "RQGraph.dll",
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vx>\n<sheet name=\"0\"/>\n<sheet name=\"1\"/>\n"
                  "<sheet name=\"2\"/>\n<sheet name=\"3\"/>\n<sheet name=\"4\">\n"
                  "<circle name=\"dial\" bounds=\"10,10,90,90\" pattern=\"1\"/>\n</sheet>\n</vx>\n");
  // Starts from 3, so the 0 below must have been written by the choice: "dial" ends in a letter
  // and offers no digit.
  g_galleryMeterStyle = 3;
  EXPECT_EQ(ChooseOutlines(19, {0}), ui::kIdOk);
  EXPECT_EQ(g_galleryMeterStyle, 0);
  // Without the library the preview is empty and the gallery can only be closed.
  fs::remove(program_.path() / "RQGraph.dll");
  ui::QueueModalActionForTesting([](QWidget* window) {
    auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->Preview().Document(), nullptr);
    test::KeyPress(gallery, Qt::Key_Escape);
  });
  AppearanceGalleryDialog gallery(nullptr, 1);
  EXPECT_EQ(gallery.DoModal(), ui::kIdCancel);
}

// The entries of a gallery file as it reads back: name and frame.
std::vector<std::pair<std::u16string, std::vector<double>>> Stored(const fs::path& file) {
  std::vector<std::pair<std::u16string, std::vector<double>>> entries;
  vx::VxDocument doc(true);
  // A file that does not load reads as no entries, just like a gallery that has been emptied.
  if (vx::VxLoadDocumentFile(doc, file.u16string(), false) != 0) return entries;
  // Falls back to the first sheet when the loaded document has no active one.
  vx::VxSheet* sheet = doc.ActiveSheet() ? doc.ActiveSheet() : doc.GetSheet(0);
  for (int i = 0; sheet != nullptr && i < sheet->UnitCount(); ++i)
    entries.emplace_back(sheet->UnitAt(i)->Name(), Frame(*sheet->UnitAt(i)));
  return entries;
}

// Adds galleries to the user's own category: one of six entries, one of a single entry, one that
// is not a document and one that a test makes read-only. A further gallery lies in another
// category, to show that the manager leaves it out.
class GalleryManager : public GalleryDialogs {
 protected:
  void SetUp() override {
    GalleryDialogs::SetUp();
    group_ = program_.path() / "RQShapeA" / "我的自定义" / "组";
    test::WriteFile(group_ / "六.dll", GalleryXml({"F0", "F1", "F2", "F3", "F4", "F5"}));
    test::WriteFile(group_ / "一.dll", GalleryXml({"G0"}));
    test::WriteFile(group_ / "坏.dll", "no document");
    test::WriteFile(group_ / "只读.dll", GalleryXml({"R0"}));
    test::WriteFile(program_.path() / "RQShapeA" / "常用图形" / "组" / "别人.dll", GalleryXml({"X0"}));
  }
  // Runs the manager; `act` works it with the gallery of that title chosen.
  void Manage(const std::string& title, const std::function<void(GalleryManagerDialog&)>& act) {
    bool ran = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* manager = dynamic_cast<GalleryManagerDialog*>(window);
      ASSERT_NE(manager, nullptr);
      ran = true;
      QTreeWidget& tree = manager->Tree();
      const QList<QTreeWidgetItem*> found =
          tree.findItems(QString::fromStdString(title), Qt::MatchExactly | Qt::MatchRecursive);
      // The title has to be unique in the whole tree, because the recursive search also matches
      // categories and groups.
      ASSERT_EQ(found.size(), 1) << title;
      tree.setCurrentItem(found.front());
      act(*manager);
      // A failed ASSERT in act leaves only act, so this click still ends the loop. For the same
      // reason act must not close the manager itself.
      manager->Click(ui::kIdCancel);
    });
    GalleryManagerDialog manager;
    manager.DoModal();
    EXPECT_TRUE(ran);
  }
  // Makes entry k the only selected one; k counts from 0 and must be below the sheet's unit count.
  static void SelectEntry(GalleryManagerDialog& manager, int k) {
    vx::VxSheet* sheet = manager.Preview().ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->ClearSelection();
    sheet->Select(sheet->UnitAt(k));
  }

  fs::path group_;
};

TEST_F(GalleryManager, DeletingLaysTheRestOutAgainAndSavesAtOnce) {
  Manage("六", [](GalleryManagerDialog& m) {
    EXPECT_TRUE(m.IsItemEnabled(GalleryManagerDialog::kIdDelete));
    SelectEntry(m, 2);
    // Manage closes the dialog with Cancel afterwards, so the change can reach the file only if
    // the deletion itself saves it.
    ASSERT_TRUE(m.Click(GalleryManagerDialog::kIdDelete));
  });
  using E = std::vector<std::pair<std::u16string, std::vector<double>>>;
  // The five remaining entries fill rows of four from the start again. F3 moves up to place 2,
  // with left 10 + 100 * 2 = 210, and F5 to place 4, which is column 0 of row 1, with left 10 and
  // top 80.
  EXPECT_EQ(Stored(group_ / "六.dll"), (E{{u"F0", {10, 0, 80, 60}},
                                         {u"F1", {110, 0, 80, 60}},
                                         {u"F3", {210, 0, 80, 60}},
                                         {u"F4", {310, 0, 80, 60}},
                                         {u"F5", {10, 80, 80, 60}}}));
  Manage("一", [](GalleryManagerDialog& m) {
    SelectEntry(m, 0);
    m.Click(GalleryManagerDialog::kIdDelete);
    EXPECT_EQ(m.Preview().ActiveSheet()->UnitCount(), 0);
    m.Click(GalleryManagerDialog::kIdDelete);  // nothing left to delete
  });
  // Deleting the last entry keeps the gallery as a file without entries instead of removing it.
  EXPECT_TRUE(fs::exists(group_ / "一.dll"));
  EXPECT_TRUE(Stored(group_ / "一.dll").empty());
  // Neither the deletions nor the extra click on an empty gallery may raise a message.
  EXPECT_TRUE(answers_.messageBoxes().empty());
}

TEST_F(GalleryManager, OnlyTheUsersGalleriesAndNoBadOrReadOnlyFileIsChanged) {
  // The entry to add, on the clipboard as the wizard leaves it.
  vx::VxControl source;
  source.Design(u"");
  // Made 40 by 40, so the 80 by 60 expected at the end shows that adding fits the unit to the size
  // of a grid cell.
  vx::VxUnit* made = vx::VxCreateUnit(*source.Document(), source.ActiveSheet(), u"rect", 0, 0, 40, 40);
  made->SetName(u"AA");
  source.ActiveSheet()->Select(made);
  source.CopyToClipboard();
  // Starts as true, so the check below also fails if the queued action never gets that far.
  bool listed = true;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* manager = dynamic_cast<GalleryManagerDialog*>(window);
    ASSERT_NE(manager, nullptr);
    listed = !manager->Tree().findItems("别人", Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    // Nothing chosen yet: neither button acts.
    EXPECT_FALSE(manager->Click(GalleryManagerDialog::kIdAdd));
    EXPECT_FALSE(manager->Click(GalleryManagerDialog::kIdDelete));
    manager->Click(ui::kIdCancel);
  });
  {
    GalleryManagerDialog manager;
    manager.DoModal();
  }
  EXPECT_FALSE(listed);
  Manage("坏", [](GalleryManagerDialog& m) {
    // Both clicks return false because this file holds plain text instead of a document, and the
    // text must survive them unchanged.
    EXPECT_FALSE(m.Click(GalleryManagerDialog::kIdAdd));
    EXPECT_FALSE(m.Click(GalleryManagerDialog::kIdDelete));
  });
  EXPECT_EQ(test::ReadFile(group_ / "坏.dll"), "no document");
  const std::string before = test::ReadFile(group_ / "只读.dll");
  // Write permission goes only now, after SetUp has written the file and its content has been kept
  // for comparison.
  fs::permissions(group_ / "只读.dll", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Manage("只读", [](GalleryManagerDialog& m) {
    // Click tells whether the button acted, not whether the save worked: it is true here although
    // saving fails.
    ASSERT_TRUE(m.Click(GalleryManagerDialog::kIdAdd));
    EXPECT_EQ(m.Preview().ActiveSheet()->UnitCount(), 1);  // shown as the file holds it
  });
  EXPECT_EQ(test::ReadFile(group_ / "只读.dll"), before);
  ASSERT_EQ(answers_.messageBoxes().size(), 1u);
  // Looks for the phrase only, as the message may say more than that.
  EXPECT_NE(answers_.messageBoxes()[0].text.find("保存失败"), std::string::npos);
  // A writable gallery takes it as its next entry.
  Manage("六", [](GalleryManagerDialog& m) { ASSERT_TRUE(m.Click(GalleryManagerDialog::kIdAdd)); });
  const auto stored = Stored(group_ / "六.dll");
  ASSERT_EQ(stored.size(), 7u);
  EXPECT_EQ(stored[6].first, u"AA");
  // AA becomes entry 6, in column 6 % 4 = 2 and row 6 / 4 = 1, so left is 10 + 200 = 210 and top
  // is 10 + 80 = 90. Rows start at 10 here, while the layout after a deletion starts them at 0.
  EXPECT_EQ(stored[6].second, (std::vector<double>{210, 90, 80, 60}));
}

}  // namespace
}  // namespace kv
