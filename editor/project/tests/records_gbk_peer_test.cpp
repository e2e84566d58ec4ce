// The record widths against python3's own gbk codec: the records our writer makes are
// exactly what python makes of the same text, and their fields hold the texts at the
// positions the layout gives.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "project/alarm_records.h"
#include "project/macro_records.h"
#include "project/recipe_records.h"
#include "project/screen_records.h"
#include "project_doc_support.h"
#include "tests/support/test_files.h"

namespace kv::project {
namespace {

// Writes each record as GBK and as UTF-8 and runs the python lines after a prologue whose
// load(name) gives a record's GBK bytes once python's gbk codec made the same bytes of its
// UTF-8 text; what python printed, with its exit status checked.
std::string RunPython(const std::vector<std::pair<std::string, std::string>>& records, const std::string& lines) {
  kv::test::TempDir dir("kv_records_peer");
  for (const auto& [name, bytes] : records) {
    kv::test::WriteFile(dir / (name + ".gbk"), bytes);
    kv::test::WriteFile(dir / (name + ".utf8"), kv::gbk::ToUtf8(bytes));
  }
  const std::string script = dir / "check.py";
  kv::test::WriteFile(script,
                      "import sys\n"
                      "d = sys.argv[1]\n"
                      "def load(n):\n"
                      "    b = open(d + '/' + n + '.gbk', 'rb').read()\n"
                      "    assert open(d + '/' + n + '.utf8', encoding='utf-8', newline='').read().encode('gbk') == b\n"
                      "    return b\n" +
                          lines);
  int status = -1;
  const std::string out =
      kv::test::RunCommand("python3 " + kv::test::Quote(script) + " " + kv::test::Quote(dir.path().string()), &status);
  EXPECT_EQ(status, 0);
  return out;
}

TEST(RecordsGbkPeer, WidthsCountGbkBytes) {
  auto t = test::SampleTables(2);
  t->links[1].linkName = "COM2\xC1\xAC\xBD\xD3";  // COM2连接
  t->screens[1].title = "\xD6\xF7\xBB\xAD\xC3\xE6";    // 主画面
  std::string system, screen;
  ASSERT_FALSE(WriteSystemSettingsRecord(*t, system));
  ASSERT_FALSE(WriteScreenRecord(t->screens[1], 1, screen));
  EXPECT_EQ(RunPython({{"system", system}, {"screen", screen}},
                      "s, c = load('system'), load('screen')\n"
                      "print(len(s), len(c))\n"
                      "print(repr(s[80:100].decode('gbk')))\n"
                      "print(repr(c[178:218].decode('gbk')))\n"
                      "print(s[100:104].decode('gbk'), c[218:].decode('gbk') == ' ' * 30)\n"),
            "1772 248\n"
            "'COM2连接            '\n"
            "'主画面                                  '\n"
            "0000 True\n");
}

// The recipe, collector, alarm and macro records with Chinese texts: python's gbk codec
// finds each text at the place its layout gives.
TEST(RecordsGbkPeer, NewRecordsCountGbkBytes) {
  auto t = test::FullTables(1);
  std::string recipe, collector, bits, macros;
  ASSERT_FALSE(WriteRecipeRecord(t->recipes, recipe));
  ASSERT_FALSE(WriteHistoryRecord(t->collector, collector));
  ASSERT_FALSE(WriteDigitalAlarmRecord(t->bitAlarms, bits));
  ASSERT_FALSE(WriteMacroListRecord(*t, macros));
  EXPECT_EQ(RunPython({{"recipe", recipe}, {"collector", collector}, {"bits", bits}, {"macros", macros}},
                      "r, c, a, m = load('recipe'), load('collector'), load('bits'), load('macros')\n"
                      "print(len(r), len(c), len(a))\n"
                      "print(repr(r[0:20].decode('gbk')), repr(r[168:188].decode('gbk')))\n"
                      "print(repr(c[2805:2825].decode('gbk')))\n"
                      "print(repr(a[554 + 30 * 6:554 + 30 * 7].decode('gbk')))\n"
                      "i = m.index('草稿'.encode('gbk'))\n"
                      "print(repr(m[i - 3:i + 6].decode('gbk')))\n"),
            "314 2855 20022\n"
            "'配方0               ' '配方2               '\n"
            "'历史数据收集器0     '\n"
            "'温度过高                      '\n"
            "'// 草稿\\r\\n'\n");
}

}  // namespace
}  // namespace kv::project
