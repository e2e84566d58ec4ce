// Typed PLC addresses against the real Valdrex of the program folder: the entry check with
// its link prefixes, stations and address modes, the messages it shows, the kind check, the
// display form and the register-name spellings.
#include "editor/shell/address_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/shell/address_libs.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/tests/recording_entry_field.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

// Follows typed PLC addresses through CheckAddressEntry, which either fills one entry of
// g_addressSlots or shows a message and focuses the field. The fixture supplies two links, both of
// family 0 and model 1 with stations 3 and 7, and a recording dialog service whose message boxes
// the tests count and read. Tests change the families and address modes in links_ to reach other
// notations. The slot table and the digit position are globals that keep their values between
// calls, so several checks depend on what was stored just before.
constexpr const char* kRefused = "触发地址输入有误，请重新输入!";

class AddressText : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDirForTesting(KV_PROGRAM_DIR);
    SetLink(0, 0, 1, 3, 0);
    SetLink(1, 0, 1, 7, 0);
  }
  void TearDown() override { SetProgramDirForTesting(""); }
  // i is the array index, one less than the link number: SetLink(1, ...) sets up link 2.
  void SetLink(int i, int32_t family, int32_t model, int32_t station, int32_t mode) {
    links_[i].plcFamily = family;
    links_[i].plcModel = model;
    links_[i].plcStation = station;
    links_[i].addressMode = mode;
  }

  LinkSettings links_[2] = {};
  // Boxes accumulate over a whole test, so checks either compare with a count taken earlier or
  // expect the running total.
  RecordingDialogService dialogs_;
};

TEST_F(AddressText, EntriesOfEveryForm) {
  // With link 2 in mode 1, "2/5:D100" splits into link 2, station 5, name D and number 100. In
  // mode 0, "2/D100" takes station 7 from the link settings instead, and a colon is refused.
  struct Case {
    const char* name;
    std::string text;
    int32_t kind;
    // 0 takes the station from the link settings; 1 requires it in the text, before a colon.
    int32_t link1Mode, link2Mode;
    bool accepted;
    // The defaults serve the refused rows, which end after accepted. An internal address typed
    // without a prefix stores station 100, while "0/LW5" stores 3, the station of link 1.
    int32_t link = 0, station = 0;
    const char* regName = "";
    std::string number = "";
  } cases[] = {
      {"internal word typed in lower case", "lw10", kAddressWord, 0, 0, true, 0, 100, "LW", "10"},
      {"internal three-letter word", "RWI7", kAddressWord, 0, 0, true, 0, 100, "RWI", "7"},
      {"internal bit", "LB5", kAddressBit, 0, 0, true, 0, 100, "LB", "5"},
      {"internal bit asked as a word tries link 1", "LB5", kAddressWord, 0, 0, false},
      {"internal word without a number", "LW", kAddressWord, 0, 0, false},
      {"link 1 word", "D100", kAddressWord, 0, 0, true, 1, 3, "D", "100"},
      {"link 1 bit", "X17", kAddressBit, 0, 0, true, 1, 3, "X", "17"},
      {"link 1 bit with a number outside its notation", "X18", kAddressBit, 0, 0, false},
      {"link 1 word asked as a bit", "D100", kAddressBit, 0, 0, false},
      {"link 1 name as typed, without a prefix", "d100", kAddressWord, 0, 0, false},
      {"link 1 name normalised after a prefix", "1/d100", kAddressWord, 0, 0, true, 1, 3, "D", "100"},
      {"link 1 extended mode", "5:D100", kAddressWord, 1, 0, true, 1, 5, "D", "100"},
      {"link 1 extended mode with a prefix", "1/5:D100", kAddressWord, 1, 0, true, 1, 5, "D", "100"},
      {"link 1 extended mode needs the station", "D100", kAddressWord, 1, 0, false},
      {"colon in the first position", ":D100", kAddressWord, 1, 0, false},
      {"two colons", "5:6:D100", kAddressWord, 1, 0, false},
      {"station not digits", "a:D100", kAddressWord, 1, 0, false},
      {"station beyond 32 bits", "99999999999:D100", kAddressWord, 1, 0, false},
      {"link 2 standard mode takes link 2's station", "2/D100", kAddressWord, 0, 0, true, 2, 7, "D", "100"},
      {"link 2 extended mode", "2/5:D100", kAddressWord, 0, 1, true, 2, 5, "D", "100"},
      {"link 2 extended mode needs the station", "2/D100", kAddressWord, 0, 1, false},
      {"link 2 empty station", "2/:D1", kAddressWord, 0, 1, false},
      {"link 2 colon in standard mode", "2/:D1", kAddressWord, 0, 0, false},
      {"link 2 colon before the prefix", "2:5/D1", kAddressWord, 0, 1, false},
      {"prefix 0 is internal with link 1's station", "0/LW5", kAddressWord, 0, 0, true, 0, 3, "LW", "5"},
      {"prefix 0 normalises the name", "0/lb1", kAddressBit, 0, 0, true, 0, 3, "LB", "1"},
      {"prefix 0 is never extended", "0/5:LW5", kAddressWord, 1, 1, false},
      {"leading slash", "/D1", kAddressWord, 0, 0, false},
      {"two slashes", "1//D1", kAddressWord, 0, 0, false},
      {"two-digit prefix", "01/D1", kAddressWord, 0, 0, false},
      {"link 3", "3/D1", kAddressWord, 0, 0, false},
      {"prefix alone", "1/", kAddressWord, 0, 0, false},
      {"blanks are not trimmed", " D100", kAddressWord, 0, 0, false},
      {"10 KB entry", std::string(10240, 'Z'), kAddressWord, 0, 0, false},
      {"GBK bytes", "\xD6\xD0" "100", kAddressWord, 0, 0, false},
      {"a 0xFF byte", "D\xFF", kAddressWord, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    links_[0].addressMode = c.link1Mode;
    links_[1].addressMode = c.link2Mode;
    // Old values that no row produces: the refused branch uses them to show that the slot's text
    // and name were left alone, the accepted branch that they were replaced.
    g_addressSlots[4] = {"old", 9, 9, 9, "9", "OLD"};
    // A new field for each row, so its focus count starts at 0.
    test::RecordingEntryField field;
    const size_t shown = dialogs_.messageBoxes().size();
    const bool accepted = CheckAddressEntry(c.text, 4, c.kind, &field, "触发地址", links_);
    // Ends the test on a mismatch, because the branch below is chosen by the expected result and
    // would check the wrong things.
    ASSERT_EQ(accepted, c.accepted);
    const AddressSlot& s = g_addressSlots[4];
    if (c.accepted) {
      EXPECT_EQ(dialogs_.messageBoxes().size(), shown);
      // The slot keeps the text as typed ("lw10"), while regName holds the normalised name ("LW").
      EXPECT_EQ(s.text, c.text);
      EXPECT_EQ(s.link, c.link);
      EXPECT_EQ(s.plcNo, 1);
      EXPECT_EQ(s.station, c.station);
      EXPECT_EQ(s.regName, c.regName);
      EXPECT_EQ(s.number, c.number);
      EXPECT_EQ(field.focused, 0);
    } else {
      // Must stop here when no box was added, because back() below would read an older box or an
      // empty list.
      ASSERT_EQ(dialogs_.messageBoxes().size(), shown + 1);
      // The label shares no words with the start of the message, so the two are simply joined.
      EXPECT_EQ(dialogs_.messageBoxes().back().text, kRefused);
      EXPECT_EQ(dialogs_.messageBoxes().back().caption, "Kestrun");
      EXPECT_EQ(s.text, "old");
      EXPECT_EQ(s.regName, "OLD");
      EXPECT_EQ(field.focused, 1);
      EXPECT_EQ(field.selections, (std::vector<test::RecordingEntryField::Selection>{{-1, 0}}));
    }
  }
}

TEST_F(AddressText, EmptyEntryAndSlotsOutsideTheTable) {
  test::RecordingEntryField field;
  EXPECT_FALSE(CheckAddressEntry("", 0, kAddressWord, &field, "显现页面-受控位地址", links_));
  ASSERT_EQ(dialogs_.messageBoxes().size(), 1u);
  // The label already ends with 地址, the first word of the message, so the word is shown once.
  EXPECT_EQ(dialogs_.messageBoxes()[0].text, "显现页面-受控位地址不能为空");
  EXPECT_EQ(field.focused, 1);
  // LW1 is a valid word address, so these two are refused for their slot numbers alone. Each still
  // shows a message, which makes three with the one above, and a null field is accepted.
  EXPECT_FALSE(CheckAddressEntry("LW1", 10, kAddressWord, nullptr, "触发地址", links_));
  EXPECT_FALSE(CheckAddressEntry("LW1", -1, kAddressWord, nullptr, "触发地址", links_));
  EXPECT_EQ(dialogs_.messageBoxes().size(), 3u);
}

// A label that ends with the word its message begins with says it once.
TEST(LabelledMessage, TheLabelsLastWordIsNotRepeated) {
  // Trace of the first row: the tail 地址 of the label is two characters, 6 bytes, and equals the
  // start of the message, so the result is the label and the message from byte 6 on. When the
  // label is just 地址, the whole label is the shared part; with an empty label the loop does not
  // run and the message stays whole.
  const struct {
    const char* label;
    const char* message;
    const char* shown;
  } cases[] = {
      {"写入地址", "地址不能为空", "写入地址不能为空"},
      {"触发地址", "地址不能为空", "触发地址不能为空"},
      {"地址", "地址不能为空", "地址不能为空"},
      {"源", "地址不能为空", "源地址不能为空"},
      {"触发位", "地址不能为空", "触发位地址不能为空"},
      {"写入地址", "输入有误，请重新输入!", "写入地址输入有误，请重新输入!"},
      {"数值输入", "输入有误，请重新输入!", "数值输入有误，请重新输入!"},
      {"文字", "不能含有回车换行!", "文字不能含有回车换行!"},
      {"", "地址不能为空", "地址不能为空"},
      {"x地", "地址不能为空", "x地地址不能为空"},  // one character is not a word
  };
  for (const auto& c : cases) EXPECT_EQ(LabelledMessage(c.label, c.message), c.shown) << c.label;
}

// Register names with a fixed mixed-case spelling reach the check in that spelling, also
// those of families the short list of old spellings missed (Modbus "3x_Bit").
TEST_F(AddressText, MixedCaseNamesAfterAPrefix) {
  SetLink(1, 19, 0, 1, 0);
  // These names begin with a digit, so the name cannot simply end at the first digit of the text:
  // "4X100" gives 4x and "3x_bit5.01" gives 3x_Bit. The prefix "2/" selects link 2 and also turns
  // on the normalising of the name.
  const struct {
    const char* text;
    int32_t kind;
    const char* regName;
  } cases[] = {{"2/4X100", kAddressWord, "4x"}, {"2/3x_bit5.01", kAddressBit, "3x_Bit"},
               {"2/3X_D7", kAddressWord, "3x_D"}, {"2/0x1", kAddressBit, "0x"}};
  for (const auto& c : cases) {
    // Ends the test at the first refusal, since slot 0 would then still hold the name of the row
    // before. An accepted entry shows nothing, so no field or label is needed.
    ASSERT_TRUE(CheckAddressEntry(c.text, 0, c.kind, nullptr, "", links_)) << c.text;
    EXPECT_EQ(g_addressSlots[0].regName, c.regName);
  }
  // A name with a fixed spelling gets it when typed all in lower case, all in upper case or
  // already as fixed. Other names are upper-cased, as "lw" to "LW". Bytes outside ASCII stay as
  // they are: in the last row only the x changes.
  struct {
    const char* typed;
    const char* spelled;
  } names[] = {{"dbbit", "DBBit"},       {"DBBIT", "DBBit"},       {"0X", "0x"},
               {"1x", "1x"},             {"3X", "3x"},             {"4X", "4x"},
               {"d_double", "D_Double"}, {"C*_DOUBLE", "C*_Double"}, {"data", "Data"},
               {"UPSDATA", "UPSData"},   {"upsbit", "UPSBit"},     {"RELAY", "Relay"},
               {"d_bit", "D_Bit"},       {"DATA4017X", "Data4017x"}, {"lw", "LW"},
               {"t*", "T*"},             {"%mx1_", "%MX1_"},       {"\xD6\xD0x", "\xD6\xD0X"}};
  for (const auto& n : names) EXPECT_EQ(NormalizeRegisterName(n.typed), n.spelled) << n.typed;
}

// A kind in a mix of cases of its own is no kind: it is upper-cased, and kinds compare byte
// for byte, so the entry is refused.
TEST_F(AddressText, MixedCaseNamesInOtherCasesAreRefused) {
  SetLink(1, 16, 0, 1, 0);
  // Shows first that this family accepts Data, so the refusals below come from the spelling and
  // not from the link.
  ASSERT_TRUE(CheckAddressEntry("2/Data1", 0, kAddressWord, nullptr, "", links_));
  EXPECT_EQ(g_addressSlots[0].regName, "Data");
  // None of these is all lower case, all upper case or the fixed spelling, so each falls back to
  // plain upper case.
  const struct {
    const char* typed;
    const char* upper;
  } cases[] = {{"DaTa", "DATA"}, {"dATA", "DATA"}, {"DbBit", "DBBIT"}, {"4x_bIT", "4X_BIT"}, {"Data4017X", "DATA4017X"}};
  for (const auto& c : cases) EXPECT_EQ(NormalizeRegisterName(c.typed), c.upper) << c.typed;
  for (const char* text : {"2/DaTa1", "2/dATA1"}) {
    SCOPED_TRACE(text);
    const size_t before = dialogs_.messageBoxes().size();
    EXPECT_FALSE(CheckAddressEntry(text, 0, kAddressWord, nullptr, "写入地址", links_));
    ASSERT_EQ(dialogs_.messageBoxes().size(), before + 1);
    EXPECT_EQ(dialogs_.messageBoxes().back().text, "写入地址输入有误，请重新输入!");
  }
}

TEST_F(AddressText, KindCheckOfEachLink) {
  EXPECT_EQ(CheckAddressKind(0, "LW", "10", links_), kAddressWord);
  EXPECT_EQ(CheckAddressKind(0, "RWI", "7", links_), kAddressWord);
  EXPECT_EQ(CheckAddressKind(0, "LB", "5", links_), kAddressBit);
  // -2 stands for a number the kind does not take, such as an empty one or 18 for X; -1 stands for
  // a kind or link that is not accepted.
  EXPECT_EQ(CheckAddressKind(0, "LW", "", links_), -2);
  EXPECT_EQ(CheckAddressKind(0, "D", "1", links_), -1);
  EXPECT_EQ(CheckAddressKind(1, "D", "100", links_), kAddressWord);
  EXPECT_EQ(CheckAddressKind(2, "X", "18", links_), -2);
  EXPECT_EQ(CheckAddressKind(3, "D", "100", links_), -1);
  // Unlike the entry check, the kind check reports a bad address through its result alone and
  // shows no box.
  EXPECT_TRUE(dialogs_.messageBoxes().empty());
}

// Without Valdrex no address of links 1 and 2 passes; the entry check says so once, the
// kind check at every call. Internal registers need no library.
TEST_F(AddressText, MissingValdrex) {
  test::TempDir empty("kv_no_valdrex");
  SetProgramDirForTesting(empty.path().string());
  EXPECT_TRUE(CheckAddressEntry("LW5", 0, kAddressWord, nullptr, "触发地址", links_));
  EXPECT_TRUE(dialogs_.messageBoxes().empty());
  EXPECT_FALSE(CheckAddressEntry("D100", 0, kAddressWord, nullptr, "触发地址", links_));
  // One refused entry gives two boxes in this order: the missing library, then the usual refusal
  // with the label.
  ASSERT_EQ(dialogs_.messageBoxes().size(), 2u);
  EXPECT_EQ(dialogs_.messageBoxes()[0].text, "[10007] 缺少文件，请重新安装软件!");
  EXPECT_EQ(dialogs_.messageBoxes()[0].flags, mb::kIconExclamation);
  EXPECT_EQ(dialogs_.messageBoxes()[1].text, kRefused);
  EXPECT_EQ(CheckAddressKind(1, "D", "100", links_), kAddressNotChecked);
  EXPECT_EQ(CheckAddressKind(2, "D", "100", links_), kAddressNotChecked);
  // The two boxes from the entry check and one from each kind check.
  EXPECT_EQ(dialogs_.messageBoxes().size(), 4u);
}

TEST_F(AddressText, DisplayForm) {
  // The link number is shown for link 2 alone and the station in mode 1 alone: link 1 with station
  // 3 gives "3:D100", link 2 with station 7 gives "2/7:D100". An internal address shows neither,
  // even in mode 1. Values that form no address give an empty text and no message.
  struct Case {
    const char* name;
    int32_t link, station, plcNo;
    const char* regName;
    const char* number;
    int32_t mode;  // address mode of links 1 and 2
    const char* shown;
  } cases[] = {
      {"internal", 0, 100, 1, "LW", "10", 1, "LW10"},
      {"link 1 standard", 1, 3, 1, "D", "100", 0, "D100"},
      {"link 1 extended", 1, 3, 1, "D", "100", 1, "3:D100"},
      {"link 2 standard", 2, 7, 1, "D", "100", 0, "2/D100"},
      {"link 2 extended", 2, 7, 1, "D", "100", 1, "2/7:D100"},
      {"never set", 0, 0, 0, "0", "0", 0, ""},
      {"empty register name", 1, 3, 1, "", "100", 0, ""},
      {"link outside the links", 3, 3, 1, "D", "100", 0, ""},
      {"no address", 100, 0, 0, "D", "1", 0, ""},
      {"unknown address mode", 2, 7, 1, "D", "100", 2, ""},
  };
  for (const Case& c : cases) {
    links_[0].addressMode = links_[1].addressMode = c.mode;
    EXPECT_EQ(FormatAddressText(c.link, c.station, c.plcNo, c.regName, c.number, links_), c.shown)
        << c.name;
  }
}

TEST_F(AddressText, SlotsAndAddressNumbers) {
  StoreAddressSlot("2/D100", 3, 2, 7, "1", "D", "100");
  // The PLC number is passed as the text "1" and stored as a number.
  EXPECT_EQ(g_addressSlots[3].plcNo, 1);
  ClearAddressSlot(3);
  const AddressSlot& s = g_addressSlots[3];
  // Clearing resets the parsed parts but leaves the typed text in the slot.
  EXPECT_EQ(s.text, "2/D100");
  EXPECT_EQ(s.link + s.plcNo + s.station, 0);
  EXPECT_TRUE(s.number.empty() && s.regName.empty());
  StoreAddressSlot("x", 10, 1, 1, "1", "D", "1");  // outside the table: ignored
  ClearAddressSlot(-1);

  // The first run of digits counts, and pos is the index where it starts. In "2/D100" that is the
  // link prefix, so the result is 2 and not 100; in "X-5" the sign is skipped. A number too large
  // for 32 bits becomes INT32_MAX.
  struct {
    const char* text;
    int32_t value;
    int pos;
  } numbers[] = {{"D100", 100, 1}, {"LW25", 25, 2}, {"2/D100", 2, 0}, {"X-5", 5, 2},
                 {"D99999999999", INT32_MAX, 1}};
  for (const auto& n : numbers) {
    EXPECT_EQ(GetAddressNumber(n.text), n.value) << n.text;
    EXPECT_EQ(g_addressDigitPos, n.pos) << n.text;
  }
  // A text without digits gives 0 and does not update the position, so the position is meaningful
  // only after a text that has digits.
  EXPECT_EQ(GetAddressNumber("DBX"), 0);
  EXPECT_EQ(g_addressDigitPos, 1);  // kept from the call before
}

}  // namespace
}  // namespace kv
