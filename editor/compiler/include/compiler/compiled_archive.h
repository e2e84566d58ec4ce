// The two archives of the compiler: the compiled archive "Kestrun.hmi" that the download,
// the simulator, the batch program and the flash-disk converter read, and the backup ZIP
// of the project file written on every save.
#pragma once
#include <string>
#include <string_view>

#include "compiler/project_view.h"

namespace kv::compiler {

inline constexpr const char* kCompiledArchiveName = "Kestrun.hmi";
inline constexpr const char* kBackupEntryName = "工程自动备份.qvhmi";
inline constexpr const char* kArchiveFailedText = "[81009] 生成数据文件失败！";
inline constexpr const char* kBackupFailedText = "[91000] 生成备份数据文件失败！";

// The archive's entry of a compile-folder file: "Compile/" and the lower-cased name; empty
// for the intermediate pictures (a lower-cased name containing ".jpg" or ".bmp").
std::string CompiledEntryName(std::string_view fileName);

struct PackResult {
  bool ok = false;
  std::string message;  // kArchiveFailedText when the archive was not written
  std::string detail;   // what failed, for the debug log
};

// Packs every file lying directly in the compile folder into "Kestrun.hmi" of the work
// folder, in the order of their entry names, encrypted under `password`, every entry dated
// 1980-01-01 00:00. The archive is written whole or not at all: a failure leaves any older
// archive as it was. A link in place of the work folder, of the compile folder or of a
// file in it, or a file that cannot be read, fails the pack (kArchiveFailedText).
// Only the pack reads the compile folder's files, which every compile writes anew into the
// folder it empties first: they are written without syncs (FileSync::kCached), the archive
// synced as every file, so that a crash leaves the older archive or the whole new one.
PackResult PackCompiledProject(const CompileFolders& folders, const std::string& password);

// The backup of a project file: the path without every ".qvhmi" (in any case), then ".zip";
// the rest of the path keeps its case.
std::string BackupPathFor(std::string_view projectPath);

// Writes the backup ZIP beside the project: one unencrypted entry kBackupEntryName holding
// the project file's bytes. An older backup is replaced only by a complete one. 1 when
// written; 0 with kBackupFailedText (and what failed) in `debugText` otherwise.
int BackupProjectToZip(const std::string& projectPath, std::string* debugText = nullptr);

}  // namespace kv::compiler
