// The compiled archive and the project backup.
#include "compiler/compiled_archive.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/paths.h"
#include "common/zip_archive.h"
#include "compiler/model_files.h"

namespace kv::compiler {

namespace fs = std::filesystem;

namespace {

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// The files a compile copies unchanged from the program folder: the panel font, the model
// images and the link programs. The same in every compile, they are deflated once.
bool IsProgramFile(std::string_view fileName) {
  const std::string lower = LowerAscii(fileName);
  const auto ends = [&lower](std::string_view tail) {
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  return lower == LowerAscii(kFontImageName) || (lower.rfind("qvram", 0) == 0 && ends(".dat")) ||
         (lower.rfind("com", 0) == 0 && ends("prog.bin"));
}

}  // namespace

std::string CompiledEntryName(std::string_view fileName) {
  const std::string lower = LowerAscii(fileName);
  if (lower.find(".jpg") != std::string::npos || lower.find(".bmp") != std::string::npos) return {};
  return "Compile/" + lower;
}

PackResult PackCompiledProject(const CompileFolders& folders, const std::string& password) {
  PackResult result;
  auto fail = [&](std::string detail) {
    result.message = kArchiveFailedText;
    result.detail = std::move(detail);
    return result;
  };
  const std::string compileFolder = folders.CompileFolder();
  std::vector<std::pair<std::string, std::string>> entries;  // entry name, file name
  std::error_code ec;
  for (fs::directory_iterator it(compileFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    if (it->symlink_status(kindError).type() == fs::file_type::directory) continue;
    const std::string file = it->path().filename().string();
    const std::string name = CompiledEntryName(file);
    if (!name.empty()) entries.emplace_back(name, file);
  }
  if (ec) return fail("cannot list " + compileFolder + ": " + ec.message());
  std::sort(entries.begin(), entries.end());
  ZipWriter zip;
  const std::string archive = folders.workFolder + "/" + kCompiledArchiveName;
  if (ZipError e = zip.Create(archive, password); e != ZipError::Ok)
    return fail(archive + ": " + ZipErrorText(e));
  zip.UseFixedEntryDate();
  if (const std::string cache = UserCacheFolder(); !cache.empty()) zip.UseDeflateCache(cache + "/deflated");
  // Each file is read below the folder that holds the work folder: a link in place of the
  // work folder, of the compile folder or of a file in it is refused, so no bytes from
  // outside the work folder enter the archive.
  const std::string base = folders.WorkBase(), below = folders.CompileBelowWorkBase();
  for (const auto& [name, file] : entries) {
    std::vector<uint8_t> bytes;
    if (FileStatus s = ReadFileBelow(base, below + "/" + file, bytes, kDefaultReadLimit); s != FileStatus::kOk)
      return fail(compileFolder + "/" + file + ": " + FileStatusText(s));
    const ZipError e = IsProgramFile(file) ? zip.AddConstantBuffer(name, bytes.data(), bytes.size())
                                           : zip.AddBuffer(name, bytes.data(), bytes.size());
    if (e != ZipError::Ok)
      return fail(compileFolder + "/" + file + ": " + ZipErrorText(e));
  }
  if (ZipError e = zip.Close(); e != ZipError::Ok) return fail(archive + ": " + ZipErrorText(e));
  result.ok = true;
  return result;
}

std::string BackupPathFor(std::string_view projectPath) {
  std::string path(projectPath);
  for (size_t at; (at = LowerAscii(path).find(".qvhmi")) != std::string::npos;) path.erase(at, 6);
  return path + ".zip";
}

int BackupProjectToZip(const std::string& projectPath, std::string* debugText) {
  auto fail = [&](const std::string& detail) {
    if (debugText) *debugText = std::string(kBackupFailedText) + " " + detail;
    return 0;
  };
  const std::string backup = BackupPathFor(projectPath);
  ZipWriter zip;
  if (ZipError e = zip.Create(backup); e != ZipError::Ok) return fail(backup + ": " + ZipErrorText(e));
  if (ZipError e = zip.AddFile(kBackupEntryName, projectPath); e != ZipError::Ok)
    return fail(projectPath + ": " + ZipErrorText(e));
  if (ZipError e = zip.Close(); e != ZipError::Ok) return fail(backup + ": " + ZipErrorText(e));
  return 1;
}

}  // namespace kv::compiler
