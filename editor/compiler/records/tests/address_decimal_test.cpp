// The shared encodings: PLC addresses in the panel's form on every link, and the decimal
// readings with their 32-bit limits.
#include <gtest/gtest.h>

#include <filesystem>

#include "records/decimal_text.h"
#include "records/plc_address.h"
#include "editor/compiler/records/tests/record_fixture.h"
#include "tests/support/test_files.h"

namespace kv::compiler::test {
namespace {

// Compares packed addresses, converter error texts and decimal readings with values written by
// hand. This helper lays hex text over six zero bytes: the link's low byte, the station's low
// byte, a letter, then the number as 24 bits, high byte first. Pack reports through its returned
// text, empty on success, and through the packed bytes. The two decimal readers report a value out
// of range as an empty optional, so text without digits still reads as 0.
PackedAddress Packed(const std::string& hex) {
  PackedAddress bytes{};
  ApplyRuns(bytes, {{0, hex}});
  return bytes;
}

TEST_F(RecordTest, PackedAddressesOnEveryLink) {
  // The same text can pack differently by link: 5.15 of a 4x_Bit becomes 5 * 16 + 15 = 95 (5F) on
  // link 1, but 5 on link 2.
  struct Case {
    const char* name;
    int32_t link, station;
    const char* kind;
    const char* number;
    const char* packed;
  } cases[] = {
      {"internal word", 0, 5, "LW", "100", "00 05 57 00 00 64"},
      {"internal bit", 0, 100, "LB", "7", "00 64 42 00 00 07"},
      {"internal RWI", 0, 0, "RWI", "65535", "00 00 5A 00 FF FF"},
      {"internal kind unlisted", 0, 1, "X", "12", "00 01 00 00 00 00"},
      {"internal kind lower case", 0, 1, "lw", "12", "00 01 00 00 00 00"},
      {"internal number kept to 24 bits", 0, 0, "LW", "16777217", "00 00 57 00 00 01"},
      {"internal number not numeric", 0, 0, "LW", "abc", "00 00 57 00 00 00"},
      {"station 300 as its low byte", 0, 300, "LW", "1", "00 2C 57 00 00 01"},
      {"link 1 holding register", 1, 2, "4x", "100", "01 02 44 00 00 64"},
      {"link 1 bit of a register", 1, 2, "4x_Bit", "5.15", "01 02 4C 00 00 5F"},
      {"link 2 with its own model", 2, 3, "4x_Bit", "5.15", "02 03 4C 00 00 05"},
      {"link 2 coil", 2, 3, "0x", "70000", "02 03 59 01 11 70"},
      {"link 1 kind not set", 1, 2, "", "", "01 02 00 00 00 00"},
      {"link 3", 3, 1, "4x", "1", "03 01 00 00 00 00"},
      {"link -1", -1, 1, "4x", "1", "FF 01 00 00 00 00"},
      {"no address", 100, 0, "", "", "64 00 00 00 00 00"},
  };
  AddressEncoder encoder(links_, converters_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackedAddress packed{};
    EXPECT_EQ(encoder.Pack(c.link, c.station, c.kind, c.number, &packed), "");
    EXPECT_EQ(Differences(packed, Packed(c.packed)), "");
  }
}

TEST_F(RecordTest, PackedAddressFailures) {
  // Links count from 1 while links_ counts from 0, so this entry belongs to link 2.
  links_[1].plcFamily = 2;
  AddressEncoder encoder(links_, converters_);
  PackedAddress packed{};
  std::string why = encoder.Pack(2, 1, "4x", "100", &packed);  // a Modbus kind on another PLC
  EXPECT_NE(why.find("\"4x\""), std::string::npos) << why;
  EXPECT_NE(why.find("PLC类型2"), std::string::npos) << why;
  // Beyond 32 bits is an error, whereas 16777217 in the table above fits 32 bits and is cut to its
  // low 24, giving 1.
  why = encoder.Pack(0, 1, "LW", "99999999999", &packed);
  EXPECT_NE(why.find("99999999999"), std::string::npos) << why;
}

// Without the converter libraries a PLC link's address fails with the numbered message,
// RQComReg first; internal addresses and links other than 1 and 2 call no library.
TEST_F(RecordTest, MissingConvertersOnlyMatterForPlcLinks) {
  kv::test::TempDir folder("kv_records");
  SetProgramDirForTesting(folder.path().string());
  AddressEncoder encoder(links_, converters_);
  PackedAddress packed{};
  for (int32_t link : {0, 3, -1, 100}) EXPECT_EQ(encoder.Pack(link, 0, "LW", "1", &packed), "") << link;
  std::string why = encoder.Pack(1, 2, "4x", "1", &packed);
  EXPECT_EQ(why.rfind("[10001] 缺少文件，请重新安装软件! (", 0), 0u) << why;
  EXPECT_NE(why.find("RQComReg"), std::string::npos) << why;

  std::filesystem::copy_file(std::string(KV_PROGRAM_DIR) + "/RQComReg.so", folder / "RQComReg.so");
  // A new converter set looks for the copied library itself, so the outcome can't rest on the
  // failed calls made through converters_.
  AddressConverters fresh;
  AddressEncoder withLetters(links_, fresh);
  why = withLetters.Pack(2, 2, "4x", "1", &packed);
  EXPECT_EQ(why.rfind("[10002] 缺少文件，请重新安装软件! (", 0), 0u) << why;
  // The letter was already found when the number's library turned out missing: link, station and
  // letter stay in the output, and the number bytes are 0.
  EXPECT_EQ(Differences(packed, Packed("02 02 44 00 00 00")), "");
}

// The value is the digits without their point. Trailing fraction zeros go, but one fraction digit
// stays: 12.50 gives 125 with 1 decimal, 3.0 gives 30 with 1.
TEST(DecimalText, Splits) {
  struct Case {
    const char* text;
    uint32_t value;
    int32_t decimals, negative;
  } cases[] = {
      {"12.50", 125, 1, 0},  {"-0.5", 5, 1, 1},     {"100", 100, 0, 0},     {"3.0", 30, 1, 0},
      {"007", 7, 0, 0},      {"-", 0, 0, 1},         {"", 0, 0, 0},          {"0.000", 0, 1, 0},
      {"-2.5", 25, 1, 1},    {"00012.300", 123, 1, 0}, {".5", 5, 1, 0},       {"5.", 5, 0, 0},
      // eleven integer digits and one fraction digit: the first 10 of the 12 digits stay
      {"12345678901.5", 1234567890, 1, 0},
      {"2147483647", 2147483647, 0, 0},
      // the unsigned types' full range, and the most negative signed word
      {"4294967295", 4294967295u, 0, 0}, {"429496729.5", 4294967295u, 1, 0}, {"-2147483648", 2147483648u, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<DecimalParts> parts = SplitDecimalText(c.text);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->value, c.value);
    EXPECT_EQ(parts->decimals, c.decimals);
    EXPECT_EQ(parts->negative, c.negative);
  }
  // A negative magnitude may reach 2147483648, a positive one 4294967295. The last text is refused
  // although its first ten digits would fit.
  for (const char* text : {"4294967296", "-2147483649", "9999999999.9", "-99999999999", "123456789012345678901234"})
    EXPECT_FALSE(SplitDecimalText(text).has_value()) << text;
}

// Reading skips a leading blank and stops at the first character that is no digit; here the limits
// are those of a signed 32-bit integer.
TEST(DecimalText, Values) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {" 42x", 42}, {"", 0}, {"abc", 0}, {"-1", -1}, {"+7", 7}, {"\xd7\xd6", 0},
      {"-2147483648", INT32_MIN}, {"99999999999", std::nullopt}, {"-2147483649", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kv::compiler::test
