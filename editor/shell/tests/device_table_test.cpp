// The PLC device table: the table file's line format with its edge cases, the load through
// the copy in "Kestrun_Dev", the table the build writes, and the register-kind lists.
#include "editor/shell/device_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "address/check.h"
#include "address/register_letters.h"
#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The fields of one table line; tests change the ones they need.
struct Line {
  std::vector<std::string> fields = {"00", "0", "\xC8\xFD\xC1\xE2", "FX-2N", "9600", "8", "N", "1", "0", "1", "FX",
                                     "X", "Y", "M", "D", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                     "6", "M", "0", "1", "D", "0", "1"};
  Line& Device(int number, int kind) {
    fields[0] = (number < 10 ? "0" : "") + std::to_string(number);
    fields[1] = std::to_string(kind);
    return *this;
  }
  std::string Text(const char* end = "\r\n") const {
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) s += (i ? "," : "") + fields[i];
    return s + end;
  }
};

DeviceTable Parse(const std::string& text, bool expectOk = true) {
  DeviceTable table;
  EXPECT_EQ(ParseDeviceTable(text, table), expectOk);
  return table;
}

TEST(DeviceTable, ThreeLinesAndTheEndMarker) {
  std::string text = Line().Device(0, 1).Text() + Line().Device(4, 0).Text() + Line().Device(19, 3).Text();
  DeviceTable table = Parse(text);
  EXPECT_EQ(table[0].number, 0);
  EXPECT_EQ(table[0].kind, 1);
  EXPECT_EQ(table[1].number, 4);
  EXPECT_EQ(table[2].number, 19);
  EXPECT_EQ(table[2].kind, 3);
  EXPECT_EQ(table[3].number, -1);
  const DeviceRecord& r = table[0];
  EXPECT_EQ(FieldText(r.name), "\xC8\xFD\xC1\xE2");
  EXPECT_EQ(FieldText(r.secondName), "FX-2N");
  EXPECT_EQ(FieldText(r.baudRate), "9600");
  EXPECT_EQ(r.dataBits, '8');
  EXPECT_EQ(r.parity, 'N');
  EXPECT_EQ(r.stopBits, '1');
  EXPECT_EQ(FieldText(r.plcStation), "1");
  EXPECT_EQ(FieldText(r.driverName), "FX");
  EXPECT_EQ(FieldText(r.registerKinds[3]), "D");
  EXPECT_EQ(FieldText(r.registerKinds[4]), "0");
  EXPECT_EQ(FieldText(r.addressInterval), "6");
  EXPECT_EQ(FieldText(r.bitRegister), "M");
  EXPECT_EQ(FieldText(r.wordRegister), "D");
  EXPECT_EQ(FieldText(r.wordLink), "1");
  // The record's bytes at the offsets other programs read.
  const char* bytes = reinterpret_cast<const char*>(&r);
  EXPECT_EQ(std::string(bytes + 81), "FX");
  EXPECT_EQ(std::string(bytes + 101 + 10 * 3), "D");
  EXPECT_EQ(std::string(bytes + 261), "M");
  EXPECT_EQ(std::string(bytes + 311), "D");

  // Line feeds alone read the same.
  std::string lf = text;
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  DeviceTable same = Parse(lf);
  EXPECT_EQ(std::memcmp(&same, &table, sizeof table), 0);
  // So does a last line without its line end.
  DeviceTable unended = Parse(text.substr(0, text.size() - 2));
  EXPECT_EQ(std::memcmp(&unended, &table, sizeof table), 0);
}

TEST(DeviceTable, LinesCutShort) {
  std::string full = Line().Text() + Line().Device(1, 0).Text();
  Line cut;
  cut.fields.resize(20);
  DeviceTable table = Parse(full + cut.Device(2, 0).Text(""));
  EXPECT_EQ(table[1].number, 1);
  EXPECT_EQ(table[2].number, -1);
  EXPECT_EQ(FieldText(table[2].name), "");  // nothing of the cut record stays
  EXPECT_EQ(FieldText(table[2].registerKinds[0]), "");
  // Only the last field may end at the end of the text, and only with a character.
  Line noLastField;
  noLastField.fields.pop_back();
  EXPECT_EQ(Parse(full + noLastField.Device(3, 0).Text(","))[2].number, -1);
  EXPECT_EQ(Parse(full + Line().Device(3, 0).Text(","))[2].number, 3);
  EXPECT_EQ(Parse("")[0].number, -1);
  EXPECT_EQ(Parse("\r\n")[0].number, -1);
}

TEST(DeviceTable, MalformedDeviceNumbersFail) {
  for (const char* number : {"0", "000", "0a", " 1", "-1", ""}) {
    Line l;
    l.fields[0] = number;
    Parse(Line().Text() + l.Text(), false);
  }
  Line kind;
  kind.fields[1] = "x";
  Parse(kind.Text(), false);
  kind.fields[1] = "";
  Parse(kind.Text(), false);
  kind.fields[1] = "12";  // the last character is the kind
  EXPECT_EQ(Parse(kind.Text())[0].kind, 2);
  // A blank line between records is no device number of two digits.
  Parse(Line().Text() + "\r\n" + Line().Text(), false);
}

TEST(DeviceTable, LongFieldsStayInsideTheirOwn) {
  Line l;
  l.fields[2] = std::string(18, 'A') + "\xD6\xD0" + "tail";  // a character across the edge
  l.fields[3] = std::string(50, 'B');
  l.fields[4] = "\xFF\xFF";
  l.fields[6] = "None";  // single characters: the last one
  l.fields[11] = "ABCDEFGHIJKLMN";
  l.fields[32] = std::string(40, '2');
  DeviceTable table = Parse(l.Text() + Line().Device(5, 5).Text());
  const DeviceRecord& r = table[0];
  EXPECT_EQ(FieldText(r.name), std::string(18, 'A'));
  EXPECT_EQ(FieldText(r.secondName), std::string(19, 'B'));
  EXPECT_EQ(FieldText(r.baudRate), "\xFF\xFF");
  EXPECT_EQ(r.parity, 'e');
  EXPECT_EQ(FieldText(r.registerKinds[0]), "ABCDEFGHI");
  EXPECT_EQ(FieldText(r.registerKinds[1]), "Y");
  EXPECT_EQ(FieldText(r.wordLink), std::string(12, '2'));
  EXPECT_EQ(table[1].number, 5);
  EXPECT_EQ(table[2].number, -1);
}

TEST(DeviceTable, AHundredLinesFillTheTable) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += Line().Device(i / 10, i % 10).Text();
  DeviceTable table = Parse(text);
  for (int i = 0; i < kDeviceRecordCount; ++i) EXPECT_NE(table[size_t(i)].number, -1);
  EXPECT_EQ(FindDevice(table, 9, 9), &table[99]);
  EXPECT_EQ(FindDevice(table, 11, 0), nullptr);  // line 111 is beyond the table
  EXPECT_EQ(DeviceOrEnd(table, 11, 0).number, -1);
  EXPECT_EQ(FieldText(DeviceOrEnd(table, 11, 0).bitRegister), "");
}

TEST(DeviceTable, AddressTypeLists) {
  DeviceTable table = Parse(Line().Device(3, 1).Text() + Line().Device(3, 2).Text());
  std::strcpy(table[1].registerKinds[0], "W");
  AddressTypeList list;
  list.fill("stale");
  LoadAddressTypes(table, 3, 1, list);
  EXPECT_EQ(list[0], "X");
  EXPECT_EQ(list[3], "D");
  EXPECT_EQ(list[4], "");
  EXPECT_EQ(list[14], "");
  LoadAddressTypes(table, 3, 2, list);
  EXPECT_EQ(list[0], "W");
  LoadAddressTypes(table, 7, 0, list);
  for (const std::string& k : list) EXPECT_EQ(k, "");

  g_deviceTable = table;
  LoadLink1AddressTypes(3, 1);
  LoadLink2AddressTypes(3, 2);
  EXPECT_EQ(g_addressTypeLists[0][0], "X");
  EXPECT_EQ(g_addressTypeLists[1][0], "W");
  g_deviceTable = {};
}

class DeviceTableLoad : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirForTesting(dir_.path().string()); }
  void TearDown() override {
    SetProgramDirForTesting("");
    g_deviceTable = {};
  }
  test::TempDir dir_{"kv_device_table"};
};

TEST_F(DeviceTableLoad, MissingOrMalformedFile) {
  g_deviceTable[0].number = 42;
  EXPECT_EQ(LoadDeviceTable(), -1);
  test::WriteFile(dir_.path() / "RQDevice.dll", "1,0,x\r\n");
  EXPECT_EQ(LoadDeviceTable(), -1);
  EXPECT_EQ(g_deviceTable[0].number, 42);  // a failed load leaves the table alone
  test::WriteFile(dir_.path() / "RQDevice.dll", std::string(2 << 20, ','));
  EXPECT_EQ(LoadDeviceTable(), -1);  // no device table is that large
  EXPECT_FALSE(fs::exists(dir_.path() / "Kestrun_Dev" / "RQDevice.dll"));
}

// A table of 100 devices has no end marker; only that load writes its log entry.
TEST_F(DeviceTableLoad, FullTableIsLogged) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += Line().Device(i / 10, i % 10).Text();
  test::WriteFile(dir_.path() / "RQDevice.dll", text);
  EXPECT_EQ(LoadDeviceTable(), 1);
  EXPECT_EQ(g_deviceTable[99].number, 9);
  const std::string log = test::ReadFile(dir_.path() / "Log" / "debug.log");
  EXPECT_EQ(log.substr(log.size() - 20), "Init Device success.");
  test::WriteFile(dir_.path() / "RQDevice.dll", Line().Text());
  fs::remove(dir_.path() / "Log" / "debug.log");
  EXPECT_EQ(LoadDeviceTable(), 1);
  EXPECT_FALSE(fs::exists(dir_.path() / "Log" / "debug.log"));
}

// The table the build writes: every family 0 to 29 with its models, offering the register
// kinds the check accepts that have a register letter, with default addresses the check
// takes.
TEST_F(DeviceTableLoad, TheBuildsTable) {
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / "RQDevice.dll", dir_.path() / "RQDevice.dll");
  ASSERT_EQ(LoadDeviceTable(), 1);
  EXPECT_FALSE(fs::exists(dir_.path() / "Kestrun_Dev")) << "the table is read where it is";
  int records = 0, families = 0;
  for (const DeviceRecord& r : g_deviceTable) {
    if (r.number == -1) break;
    SCOPED_TRACE("device " + std::to_string(r.number) + " " + std::to_string(r.kind));
    ++records;
    if (r.kind == 0) {
      EXPECT_EQ(r.number, families++);
    }
    EXPECT_FALSE(FieldText(r.name).empty());
    EXPECT_FALSE(FieldText(r.secondName).empty());
    EXPECT_FALSE(FieldText(r.driverName).empty());
    EXPECT_EQ(FieldText(r.baudRate), "9600");
    EXPECT_EQ(std::string({r.dataBits, r.parity, r.stopBits}), "8N1");
    std::vector<address::AcceptedKind> kinds;
    for (const address::AcceptedKind& k : address::AcceptedKinds(r.number, r.kind))
      if (address::FindRegisterLetter(r.number, r.kind, k.kind)) kinds.push_back(k);
    ASSERT_LE(kinds.size(), 15u);
    for (size_t k = 0; k < 15; ++k) {
      EXPECT_EQ(FieldText(r.registerKinds[k]), k < kinds.size() ? kinds[k].kind : "0");
    }
    for (auto [kind, number, link, result] :
         {std::tuple(FieldText(r.bitRegister), FieldText(r.bitNumber), FieldText(r.bitLink), 0),
          std::tuple(FieldText(r.wordRegister), FieldText(r.wordNumber), FieldText(r.wordLink), 1)}) {
      EXPECT_EQ(link, "1");
      if (!kind.empty()) {
        EXPECT_EQ(address::ValidateAddress(r.number, r.kind, kind, number), result) << kind;
      }
    }
  }
  EXPECT_EQ(families, 30);
  EXPECT_GE(records, 60);
  // The first bit and word kind of the family that a part can write, number 0: not the
  // inputs X of the FX nor the discrete inputs and input registers of Modbus.
  const struct {
    int32_t family, model;
    const char *bit, *word;
  } defaults[] = {{0, 1, "Y", "D"}, {19, 0, "0x", "4x"}, {19, 3, "0x", "4x"}, {4, 0, "Q", "V"}, {29, 0, "", "Data"}};
  for (const auto& d : defaults) {
    const DeviceRecord* r = FindDevice(g_deviceTable, d.family, d.model);
    ASSERT_NE(r, nullptr) << d.family;
    EXPECT_EQ(FieldText(r->bitRegister), d.bit) << d.family << "/" << d.model;
    EXPECT_EQ(FieldText(r->wordRegister), d.word) << d.family << "/" << d.model;
    EXPECT_EQ(FieldText(r->wordNumber), "0") << d.family << "/" << d.model;
  }
  const DeviceRecord* ab = FindDevice(g_deviceTable, 10, 0);
  ASSERT_NE(ab, nullptr);
  EXPECT_EQ(FieldText(ab->bitNumber), "0:0/0");  // the notation the family's check takes
}

}  // namespace
}  // namespace kv
