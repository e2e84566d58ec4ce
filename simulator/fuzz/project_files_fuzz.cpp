// Feeds arbitrary project files to the firmware's start-up load. The input is a sequence
// of files, each one byte choosing the file, a 16-bit big-endian length and its bytes; the
// files are packed into an archive under the archive password and the whole load runs.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/zip_archive.h"
#include "platform/settings.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/alarm_scan.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/project_files.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/system_params.h"

static const char* const names[] = {
    "systemPara.dat",  "sheetPara.dat",   "WriteControlPara.dat", "com1ParaFile.dat", "com2ParaFile.dat",
    "com1Prog.bin",    "alarmFile.dat",   "HistoryFile.dat",      "trendParaFile.dat", "recipeFile.dat",
    "macroProgFile.dat", "macroVarFile.dat", "coordinate.dat",     "ziku.xbin",
};
enum { name_count = sizeof names / sizeof names[0] };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = [] {
    char pattern[] = "/tmp/project_fuzz_XXXXXX";
    const char* made = mkdtemp(pattern);
    return std::string(made != nullptr ? made : "/tmp");
  }();
  host_set_program_folder(folder);
  const std::string archive = folder + "/Kestrun.hmi";
  kv::ZipWriter zip;
  if (zip.Create(archive, kv::ArchivePassword()) != kv::ZipError::Ok) return 0;
  bool used[name_count] = {};
  size_t at = 0;
  while (at + 3 <= size) {
    const unsigned which = data[at] % name_count;
    size_t length = size_t(data[at + 1]) << 8 | data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    if (!used[which]) {
      used[which] = true;
      zip.AddBuffer(std::string("Compile/") + names[which], data + at, length);
    }
    at += length;
  }
  if (zip.Close() != kv::ZipError::Ok) return 0;
  flash_set_archive(archive, kv::ArchivePassword());
  if (flash_load_archive() > 0) {
    project_check();
    project_files_load();
    // The recorders over whatever tables the files gave: every alarm raised, then
    // cleared, and a few records of the collector.
    for (BitAlarm& a : bit_alarms.alarms) a.state = 1;
    for (AnalogAlarm& a : analog_alarms.alarms) a.value = a.zones[0].limit - 1;
    alarm_scan();
    alarm_scan();
    for (BitAlarm& a : bit_alarms.alarms) a.state = 0;
    for (AnalogAlarm& a : analog_alarms.alarms) a.value = a.zones[3].limit + 1;
    alarm_scan();
    for (int k = 0; k < 3; ++k) history_record_local();
    system_params_save();
  }
  flash_free_all();
  // Every run starts from the archive alone.
  std::error_code ignored;
  std::filesystem::remove_all(folder + "/Flash", ignored);
  return 0;
}
