// A PLC chosen in the new-project wizard of the real editor (offscreen) and the addresses
// its parts may use: on a Modbus link the numeric display's sheet takes a register number
// only within 16 bits and refuses anything else where it is typed; a project holding such
// addresses (as a project written elsewhere may) fails its compile with the part, the
// field and the address in the output pane, and a double-click on the line selects the
// part. On the first PLC the wizard offers (三菱 FX-CPU) the toolbox's parts compile on
// their default addresses.
#include <gtest/gtest.h>

#include <cstdio>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "pages/buttons/button_pages.h"
#include "pages/numbers/datashow.h"
#include "address_dialogs/address_input_dialog.h"
#include "view/visibility_page.h"
#include "pages/numbers/number_pages.h"
#include "parts/property_list.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/task_panel.h"
#include "project/tables.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::string Line(const vx::VxUnit& unit, int line) {
  parts::PartPropertyImage image;
  if (parts::ReadPartProperties(unit, image) != parts::PartListRead::kRead) return "<unread>";
  return image[size_t(line)];
}

class PlcAddresses : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_ = std::make_unique<test::Editor>();
    ASSERT_NE(editor_->view, nullptr);
    pages::RegisterButtonPages();
    pages::RegisterNumberPages();
    Frame().cursorPos = [] { return QPoint(-10000, -10000); };
    test::LinkProgramData(editor_->program.path());
  }

  CMainFrame& Frame() { return *editor_->frame; }
  vx::VxSheet& Screen() { return *editor_->view->Canvas().Document()->GetSheet(0); }

  // 新建工程 through its wizard with link 1 on the maker's first model; false when no
  // wizard showed.
  bool NewProject(int maker, const std::string& makerName) {
    std::vector<std::string> shown;
    const bool open = editor_->NewProject("plc", "", maker, &shown);
    EXPECT_EQ(shown.empty() ? "" : shown[0], makerName);
    return open;
  }

  // A part from the toolbox's button, at (x, y).
  vx::VxUnit* PlaceFromToolbox(int command, double x, double y) {
    return editor_->PlaceFromToolbox(0, command, x, y, 100, 40);
  }

  // Double-clicks the part; `edit` works the sheet, which is cancelled when left open.
  // The part as the sheet left it (an accepted sheet places an edited copy last).
  vx::VxUnit* EditWithSheet(vx::VxUnit* part, const std::function<void(ui::PropertySheet&)>& edit) {
    Screen().ClearSelection();
    Screen().Select(part);
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* s = dynamic_cast<ui::PropertySheet*>(window);
      if (s == nullptr) return;
      edit(*s);
      if (s->InModalLoop()) s->Click(ui::kIdCancel);
    });
    vx::VxOnHostNotification(editor_->view->Canvas().Document(), vx::kNotifyDblClick, 0, nullptr);
    Pump();
    return Screen().UnitAt(Screen().UnitCount() - 1);
  }

  void Compile() { editor_->Compile(); }
  std::vector<std::string> Output() const { return editor_->Output(); }

  std::unique_ptr<test::Editor> editor_;
};

// The address keypad, opened by a mouse click on the control bit's button of a numeric
// display's 显现 page, shows the link of the address the field holds: a new part's empty
// field the project's PLC (COM1), an internal bit internal memory, a coil COM1.
TEST_F(PlcAddresses, TheKeypadOpensOnTheLinkOfTheFieldsAddress) {
  ASSERT_TRUE(NewProject(19, "Modbus"));
  constexpr int kVisibility = 2;
  using V = VisibilityPage;
  using K = AddressInputDialog;
  // The visibility page shown with its control bit ticked.
  auto showBitField = [](ui::PropertySheet& s) -> ui::PropertyPage* {
    if (!s.SetActivePage(kVisibility)) return nullptr;
    ui::PropertyPage* page = s.Page(kVisibility);
    if (page->ItemCheck(V::kIdBitControl) == 0) page->Click(V::kIdBitControl);
    Pump();
    return page;
  };
  const struct {
    const char* name;
    int link;  // the address given to the field first; -1 leaves the part as placed
    const char *kind, *number;
    const char* shows;
  } rows[] = {
      {"a new part", -1, "", "", "COM1"},
      {"an internal bit", 0, "LB", "12", "内部存储区"},
      {"a PLC coil", 1, "0x", "7", "COM1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    vx::VxUnit* part = PlaceFromToolbox(53049, 40, 40);
    ASSERT_NE(part, nullptr);
    if (row.link >= 0) {
      const std::string address = std::string(row.kind) + row.number;
      part = EditWithSheet(part, [&](ui::PropertySheet& s) {
        ui::PropertyPage* page = showBitField(s);
        ASSERT_NE(page, nullptr);
        ui::QueueModalActionForTesting([&](QWidget* window) {
          auto* keypad = dynamic_cast<K*>(window);
          ASSERT_NE(keypad, nullptr);
          keypad->SetItemSel(K::kIdLink, row.link);
          keypad->SendCommand(K::kIdLink, ui::Notify::SelChange);
          for (int i = 0; i < keypad->ItemCount(K::kIdKind); ++i)
            if (keypad->ItemString(K::kIdKind, i) == row.kind) keypad->SetItemSel(K::kIdKind, i);
          keypad->SetItemText(K::kIdNumber, row.number);
          keypad->Click(K::kIdEnter);
          if (keypad->InModalLoop()) keypad->EndDialog(ui::kIdCancel);
        });
        page->Click(V::kIdKeypad);
        ASSERT_EQ(page->ItemText(V::kIdAddress), address);
        s.Click(ui::kIdOk);
        EXPECT_FALSE(s.InModalLoop()) << "the sheet took " << address;
      });
      ASSERT_NE(part, nullptr);
    }
    std::string shown = "<no keypad>";
    EditWithSheet(part, [&](ui::PropertySheet& s) {
      ui::PropertyPage* page = showBitField(s);
      ASSERT_NE(page, nullptr);
      ui::QueueModalActionForTesting([&](QWidget* window) {
        auto* keypad = dynamic_cast<K*>(window);
        if (keypad == nullptr) return;
        shown = keypad->ItemString(K::kIdLink, keypad->ItemSel(K::kIdLink));
        keypad->EndDialog(ui::kIdCancel);
      });
      auto* button = qobject_cast<QPushButton*>(page->Item(V::kIdKeypad));
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(button->isVisible());
      QTest::mouseClick(button, Qt::LeftButton);
    });
    EXPECT_EQ(shown, row.shows);
  }
}

// The Modbus table at and past each kind's limits, with numbers a user may mistype, in the
// numeric display's monitor address; a refused one leaves the part as it was.
TEST_F(PlcAddresses, ModbusAddressesPastSixteenBitsAreRefusedWhereTyped) {
  ASSERT_TRUE(NewProject(19, "Modbus"));
  vx::VxUnit* part = PlaceFromToolbox(53049, 40, 40);
  ASSERT_NE(part, nullptr);
  const struct {
    const char* typed;
    bool accepted;
    const char *kind = nullptr, *number = nullptr;
  } rows[] = {
      {"4x0", true, "4x", "0"},          {"4x1", true, "4x", "1"},
      {"4x65535", true, "4x", "65535"},  {"4x65536", false},
      {"4x65537", false},                {"4x99999999", false},
      {"3x65535", true, "3x", "65535"},  {"3x65536", false},
      {"4x_D65534", true, "4x_D", "65534"}, {"4x_D65535", false},
      {"4x0007", true, "4x", "0007"},    {"4x-1", false},
      {"4x+1", false},                   {"4x 1", false},
      {"4x\xef\xbc\x91", false},         {"D100", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const size_t messages = editor_->Messages().size();
    const std::u16string before = part->Description();
    bool closed = false;
    vx::VxUnit* edited = EditWithSheet(part, [&](ui::PropertySheet& s) {
      auto* g = dynamic_cast<pages::CDataShow*>(s.Page(0));
      ASSERT_NE(g, nullptr) << s.Caption();
      g->SetItemText(pages::CDataShow::kIdMonitorAddress, row.typed);
      s.Click(ui::kIdOk);
      closed = !s.InModalLoop();
    });
    EXPECT_EQ(closed, row.accepted);
    if (row.accepted) {
      part = edited;
      EXPECT_EQ(Line(*part, 19), row.kind);
      EXPECT_EQ(Line(*part, 20), row.number);
      EXPECT_EQ(editor_->Messages().size(), messages);
    } else {
      EXPECT_EQ(part->Description(), before);
      ASSERT_GT(editor_->Messages().size(), messages);
      EXPECT_NE(editor_->Messages().back().find("输入有误，请重新输入!"), std::string::npos) << editor_->Messages().back();
    }
  }
}

// Addresses past the limits that reached the project by another way stop the compile: one
// line each naming the screen, the part and its field and the address; a double-click on
// a line selects its part.
TEST_F(PlcAddresses, ACompileRefusesThemNamingPartFieldAndAddress) {
  ASSERT_TRUE(NewProject(19, "Modbus"));
  std::vector<vx::VxUnit*> placed;
  for (const char* number : {"65535", "65536", "99999999"}) {
    vx::VxUnit* part = PlaceFromToolbox(53049, 40, 40 + 50 * double(placed.size()));
    ASSERT_NE(part, nullptr);
    parts::PartPropertyImage image;
    ASSERT_EQ(parts::ReadPartProperties(*part, image), parts::PartListRead::kRead);
    image[16] = "1";
    image[19] = "4x";
    image[20] = number;
    ASSERT_EQ(parts::WritePartProperties(*part, image).status, parts::PartListWrite::kWritten);
    placed.push_back(part);
  }
  Compile();
  const std::vector<std::string> out = Output();
  std::vector<int> errorRows;
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].rfind("error: ", 0) == 0) errorRows.push_back(int(i));
  ASSERT_EQ(errorRows.size(), 2u) << ::testing::PrintToString(out);
  const std::string screen = "error: " + Utf16ToUtf8(Screen().Name());
  // Each line names its part on the screen and its place, so the two lines differ.
  auto named = [&](size_t p, const char* address) {
    char place[48];
    std::snprintf(place, sizeof place, " (%d, %d) - ", int(placed[p]->Left()), int(placed[p]->Top()));
    return screen + "-数值显示-监视地址输入有误 - " + Utf16ToUtf8(placed[p]->Name()) + place + address;
  };
  EXPECT_EQ(out[size_t(errorRows[0])], named(1, "4x65536"));
  EXPECT_EQ(out[size_t(errorRows[1])], named(2, "4x99999999"));
  EXPECT_NE(out[size_t(errorRows[0])], out[size_t(errorRows[1])]);
  for (const std::string& line : out) EXPECT_NE(line, "编译成功，数据已生成.");
  QListWidget* pane = Frame().OutputList();
  for (size_t e = 0; e < 2; ++e) {
    Screen().ClearSelection();
    pane->setCurrentRow(errorRows[e]);
    Frame().LocateOutputLine();
    EXPECT_EQ(Screen().Selection(), std::vector<vx::VxUnit*>{placed[e + 1]}) << e;
  }
}

// The first PLC the wizard offers: a bit button and a numeric input from the toolbox on
// their default addresses, a bit and a word the FX can be written, compile.
TEST_F(PlcAddresses, TheFirstPlcOfTheWizardCompilesItsDefaultParts) {
  ASSERT_TRUE(NewProject(0, "三菱"));
  EXPECT_EQ(project::Tables().links[0].deviceMaker, 0);
  vx::VxUnit* button = PlaceFromToolbox(53042, 40, 40);
  vx::VxUnit* input = PlaceFromToolbox(53050, 200, 40);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(Line(*button, 71), "Y");
  EXPECT_EQ(Line(*input, 22), "D");
  Compile();
  const std::vector<std::string> out = Output();
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "编译成功，数据已生成.") << ::testing::PrintToString(out);
}

}  // namespace
}  // namespace kv
