// "systemPara.dat": the panel-wide settings of a project as the panel reads them at
// start-up, one block of 1024 bytes, numbers high byte first.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "compiler/project_view.h"
#include "records/plc_address.h"

namespace kv::compiler {

inline constexpr size_t kSystemParaFileSize = 1024;
inline constexpr const char* kSystemParaFileName = "systemPara.dat";
using SystemParaBytes = std::array<uint8_t, kSystemParaFileSize>;

// A moment of the local clock.
struct CalendarTime {
  int32_t year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int32_t weekday = 0;  // 0 Sunday .. 6 Saturday
};
CalendarTime LocalCalendarTime();

struct SystemParaFile {
  SystemParaBytes bytes{};
  std::string error;  // empty when the bytes are good; else what failed, naming the entry
};

// The file's bytes from the project; `now` is written only when the download-clock switch
// is on. Fails on a top-level password beyond 32 bits, a one-byte field given a value
// outside 0..255 and an address the converters refuse.
SystemParaFile BuildSystemParaFile(const ProjectView& project, AddressEncoder& addresses,
                                   const CalendarTime& now);

// Builds the file and writes it into the project's compile folder. Returns "" when
// written, else the error: a build failure, or "创建系统参数文件错误!" with the path when
// the file cannot be written (nothing is left then).
std::string WriteSystemParaFile(const ProjectView& project, AddressConverters& converters,
                                const CalendarTime& now);

}  // namespace kv::compiler
