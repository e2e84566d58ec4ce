// A link's serial settings across a change of its PLC: defaults follow, choices stay, the
// data bits go with the protocol, and the note names each change and each kept choice.
#include "project/plc_change.h"

#include <gtest/gtest.h>

namespace kv::project {
namespace {

// baud index, data-bits index, parity index, stop-bits index, PLC station, panel station
SerialDefaults S(int32_t baud, int32_t data, int32_t parity, int32_t stop, int32_t plc, int32_t panel = 0) {
  return {baud, data, parity, stop, plc, panel};
}

TEST(PlcChange, DefaultsFollowChoicesStayAndTheNoteSaysWhich) {
  const SerialDefaults modbus = S(3, 1, 0, 0, 1), fx = S(3, 0, 1, 0, 0);
  struct Case {
    const char* name;
    SerialDefaults current, before, after, settings;
    std::string note;
  } cases[] = {
      {"left at the old PLC's defaults: the new PLC's defaults", modbus, modbus, fx, fx,
       "更换PLC后已改为新PLC的设置：数据位 8→7、校验 NONE→EVEN、PLC地址 1→0。"},
      {"chosen settings are kept, the data bits follow the protocol", S(4, 1, 1, 0, 2), modbus, fx, S(4, 0, 1, 0, 2),
       "更换PLC后已改为新PLC的设置：数据位 8→7。保留原设置：波特率 19200（新PLC默认 9600）、PLC地址 2（新PLC默认 0）。"},
      {"a choice that is the new PLC's default needs no word", S(3, 1, 1, 0, 1), modbus, fx, S(3, 0, 1, 0, 0),
       "更换PLC后已改为新PLC的设置：数据位 8→7、PLC地址 1→0。"},
      {"the same PLC again: nothing to say", S(5, 1, 2, 1, 9, 4), modbus, modbus, S(5, 1, 2, 1, 9, 4),
       "保留原设置：波特率 38400（新PLC默认 9600）、校验 ODD（新PLC默认 NONE）、停止位 2（新PLC默认 1）、"
       "触摸屏地址 4（新PLC默认 0）、PLC地址 9（新PLC默认 1）。"},
      {"all defaults to all defaults", fx, fx, fx, fx, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlcChange change = ChangePlcSettings(c.current, c.before, c.after);
    EXPECT_EQ(change.settings.baudRate, c.settings.baudRate);
    EXPECT_EQ(change.settings.dataBits, c.settings.dataBits);
    EXPECT_EQ(change.settings.parity, c.settings.parity);
    EXPECT_EQ(change.settings.stopBits, c.settings.stopBits);
    EXPECT_EQ(change.settings.plcStation, c.settings.plcStation);
    EXPECT_EQ(change.settings.panelStation, c.settings.panelStation);
    EXPECT_EQ(change.note, c.note);
  }
}

}  // namespace
}  // namespace kv::project
