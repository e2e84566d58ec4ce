// The debug mode's dump of every encoded part record into the program folder's "IDBin".
// The editor keeps one for its whole run, so that the count in the file names grows from
// the start of the run across compiles. Only the compile worker uses it.
#pragma once
#include <cstdint>
#include <string>

#include "records/part_record.h"

namespace kv::compiler {

class RecordDump {
 public:
  RecordDump();                              // the program folder's "IDBin"
  explicit RecordDump(std::string folder);

  // Counts one encoding and returns its number in the run, 1 for the first.
  int32_t Count() { return ++count_; }
  // Writes the whole record as `fileName` in the folder, made when missing. False when
  // the folder or file cannot be made; nothing else changes then.
  bool Write(const std::string& fileName, const PartRecord& record) const;

  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
  int32_t count_ = 0;
};

}  // namespace kv::compiler
