// The record widths against python3's own gbk codec: the records our writer makes are
// exactly what python makes of the same text, and their fields hold the texts at the
// positions the layout gives.
#include <gtest/gtest.h>

#include <string>

#include "common/gbk.h"
#include "project/screen_records.h"
#include "project_doc_support.h"
#include "tests/support/test_files.h"

namespace kv::project {
namespace {

TEST(RecordsGbkPeer, WidthsCountGbkBytes) {
  auto t = test::SampleTables(2);
  t->links[1].linkName = "COM2\xC1\xAC\xBD\xD3";  // COM2连接
  t->screens[1].title = "\xD6\xF7\xBB\xAD\xC3\xE6";    // 主画面
  std::string system, screen;
  ASSERT_FALSE(WriteSystemSettingsRecord(*t, system));
  ASSERT_FALSE(WriteScreenRecord(t->screens[1], 1, screen));
  kv::test::TempDir dir("kv_records_peer");
  for (const auto& [name, bytes] : {std::pair{"system", system}, std::pair{"screen", screen}}) {
    kv::test::WriteFile(dir / (std::string(name) + ".gbk"), bytes);
    kv::test::WriteFile(dir / (std::string(name) + ".utf8"), kv::gbk::ToUtf8(bytes));
  }
  const std::string script = dir / "check.py";
  kv::test::WriteFile(script,
                      "import sys\n"
                      "d = sys.argv[1]\n"
                      "def load(n):\n"
                      "    return open(d + '/' + n + '.gbk', 'rb').read(), open(d + '/' + n + '.utf8', encoding='utf-8').read()\n"
                      "s, su = load('system')\n"
                      "c, cu = load('screen')\n"
                      "assert su.encode('gbk') == s and cu.encode('gbk') == c\n"
                      "print(len(s), len(c))\n"
                      "print(repr(s[80:100].decode('gbk')))\n"
                      "print(repr(c[178:218].decode('gbk')))\n"
                      "print(s[100:104].decode('gbk'), c[218:].decode('gbk') == ' ' * 30)\n");
  int status = -1;
  const std::string out =
      kv::test::RunCommand("python3 " + kv::test::Quote(script) + " " + kv::test::Quote(dir.path().string()), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "1772 248\n"
            "'COM2连接            '\n"
            "'主画面                                  '\n"
            "0000 True\n");
}

}  // namespace
}  // namespace kv::project
