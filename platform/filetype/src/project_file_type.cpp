// Registration of the project file type with the desktop (project_file_type.h).
#include "filetype/project_file_type.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "common/file_io.h"

namespace kv::filetype {

namespace {

namespace fs = std::filesystem;

// True when the text is well-formed UTF-8 without control characters.
bool IsPlainUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) return false;
    // The top bits of the lead byte tell the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte matches none and gives 0. The size check comes before the later bytes are
    // read.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the lead byte's payload: 0x7f >> 2 is 0x1f for two bytes. C3 A9 gives 3, then
    // 3 << 6 | 0x29 = 0xE9.
    unsigned long point = length == 1 ? c : c & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 0x2) return false;
      point = (point << 6) | (next & 0x3f);
    }
    // Over-long forms, surrogates and points past the last one are not UTF-8.
    static const unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) return false;
    i += length;
  }
  return true;
}

// One argument of an Exec line: quoted, with the characters that are special inside the
// quotes escaped by a backslash and '%' doubled so it is no field code; then written as a
// desktop entry string, which doubles every backslash.
std::string ExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // These escapes must come before the doubling below, which then treats them as ordinary text:
    // $ becomes \$ here and \\$ in the entry, and a backslash ends up as four.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string written;
  for (char c : quoted) written += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return written;
}

// The editor's icon and the icon of its files: a panel with a screen and a key row.
constexpr char kIconSvg[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="4" y="8" width="56" height="48" rx="6" fill="#28569a" stroke="#142a4d" stroke-width="2"/>
  <rect x="10" y="14" width="44" height="28" rx="2" fill="#dce9f7"/>
  <rect x="14" y="18" width="14" height="8" fill="#2f9e44"/>
  <rect x="32" y="18" width="18" height="4" fill="#7a8ca3"/>
  <rect x="32" y="25" width="12" height="4" fill="#7a8ca3"/>
  <circle cx="18" cy="49" r="3" fill="#e03131"/>
  <circle cx="28" cy="49" r="3" fill="#f2f2f2"/>
  <circle cx="38" cy="49" r="3" fill="#f2f2f2"/>
</svg>
)";

std::string ErrorText(const std::error_code& error) { return error.message(); }

// Writes one file of the registration, making its folder first.
bool WriteInto(const fs::path& file, const std::string& bytes, Registration& result) {
  std::error_code error;
  // With the error code this reports failure instead of throwing; a folder that already exists is
  // no error.
  fs::create_directories(file.parent_path(), error);
  if (error) {
    result.error = "cannot make the folder " + file.parent_path().string() + ": " + ErrorText(error);
    return false;
  }
  const FileStatus status = WriteFileReplacing(file.string(), bytes, 0644);
  if (status != FileStatus::kOk) {
    result.error = "cannot write " + file.string() + ": " + FileStatusText(status);
    return false;
  }
  // Noted only once the file is in place, so after a failure the list tells what was already
  // written; nothing is rolled back.
  result.written.push_back(file.string());
  return true;
}

// Runs an update tool on a folder; a tool that cannot be started is not installed.
bool Update(ProcessRunner& runner, const char* tool, const fs::path& folder, Registration& result) {
  std::string error;
  const int code = runner.Run(tool, {folder.string()}, &error);
  // A code of -1 stands for a tool that did not start, and the error text is dropped because that
  // case counts as success.
  if (code == -1 || code == 0) return true;
  result.error = std::string(tool) + " " + folder.string() + " ended with code " + std::to_string(code);
  return false;
}

}  // namespace

std::string DesktopEntryText(const std::string& programDir) {
  // A line break in the path would start a new line of the entry, which is why control characters
  // are refused.
  if (programDir.empty() || programDir.front() != '/' || !IsPlainUtf8(programDir)) return {};
  std::string program = programDir;
  // /opt/app/ loses its slash and gives /opt/app/Kestrun; the root folder stays / and gives
  // /Kestrun without a second slash.
  if (program.size() > 1 && program.back() == '/') program.pop_back();
  program += program == "/" ? kEditorProgram : std::string("/") + kEditorProgram;
  // %f is added outside ExecArgument, so its percent sign is not doubled and the desktop replaces
  // it with the path of the opened file.
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.0\n"
             "Name=Kestrun\n"
             "GenericName=HMI Configuration Editor\n"
             "GenericName[zh_CN]=HMI组态软件\n"
             "Comment=Design, compile and download HMI panel projects\n"
             "Comment[zh_CN]=设计、编译并下载HMI触摸屏工程\n"
             "Exec=") +
         ExecArgument(program) +
         " %f\n"
         "Icon=" +
         kAppIcon +
         "\n"
         "Terminal=false\n"
         "MimeType=" +
         kMimeType +
         ";\n"
         "Categories=Development;\n";
}

std::string MimePackageText() {
  // The type name must match the MimeType line of the desktop entry, and the icon name the SVG
  // file that RegisterProjectFileType writes; the shared constants keep them equal.
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "  <mime-type type=\"") +
         kMimeType +
         "\">\n"
         "    <comment>Kestrun HMI project</comment>\n"
         "    <comment xml:lang=\"zh_CN\">Kestrun 组态工程</comment>\n"
         "    <icon name=\"" +
         kFileIcon +
         "\"/>\n"
         "    <glob pattern=\"" +
         kGlob +
         "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

Registration RegisterProjectFileType(const std::string& programDir, const std::string& dataDir,
                                     ProcessRunner& runner, Caches caches) {
  Registration result;
  // Both folder checks come before the first write, so a refused path leaves the disk untouched.
  const std::string entry = DesktopEntryText(programDir);
  if (entry.empty()) {
    result.error = "the program folder \"" + programDir + "\" cannot be named in a desktop entry";
    return result;
  }
  if (dataDir.empty()) {
    result.error = "no data folder to register the file type in";
    return result;
  }
  const fs::path data(dataDir);
  const fs::path icons = data / "icons" / "hicolor" / "scalable";
  // The chain stops at the first failure. The desktop entry comes last, so the type and icons it
  // refers to are already in place when it appears.
  const bool written = WriteInto(data / "mime" / "packages" / kMimePackage, MimePackageText(), result) &&
                       WriteInto(icons / "apps" / (std::string(kAppIcon) + ".svg"), kIconSvg, result) &&
                       WriteInto(icons / "mimetypes" / (std::string(kFileIcon) + ".svg"), kIconSvg, result) &&
                       WriteInto(data / "applications" / kDesktopFile, entry, result);
  if (!written) return result;
  if (caches == Caches::Leave) {
    result.ok = true;
    return result;
  }
  // The caches are built from the files above, so the tools run last. An error in the first skips
  // the second and leaves ok false, with the files still in place.
  result.ok = Update(runner, "update-mime-database", data / "mime", result) &&
              Update(runner, "update-desktop-database", data / "applications", result);
  return result;
}

std::string UserDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is passed over like an unset one, and the result is copied out of the
  // environment's storage.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
  return {};
}

}  // namespace kv::filetype
