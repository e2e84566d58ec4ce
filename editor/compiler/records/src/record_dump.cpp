// The debug dump of encoded part records.
#include "records/record_dump.h"

#include <filesystem>
#include <system_error>

#include "common/file_io.h"
#include "platform/program_dir.h"

namespace kv::compiler {

// Writes a record's bytes unchanged to a named file in the folder fixed at construction, creating
// that folder first.
RecordDump::RecordDump() : RecordDump(ProgramPath("IDBin")) {}

RecordDump::RecordDump(std::string folder) : folder_(std::move(folder)) {}

bool RecordDump::Write(const std::string& fileName, const PartRecord& record) const {
  std::error_code ec;
  // A folder that already exists leaves ec clear, so repeated dumps go on to the write.
  std::filesystem::create_directories(folder_, ec);
  if (ec) return false;
  return WriteFileAtomically(folder_ + "/" + fileName, record.data(), record.size());
}

}  // namespace kv::compiler
