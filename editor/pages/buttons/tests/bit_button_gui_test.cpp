// The bit button's sheet through the real main frame and view: a bit button inserted with
// 53042 and double-clicked opens "位按钮"; its pages are set by control id, OK writes the
// list and replaces the part, and the list survives a save and a reopen and compiles to a
// record with the chosen function and addresses.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "address_dialogs/address_input_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/bitbutton.h"
#include "pages/galleries.h"
#include "pages/buttons/highpage.h"
#include "page_sheet_support.h"
#include "parts/property_list.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;

// The sheet's pages while it runs.
struct ButtonSheet {
  // These are references into the running sheet, so a ButtonSheet must not be kept beyond the
  // callback it is passed to.
  ui::PropertySheet& sheet;
  CBitbutton& general;
  CHighpage& advanced;
  VisibilityPage& visibility;
};

// Adds to the shared sheet support a way to open the bit button's sheet with its pages already
// cast to their types.
class BitButtonPages : public ::testing::Test, public PageSheets {
 protected:
  // Runs edit while the sheet is open and returns what Edit returns. The pages are found by
  // position: 0 general, 2 advanced, 3 visibility. Page 1 is not fetched, so a test that needs it
  // must ask PageOf itself.
  bool EditButton(vx::VxUnit* unit, const std::function<void(ButtonSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CBitbutton>(sheet, 0);
      auto* advanced = PageOf<CHighpage>(sheet, 2);
      auto* visibility = PageOf<VisibilityPage>(sheet, 3);
      // Must come before the pointers are dereferenced below. A failed ASSERT returns from this
      // lambda alone: edit is then skipped and the failure recorded, but the calling test goes on.
      ASSERT_TRUE(general != nullptr && advanced != nullptr && visibility != nullptr);
      ButtonSheet s{sheet, *general, *advanced, *visibility};
      edit(s);
    });
  }
};

// Follows one button through the whole chain: controls, written lines, saved project, reopened
// project, compiled record. The list taken after OK is the reference for the later stages.
TEST_F(BitButtonPages, AlternateButtonIsWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "位按钮");
    ASSERT_NE(g.Part(), nullptr);
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    ASSERT_TRUE(g.Click(CBitbutton::kIdAlternate));
    // A click toggles the box, so it is sent only when the box is off; a blind click would clear a
    // box that starts checked.
    if (g.ItemCheck(CBitbutton::kIdMonitor) == 0) { ASSERT_TRUE(g.Click(CBitbutton::kIdMonitor)); }
    if (g.ItemCheck(CBitbutton::kIdSameAsWrite) == 0) { ASSERT_TRUE(g.Click(CBitbutton::kIdSameAsWrite)); }
    // The mirror follows every keystroke of the write address.
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB2");
    // No click or focus change comes between the typing and this check, so the copy has to happen
    // on the text change itself.
    EXPECT_EQ(g.ItemText(CBitbutton::kIdMonitorAddress), "LB2");
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    // While the monitor address follows the write address it cannot be typed into.
    EXPECT_FALSE(g.IsItemEnabled(CBitbutton::kIdMonitorAddress));
    s.sheet.Click(ui::kIdOk);
    // A sheet that has left its modal loop accepted the OK; a refused one would still be in it.
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  // The part is looked up again because OK puts a new unit in place of the one held in part.
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 1);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 100u);
  // The function is stored as the radio button's distance from kIdSet: kIdSet + 1 gives 1 in the
  // reopening test, and alternate gives 3 here.
  EXPECT_EQ(lines[65], "3");
  EXPECT_EQ(lines[66], "1");
  EXPECT_EQ(lines[67], "1");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 68, lines.begin() + 78),
            (std::vector<std::string>{"0", "100", "1", "LB", "1", "0", "100", "1", "LB", "1"}));
  for (size_t i = 80; i < 100; ++i) EXPECT_EQ(lines[i], "0") << i;
  // The part's description is the whole list joined into one text. It is UTF-16 in the unit and is
  // turned into GBK to be compared with the joined property image.
  EXPECT_EQ(gbk::FromUtf16(placed->Description()), parts::JoinPropertyList(parts::PropertyImage(), 100));

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  // Units from before the reopen must not be used any more; lines is a copy of the strings and
  // stays good for the comparison.
  vx::VxUnit* reopened = Placed();
  ASSERT_EQ(IdOf(*reopened), 1);
  EXPECT_EQ(Lines(*reopened), lines);

  AddressConverters converters;
  // The first argument is the part's id, the same 1 that IdOf gave above.
  const compiler::EncodedPart record = compiler::EncodePart(1, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 3);  // alternate
  EXPECT_EQ(record.record[2], 1);  // monitored
  EXPECT_EQ(record.record[3], 1);  // at the write address
}

// The button of the first road: alternate on coil 0x1 of a Modbus PLC on COM1.
TEST_F(BitButtonPages, AlternateOnAModbusCoil) {
  // The link settings are shared project state and are set before the sheet opens, so that 0x1 can
  // be read as an address of this link's device.
  project::LinkSettings& link = project::Tables().links[0];
  link.deviceMaker = 19;
  link.deviceModel = 0;
  link.addressMode = 0;
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    s.general.SetItemText(CBitbutton::kIdWriteAddress, "0x1");
    s.general.Click(CBitbutton::kIdAlternate);
    // CheckItem sets the box to a given state whatever it was before, where a click would toggle
    // it.
    s.general.CheckItem(CBitbutton::kIdMonitor, 0);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[65], "3");
  EXPECT_EQ(lines[68], "1");  // COM1
  // The text 0x1 is not a hexadecimal number: 0x is the register name and 1 the number, and they
  // are stored in separate lines.
  EXPECT_EQ(lines[71], "0x");
  EXPECT_EQ(lines[72], "1");
  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(1, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 3);
  EXPECT_EQ(record.record[2], 0);  // not monitored
}

// Covers the two check boxes of the general page: what monitoring shows and hides, and what the
// second box copies between the address slots.
TEST_F(BitButtonPages, MonitoringShowsTheStateButtonsAndSameAsTakesTheFieldsOnly) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    // Gives the toggling click below a known start, so that it surely switches monitoring off.
    g.CheckItem(CBitbutton::kIdMonitor, 1);
    g.Click(CBitbutton::kIdMonitor);  // off
    // The ids come from different enums; the casts to int give the braced list one element type.
    for (int id : {int(kIdState0), int(kIdState1), int(CBitbutton::kIdSameAsWrite), int(CBitbutton::kIdMonitorAddress)})
      EXPECT_FALSE(g.IsItemVisible(id)) << id;
    g.Click(CBitbutton::kIdMonitor);  // on
    EXPECT_TRUE(g.IsItemVisible(kIdState1));
    // The slots are globals shared with the page: 0 is the write address, 1 the monitor address.
    // They are filled with differing values so that a copied field can be told from one left
    // alone.
    g_addressSlots[0] = {"written", 0, 1, 100, "9", "LB"};
    g_addressSlots[1] = {"monitor", 1, 1, 4, "2", "X"};
    g.CheckItem(CBitbutton::kIdSameAsWrite, 0);
    g.Click(CBitbutton::kIdSameAsWrite);  // on
    const AddressSlot& monitor = g_addressSlots[1];
    // The text stays as it was while the fields are taken over: link 1 becomes 0, station 4
    // becomes 100, X becomes LB and 2 becomes 9.
    EXPECT_EQ(monitor.text, "monitor");
    EXPECT_EQ(monitor.link, 0);
    EXPECT_EQ(monitor.station, 100);
    EXPECT_EQ(monitor.regName, "LB");
    EXPECT_EQ(monitor.number, "9");
    g.Click(CBitbutton::kIdSameAsWrite);  // off again: the monitor address is the user's to type
    EXPECT_TRUE(g.IsItemEnabled(CBitbutton::kIdMonitorAddress));
  }));
}

// Runs a table of faulty inputs, one sheet for each. Cases with two faults pin the order of the
// checks, since the message shown must belong to the earlier one.
TEST_F(BitButtonPages, ChecksRunInOrderAndARefusalWritesNothing) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  // A copy of the text, so that the comparison after each refusal is with the list as first
  // inserted.
  const std::u16string before = part->Description();
  struct Case {
    const char* name;
    std::function<void(ButtonSheet&)> set;
    const char* message;
  };
  auto write = [](ButtonSheet& s, const char* text) { s.general.SetItemText(CBitbutton::kIdWriteAddress, text); };
  // The first two cases differ in kind: an empty text is reported as missing, while LW1 names a
  // word where a bit is needed and is reported as wrong.
  const Case cases[] = {
      {"empty write address", [&](ButtonSheet& s) { write(s, ""); }, "写入地址不能为空"},
      {"wrong write address", [&](ButtonSheet& s) { write(s, "LW1"); }, "写入地址输入有误，请重新输入!"},
      {"monitor address",
       [&](ButtonSheet& s) {
         // A valid write address lets the checks get past the first field and reach the one under
         // test, here and in the cases below.
         write(s, "LB1");
         s.general.CheckItem(CBitbutton::kIdMonitor, 1);
         // With this box on, the monitor address would be taken from the write address and could
         // not be the empty one.
         s.general.CheckItem(CBitbutton::kIdSameAsWrite, 0);
         s.general.SetItemText(CBitbutton::kIdMonitorAddress, "");
       },
       "监视地址不能为空"},
      {"control bit before notify bit",
       [&](ButtonSheet& s) {
         write(s, "LB1");
         s.advanced.Click(CHighpage::kIdTouchByBit);
         // Two faults at once: the control bit is malformed and the notify bit, switched on next,
         // is left empty. The message must name the control bit.
         s.advanced.SetItemText(CHighpage::kIdControlBit, "xx");
         s.advanced.Click(CHighpage::kIdNotify);
       },
       "高级页面-控制位地址输入有误，请重新输入!"},
      {"notify bit before visibility bit",
       [&](ButtonSheet& s) {
         write(s, "LB1");
         s.advanced.Click(CHighpage::kIdNotify);
         // The visibility bit is empty as well, but the notify bit is checked first and is the one
         // reported.
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       "高级页面-通知位地址不能为空"},
      {"visibility bit", [&](ButtonSheet& s) {
         write(s, "LB1");
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       "显现页面-受控位地址不能为空"},
  };
  for (const Case& c : cases) {
    // Messages pile up over the cases, so the count before this one marks where its own begin.
    const size_t seen = MessageCount();
    // The same part is edited in all the cases. That works because a refusal leaves it in place; a
    // successful OK would replace it and leave the pointer stale.
    ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
      c.set(s);
      s.sheet.Click(ui::kIdOk);
      EXPECT_TRUE(s.sheet.InModalLoop()) << c.name;
    }));
    // The comparison is with a list of one, so the checks must also stop at the first fault and
    // not report the second.
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(Placed(), part) << c.name;
    EXPECT_EQ(part->Description(), before) << c.name;
  }
}

// Two sheets in a row: the first writes settings on the general and advanced pages, the second
// must show them again and then drop its own change.
TEST_F(BitButtonPages, ReopeningShowsWhatOkWroteAndCancelChangesNothing) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB7");
    g.Click(CBitbutton::kIdSet + 1);
    // The state is chosen before the colour because the background colour is set for the state
    // being shown.
    g.Click(kIdState1);
    g.SetItemColor(kIdBackColor, 0x123456);
    // Lets the events raised by the colour change run before the next step.
    QCoreApplication::processEvents();
    s.advanced.Click(CHighpage::kIdTouchByLevel);
    s.advanced.SetItemSel(CHighpage::kIdLevel, 3);
    s.sheet.Click(ui::kIdOk);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[56], "1");
  // Colours are stored as decimal text: 0x123456 is written as 1193046.
  EXPECT_EQ(lines[64], std::to_string(0x123456));
  EXPECT_EQ(lines[65], "1");
  EXPECT_EQ(lines[13], "1");
  EXPECT_EQ(lines[14], "3");
  // Property evaluates the word true on the unit too, so the test compares two results and need
  // not know how the engine spells a boolean.
  EXPECT_EQ(Property(*Placed(), u"SHAPE1.Visible"), Property(*Placed(), u"true"));
  EXPECT_NE(Property(*Placed(), u"SHAPE1.Visible"), Property(*Placed(), u"SHAPE0.Visible"));
  ASSERT_TRUE(EditButton(Placed(), [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    EXPECT_EQ(g.ItemText(CBitbutton::kIdWriteAddress), "LB7");
    EXPECT_EQ(g.CheckedRadioButton(CBitbutton::kIdSet, CBitbutton::kIdAlternate), CBitbutton::kIdSet + 1);
    EXPECT_EQ(g.State(), 1);
    EXPECT_EQ(g.ItemColor(kIdBackColor), 0x123456u);
    EXPECT_EQ(s.advanced.ItemCheck(CHighpage::kIdTouchByLevel), 1);
    EXPECT_EQ(s.advanced.ItemSel(CHighpage::kIdLevel), 3);
    // A change that would be valid on OK, so the unchanged list below is due to the cancel and not
    // to a refusal.
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB9");
    s.sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Lines(*Placed()), lines);
}

// Joins a picture to state 1 twice and then removes it. The part is rebuilt on the way, so its
// name, list and id are checked for having been carried over.
TEST_F(BitButtonPages, APictureJoinsAndLeavesOneStateShape) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  // A picture unit on the engine's clipboard, as the galleries leave one.
  vx::VxControl source;
  source.Run(u"");
  vx::VxUnit* rect = vx::VxCreateUnit(*source.Document(), source.ActiveSheet(), u"rect", 0, 0, 30, 30);
  ASSERT_NE(rect, nullptr);
  // CopyToClipboard works on the selection, so the rectangle has to be selected first.
  source.ActiveSheet()->Select(rect);
  source.CopyToClipboard();
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    // Name and list are copied as strings before the rebuild, because the unit they come from may
    // be replaced by it.
    const std::u16string name = g.Part()->Name();
    const std::u16string list = g.Part()->Description();
    // The 3 addresses state 1's picture, as the SHAPE1 checks show. With 0 and 4 after it the
    // picture keeps its own width and is centred; with 1 and 0, further down, it takes the full
    // width of rc2.
    g.RebuildStatePicture(3, 0, 4, 0);
    vx::VxUnit* rebuilt = g.Part();
    ASSERT_NE(rebuilt, nullptr);
    // One unit on the preview sheet means the picture became part of the button and was not left
    // beside it.
    EXPECT_EQ(g.Preview().ActiveSheet()->UnitCount(), 1);
    EXPECT_EQ(rebuilt->Name(), name);
    EXPECT_EQ(rebuilt->Description(), list);
    EXPECT_EQ(IdOf(*rebuilt), 1);
    // Centred in SHAPE1's rc2.
    const double left = PathNumber(*rebuilt, "SHAPE1.rc2.left"), width = PathNumber(*rebuilt, "SHAPE1.rc2.width");
    // Half of the width left over goes on the left: with rc2 100 wide and a picture 40 wide, it
    // would start 30 in.
    EXPECT_EQ(PathNumber(*rebuilt, "SHAPE1.PICTURE.left"), left + (width - kPictureWidth) / 2);
    EXPECT_EQ(PathNumber(*rebuilt, "SHAPE1.PICTURE.width"), kPictureWidth);
    // State 0 must be untouched. The part on the screen serves as the reference, as nothing has
    // been written to it yet.
    EXPECT_EQ(Property(*rebuilt, u"SHAPE0.PICTURE.width"), Property(*part, u"SHAPE0.PICTURE.width"));
    // Again: the former picture goes.
    g.RebuildStatePicture(3, 1, 0, 0);
    EXPECT_EQ(PathNumber(*g.Part(), "SHAPE1.PICTURE.width"), PathNumber(*g.Part(), "SHAPE1.rc2.width"));
    g.RemoveStatePicture(3);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE1.PICTURE.width"), u"<none>");
    EXPECT_NE(Property(*g.Part(), u"SHAPE1.rc2.width"), u"<none>");
    EXPECT_EQ(g.Part()->Name(), name);
  }));
}

TEST_F(BitButtonPages, AnOutlineFromTheGalleryTakesThePartsPlaceAndLooks) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  // The gallery stands in with the bit button's own template as its outline.
  TemplateGallery gallery(e_.program.path(), 1);
  ASSERT_TRUE(gallery.Loaded());
  // A marker text that must still be on the clipboard after the outline has been taken over and OK
  // pressed.
  vx::CopyTextToClipboard(u"kept");
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    g.SetItemText(CBitbutton::kIdWriteAddress, "LB1");
    g.Click(kIdState0);
    g.SetItemColor(kIdBackColor, 0x0000FF);
    // State 0's colour is dealt with before the page switches to state 1, so each colour lands on
    // its own state.
    QCoreApplication::processEvents();
    g.Click(kIdState1);
    g.SetItemColor(kIdBackColor, 0x00FF00);
    QCoreApplication::processEvents();
    vx::VxUnit* before = g.Part();
    before->SetHint(u"replaced");  // marks the part the outline is to take the place of
    // The gallery's answer is not set to true until below, so this click must leave the part as it
    // is.
    g.Click(CBitbutton::kIdAppearance);  // cancelled
    EXPECT_EQ(g.Part(), before);
    gallery.answer = true;
    g.Click(CBitbutton::kIdAppearance);
    QCoreApplication::processEvents();
    // The unit is fetched anew; before belongs to the replaced part and is not used from here on.
    vx::VxUnit* outline = g.Part();
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(outline->Hint(), u"replaced") << "the gallery's outline, not the part it replaced";
    EXPECT_EQ(IdOf(*outline), 1);
    // The outline is fitted to the preview's fixed place and size, whatever size it had in the
    // gallery.
    EXPECT_EQ(Bounds(*outline), (std::array{kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight}));
    // The colours set on the old part move to the outline state by state: 0x0000FF reads as 255
    // and 0x00FF00 as 65280.
    EXPECT_EQ(Property(*outline, u"SHAPE0.rc2.backColor"), u"255");
    EXPECT_EQ(Property(*outline, u"SHAPE1.rc2.backColor"), std::u16string(u"65280"));
    EXPECT_EQ(g.State(), 1);
    s.sheet.Click(ui::kIdOk);
  }));
  EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"kept"));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[60], "255");
  EXPECT_EQ(lines[64], "65280");
}

// Enters an address through the keypad dialog and not by typing, and checks that the monitor
// address follows that way in too.
TEST_F(BitButtonPages, TheKeypadEntersTheWriteAddressAndItsMirror) {
  vx::VxUnit* part = Insert(53042);
  ASSERT_NE(part, nullptr);
  using D = AddressInputDialog;
  ASSERT_TRUE(EditButton(part, [&](ButtonSheet& s) {
    CBitbutton& g = s.general;
    g.CheckItem(CBitbutton::kIdMonitor, 1);
    g.CheckItem(CBitbutton::kIdSameAsWrite, 1);
    // Shows that the keypad really opened; without it the checks inside the queued action could be
    // skipped unnoticed.
    bool asked = false;
    // Has to be queued before the click below, which does not return until the keypad's modal loop
    // has ended.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* keypad = dynamic_cast<D*>(window);
      ASSERT_NE(keypad, nullptr);
      asked = true;
      keypad->SetItemSel(D::kIdLink, 0);
      // Setting a selection from code does not tell the dialog about it, so the change notice is
      // sent by hand, before the kinds are searched.
      keypad->SendCommand(D::kIdLink, ui::Notify::SelChange);
      // LB is found by its text, so the test does not depend on its position in the list.
      for (int i = 0; i < keypad->ItemCount(D::kIdKind); ++i)
        if (keypad->ItemString(D::kIdKind, i) == "LB") keypad->SetItemSel(D::kIdKind, i);
      keypad->SetItemText(D::kIdNumber, "5");
      keypad->Click(D::kIdEnter);
    });
    ASSERT_TRUE(g.Click(CBitbutton::kIdWriteKeypad));
    EXPECT_TRUE(asked);
    EXPECT_EQ(g.ItemText(CBitbutton::kIdWriteAddress), "LB5");
    EXPECT_EQ(g.ItemText(CBitbutton::kIdMonitorAddress), "LB5");
    s.sheet.Click(ui::kIdOk);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines[71], "LB");
  EXPECT_EQ(lines[72], "5");
  EXPECT_EQ(lines[76], "LB");
  EXPECT_EQ(lines[77], "5");
}

}  // namespace
}  // namespace kv::pages
