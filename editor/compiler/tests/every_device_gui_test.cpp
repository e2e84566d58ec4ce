// Every device of the build's device table compiles: a project on its PLC with a bit button,
// a numeric input and a trend graph on the device's default addresses, as a new part gets
// them, goes through the compile to its success line, and the records carry the register
// letters of the letter table; the defaults are addresses a part can read and write.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "address/register_letters.h"
#include "common/gbk.h"
#include "compile_fixture.h"
#include "editor/shell/device_table.h"
#include "parts/default_record.h"
#include "project/tables.h"
#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

using test::FixtureProject;
using test::RunCompile;
using test::Texts;
using K = CompileEventKind;

std::vector<std::string> SplitLines(const std::string& list) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find("\r\n", at);
    lines.push_back(list.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

// The slot of the part of `kind` among the first three of screen 0 in the page image (the
// kind at slot byte 30), or null.
const uint8_t* SlotOfKind(const std::vector<uint8_t>& image, int kind) {
  for (size_t slot = 0; slot < 3 && image.size() >= 256 * (slot + 1); ++slot)
    if (image[256 * slot + 30] == kind) return image.data() + 256 * slot;
  return nullptr;
}

TEST(EveryDevice, ABitAndAWordPartOnItsDefaultAddressesCompile) {
  DeviceTable table{};
  ASSERT_TRUE(ParseDeviceTable(kv::test::ReadFile(std::string(KV_PROGRAM_DIR) + "/RQDevice.dll"), table));
  int devices = 0;
  for (const DeviceRecord& device : table) {
    if (device.number == -1) break;
    ++devices;
    const std::string name = gbk::ToUtf8(std::string(FieldText(device.name)) + " " +
                                         std::string(FieldText(device.secondName)));
    SCOPED_TRACE(std::to_string(device.number) + "/" + std::to_string(device.kind) + " " + name);
    // The defaults are no inputs of the PLC, which no master writes.
    for (std::string_view kind : {FieldText(device.bitRegister), FieldText(device.wordRegister)})
      for (std::string_view input : {"1x", "3x", "3x_D", "3x_Bit"}) EXPECT_NE(kind, input);

    FixtureProject f;
    f.tables->links[0].deviceMaker = device.number;
    f.tables->links[0].deviceModel = device.kind;
    f.project.linkDevices[0] = {true, std::string(FieldText(device.driverName))};
    std::array<project::LinkSettings, 2> links{};
    links[0].deviceMaker = device.number;
    links[0].deviceModel = device.kind;
    parts::PartDefaults defaults;
    defaults.devices = &table;
    defaults.links = &links;
    vx::VxSheet* screen = f.AddScreen(320, 240, 0xFFFFFF, u"main");
    f.AddPart(screen, 1, 10, 10, 60, 30, SplitLines(parts::BuildDefaultPartRecord(1, defaults)));
    f.AddPart(screen, 12, 100, 10, 80, 30, SplitLines(parts::BuildDefaultPartRecord(12, defaults)));
    // A new trend graph: its read and clear trigger bits are the default bit and the next.
    f.AddPart(screen, 31, 10, 100, 200, 100, SplitLines(parts::BuildDefaultPartRecord(31, defaults)));

    const auto lines = Texts(RunCompile(f.Request()), K::OutputLine);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "编译成功，数据已生成.") << ::testing::PrintToString(lines);

    // Both parts write their default address: the letter at slot byte 36.
    const std::vector<uint8_t> image = test::ReadBytes(f.CompileFolder() + "/WriteControlPara.dat");
    const std::pair<int, std::string_view> expected[] = {{1, FieldText(device.bitRegister)},
                                                         {12, FieldText(device.wordRegister)}};
    for (const auto& [kind, registerKind] : expected) {
      SCOPED_TRACE(kind);
      const uint8_t* s = SlotOfKind(image, kind);
      ASSERT_NE(s, nullptr) << "page image of " << image.size() << " bytes";
      if (registerKind.empty()) continue;  // a PLC without registers of the class
      const address::RegisterLetter* row = address::FindRegisterLetter(device.number, device.kind, registerKind);
      ASSERT_NE(row, nullptr) << registerKind;
      EXPECT_EQ(s[34], 1) << "link 1";
      EXPECT_EQ(char(s[36]), row->Letter()) << registerKind;
    }
  }
  EXPECT_GE(devices, 60);
}

}  // namespace
}  // namespace kv::compiler
