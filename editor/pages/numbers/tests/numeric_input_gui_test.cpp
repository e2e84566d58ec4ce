// The numeric input's sheet through the real main frame and view: a numeric input inserted
// with 53050 and double-clicked opens "数值输入与显示" with its general, advanced and
// visibility pages; the pages are set by control id and OK writes the list, replaces the
// part and compiles to a record with the chosen type, digits and addresses. The address
// keypad and the appearance gallery are the editor's own, driven as the user drives them.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/appearance_gallery_dialog.h"
#include "pages/galleries.h"
#include "pages/general_page.h"
#include "page_sheet_support.h"
#include "pages/numbers/datainput.h"
#include "pages/numbers/datainputhigepage.h"
#include "pages/numbers/number_pages.h"
#include "platform/ui/spin_button.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "address_dialogs/address_input_dialog.h"
#include "platform/ui/modal_loop.h"
#include "view/part_editing.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using G = CDatainput;
using H = CDatainputHigepage;

// Exercises the numeric input's property sheet: entries, refusals, odd stored lines, the address
// keypad, the appearance gallery and the macro choice. Each test inserts a part, optionally with
// lines set beforehand, and works on the open sheet inside an EditInput callback. After OK it
// fetches the part again with Placed and reads its 80 lines. Dialogs opened from a page block
// until they close, so the action that drives one is queued before the click that opens it.
struct InputSheet {
  ui::PropertySheet& sheet;
  CDatainput& general;
  CDatainputHigepage& advanced;
  VisibilityPage& visibility;
};

class NumericInputPages : public ::testing::Test, public PageSheets {
 protected:
  NumericInputPages() { RegisterNumberPages(); }

  // Finds the pages by position and hands them over as references. If a page has another type, the
  // ASSERT leaves the lambda before edit runs, and the test is marked as failed.
  bool EditInput(vx::VxUnit* unit, const std::function<void(InputSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CDatainput>(sheet, 0);
      auto* advanced = PageOf<CDatainputHigepage>(sheet, 1);
      auto* visibility = PageOf<VisibilityPage>(sheet, 2);
      ASSERT_TRUE(general != nullptr && advanced != nullptr && visibility != nullptr);
      InputSheet s{sheet, *general, *advanced, *visibility};
      edit(s);
    });
  }

  // Reads the page's own preview part, which changes while the sheet is open; the part must exist,
  // since the pointer is dereferenced.
  std::u16string PreviewText(CDatainput& page) { return Property(*page.Part(), u"SHAPE0.txt1.text"); }
  // The caption and the icon of the last message box.
  std::pair<std::string, unsigned> LastBox() const {
    // There must have been at least one message box, since back() on an empty list is undefined.
    // The mask 0xF0 keeps the icon bits and drops the button bits, so the result compares directly
    // with one icon constant.
    const auto& box = e_.answers.messageBoxes().back();
    return {box.caption, box.flags & 0xF0u};
  }
};

// Follows a full set of entries through the preview, the stored lines, a save with reopening, and
// the compiled record. The title line starts as 0, which the page shows as its default title.
TEST_F(NumericInputPages, AddressesDigitsAndTitleAreWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53050, {{73, "0"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "数值输入与显示");
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(g.ItemText(G::kIdTitle), "数值输入:");
    EXPECT_TRUE(g.ItemCheck(G::kIdSameAddress) != 0);
    // While the same-address box is ticked the monitor edit is locked and copies the write
    // address, as the LW5 below shows.
    EXPECT_FALSE(g.IsItemEnabled(G::kIdMonitorAddress));
    g.SetItemText(G::kIdWriteAddress, "LW5");
    EXPECT_EQ(g.ItemText(G::kIdMonitorAddress), "LW5");
    // 32-bit signed shows up to ten digits.
    g.SetItemSel(G::kIdDataType, kNumericS32);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    g.SetItemText(G::kIdTotal, "9");
    EXPECT_EQ(PreviewText(g), u"999999999");
    g.SetItemText(G::kIdTotal, "0");
    // A total of 0 is accepted here and leaves the preview empty.
    EXPECT_EQ(PreviewText(g), u"");
    g.SetItemText(G::kIdTotal, "6");
    g.SetItemText(G::kIdDecimals, "2");
    // Six digits with two after the point: four nines, the point, two nines.
    EXPECT_EQ(PreviewText(g), u"9999.99");
    // 29 bytes of GBK: the title keeps 19, cut at a whole character.
    g.SetItemText(G::kIdTitle, "a数数数数数数数数数数数数数数");
    g.SetItemSel(G::kIdFontKind, 1);
    g.SendCommand(G::kIdFontKind, ui::Notify::SelChange);
    g.Click(G::kIdAlignRight);
    g.Click(G::kIdLeadingZeros);
    g.CheckItem(G::kIdPassword, 1);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 12);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 80u);
  // The line holds the position of the type in the list, here kNumericS32, and the record below
  // carries the same 3.
  EXPECT_EQ(lines[15], "3");
  EXPECT_EQ(lines[18], "29");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 19, lines.begin() + 24),
            (std::vector<std::string>{"0", "100", "1", "LW", "5"}));
  // The monitor address is written out in full as a copy of the write address, even though its
  // edit was locked.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 25, lines.begin() + 30),
            std::vector<std::string>(lines.begin() + 19, lines.begin() + 24));
  EXPECT_EQ(lines[30], "0");
  EXPECT_EQ(lines[31], "6");
  EXPECT_EQ(lines[32], "2");
  EXPECT_EQ(lines[33], "2");
  EXPECT_EQ(lines[34], "999999");
  EXPECT_EQ(lines[68], "1");
  EXPECT_EQ(lines[69], "1");
  EXPECT_EQ(lines[72], "1");
  // One byte for the letter and two for each of nine characters make 19; a tenth character would
  // make 21. The comparison is in GBK because that is how the list keeps its texts.
  EXPECT_EQ(lines[73], gbk::FromUtf8("a数数数数数数数数数"));
  for (size_t i = 74; i < 80; ++i) EXPECT_EQ(lines[i], "0") << i;

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = Placed();
  ASSERT_EQ(IdOf(*reopened), 12);
  // Compares all 80 lines, so the save and the load may not alter any of them.
  EXPECT_EQ(Lines(*reopened), lines);

  AddressConverters converters;
  const compiler::EncodedPart record =
      compiler::EncodePart(12, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  // If encoding fails, the encoder's own error text is printed with the failure.
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 3);   // 32-bit signed
  EXPECT_EQ(record.record[3], 1);   // monitor the write address
  EXPECT_EQ(record.record[83], 0);  // first digital size
  EXPECT_EQ(record.record[84], 6);
  EXPECT_EQ(record.record[85], 2);
  EXPECT_EQ(record.record[86], 2);  // right
  EXPECT_EQ(record.record[87], 1);  // leading zeros
  EXPECT_EQ(record.record[95], 1);  // digital font
  EXPECT_EQ(record.record[102], 1);  // password entry
}

// Drives the real keypad three ways, by entering, by cancelling and from another page, and then
// checks that write, monitor and control bit addresses ended in separate lines.
TEST_F(NumericInputPages, TheKeypadEntersTheWriteAddressAndTheMonitorFollows) {
  vx::VxUnit* part = Insert(53050);
  ASSERT_NE(part, nullptr);
  using K = AddressInputDialog;
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    auto enter = [](const char* kind, const char* number) {
      // Captures by copy, because the returned action runs later, when enter has already returned.
      return [=](QWidget* window) {
        auto* keypad = dynamic_cast<K*>(window);
        ASSERT_NE(keypad, nullptr);
        // The link is chosen and announced first; the kinds are searched only afterwards, in the
        // list as it then stands.
        keypad->SetItemSel(K::kIdLink, 0);
        keypad->SendCommand(K::kIdLink, ui::Notify::SelChange);
        // Looks the kind up by its text, so the test does not depend on its position. If no entry
        // matches, the selection stays as it was.
        for (int i = 0; i < keypad->ItemCount(K::kIdKind); ++i)
          if (keypad->ItemString(K::kIdKind, i) == kind) keypad->SetItemSel(K::kIdKind, i);
        keypad->SetItemText(K::kIdNumber, number);
        keypad->Click(K::kIdEnter);
      };
    };
    // Queued before the click: the click opens the keypad and waits for it, so a later call would
    // come too late.
    ui::QueueModalActionForTesting(enter("LW", "12"));
    ASSERT_TRUE(g.Click(G::kIdWriteKeypad));
    EXPECT_EQ(g.ItemText(G::kIdWriteAddress), "LW12");
    // The write address arrived from the keypad, not by typing, and the monitor edit still follows
    // it.
    EXPECT_EQ(g.ItemText(G::kIdMonitorAddress), "LW12");
    // A cancelled keypad leaves the address as it was.
    ui::QueueModalActionForTesting([](QWidget* window) {
      auto* keypad = dynamic_cast<K*>(window);
      ASSERT_NE(keypad, nullptr);
      keypad->Click(K::kIdLeave);
    });
    ASSERT_TRUE(g.Click(G::kIdWriteKeypad));
    EXPECT_EQ(g.ItemText(G::kIdWriteAddress), "LW12");
    // Its own monitor address once the box is cleared.
    g.Click(G::kIdSameAddress);
    EXPECT_TRUE(g.IsItemEnabled(G::kIdMonitorAddress));
    // With the box cleared the monitor address has its own keypad, and a different number makes
    // any mix-up with the write address visible.
    ui::QueueModalActionForTesting(enter("LW", "30"));
    ASSERT_TRUE(g.Click(G::kIdMonitorKeypad));
    EXPECT_EQ(g.ItemText(G::kIdMonitorAddress), "LW30");
    // The advanced page's bits on the same keypad.
    ASSERT_TRUE(s.advanced.Click(H::kIdControlBitBox));
    ui::QueueModalActionForTesting(enter("LB", "7"));
    ASSERT_TRUE(s.advanced.Click(H::kIdControlKeypad));
    EXPECT_EQ(s.advanced.ItemText(H::kIdControlBit), "LB7");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[22], "LW");
  EXPECT_EQ(lines[23], "12");
  // The same-address box is off, so the monitor lines hold their own LW30 and not a copy of LW12.
  EXPECT_EQ(lines[24], "0");
  EXPECT_EQ(lines[28], "LW");
  EXPECT_EQ(lines[29], "30");
  EXPECT_EQ(lines[52], "1");
  EXPECT_EQ(lines[56], "LB");
  EXPECT_EQ(lines[57], "7");
}

// Each case makes entries that OK has to refuse, lists the exact messages and may add a look at
// the state left behind. A case reaches its check only if everything checked earlier is valid,
// hence the LW1 in nearly all of them.
TEST_F(NumericInputPages, ChecksRunInOrderAndARefusalWritesNothing) {
  vx::VxUnit* part = Insert(53050);
  ASSERT_NE(part, nullptr);
  auto write = [](InputSheet& s, const char* text) { s.general.SetItemText(G::kIdWriteAddress, text); };
  const Refusal<InputSheet> cases[] = {
      {"empty gain before the write address",
       [&](InputSheet& s) {
         // Left empty on purpose: only the gain may be reported, which proves that values are
         // checked before addresses.
         write(s, "");
         s.advanced.Click(H::kIdScaling);
         s.advanced.SetItemText(H::kIdGain, "");
       },
       {"请输入一正确数给下列项目，否则自动设置为0：\n\n增益"},
       [this](InputSheet& s) {
         // The gain edit has already been replaced by 0, yet the result stays refused until the
         // next OK.
         EXPECT_EQ(s.advanced.CheckResult(), H::kGainRefused);
         EXPECT_EQ(s.advanced.ItemText(H::kIdGain), "0");
         EXPECT_EQ(LastBox(), std::pair(std::string("数值输入与显示"), mb::kIconError));
       }},
      {"gain that is no number",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.advanced.Click(H::kIdScaling);
         s.advanced.SetItemText(H::kIdGain, "1.2.3");
       },
       {"数值输入有误:\n\n增益"},
       [this](InputSheet& s) {
         // An empty gain is replaced by 0, but a wrong one stays as typed, because this page has a
         // caption for bad numbers.
         EXPECT_EQ(s.advanced.ItemText(H::kIdGain), "1.2.3");
         EXPECT_EQ(LastBox(), std::pair(std::string("数值输入与显示"), mb::kIconExclamation));
       }},
      {"offset that is no number",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.advanced.Click(H::kIdScaling);
         // A valid gain lets the check reach the offset.
         s.advanced.SetItemText(H::kIdGain, "2");
         s.advanced.SetItemText(H::kIdOffset, "abc");
       },
       {"数值输入有误:\n\n偏移量"},
       [this](InputSheet& s) {
         EXPECT_EQ(s.advanced.CheckResult(), H::kOffsetRefused);
         EXPECT_EQ(s.advanced.ItemText(H::kIdOffset), "abc");
         // The bad offset comes with a caption of its own; the bad gain above used the common one.
         EXPECT_EQ(LastBox(), std::pair(std::string("数值输入"), mb::kIconExclamation));
       }},
      {"minimum above maximum",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.advanced.Click(H::kIdRangeCheck);
         // Typed after the box is ticked, since ticking reloads both edits from the members.
         s.advanced.SetItemText(H::kIdMin, "10");
         s.advanced.SetItemText(H::kIdMax, "5");
       },
       {"最小值大于最大值!"},
       [this](InputSheet& s) {
         // The check of the low limit already compares the two, so 10 against 5 is refused as the
         // low one and the high check does not run.
         EXPECT_EQ(s.advanced.CheckResult(), H::kLowRefused);
         EXPECT_EQ(LastBox(), std::pair(std::string("数值输入与显示-高级页面"), mb::kIconError));
       }},
      {"write address", [&](InputSheet& s) { write(s, ""); }, {"写入地址不能为空"}},
      {"monitor address",
       [&](InputSheet& s) {
         write(s, "LW1");
         // Cleared first: while the box is ticked the monitor edit is only a copy of the write
         // address and cannot be empty on its own.
         s.general.Click(G::kIdSameAddress);
         s.general.SetItemText(G::kIdMonitorAddress, "");
       },
       {"监视地址不能为空"}},
      {"minimum address",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.advanced.Click(H::kIdRangeCheck);
         s.advanced.Click(H::kIdVariableRange);
         // Emptied after the variable box is ticked, because ticking puts the part's address into
         // the edit.
         s.advanced.SetItemText(H::kIdMin, "");
       },
       {"高级页面-最小值地址不能为空"}},
      {"control bit",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.advanced.Click(H::kIdControlBitBox);
         // Emptied explicitly, so the case does not depend on what the part held for this bit.
         s.advanced.SetItemText(H::kIdControlBit, "");
       },
       {"高级页面-控制位地址不能为空"}},
      {"notify bit",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.advanced.Click(H::kIdNotify);
         s.advanced.SetItemText(H::kIdNotifyBit, "");
       },
       {"高级页面-通知位地址不能为空"}},
      {"visibility bit",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       {"显现页面-受控位地址不能为空"}},
      {"total below the decimals",
       [&](InputSheet& s) {
         write(s, "LW1");
         s.general.SetItemText(G::kIdDecimals, "3");
         // Typing 2 below three decimals brings the first message but leaves the 2 standing, so OK
         // meets it again and adds the second. LastBox therefore looks at the box from OK.
         s.general.SetItemText(G::kIdTotal, "2");
       },
       {"总位数不能小于小数位数，请重新输入总位数!!", "小数位数不能大于总位数，请重新输入总数位数!! \n\n总位数"},
       [this](InputSheet&) { EXPECT_EQ(LastBox(), std::pair(std::string("数值显示与输入"), mb::kIconError)); }},
  };
  ExpectRefusals<InputSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(InputSheet&)>& e) { return EditInput(unit, e); }, cases);
}

// Changes the data and display types step by step and watches the allowed number of digits. The
// part starts with ten digits, both the control bit and the user level switched on, and an
// unreadable font kind.
TEST_F(NumericInputPages, DigitRangesFollowTheDisplayType) {
  vx::VxUnit* part = Insert(53050, {{52, "1"}, {59, "1"}, {69, "x"}, {15, "1"}, {31, "10"}});
  ASSERT_NE(part, nullptr);
  std::vector<std::string> refused;
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    CDatainputHigepage& a = s.advanced;
    EXPECT_EQ(g.ItemSel(G::kIdFontKind), 0);
    EXPECT_EQ(a.ItemCheck(H::kIdControlBitBox), 0);
    EXPECT_NE(a.ItemCheck(H::kIdUserLevelBox), 0);
    auto* total = g.ItemAs<ui::SpinButton>(G::kIdTotalSpin);
    // Decimals beyond the new type's digits go with the total, without a word.
    g.SetItemText(G::kIdDecimals, "6");
    size_t quiet = MessageCount();
    g.SetItemSel(G::kIdDataType, kNumericS16);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(MessagesFrom(quiet), std::vector<std::string>{});
    // Ten digits with six decimals do not fit a 16-bit type, so both edits fall back, to 4 and 0.
    EXPECT_EQ(g.ItemText(G::kIdTotal), "4");
    EXPECT_EQ(g.ItemText(G::kIdDecimals), "0");
    EXPECT_EQ(PreviewText(g), u"9999");
    g.SetItemSel(G::kIdDataType, kNumericU32);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    // The type is widened first; on the 16-bit type ten digits would have been refused.
    g.SetItemText(G::kIdTotal, "10");
    // Ten digits to 16-bit BCD: the preview shows the four that are kept.
    g.SetItemSel(G::kIdDataType, kNumericBcd16);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(PreviewText(g), u"9999");
    g.SetItemSel(G::kIdDataType, kNumericU32);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    g.SetItemText(G::kIdTotal, "10");
    // 32-bit octal: the spin reaches 11, the check stops at 10.
    g.SetItemSel(G::kIdDisplayType, 2);
    g.SendCommand(G::kIdDisplayType, ui::Notify::SelChange);
    // The largest 32-bit value is 37777777777 in octal, which has 11 digits.
    EXPECT_EQ(total->High(), 11);
    EXPECT_FALSE(g.IsItemEnabled(G::kIdDecimals));
    const size_t seen = MessageCount();
    g.SetItemText(G::kIdTotal, "11");
    refused = MessagesFrom(seen);
    // The spin would allow 11, but the typed total is refused and set to 0, so 10 is entered again
    // for the next step.
    EXPECT_EQ(g.ItemText(G::kIdTotal), "0");
    g.SetItemText(G::kIdTotal, "10");
    // Back to 16 bits: ten digits are too many.
    g.SetItemSel(G::kIdDataType, kNumericU16);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemText(G::kIdTotal), "4");
    g.SetItemSel(G::kIdDisplayType, 1);
    g.SendCommand(G::kIdDisplayType, ui::Notify::SelChange);
    // Four hexadecimal digits cover all 16 bits, up to FFFF.
    EXPECT_EQ(total->High(), 4);
    g.SetItemSel(G::kIdDataType, kNumericBcd16);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(a.ItemText(H::kIdMin), "0");
    // Four BCD digits end at 9999, not at 65535, and the advanced page's limits follow the type at
    // once.
    EXPECT_EQ(a.ItemText(H::kIdMax), "9999");
    g.SetItemText(G::kIdWriteAddress, "LW2");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(refused, std::vector<std::string>{"请输入一个正确的总字数!"});
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[15], "4");
  EXPECT_EQ(lines[31], "4");
  EXPECT_EQ(lines[32], "0");
  EXPECT_EQ(lines[52], "0");
  EXPECT_EQ(lines[59], "1");
  EXPECT_EQ(lines[69], "0");
  // The limits reach the list although nobody typed them: the type change set the members behind
  // the edits.
  EXPECT_EQ(lines[38], "0");
  EXPECT_EQ(lines[39], "9999");
}

// Entries that do not count, such as a gain with scaling off or an address with its box off, must
// neither block OK nor reach the list. The second part shows how an empty gain is refused exactly
// once.
TEST_F(NumericInputPages, TheAdvancedPageStoresOnlyWhatItReads) {
  // Scaling off with a gain of 7; a variable range at LW40 and LW41; the notify bit off
  // with an address of its own.
  vx::VxUnit* part = Insert(53050, {{35, "0"}, {36, "7"}, {37, "3"}, {38, "1"}, {39, "50"}, {40, "1"}, {41, "1"},
                                    {42, "0"}, {43, "100"}, {44, "1"}, {45, "LW"}, {46, "40"},
                                    {47, "0"}, {48, "100"}, {49, "1"}, {50, "LW"}, {51, "41"},
                                    {61, "0"}, {62, "1"}, {63, "3"}, {64, "2"}, {65, "D"}, {66, "9"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainputHigepage& a = s.advanced;
    EXPECT_EQ(a.ItemText(H::kIdMin), "LW40");
    EXPECT_EQ(a.ItemText(H::kIdMax), "LW41");
    EXPECT_TRUE(a.IsItemVisible(H::kIdMinKeypad));
    // Scaling and the notify bit are stored as off, so their fields start hidden although the part
    // holds values for them.
    EXPECT_FALSE(a.IsItemVisible(H::kIdGain));
    EXPECT_FALSE(a.IsItemVisible(H::kIdNotifyBit));
    // Never read while scaling is off.
    a.SetItemText(H::kIdGain, "abc");
    // Constant limits again show the part's texts; variable ones the addresses it holds,
    // not what was typed since.
    a.SetItemText(H::kIdMin, "LW99");
    ASSERT_TRUE(a.Click(H::kIdVariableRange));
    EXPECT_EQ(a.ItemText(H::kIdMin), "1");
    EXPECT_EQ(a.ItemText(H::kIdMax), "50");
    EXPECT_FALSE(a.IsItemVisible(H::kIdMinKeypad));
    ASSERT_TRUE(a.Click(H::kIdVariableRange));
    // LW40 comes from the part's lines; the LW99 typed earlier is gone.
    EXPECT_EQ(a.ItemText(H::kIdMin), "LW40");
    // The third click leaves the limits constant, and that is the state OK stores.
    ASSERT_TRUE(a.Click(H::kIdVariableRange));
    s.general.SetItemText(G::kIdWriteAddress, "LW1");
    s.general.SetItemText(G::kIdTitle, "");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  // The stored 7 survives; abc was not read because scaling was off.
  EXPECT_EQ(lines[36], "7");
  EXPECT_EQ(lines[38], "1");
  EXPECT_EQ(lines[39], "50");
  EXPECT_EQ(lines[41], "0");
  // The limits' slots were emptied with the variable range.
  const std::vector<std::string> cleared{"0", "0", "0", "", "", "0", "0", "0", "", ""};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 42, lines.begin() + 52), cleared);
  // Unlike the limit addresses, the notify bit's address is kept although its box is off.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 62, lines.begin() + 67),
            (std::vector<std::string>{"1", "3", "2", "D", "9"}));
  // The title was emptied before OK, and the default title is stored in its place.
  EXPECT_EQ(lines[73], gbk::FromUtf8("数值输入:"));

  // An empty gain becomes "0" and is refused once; the next OK takes it.
  ASSERT_TRUE(EditInput(Placed(), [&](InputSheet& s) {
    ASSERT_TRUE(s.advanced.Click(H::kIdScaling));
    s.advanced.SetItemText(H::kIdGain, "");
    s.sheet.Click(ui::kIdOk);
    // The first OK turned the empty gain into 0 and kept the sheet open; the second finds the 0,
    // accepts it and closes.
    ASSERT_TRUE(s.sheet.InModalLoop());
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[35], "1");
  EXPECT_EQ(lines[36], "0");
}

// Opens a part whose lines hold values the page cannot show, checks what appears in their place,
// then repairs the type and stores the part.
TEST_F(NumericInputPages, StrangeLinesOpenWithoutHarm) {
  // A data type beyond the list, a macro number without macros, a title of "0".
  vx::VxUnit* part = Insert(53050, {{15, "9"}, {70, "0"}, {71, "5"}, {73, "0"}});
  ASSERT_NE(part, nullptr);
  std::vector<std::string> refused;
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    // Type 9 has no entry in the list, so there are no display types to offer either.
    EXPECT_EQ(g.ItemCount(G::kIdDisplayType), 0);
    EXPECT_FALSE(g.IsItemEnabled(G::kIdUseMacro));
    EXPECT_EQ(g.ItemText(G::kIdTitle), "数值输入:");
    // No total passes without a type.
    const size_t seen = MessageCount();
    g.SetItemText(G::kIdTotal, "3");
    refused = MessagesFrom(seen);
    EXPECT_EQ(g.ItemText(G::kIdTotal), "0");
    // A known type makes totals possible again and brings its limits, -32768 to 32767, to the
    // advanced page.
    g.SetItemSel(G::kIdDataType, kNumericS16);
    g.SendCommand(G::kIdDataType, ui::Notify::SelChange);
    EXPECT_EQ(s.advanced.ItemText(H::kIdMin), "-32768");
    EXPECT_EQ(s.advanced.ItemText(H::kIdMax), "32767");
    // Five digits are needed to show 32767, and the signed 16-bit type takes them.
    g.SetItemText(G::kIdTotal, "5");
    g.SetItemText(G::kIdWriteAddress, "LW3");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  // The "0" put in its place is refused as well, once.
  EXPECT_EQ(refused, std::vector<std::string>(2, "请输入一个正确的总字数!"));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[15], "2");
  EXPECT_EQ(lines[31], "5");
  EXPECT_EQ(lines[34], "99999");
  EXPECT_EQ(lines[38], "-32768");
  EXPECT_EQ(lines[70], "0");
  // The stored macro number stays at 5 although there is no macro to choose and the box is
  // disabled.
  EXPECT_EQ(lines[71], "5");
  EXPECT_EQ(lines[73], gbk::FromUtf8("数值输入:"));
}

// Opens the gallery twice, first cancelling and then picking an outline. The new outline must take
// over the name, place and entries of the old preview part while it brings its own look for the on
// state.
TEST_F(NumericInputPages, AnOutlineFromTheGalleryTakesThePartsPlaceAndLooks) {
  vx::VxUnit* part = Insert(53050);
  ASSERT_NE(part, nullptr);
  // The editor's own gallery on the graph library; the user leaves it once, then clicks
  // its second box.
  RegisterGalleries();
  // The gallery reads its outlines from this library, so the copy has to be in the program folder
  // before the gallery opens.
  std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "RQGraph.dll", e_.program.path() / "RQGraph.dll");
  std::u16string chosenOn;
  auto leave = [](QWidget* window) {
    auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
    ASSERT_NE(gallery, nullptr);
    gallery->EndDialog(ui::kIdCancel);
  };
  // Captures by reference because it fills chosenOn, which is compared later; both outlive the
  // queued action.
  auto choose = [&](QWidget* window) {
    auto* gallery = dynamic_cast<AppearanceGalleryDialog*>(window);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(g_currentKind, 12);
    EXPECT_EQ(gallery->Preview().ActiveSheetIndex(), 0);
    vx::VxSheet* outlines = gallery->Preview().ActiveSheet();
    ASSERT_NE(outlines, nullptr);
    vx::VxUnit* box = outlines->UnitByName(u"box1");
    ASSERT_NE(box, nullptr);
    chosenOn = Property(*box, u"SHAPE1.rc2.backColor");
    outlines->Select(box);
    // Selecting by code is followed by the notice that a user's click would bring. Nothing here
    // closes the gallery, unlike in leave, so the choice itself has to do it.
    vx::VxOnHostNotification(gallery->Preview().Document(), vx::kNotifySelectChange, 0, nullptr);
  };
  // Puts a known text on the clipboard; the check near the end makes sure the exchange of parts
  // left it there.
  vx::CopyTextToClipboard(u"kept");
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    g.SetItemText(G::kIdWriteAddress, "LW1");
    g.SetItemText(G::kIdTotal, "5");
    g.SetItemText(G::kIdDecimals, "2");
    g.Click(G::kIdAlignLeft);
    g.SetItemColor(G::kIdBackColor, 0x0000FF);
    // Lets pending events run before the part is remembered, so that before is the one the page
    // goes on using.
    QCoreApplication::processEvents();
    vx::VxUnit* before = g.Part();
    before->SetHint(u"replaced");  // marks the part the outline is to take the place of
    const std::u16string name = before->Name();
    ui::QueueModalActionForTesting(leave);
    ASSERT_TRUE(g.Click(G::kIdAppearance));
    // Cancelling must leave the very same part in the preview.
    EXPECT_EQ(g.Part(), before);
    ui::QueueModalActionForTesting(choose);
    ASSERT_TRUE(g.Click(G::kIdAppearance));
    QCoreApplication::processEvents();
    vx::VxUnit* outline = g.Part();
    ASSERT_NE(outline, nullptr);
    // The mark is compared, not the pointer, because a new unit may be created at the address of
    // the old one.
    EXPECT_NE(outline->Hint(), u"replaced") << "the gallery's outline, not the part it replaced";
    EXPECT_EQ(outline->Name(), name);
    EXPECT_EQ(IdOf(*outline), 12);
    EXPECT_EQ(Bounds(*outline), (std::array{kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight}));
    EXPECT_FALSE(chosenOn.empty());
    EXPECT_EQ(Property(*outline, u"SHAPE1.rc2.backColor"), chosenOn);
    // The off state takes the colour set on the page, where 0x0000FF is 255; the on state above
    // keeps the gallery's colour.
    EXPECT_EQ(Property(*outline, u"SHAPE0.rc2.backColor"), u"255");
    EXPECT_EQ(PreviewText(g), u"999.99");
    EXPECT_EQ(Property(*outline, u"SHAPE0.txt1.TextAlign"), u"4");
    EXPECT_EQ(Property(*outline, u"SHAPE1.visible"), u"false");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  // Takes the gallery out again, so that later tests do not open it.
  SetAppearanceGallery({});
  EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"kept"));
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 12);
  // The gallery's colour has no check in the list here; it has to arrive with the outline itself
  // on the placed part.
  EXPECT_EQ(Property(*placed, u"SHAPE1.rc2.backColor"), chosenOn);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[14], "255");
  EXPECT_EQ(lines[33], "0");
  EXPECT_EQ(lines[34], "99999");
}

// Stores a macro with the box on, then clears the box and picks another one, to show that the
// second choice is ignored. The write address is set beforehand so that OK has nothing to refuse.
TEST_F(NumericInputPages, TheMacroIsStoredOnlyWhileItIsUsed) {
  project::MacroTable& macros = project::Tables().macros;
  macros = {};
  // Two macros whose numbers, 3 and 7, differ from their positions, so a mix-up of the two would
  // show.
  macros.compiledCount = 2;
  macros.entries[0].number = 3;
  macros.entries[0].name = "Pump";
  macros.entries[1].number = 7;
  macros.entries[1].name = "Fan";
  vx::VxUnit* part = Insert(53050, {{19, "0"}, {20, "100"}, {21, "1"}, {22, "LW"}, {23, "1"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    ASSERT_TRUE(g.IsItemEnabled(G::kIdUseMacro));
    EXPECT_FALSE(g.IsItemVisible(G::kIdMacro));
    ASSERT_TRUE(g.Click(G::kIdUseMacro));
    EXPECT_EQ(g.ItemString(G::kIdMacro, 1), "Fan (ID : 7)");
    g.SetItemSel(G::kIdMacro, 1);
    s.sheet.Click(ui::kIdOk);
  }));
  std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[70], "1");
  // Holds the position in the list, 1, and not the macro's own number 7.
  EXPECT_EQ(lines[71], "1");
  ASSERT_TRUE(EditInput(Placed(), [&](InputSheet& s) {
    CDatainput& g = s.general;
    EXPECT_TRUE(g.IsItemVisible(G::kIdMacro));
    EXPECT_EQ(g.ItemSel(G::kIdMacro), 1);
    ASSERT_TRUE(g.Click(G::kIdUseMacro));
    g.SetItemSel(G::kIdMacro, 0);
    s.sheet.Click(ui::kIdOk);
  }));
  lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 80u);
  EXPECT_EQ(lines[70], "0");
  EXPECT_EQ(lines[71], "1");  // kept while the box is off
  // The tables are reached through a shared accessor, so the macros are emptied again for tests
  // that expect none.
  macros = {};
}

// Checks the messages that appear while typing, before any OK, and what remains in the edit. An
// empty or unreadable entry becomes 0, and a total below the decimals stays as typed.
TEST_F(NumericInputPages, DigitEntriesAreRefusedAsTheyAreTyped) {
  vx::VxUnit* part = Insert(53050);
  ASSERT_NE(part, nullptr);
  const struct {
    const char* name;
    const char* decimals;  // set first, on a total of 4
    int edit;
    const char* text;
    std::vector<std::string> messages;
    const char* left;  // what the edit holds afterwards
  } cases[] = {
      {"empty total", "0", G::kIdTotal, "", {"请输入总字数!"}, "0"},
      {"empty total with decimals", "2", G::kIdTotal, "",
       {"请输入总字数!", "总位数不能小于小数位数，请重新输入总位数!!"}, "0"},
      {"total that is no number", "0", G::kIdTotal, "4a", {"请输入一个正确的总字数!"}, "0"},
      {"total below the decimals", "3", G::kIdTotal, "2", {"总位数不能小于小数位数，请重新输入总位数!!"}, "2"},
      {"empty decimals", "0", G::kIdDecimals, "", {"请输入小数位数!"}, "0"},
      {"decimals that are no number", "0", G::kIdDecimals, "x", {"请输入一个正确的小数位数!"}, "0"},
      {"decimals above the total", "0", G::kIdDecimals, "5", {"请在总字数输入一个小于总位数的数!"}, "0"},
  };
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CDatainput& g = s.general;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Decimals go to 0 before the total is reset, so that the new total cannot clash with
      // decimals left over from the case before.
      g.SetItemText(G::kIdDecimals, "0");
      g.SetItemText(G::kIdTotal, "4");
      g.SetItemText(G::kIdDecimals, c.decimals);
      // Counted only after the set-up, so that messages raised by resetting the edits are not
      // taken for those of the case.
      const size_t seen = MessageCount();
      // One entry can raise two messages: an empty total with two decimals is reported as empty,
      // becomes 0, and that 0 is then reported as below the decimals.
      g.SetItemText(c.edit, c.text);
      EXPECT_EQ(MessagesFrom(seen), c.messages);
      EXPECT_EQ(g.ItemText(c.edit), c.left);
      // Only the last box is examined. The message about a total below the decimals carries no
      // icon; all the others here use the exclamation mark.
      EXPECT_EQ(LastBox().second, c.messages.back().starts_with("总位数不能小于") ? 0u : mb::kIconExclamation);
    }
  }));
}

}  // namespace
}  // namespace kv::pages
