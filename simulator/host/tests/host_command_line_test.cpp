// The simulator's command line rules and refusal texts.
#include <gtest/gtest.h>

#include "simulator/host/host_command_line.h"
#include "tests/support/test_files.h"

namespace {

TEST(HostCommandLine, ArgumentsStartOrRefuse) {
  kv::test::TempDir dir("qvhmi_args");
  const std::string archive = dir / "Kestrun.hmi";
  const std::string fallback = dir / "fallback.hmi";
  kv::test::WriteFile(archive, "zip");
  kv::test::WriteFile(fallback, "zip");
  const std::string missing = dir / "missing.hmi";
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::string fallback;
    int refusal;
    std::string archive;
    int run_mode;
    int model;
    int orientation;
  };
  const row rows[] = {
      {"three arguments", {"Monitor_480_320", archive, "-off", "3"}, "", host_refuse_not_from_editor, "", 0, 0, 0},
      {"no arguments", {"Monitor_480_320"}, "", host_refuse_not_from_editor, "", 0, 0, 0},
      {"exactly four", {"m", archive, "-off", "5", "0"}, "", 0, archive, 1, 5, 0},
      {"editor's six", {"m", archive, "-on", "3", "0", "800", "480"}, "", 0, archive, 0, 3, 0},
      {"mode in capitals", {"m", archive, "-ON", "3", "0"}, "", 0, archive, 0, 3, 0},
      {"other mode text keeps -off", {"m", archive, "on", "3", "0"}, "", 0, archive, 1, 3, 0},
      {"portrait flag is read", {"m", archive, "-off", "3", "1"}, "", 0, archive, 1, 3, 1},
      {"numbers read as atoi reads them", {"m", archive, "-off", " 7x", "no"}, "", 0, archive, 1, 7, 0},
      {"numbers beyond the range saturate", {"m", archive, "-off", "99999999999", "-99999999999"}, "", 0, archive,
       1, 2147483647, -2147483647 - 1},
      {"missing archive", {"m", missing, "-off", "3", "0"}, "", host_refuse_no_archive, "", 0, 0, 0},
      {"missing archive, fallback there", {"m", missing, "-off", "3", "0"}, fallback, 0, fallback, 1, 3, 0},
      {"archive is a folder", {"m", dir.path().string(), "-off", "3", "0"}, missing, host_refuse_no_archive, "", 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    host_start_args out;
    ASSERT_EQ(host_parse_command_line(r.args, r.fallback, &out), r.refusal);
    if (r.refusal != 0) continue;
    EXPECT_EQ(out.archive_path, r.archive);
    EXPECT_EQ(out.run_mode, r.run_mode);
    EXPECT_EQ(out.model_type, r.model);
    EXPECT_EQ(out.orientation, r.orientation);
  }
  EXPECT_STREQ(host_refusal_text(70001), "[70001] 请从组态软件启动程序！");
  EXPECT_STREQ(host_refusal_text(10082), "[10082] 请从组态软件启动程序！");
  EXPECT_STREQ(host_refusal_text(10084), "[10084] 此型号不支持竖屏模式！");
  EXPECT_STREQ(host_refusal_text(10087), "[10087] 此型号不支持仿真模拟！");
}

}  // namespace
