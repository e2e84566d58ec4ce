// One date through the three programs: the compile writes the clock to set once, the batch
// download stamps the same bytes, and the firmware reads them and shows the day of its own
// clock on the time setting screen. The bytes count Monday 1 .. Sunday 7, as the time
// setting screen does; the PC's clock counts Sunday 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "batchprog/batch_download.h"
#include "files/system_para_file.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/sys_menu.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

class PanelClockBytes : public fixture::ProjectTest {
 protected:
  void SetUp() override {
    fixture::ProjectTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override { rt_kernel_configure(rt_clock_real, 0); }
};

TEST_F(PanelClockBytes, OneDateReadsAlikeInTheCompileTheBatchStampAndTheFirmware) {
  struct Case {
    const char* name;
    int year, month, day;
    uint8_t weekday_byte;  // Monday 1 .. Sunday 7, also the day the time screen shows
  } cases[] = {
      {"a Monday", 2024, 5, 6, 1},
      {"a Tuesday", 2024, 5, 7, 2},
      {"a Wednesday, the first day of a year", 2025, 1, 1, 3},
      {"29 February, a Thursday", 2024, 2, 29, 4},
      {"the first day of 2100, a Friday", 2100, 1, 1, 5},
      {"a Saturday at the end of a year", 2022, 12, 31, 6},
      {"a Sunday at the end of a year", 2023, 12, 31, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    const std::time_t when = timegm(&t);  // also fills tm_wday
    ASSERT_NE(when, std::time_t(-1));

    // The compile.
    auto tables = std::make_shared<kv::project::ProjectTables>();
    tables->clock.clockSwitches[2] = 1;
    kv::compiler::ProjectView view;
    view.tables = tables;
    kv::AddressConverters converters;
    const kv::compiler::LinkRecords links = view.Links();
    kv::compiler::AddressEncoder addresses(links.data(), converters);
    const kv::compiler::CalendarTime now{c.year, c.month, c.day, 23, 59, 58, t.tm_wday};
    const kv::compiler::SystemParaFile compiled = kv::compiler::BuildSystemParaFile(view, addresses, now);
    ASSERT_EQ(compiled.error, "");
    const fixture::Bytes clock(compiled.bytes.begin() + 160, compiled.bytes.begin() + 167);
    EXPECT_EQ(clock, (fixture::Bytes{uint8_t(c.year % 100), uint8_t(c.month), uint8_t(c.day), 23, 59, 58,
                                     c.weekday_byte}));

    // The batch download's stamp of the same moment.
    uint8_t stamp[7] = {};
    kv::batch::WriteDateStamp(stamp, t);
    EXPECT_EQ(fixture::Bytes(stamp, stamp + 7), clock);

    // The firmware reads the compiled file: the clock to set, the day as the file counts it.
    fixture::reset_project_tables();
    flash.clear_flash();
    project.set("systemPara.dat", fixture::Bytes(compiled.bytes.begin(), compiled.bytes.end()));
    load(project);
    system_params_load();
    const int expected[7] = {2000 + c.year % 100, c.month, c.day, 23, 59, 58, c.weekday_byte};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(clock_setting[i], expected[i]) << "field " << i;

    // Its clock on that day, and the day the time setting screen shows.
    rt_kernel_configure(rt_clock_virtual, when);
    EXPECT_EQ(rtc_get(7), c.weekday_byte % 7);
    time_setting_open();
    EXPECT_EQ(setting_values[6], c.weekday_byte);
  }
}

}  // namespace
