// Placing parts and opening their sheet in the real frame and view: the insert commands and
// templates, the drawing tools' names and lines, the double-click dispatch with its tree
// sheet and visibility page, the preview round trip and the settings sheets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <QToolButton>

#include "address_dialogs/address_input_dialog.h"
#include "common/format.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/editing_tables.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/window.h"
#include "parts/default_record.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/task_panel.h"
#include "platform/ui/window.h"
#include "project/tables.h"
#include "tests/support/gallery_files.h"
#include "tests/support/input_events.h"
#include "view/edit_commands.h"
#include "view/visibility_page.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using test::IdOf;
using test::Lines;
using test::Property;

class PartEditing : public ::testing::Test {
 protected:
  PartEditing() {
    const fs::path path = e_.files.path() / "parts.qvhmi";
    test::WriteProjectFile(path.string(), *test::ExampleTables(2), 2);
    e_.OpenWithCommand(path.string());
    e_.view->Canvas().SetActiveSheetIndex(0);
  }
  vx::VxDocument& Doc() { return *e_.view->Canvas().Document(); }
  vx::VxSheet& Screen() { return *e_.view->Canvas().ActiveSheet(); }
  // A part of the kind with its default record, selected alone.
  vx::VxUnit* Part(int32_t kind, double left = 40, double top = 50) {
    vx::VxUnit* u = vx::VxCreateUnit(Doc(), &Screen(), u"rect", left, top, 80, 40);
    u->put_Id(kind);
    u->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(kind, {&Screen()})));
    Select({u});
    return u;
  }
  void Select(const std::vector<vx::VxUnit*>& units) {
    Screen().ClearSelection();
    for (vx::VxUnit* u : units) Screen().Select(u);
  }
  void InstallTemplates() {
    fs::copy(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default", fs::copy_options::recursive);
  }
  // What every toolbox item needs to be placed (the templates, a picture for the picture
  // parts, a compiled macro for the timer, a collector for the history parts), on an empty
  // screen shown in its window: the canvas, or null when it could not be shown.
  QWidget* ReadyForEveryToolboxItem() {
    InstallTemplates();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    if (!image.save(QString::fromStdString((e_.program.path() / "log.jpg").string()), "JPG")) return nullptr;
    project::Tables().macros.compiledCount = 1;
    project::Tables().system.collectorCount = 1;
    QWidget* canvas = test::ShowCanvasWindow(Doc());
    while (Screen().UnitCount() > 0) Screen().DeleteUnit(Screen().UnitAt(0));
    return canvas;
  }

  test::Editor e_;
};

TEST_F(PartEditing, AMissingTemplateIsSaidAndNothingIsPlaced) {
  const int before = Screen().UnitCount();
  ASSERT_TRUE(e_.frame->Commands().Run(53042));  // 插入 位按钮
  EXPECT_EQ(e_.Messages().back(), "[10008] 缺少文件，请重新安装软件！");
  EXPECT_EQ(Screen().UnitCount(), before);
  e_.view->OnInsertStaticPicture();
  EXPECT_EQ(e_.Messages().back(), "[10012] 缺少文件，请重新安装软件！");
  e_.view->OnInsertPictureDisplay();
  EXPECT_EQ(e_.Messages().back(), "[10009] 缺少文件，请重新安装软件！");
}

TEST_F(PartEditing, TheTemplateCarriesTheKindsSettings) {
  InstallTemplates();
  const struct {
    int32_t kind;
    int32_t protect;
    double width;
  } cases[] = {{1, 0, 80}, {19, 128, 120}, {23, 128, 60}, {81, 236, 30}};
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  project::Tables().macros.compiledCount = 1;  // the timer asks for a macro first
  for (const auto& c : cases) {
    const std::string record = parts::BuildDefaultPartRecord(c.kind, {&Screen()});
    const int before = Screen().UnitCount();
    if (c.kind == 81) {
      // The timer's sheet comes first; its OK lets the user draw the timer's place.
      kv::ui::QueueModalActionForTesting([](QWidget* sheet) {
        if (auto* s = dynamic_cast<kv::ui::PropertySheet*>(sheet)) s->Click(kv::ui::kIdOk);
      });
      e_.view->InsertPart(c.kind);
      test::QueueDrawing(canvas, canvas->rect().center(), canvas->rect().center() + QPoint(40, 40));
      e_.timers.Advance(100);
    } else {
      // The engine hangs a copy of the template's part on the cursor; a click drops it.
      e_.DropNextPart();
      e_.view->InsertPart(c.kind);
    }
    ASSERT_EQ(Screen().UnitCount(), before + 1) << c.kind;
    vx::VxUnit* placed = Screen().UnitAt(before);
    EXPECT_EQ(IdOf(*placed), c.kind);
    EXPECT_EQ(gbk::FromUtf16(placed->Description()), record) << c.kind;
    vx::VxSheet* sheet = e_.view->TemplateCanvas().ActiveSheet();
    ASSERT_NE(sheet, nullptr) << c.kind;
    EXPECT_EQ(sheet->Name(), gbk::ToUtf16("Part" + std::to_string(c.kind)));
    vx::VxUnit* part = sheet->UnitAt(0);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(IdOf(*part), c.kind);
    EXPECT_EQ(gbk::FromUtf16(part->Description()), record) << c.kind;
    int32_t protect = -1;
    part->get_Protect(protect);
    EXPECT_EQ(protect, c.protect) << c.kind;
    double width = 0;
    part->get_Width(width);
    EXPECT_EQ(width, c.width) << c.kind;
    EXPECT_TRUE(e_.view->TemplateCanvas().Library());
    ASSERT_EQ(sheet->Selection().size(), 1u);
  }
  project::Tables().macros.compiledCount = 0;
  EXPECT_TRUE(e_.Messages().empty());
}

TEST_F(PartEditing, PicturePartsAreAssembledWithTheProgramsPicture) {
  InstallTemplates();
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString((e_.program.path() / "log.jpg").string()), "JPG"));
  const std::string picture = (e_.program.path() / "log.jpg").string();
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdInsertStaticPicture));
  vx::VxSheet* sheet = e_.view->TemplateCanvas().ActiveSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->Selection().size(), 1u);
  vx::VxUnit* rect = sheet->Selection().front();
  EXPECT_EQ(IdOf(*rect), 57);
  double width = 0, height = 0;
  rect->get_Width(width);
  rect->get_Height(height);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(height, 100);
  EXPECT_EQ(Property(*rect, u"Pattern"), u"254");
  EXPECT_EQ(gbk::FromUtf16(rect->Description()), parts::BuildDefaultPartRecord(57, {&Screen()}));

  ASSERT_TRUE(e_.frame->Commands().Run(kCmdInsertPictureDisplay));
  sheet = e_.view->TemplateCanvas().ActiveSheet();
  ASSERT_NE(sheet, nullptr);
  auto* display = dynamic_cast<vx::VxElement*>(sheet->UnitAt(0));
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(IdOf(*display), 26);
  for (const char16_t* name : {u"rect1", u"rect2"}) {
    vx::VxUnit* r = display->UnitByName(name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Property(*r, u"Picture"), gbk::ToUtf16(picture));
  }
  EXPECT_EQ(gbk::FromUtf16(display->Description()), parts::BuildDefaultPartRecord(26, {&Screen()}));
  EXPECT_TRUE(e_.Messages().empty());
}

TEST_F(PartEditing, DrawnShapesAreNamedAndGetTheirDefaultLines) {
  // The toolbox's drawing tools on the canvas: the press places the shape and the drag sizes
  // it; Esc in the wait for the press draws nothing.
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  QWidget* window = Doc().Window().Widget();
  auto at = [this](double x, double y) { return test::SheetToViewport(Doc(), x, y); };
  auto draw = [&](int tool, QPoint from, QPoint to) {
    test::QueueDrawing(canvas, from, to);
    e_.frame->Toolbox()->ItemButton(tool)->click();
    EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the drawing ran";
  };
  kv::ui::TaskPanel* toolbox = e_.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  const int before = Screen().UnitCount();
  std::u16string page;
  Screen().SaveToBuffer(page);
  const bool couldUndo = Doc().CanUndo(), couldRedo = Doc().CanRedo();
  kv::ui::QueueModalActionForTesting([window](QWidget*) { test::KeyPress(window, Qt::Key_Escape); });
  toolbox->ItemButton(15007)->click();  // 矩形
  EXPECT_EQ(Screen().UnitCount(), before);
  EXPECT_EQ(Doc().CanUndo(), couldUndo);
  EXPECT_EQ(Doc().CanRedo(), couldRedo);
  EXPECT_EQ(g_drawingToolActive, 0);
  EXPECT_TRUE(e_.Messages().empty());  // no template was looked for

  for (const char16_t* expected : {u"RC0000", u"RC0001"}) {
    draw(15007, at(200, 200), at(260, 240));
    ASSERT_EQ(Screen().UnitCount(), before + 1 + (expected[5] == u'1'));
    vx::VxUnit* shape = Screen().UnitAt(Screen().UnitCount() - 1);
    EXPECT_EQ(shape->Name(), expected);
    EXPECT_EQ(IdOf(*shape), 50);
    double width = 0, height = 0;
    shape->get_Width(width);
    shape->get_Height(height);
    EXPECT_NEAR(width, 60, 1);
    EXPECT_NEAR(height, 40, 1);
    const auto lines = Lines(*shape);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
              (std::vector<std::string>{"16777215", "16777215", "0", "1", "1", "1", "100", gbk::FromUtf16(expected)}));
    EXPECT_EQ(lines[8], "");  // nothing of the part read before
  }
  // 曲线连接线: a routed curve from the press to the release.
  draw(15006, at(300, 300), at(400, 360));
  ASSERT_EQ(Screen().UnitCount(), before + 3);
  vx::VxUnit* line = Screen().UnitAt(Screen().UnitCount() - 1);
  EXPECT_EQ(line->ClassId(), vx::kClassLine);
  EXPECT_EQ(line->Name(), u"LH0000");
  EXPECT_EQ(Lines(*line)[6], "LH0000");
  EXPECT_EQ(Lines(*line)[0], "16777215");
  EXPECT_EQ(g_drawingToolActive, 0);
  // Each drawing is one step: three Undos take them back.
  for (int i = 0; i < 3; ++i) Doc().Undo();
  std::u16string after;
  Screen().SaveToBuffer(after);
  EXPECT_EQ(after, page);
}

TEST_F(PartEditing, DoubleClickOpensTheTreeSheetOfTheKind) {
  vx::VxUnit* part = Part(1);
  std::vector<std::string> nodes;
  std::string caption;
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    ASSERT_NE(sheet, nullptr);
    caption = sheet->Caption();
    auto* tree = sheet->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) nodes.push_back(tree->topLevelItem(i)->text(0).toStdString());
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    EXPECT_EQ(sheet->ActivePage()->ItemText(1000), "请选择一个子项 ——  '一般'.");
    EXPECT_EQ(e_.view->EditedUnit(), part);
    // A new part: only the two check boxes, state 1, level 1.
    auto* visibility = dynamic_cast<VisibilityPage*>(sheet->Page(3));
    ASSERT_NE(visibility, nullptr);
    EXPECT_FALSE(visibility->IsItemVisible(VisibilityPage::kIdAddress));
    EXPECT_FALSE(visibility->IsItemVisible(VisibilityPage::kIdLevel));
    EXPECT_EQ(visibility->CheckedRadioButton(VisibilityPage::kIdState1, VisibilityPage::kIdState0), VisibilityPage::kIdState1);
    EXPECT_EQ(visibility->ItemSel(VisibilityPage::kIdLevel), 0);
    visibility->Click(VisibilityPage::kIdLevelControl);
    visibility->SetItemSel(VisibilityPage::kIdLevel, 2);
    sheet->Click(kv::ui::kIdOk);
  });
  // The canvas's double-click event, as the engine fires it.
  vx::VxOnHostNotification(&Doc(), vx::kNotifyDblClick, 0, nullptr);
  EXPECT_EQ(caption, "位按钮");
  EXPECT_EQ(nodes, (std::vector<std::string>{"一般", "标示", "高级", "显现"}));
  const auto lines = Lines(*part);
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[1], "0");
  EXPECT_EQ(lines[3], "1");
  EXPECT_EQ(lines[4], "2");
  EXPECT_EQ(e_.view->EditedUnit(), nullptr);
  EXPECT_EQ(g_currentKind, 1);
  EXPECT_EQ(g_editExisting, 1);
}

// A stroke of 直线, 折线 or 曲线 that starts where the last one ended continues it, though
// the mouse went elsewhere between the strokes and never passed over the line.
TEST_F(PartEditing, ConsecutiveStrokesOfALineToolJoin) {
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  auto at = [this](double x, double y) { return test::SheetToViewport(Doc(), x, y); };
  kv::ui::TaskPanel* toolbox = e_.frame->Toolbox();
  // One segment of each tool: the press, then what ends the stroke at `to`.
  auto stroke = [&](int tool, QPoint from, QPoint to) {
    if (tool == 15001) {
      test::QueueDrawing(canvas, from, to);
    } else {
      kv::ui::QueueModalActionForTesting([canvas, from](QWidget*) { test::MousePress(canvas, from); });
      kv::ui::QueueModalActionForTesting([canvas, from, to](QWidget*) {
        test::MouseRelease(canvas, from);
        test::MouseMove(canvas, to);
        test::MouseClick(canvas, to);
        test::SendMouse(canvas, QEvent::MouseButtonDblClick, to, Qt::LeftButton, Qt::LeftButton);
        test::MouseRelease(canvas, to);
      });
    }
    toolbox->ItemButton(tool)->click();
    EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the drawing ran";
  };
  const struct {
    const char* name;
    int tool;
  } tools[] = {{"直线", 15001}, {"折线", 15002}, {"曲线", 15003}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    const int before = Screen().UnitCount();
    stroke(t.tool, at(200, 200), at(260, 200));
    ASSERT_EQ(Screen().UnitCount(), before + 1);
    test::MouseMove(canvas, at(500, 420));
    stroke(t.tool, at(260, 200), at(260, 260));
    ASSERT_EQ(Screen().UnitCount(), before + 1) << "the second stroke went onto the first";
    vx::VxUnit* line = Screen().UnitAt(Screen().UnitCount() - 1);
    ASSERT_EQ(line->ClassId(), vx::kClassLine);
    EXPECT_GE(static_cast<vx::VxLine*>(line)->PointCount(), 3);
    vx::VxRect box;
    line->GetBounds(box);
    EXPECT_NEAR(box.left, 200, 1);
    EXPECT_NEAR(box.right, 260, 1);
    EXPECT_NEAR(box.bottom, 260, 1);
    EXPECT_EQ(Screen().Selection(), std::vector<vx::VxUnit*>{line});
    Doc().Undo();
    Doc().Undo();
    EXPECT_EQ(Screen().UnitCount(), before);
  }
}

TEST_F(PartEditing, AnOkThatChangesNoLineLeavesTheProjectUnmodified) {
  vx::VxUnit* part = Part(12);
  const std::u16string before = part->Description();
  e_.view->SetModified(false);
  const bool couldUndo = e_.view->Canvas().CanUndo();
  kv::ui::QueueModalActionForTesting([&](QWidget* window) { dynamic_cast<kv::ui::Dialog*>(window)->Click(kv::ui::kIdOk); });
  e_.view->OnPartDblClick();
  EXPECT_EQ(part->Description(), before);
  EXPECT_FALSE(e_.view->IsProjectModified());
  EXPECT_EQ(e_.view->Canvas().CanUndo(), couldUndo);
}

TEST_F(PartEditing, VisibilityBitNeedsAnAddress) {
  vx::VxUnit* part = Part(14);
  const std::u16string before = part->Description();
  int refusals = 0;
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    auto* visibility = dynamic_cast<VisibilityPage*>(sheet->Page(2));
    ASSERT_NE(visibility, nullptr);
    visibility->Click(VisibilityPage::kIdBitControl);
    EXPECT_TRUE(visibility->IsItemVisible(VisibilityPage::kIdAddress));
    sheet->Click(kv::ui::kIdOk);
    refusals = int(e_.answers.messageBoxes().size());
    EXPECT_TRUE(sheet->InModalLoop());
    EXPECT_EQ(sheet->ActiveIndex(), 2);
    EXPECT_EQ(visibility->FocusedItem(), VisibilityPage::kIdAddress);
    visibility->SetItemText(VisibilityPage::kIdAddress, "LW5");  // a word address
    sheet->Click(kv::ui::kIdOk);
    EXPECT_TRUE(sheet->InModalLoop());
    sheet->Click(kv::ui::kIdCancel);
  });
  e_.view->OnPartDblClick();
  ASSERT_EQ(refusals, 1);
  EXPECT_EQ(e_.Messages().front(), "显现页面-受控位地址不能为空");
  EXPECT_EQ(e_.Messages().back(), "显现页面-受控位地址输入有误，请重新输入!");
  EXPECT_EQ(part->Description(), before);
}

TEST_F(PartEditing, LinesOneAndThreeBothOnOpenAsBitControl) {
  vx::VxUnit* part = Part(16);
  parts::PartPropertyImage& image = parts::PropertyImage();
  g_currentUnit = part;
  e_.view->ReadPartProperties();
  image[1] = "1";
  image[3] = "1";
  image[8] = "LB";
  image[9] = "7";
  image[5] = "0";
  image[6] = "100";
  image[7] = "1";
  ASSERT_TRUE(e_.view->WritePartProperties());
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    auto* visibility = dynamic_cast<VisibilityPage*>(sheet->Page(2));
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->ItemCheck(VisibilityPage::kIdBitControl), 1);
    EXPECT_EQ(visibility->ItemCheck(VisibilityPage::kIdLevelControl), 0);
    EXPECT_FALSE(visibility->IsItemVisible(VisibilityPage::kIdLevel));
    EXPECT_EQ(visibility->ItemText(VisibilityPage::kIdAddress), "LB7");
    // The keypad opens on slot 4 for a bit: LB7 shown, a word refused, LB9 entered.
    kv::ui::QueueModalActionForTesting([&](QWidget* inner) {
      auto* keypad = dynamic_cast<AddressInputDialog*>(inner);
      ASSERT_NE(keypad, nullptr);
      EXPECT_EQ(g_addressSlotIndex, kVisibilityAddressSlot);
      EXPECT_EQ(keypad->ItemText(AddressInputDialog::kIdNumber), "7");
      EXPECT_EQ(keypad->ItemString(AddressInputDialog::kIdKind, keypad->ItemSel(AddressInputDialog::kIdKind)), "LB");
      keypad->SetItemSel(AddressInputDialog::kIdKind, 1);  // LW
      keypad->Click(AddressInputDialog::kIdEnter);
      EXPECT_TRUE(keypad->InModalLoop());
      keypad->SetItemSel(AddressInputDialog::kIdKind, 0);
      keypad->Click(AddressInputDialog::kIdClear);
      keypad->Click(1066);  // "9"
      keypad->Click(AddressInputDialog::kIdEnter);
    });
    visibility->Click(VisibilityPage::kIdKeypad);
    EXPECT_EQ(visibility->ItemText(VisibilityPage::kIdAddress), "LB9");
    sheet->Click(kv::ui::kIdOk);
  });
  e_.view->OnPartDblClick();
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{"输入有误"});
  const auto lines = Lines(*part);
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[3], "0");
  EXPECT_EQ(lines[8], "LB");
  EXPECT_EQ(lines[9], "9");
}

// A static text shows the text edited on the canvas; OK applies lines 0 to 13 to it.
TEST_F(PartEditing, StaticTextTakesItsCanvasTextAndItsLines) {
  vx::VxUnit* text = vx::VxCreateUnit(Doc(), &Screen(), u"text", 10, 10, 80, 20);
  text->put_Id(56);
  text->SetDescription(gbk::ToUtf16(parts::BuildDefaultPartRecord(56, {&Screen()})));
  g_currentUnit = text;
  e_.view->ReadPartProperties();
  parts::PropertyImage()[5] = "20";  // the largest font size
  ASSERT_TRUE(e_.view->WritePartProperties());
  parts::SetPropertyByPath(*text, "text", std::u16string(u"泵站"));
  Select({text});
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    EXPECT_EQ(parts::PropertyImage()[13], gbk::FromUtf8("泵站"));
    dynamic_cast<kv::ui::Dialog*>(window)->Click(kv::ui::kIdOk);
  });
  e_.view->OnPartDblClick();
  EXPECT_EQ(Lines(*text)[13], gbk::FromUtf8("泵站"));
  EXPECT_EQ(Property(*text, u"fontsize"), u"128");
}

TEST_F(PartEditing, ShapeStylesFromTheLines) {
  vx::VxUnit* shape = vx::VxCreateUnit(Doc(), &Screen(), u"rect", 0, 0, 50, 50);
  e_.view->FinishShape(*FindShapeTool(53), *shape);
  parts::PartPropertyImage& image = parts::PropertyImage();
  image[0] = "255";
  image[5] = "6";  // the cross hatch, pattern 6 (as the pattern combo maps it)
  e_.view->ApplyShapeStyle(*shape);
  EXPECT_EQ(Property(*shape, u"BackColor"), u"255");
  EXPECT_EQ(Property(*shape, u"pattern"), u"6");
  EXPECT_EQ(Lines(*shape)[5], "6");
  EXPECT_EQ(Lines(*shape)[7], "CI0000");
}

TEST_F(PartEditing, UnitsThatOpenNothing) {
  // A sheet that opened would take this action.
  bool opened = false;
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    opened = true;
    dynamic_cast<kv::ui::Dialog*>(window)->EndDialog(kv::ui::kIdCancel);
  });
  for (int32_t id : {100, 2000, 0, -4, 1000, 3500}) {
    vx::VxUnit* u = Part(1);
    u->put_Id(id);
    e_.view->OnPartDblClick();
    EXPECT_FALSE(opened) << id;
  }
  // A damaged list: said once, no sheet.
  vx::VxUnit* damaged = Part(1);
  damaged->SetDescription(u"1\r\n2\r\n");
  e_.view->OnPartDblClick();
  EXPECT_EQ(e_.Messages().back(), "该控件已损坏,请删掉重建!");
  EXPECT_EQ(e_.answers.messageBoxes().back().caption, "Kestrun");
  EXPECT_FALSE(e_.view->DamagedPart());
  // A kind without a sheet is read, nothing shown.
  vx::VxUnit* gallery = Part(9);
  std::u16string list;
  for (int i = 0; i < 670; ++i) list += u"0\r\n";
  gallery->SetDescription(list);
  g_currentKind = 0;
  e_.view->OnPartDblClick();
  EXPECT_EQ(g_currentKind, 9);
  EXPECT_EQ(g_currentUnit, gallery);
  EXPECT_FALSE(opened);
  e_.frame->dialogs.partSheet(74);  // takes the action
  EXPECT_TRUE(opened);
}

TEST_F(PartEditing, PropertiesWithNothingSelectedOpensTheScreenProperties) {
  int screenDialogs = 0;
  e_.frame->dialogs.screenDialog = [&] { ++screenDialogs; };
  Screen().ClearSelection();
  e_.view->OnPartDblClick();  // a double-click on an empty spot
  EXPECT_EQ(screenDialogs, 0);
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdProperties));
  EXPECT_EQ(screenDialogs, 1);
  EXPECT_EQ(g_propertiesFromMenu, 0);
}

TEST_F(PartEditing, ThePreviewReplacesTheEditedPartAsOneStep) {
  vx::VxUnit* part = Part(19, 100, 60);
  part->put_Protect(128);
  vx::VxControl preview;
  preview.Design(u"");
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    e_.view->CopySelectionToPreview(preview);
    ASSERT_EQ(preview.ActiveSheet()->Selection().size(), 1u);
    vx::VxUnit* copy = preview.ActiveSheet()->Selection().front();
    copy->put_Width(300);  // the preview's size does not count
    copy->put_Id(5);
    sheet->Click(kv::ui::kIdCancel);
    e_.view->CopyPreviewToScreen(preview);
  });
  const int before = Screen().UnitCount();
  e_.view->OnPartDblClick();
  EXPECT_EQ(Screen().UnitCount(), before);
  vx::VxUnit* placed = Screen().UnitAt(Screen().UnitCount() - 1);
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 19);  // the kind being edited
  double left = 0, top = 0, width = 0;
  placed->get_Left(left);
  placed->get_Top(top);
  placed->get_Width(width);
  EXPECT_EQ(left, 100);
  EXPECT_EQ(top, 60);
  EXPECT_EQ(width, 80);
  int32_t protect = 0;
  placed->get_Protect(protect);
  EXPECT_EQ(protect, 128);
  EXPECT_EQ(Lines(*placed).size(), 60u);
  // One undo step takes the replacement back.
  e_.view->Canvas().Undo();
  EXPECT_EQ(Screen().UnitCount(), before);
  EXPECT_EQ(Screen().IndexOfUnit(part), before - 1);  // the old part is back
  EXPECT_EQ(Screen().IndexOfUnit(placed), -1);
}

TEST_F(PartEditing, ATimerFromItsSheetLandsAtTheDrawnCornerAndEscapePlacesNothing) {
  InstallTemplates();
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  QWidget* window = Doc().Window().Widget();
  // The timer command's handler is the sheet.
  const ui::Command* row = e_.frame->Commands().Find(kCmdInsertTimer);
  ASSERT_TRUE(row != nullptr && row->handler);
  EXPECT_TRUE(e_.frame->Commands().State(kCmdInsertTimer).enabled);
  std::string caption;
  auto answerSheet = [&](int button) {
    kv::ui::QueueModalActionForTesting([&caption, button](QWidget* w) {
      auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(w);
      ASSERT_NE(sheet, nullptr);
      caption = sheet->Caption();
      sheet->Click(button);
    });
  };
  const int before = Screen().UnitCount();
  const std::string record = parts::BuildDefaultPartRecord(81, {&Screen()});

  answerSheet(kv::ui::kIdCancel);
  row->handler();
  EXPECT_EQ(caption, "定时器");
  EXPECT_FALSE(e_.view->PartPlacementPending());

  // Esc instead of drawing: nothing is placed, the drawn rectangle included.
  answerSheet(kv::ui::kIdOk);
  row->handler();
  ASSERT_TRUE(e_.view->PartPlacementPending());
  kv::ui::QueueModalActionForTesting([window](QWidget*) { test::KeyPress(window, Qt::Key_Escape); });
  e_.timers.Advance(100);
  EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0);
  EXPECT_FALSE(e_.view->PartPlacementPending());
  EXPECT_EQ(Screen().UnitCount(), before);

  answerSheet(kv::ui::kIdOk);
  row->handler();
  EXPECT_EQ(g_currentKind, 81);
  test::QueueDrawing(canvas, test::SheetToViewport(Doc(), 200, 100), test::SheetToViewport(Doc(), 320, 190));
  e_.timers.Advance(100);
  EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the drawing ran";
  EXPECT_FALSE(e_.view->PartPlacementPending());
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  vx::VxUnit* timer = Screen().UnitAt(before);
  EXPECT_EQ(IdOf(*timer), 81);
  const std::vector<double> frame = test::Frame(*timer);
  EXPECT_NEAR(frame[0], 200, 2);
  EXPECT_NEAR(frame[1], 100, 2);
  EXPECT_EQ(frame[2], 30.0);
  EXPECT_EQ(frame[3], 30.0);
  EXPECT_EQ(test::ProtectOf(*timer), 236);
  EXPECT_EQ(gbk::FromUtf16(timer->Description()), record);
  EXPECT_EQ(g_currentUnit, timer);
  const double shown[4] = {frame[0], frame[1], 30.0, 30.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(e_.frame->PositionBox(i)->text().toStdString(), Format("%0.1f", shown[i])) << i;
  // The placed timer is on the clipboard for the next paste.
  const auto copied = vx::ReadClipboardUnits();
  ASSERT_TRUE(copied.has_value());
  EXPECT_TRUE(e_.Messages().empty());
}

// A single click, the button pressed and released on one point without a move between,
// places every part the toolbox places by a click: at its own size (the template's, the
// timer's 30 x 30), as a drag places it at the dragged size. The engine draws nothing for
// such a click, and the timer's place was lost with it.
TEST_F(PartEditing, ASingleClickPlacesEveryToolboxPartAtItsOwnSize) {
  QWidget* canvas = ReadyForEveryToolboxItem();
  ASSERT_NE(canvas, nullptr);
  const QPoint at = test::SheetToViewport(Doc(), 200, 100);
  // How the click comes: into the engine's wait that hangs the part on the cursor, as the
  // next click after the command (a pasted picture), or as the place of a timer after its
  // sheet's OK (the press ends the wait for the drawing, the release the drawing).
  enum class Way { kHung, kAfter, kSheet };
  const struct {
    int id;
    int32_t kind;
    Way way;
  } parts[] = {
      {15010, 56, Way::kHung}, {15011, 58, Way::kHung}, {15012, 5, Way::kHung},  {53042, 1, Way::kHung},
      {53046, 14, Way::kHung}, {53050, 12, Way::kHung}, {53053, 28, Way::kHung}, {53057, 57, Way::kAfter},
      {53058, 26, Way::kHung}, {53062, 23, Way::kHung}, {53068, 19, Way::kHung}, {53069, 77, Way::kHung},
      {53071, 78, Way::kHung}, {53073, 80, Way::kHung}, {53074, 81, Way::kSheet}, {53076, 82, Way::kHung},
  };
  kv::ui::TaskPanel* toolbox = e_.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  for (const auto& p : parts) {
    SCOPED_TRACE(p.id);
    QToolButton* button = toolbox->ItemButton(p.id);
    ASSERT_NE(button, nullptr);
    if (p.way == Way::kHung)
      kv::ui::QueueModalActionForTesting([canvas, at](QWidget*) { QTest::mouseClick(canvas, Qt::LeftButton, {}, at); });
    if (p.way == Way::kSheet)
      kv::ui::QueueModalActionForTesting([](QWidget* sheet) {
        if (auto* s = dynamic_cast<kv::ui::PropertySheet*>(sheet)) s->Click(kv::ui::kIdOk);
      });
    QTest::mouseClick(button, Qt::LeftButton);
    if (p.way == Way::kAfter) QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    if (p.way == Way::kSheet) {
      kv::ui::QueueModalActionForTesting([canvas, at](QWidget*) { QTest::mousePress(canvas, Qt::LeftButton, {}, at); });
      kv::ui::QueueModalActionForTesting([canvas, at](QWidget*) { QTest::mouseRelease(canvas, Qt::LeftButton, {}, at); });
      e_.timers.Advance(100);
    }
    EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the placement waited for more";
    ASSERT_TRUE(e_.Messages().empty()) << e_.Messages().front();
    ASSERT_EQ(Screen().UnitCount(), 1) << "the click placed nothing";
    vx::VxUnit* part = Screen().UnitAt(0);
    EXPECT_EQ(IdOf(*part), p.kind);
    const std::vector<double> frame = test::Frame(*part);
    if (p.kind == 81) {
      EXPECT_NEAR(frame[0], 200, 2);
      EXPECT_NEAR(frame[1], 100, 2);
      EXPECT_EQ(frame[2], 30.0);
      EXPECT_EQ(frame[3], 30.0);
    } else {
      // The size the part has before it is placed: its template's, or the picture's box.
      vx::VxSheet* source = e_.view->TemplateCanvas().ActiveSheet();
      ASSERT_TRUE(source != nullptr && source->UnitCount() > 0);
      const std::vector<double> own = test::Frame(*source->UnitAt(0));
      EXPECT_NEAR(frame[2], own[2], 1);
      EXPECT_NEAR(frame[3], own[3], 1);
    }
    EXPECT_GT(frame[2], 0);
    EXPECT_GT(frame[3], 0);
    Screen().DeleteUnit(part);
  }
}

// While the polygon tool draws, the canvas has the mouse: a click on the toolbox's header
// came to the canvas as one more point, far off the polygon. A click outside the canvas
// now reaches no drawing tool, before the first point or between two. The clicks go in as
// the window system brings them, to the frame's window.
TEST_F(PartEditing, AClickOutsideTheCanvasIsNoPolygonPoint) {
  QWidget* canvas = test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  while (Screen().UnitCount() > 0) Screen().DeleteUnit(Screen().UnitAt(0));
  QWidget* frame = canvas->window();
  QWindow* window = frame->windowHandle();
  ASSERT_NE(window, nullptr);
  kv::ui::TaskPanel* toolbox = e_.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  const QPoint header = toolbox->mapTo(frame, QPoint(toolbox->width() / 2, 4));
  ASSERT_FALSE(canvas->rect().contains(canvas->mapFrom(frame, header))) << "the header is not outside the canvas";
  auto inFrame = [&](double x, double y) { return canvas->mapTo(frame, test::SheetToViewport(Doc(), x, y)); };
  const QPoint p1 = inFrame(200, 100), p2 = inFrame(320, 100), p3 = inFrame(260, 190);
  // The press that ends the wait for the first point, then the points and Enter, which ends
  // the polygon.
  kv::ui::QueueModalActionForTesting([&](QWidget*) {
    QTest::mouseMove(window, header);
    QTest::mouseClick(window, Qt::LeftButton, {}, header);
    QTest::mouseMove(window, p1);
    QTest::mousePress(window, Qt::LeftButton, {}, p1);
  });
  kv::ui::QueueModalActionForTesting([&](QWidget*) {
    QTest::mouseRelease(window, Qt::LeftButton, {}, p1);
    // The click that the window system hands to the canvas, which has the mouse, at the
    // header's place (the move there would scroll the drawing, as a drag outside does).
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->mapFrom(frame, header));
    for (const QPoint& p : {p2, p3}) {
      QTest::mouseMove(window, p);
      QTest::mouseClick(window, Qt::LeftButton, {}, p);
    }
    QTest::keyClick(window, Qt::Key_Return);
  });
  QToolButton* polygon = toolbox->ItemButton(15009);
  ASSERT_NE(polygon, nullptr);
  QTest::mouseClick(polygon, Qt::LeftButton);
  EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the drawing waited for more";
  ASSERT_EQ(Screen().UnitCount(), 1) << "no polygon";
  vx::VxUnit* drawn = Screen().UnitAt(0);
  EXPECT_EQ(IdOf(*drawn), 54);
  const std::vector<double> box = test::Frame(*drawn);
  EXPECT_NEAR(box[0], 200, 3);
  EXPECT_NEAR(box[1], 100, 3);
  EXPECT_NEAR(box[2], 120, 4);
  EXPECT_NEAR(box[3], 90, 4);
}

TEST_F(PartEditing, TheRecipeSheetOfTheProjectTree) {
  std::vector<std::string> tabs;
  std::string caption;
  bool apply = true;
  kv::ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<kv::ui::PropertySheet*>(window);
    ASSERT_NE(sheet, nullptr);
    caption = sheet->Caption();
    auto* bar = sheet->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->count(); ++i) tabs.push_back(bar->tabText(i).toStdString());
    apply = sheet->Item(kv::ui::kIdApply) != nullptr;
    sheet->Click(kv::ui::kIdOk);
  });
  e_.frame->dialogs.partSheet(74);
  EXPECT_EQ(caption, "配方");
  EXPECT_EQ(tabs, (std::vector<std::string>{"一般", "数据项"}));
  EXPECT_FALSE(apply);
}

// Every item of the toolbox, clicked once on an empty screen, does its work: a drawing tool
// waits for the drawing (Esc ends the wait here), a part is placed where the user clicks,
// and no message box (a missing template's "[10008]" above all) is shown.
TEST_F(PartEditing, EveryToolboxItemPlacesItsPartOrStartsItsTool) {
  QWidget* canvas = ReadyForEveryToolboxItem();
  ASSERT_NE(canvas, nullptr);
  QWidget* window = Doc().Window().Widget();

  // How the item is finished: a drawing tool's wait, a part the engine hangs on the cursor
  // inside the insertion (dropped by a queued click), a pasted part the next click drops, or
  // a sheet whose OK lets the user draw the part's place.
  enum class Way { kDraw, kDrop, kClickAfter, kSheetThenDraw };
  const struct {
    int id;
    const char* name;
    Way way;
  } items[] = {
      {15001, "直线", Way::kDraw},        {15002, "折线", Way::kDraw},
      {15003, "曲线/圆弧", Way::kDraw},   {15004, "自由直线", Way::kDraw},
      {15005, "直线连接", Way::kDraw},    {15006, "曲线连接线", Way::kDraw},
      {15007, "矩形", Way::kDraw},        {15008, "椭圆(圆)", Way::kDraw},
      {15009, "多边型", Way::kDraw},      {15010, "静态文字", Way::kDrop},
      {15011, "表格", Way::kDrop},        {15012, "刻度", Way::kDrop},
      {53042, "位按钮", Way::kDrop},      {53043, "字按钮", Way::kDrop},
      {53044, "画面按钮", Way::kDrop},    {53045, "功能按钮", Way::kDrop},
      {53046, "位指示灯", Way::kDrop},    {53047, "多状态灯", Way::kDrop},
      {53048, "多态按钮", Way::kDrop},    {53049, "数值显示", Way::kDrop},
      {53050, "数值输入", Way::kDrop},    {53051, "ASC码显示", Way::kDrop},
      {53052, "ASC码输入", Way::kDrop},   {53053, "柱状图", Way::kDrop},
      {53054, "时间显示", Way::kDrop},    {53055, "日期显示", Way::kDrop},
      {53056, "星期显示", Way::kDrop},    {53057, "静态图片", Way::kClickAfter},
      {53058, "图片显示器", Way::kDrop},  {53059, "GIF动画", Way::kDrop},
      {53060, "趋势图", Way::kDrop},      {53061, "XY曲线图", Way::kDrop},
      {53062, "动态圆", Way::kDrop},      {53063, "动态矩形", Way::kDrop},
      {53064, "报警显示器", Way::kDrop},  {53065, "动态报警条", Way::kDrop},
      {53066, "历史报警", Way::kDrop},    {53067, "图形移动", Way::kDrop},
      {53068, "仪表", Way::kDrop},        {53069, "历史数据显示器", Way::kDrop},
      {53070, "消息显示", Way::kDrop},    {53071, "多功能键", Way::kDrop},
      {53072, "流动块", Way::kDrop},      {53073, "历史趋势图", Way::kDrop},
      {53074, "定时器", Way::kSheetThenDraw},      {53075, "罐体控件", Way::kDrop},
      {53076, "滑动模拟量开关", Way::kDrop},
  };
  kv::ui::TaskPanel* toolbox = e_.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  size_t walked = 0;
  for (int g = 0; g < toolbox->GroupCount(); ++g) {
    for (const kv::ui::TaskPanel::Item& item : toolbox->GroupItems(g)) {
      SCOPED_TRACE(item.caption);
      const auto* c = std::find_if(std::begin(items), std::end(items), [&](const auto& i) { return i.id == item.id; });
      ASSERT_NE(c, std::end(items)) << "a toolbox item the walk does not know";
      EXPECT_EQ(item.caption, c->name);
      ++walked;
      ASSERT_EQ(Screen().UnitCount(), 0);
      int toolActive = -1;
      if (c->way == Way::kDraw) {
        kv::ui::QueueModalActionForTesting([window, &toolActive](QWidget*) {
          toolActive = g_drawingToolActive;
          test::KeyPress(window, Qt::Key_Escape);
        });
      } else if (c->way == Way::kDrop) {
        e_.DropNextPart();
      } else if (c->way == Way::kSheetThenDraw) {
        kv::ui::QueueModalActionForTesting([](QWidget* sheet) {
          if (auto* s = dynamic_cast<kv::ui::PropertySheet*>(sheet)) s->Click(kv::ui::kIdOk);
        });
      }
      QToolButton* button = toolbox->ItemButton(item.id);
      ASSERT_NE(button, nullptr);
      button->click();
      if (c->way == Way::kClickAfter) test::MouseClick(canvas, canvas->rect().center());
      if (c->way == Way::kSheetThenDraw) {
        EXPECT_EQ(Screen().UnitCount(), 0) << "placed before its sheet's OK was drawn";
        test::QueueDrawing(canvas, canvas->rect().center(), canvas->rect().center() + QPoint(40, 40));
        e_.timers.Advance(100);
      }
      EXPECT_EQ(kv::ui::PendingModalActionsForTesting(), 0) << "the insertion waited for the user";
      ASSERT_TRUE(e_.Messages().empty()) << e_.Messages().front();
      if (c->way == Way::kDraw) {
        EXPECT_EQ(toolActive, 1) << "the drawing tool was not active";
        EXPECT_EQ(Screen().UnitCount(), 0);
        EXPECT_EQ(g_drawingToolActive, 0);
        continue;
      }
      ASSERT_EQ(Screen().UnitCount(), 1) << "the part was not placed";
      vx::VxUnit* part = Screen().UnitAt(0);
      EXPECT_EQ(IdOf(*part), item.data);
      Screen().DeleteUnit(part);
    }
  }
  EXPECT_EQ(walked, std::size(items));
}

}  // namespace
}  // namespace kv
