// The macro build driver: checks, the build folder, the generated files and the confined
// toolchain runs.
#include "macrobuild/macro_builder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/file_io.h"
#include "common/format.h"
#include "editor/shell/number_checks.h"
#include "platform/process.h"

namespace kv::macro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMakefileName = "makefile";
constexpr const char* kBuildScriptName = "smake.bat";
// Where one toolchain run writes its output before the driver sorts it into cerr.txt and
// lerr.txt.
constexpr const char* kStepOutputName = "step.txt";
constexpr size_t kOutputReadLimit = size_t(4) << 20;
constexpr size_t kImageReadLimit = size_t(16) << 20;

constexpr const char* kToolMissingText =
    "找不到宏指令编译工具 %s，请安装软件包 gcc-arm-none-eabi、binutils-arm-none-eabi 和 libnewlib-arm-none-eabi!";
constexpr const char* kTimedOutText = "宏指令编译超时: %s 运行超过 %d 秒，已停止编译!";
constexpr const char* kMemoryLimitText = "宏指令编译超出内存限制: %s 使用的内存超过 %d MB，已停止编译!";
constexpr const char* kCpuLimitText = "宏指令编译超出CPU时间限制: %s 运行超过 %d 秒CPU时间，已停止编译!";
constexpr const char* kFileLimitText = "宏指令编译超出文件大小限制: %s 写入的文件超过 %d MB，已停止编译!";
constexpr const char* kNoSandboxText =
    "无法启动宏指令编译的隔离环境(%s)，为安全起见不编译宏指令。请安装软件包 bubblewrap 和 util-linux!";
constexpr const char* kNoWorkFolderText = "找不到编译目录 %s，无法编译宏指令!";
constexpr const char* kReservedNameText = "宏指令名称不能与宏指令编译文件%s同名!";

// The files that a build writes besides the macro's own.
constexpr const char* kGeneratedFiles[] = {kHeaderName, kMakefileName, kBuildScriptName, kCompilerErrorsName,
                                           kLinkerErrorsName, kStepOutputName, "MacroInit.o"};

// What the toolchain sees of the system, read-only: the programs and the libraries they
// load (the toolchain's own headers and libraries lie below /usr/lib).
constexpr const char* kSystemFolders[] = {"/usr/bin", "/usr/lib", "/usr/lib64", "/usr/libexec"};
// Top-level names that are links into /usr on a merged system, folders otherwise.
constexpr const char* kTopFolders[] = {"/bin", "/lib", "/lib64", "/sbin"};

bool IsCIdentifier(std::string_view name) {
  return !name.empty() && IsIdentifierText(name) && !(name[0] >= '0' && name[0] <= '9');
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The shipped or generated file whose name without its extension is `name`, or nullptr.
const char* ReservedFileOf(std::string_view name) {
  const auto stemIs = [name](std::string_view file) { return SameNameIgnoringCase(file.substr(0, file.find('.')), name); };
  for (const char* file : kShippedMacroFiles)
    if (stemIs(file)) return file;
  for (const char* file : kGeneratedFiles)
    if (stemIs(file)) return file;
  return nullptr;
}

// The source as logical lines (splices joined, comments replaced by a blank), each with the
// physical line it starts on, counted from 1.
std::vector<std::pair<int, std::string>> LogicalSourceLines(std::string_view source) {
  std::vector<std::pair<int, std::string>> lines;
  enum { kCode, kString, kChar, kLineComment, kBlockComment } state = kCode;
  int physical = 1;
  std::string current;
  int start = 1;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\' && i + 1 < source.size() && (source[i + 1] == '\n' || source[i + 1] == '\r')) {
      i += source[i + 1] == '\r' && i + 2 < source.size() && source[i + 2] == '\n' ? 2 : 1;
      ++physical;
      continue;
    }
    if (c == '\n') {
      ++physical;
      if (state == kBlockComment) continue;
      if (state != kBlockComment) state = kCode;
      lines.emplace_back(start, std::move(current));
      current.clear();
      start = physical;
      continue;
    }
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    switch (state) {
      case kCode:
        if (c == '/' && next == '/') {
          state = kLineComment;
          current += ' ';
          ++i;
        } else if (c == '/' && next == '*') {
          state = kBlockComment;
          current += ' ';
          ++i;
        } else {
          if (c == '"') state = kString;
          if (c == '\'') state = kChar;
          current += c;
        }
        break;
      case kString:
      case kChar:
        current += c;
        if (c == '\\' && next != '\0' && next != '\n') {
          current += next;
          ++i;
        } else if ((state == kString && c == '"') || (state == kChar && c == '\'')) {
          state = kCode;
        }
        break;
      case kLineComment:
        break;
      case kBlockComment:
        if (c == '*' && next == '/') {
          state = kCode;
          ++i;
        }
        break;
    }
  }
  lines.emplace_back(start, std::move(current));
  return lines;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\f' || text[at] == '\v' ||
                              text[at] == '\r'))
    ++at;
  return at;
}

// Whether an included name stays in the macro folder (quoted: a file of the folder itself)
// or among the toolchain's own headers (angle brackets: no absolute name, no "..").
bool IncludedNameIsSafe(std::string_view name, bool quoted) {
  if (name.empty() || name.find('\\') != std::string_view::npos || name.find("..") != std::string_view::npos)
    return false;
  if (quoted) return name.find('/') == std::string_view::npos;
  return name[0] != '/';
}

// "" or the message for the first include that could reach outside the macro folder.
std::string CheckIncludes(std::string_view source) {
  for (const auto& [line, text] : LogicalSourceLines(source)) {
    size_t at = SkipBlanks(text, 0);
    if (text.compare(at, 1, "#") == 0) {
      at += 1;
    } else if (text.compare(at, 2, "%:") == 0) {
      at += 2;
    } else {
      continue;
    }
    at = SkipBlanks(text, at);
    size_t end = at;
    while (end < text.size() && (IsIdentifierText(text.substr(end, 1)))) ++end;
    const std::string_view directive = std::string_view(text).substr(at, end - at);
    if (directive != "include" && directive != "include_next" && directive != "import" && directive != "embed")
      continue;
    at = SkipBlanks(text, end);
    bool safe = false;
    if (at < text.size() && (text[at] == '"' || text[at] == '<')) {
      const char close = text[at] == '"' ? '"' : '>';
      const size_t closing = text.find(close, at + 1);
      if (closing != std::string::npos)
        safe = IncludedNameIsSafe(std::string_view(text).substr(at + 1, closing - at - 1), close == '"');
    }
    if (!safe) return Format("第%d行: 宏指令只能包含宏指令文件夹中的文件和编译工具自带的头文件!", line);
  }
  return {};
}

std::string Hex(uint32_t value) { return Format("%x", value); }

// A word of a makefile or script line, quoted for the shell when it needs it.
std::string ShellWord(std::string_view word) {
  bool plain = !word.empty();
  for (const char c : word)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-_./=,+:").find(c) != std::string_view::npos))
      plain = false;
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A program on the PATH, or in `dir` when it is given; "" when there is none.
std::string FindProgram(const std::string& dir, const std::string& name) {
  const auto runnable = [](const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
  };
  if (!dir.empty()) return runnable(dir + "/" + name) ? dir + "/" + name : std::string();
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string folder(rest.substr(0, colon));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!folder.empty() && runnable(folder + "/" + name)) return folder + "/" + name;
  }
  return {};
}

// One run of the toolchain: the program (by its name without the prefix), its arguments,
// what it makes and needs (for the makefile) and where its output goes.
struct ToolStep {
  std::string tool;  // "gcc" or "objcopy"
  std::vector<std::string> args;
  std::string target;
  std::string needs;
  bool linker = false;   // its output goes to lerr.txt; else to cerr.txt
  bool appends = false;  // after an earlier step's output to the same file
};

// Linker lines name ld by its installed path; the output list names it "ld".
std::string ShortenToolPath(std::string line) {
  if (!line.empty() && line[0] == '/') {
    for (const char* tool : {"/ld: ", "/ld.bfd: ", "/objcopy: "}) {
      const size_t at = line.find(tool);
      if (at != std::string::npos && line.find(' ') > at) return line.substr(at + 1);
    }
  }
  return line;
}


// How a toolchain process is confined: the limits (prlimit sets them, then runs bwrap,
// which every process of the toolchain is started under, all inheriting them) and what the
// sandbox lets it see.
class Confinement {
 public:
  Confinement(const MacroToolchain& toolchain, std::string buildFolder)
      : toolchain_(toolchain), buildFolder_(std::move(buildFolder)) {}

  // "" when the tools of confinement are there, else the one missing.
  std::string Missing() {
    prlimit_ = FindProgram("", "prlimit");
    bwrap_ = FindProgram("", "bwrap");
    return prlimit_.empty() ? "prlimit" : bwrap_.empty() ? "bwrap" : "";
  }

  // The program's folder becomes visible (read-only) where the system folders do not hold it.
  void AddProgramFolder(const std::string& program) {
    std::error_code ec;
    const std::string folder = fs::weakly_canonical(fs::path(program), ec).parent_path().string();
    if (ec || folder.empty()) return;
    for (const char* system : kSystemFolders)
      if (folder == system || folder.rfind(std::string(system) + "/", 0) == 0) return;
    for (const std::string& known : programFolders_)
      if (known == folder) return;
    programFolders_.push_back(folder);
  }

  // A GNU cross toolchain keeps its target's headers and libraries in <bin>/../lib/<target>;
  // a distribution may make them links that lead elsewhere (through its alternatives), and
  // those are followed to what the toolchain really reads.
  void AddTargetFolders(const std::string& program, const std::string& prefix) {
    if (prefix.size() < 2 || prefix.back() != '-') return;
    std::error_code ec;
    const fs::path target =
        fs::weakly_canonical(fs::path(program), ec).parent_path().parent_path() / "lib" / prefix.substr(0, prefix.size() - 1);
    if (ec) return;
    for (fs::directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kindError;
      if (it->is_symlink(kindError)) AddPath(it->path(), 0);
    }
  }

  // prlimit's arguments that run `program` with `args` confined.
  std::vector<std::string> Arguments(const std::string& program, const std::vector<std::string>& args) const {
    const auto mb = [](int megabytes) { return std::to_string(uint64_t(megabytes) << 20); };
    std::vector<std::string> a = {
        "--as=" + mb(toolchain_.memoryMegabytes),
        // SIGXCPU at the soft limit (the toolchain names it), SIGKILL a second later.
        Format("--cpu=%d:%d", toolchain_.cpuSeconds, toolchain_.cpuSeconds + 1),
        "--fsize=" + mb(toolchain_.fileMegabytes),
        "--core=0",
        bwrap_,
        "--unshare-all",
        "--die-with-parent",
        "--new-session",
        "--cap-drop",
        "ALL",
        "--clearenv",
        "--setenv", "PATH", "/usr/bin:/bin",
        "--setenv", "LC_ALL", "C",
        // The compiler's temporary files go into the build folder too.
        "--setenv", "TMPDIR", buildFolder_,
    };
    struct stat st {};
    for (const char* folder : kSystemFolders)
      if (::lstat(folder, &st) == 0 && S_ISDIR(st.st_mode)) a.insert(a.end(), {"--ro-bind", folder, folder});
    for (const char* top : kTopFolders) {
      if (::lstat(top, &st) != 0) continue;
      if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const std::string target = fs::read_symlink(top, ec).string();
        if (!ec) a.insert(a.end(), {"--symlink", target, top});
      } else if (S_ISDIR(st.st_mode)) {
        a.insert(a.end(), {"--ro-bind", top, top});
      }
    }
    for (const std::string& folder : programFolders_) a.insert(a.end(), {"--ro-bind", folder, folder});
    for (const auto& [what, where] : extraBinds_) a.insert(a.end(), {"--ro-bind", what, where});
    a.insert(a.end(), {"--dev", "/dev", "--bind", buildFolder_, buildFolder_, "--chdir", buildFolder_, "--", program});
    a.insert(a.end(), args.begin(), args.end());
    return a;
  }

  const std::string& Launcher() const { return prlimit_; }

 private:
  static bool Visible(const fs::path& path) {
    const std::string text = path.string();
    for (const char* system : kSystemFolders)
      if (text == system || text.rfind(std::string(system) + "/", 0) == 0) return true;
    return false;
  }

  // Makes `path` resolve inside the sandbox as it does outside: the first link on its way
  // that leads out of what the sandbox shows gets what it names bound in its place.
  void AddPath(const fs::path& path, int hops) {
    if (hops > 8) return;
    fs::path walked;
    const fs::path normal = path.lexically_normal();
    for (auto part = normal.begin(); part != normal.end(); ++part) {
      walked /= *part;
      std::error_code ec;
      if (!fs::is_symlink(walked, ec)) continue;
      fs::path to = fs::read_symlink(walked, ec);
      if (ec) return;
      if (to.is_relative()) to = walked.parent_path() / to;
      to = to.lexically_normal();
      fs::path rest;
      for (auto after = std::next(part); after != normal.end(); ++after) rest /= *after;
      if (Visible(to)) return AddPath(rest.empty() ? to : to / rest, hops + 1);
      const fs::path real = fs::canonical(to, ec);
      if (!ec) extraBinds_.emplace_back(real.string(), to.string());
      return;
    }
  }

  const MacroToolchain& toolchain_;
  std::string buildFolder_;
  std::string prlimit_;
  std::string bwrap_;
  std::vector<std::string> programFolders_;
  std::vector<std::pair<std::string, std::string>> extraBinds_;  // what, where
};

// The message for a limit that a toolchain run went over, read from its exit code and what
// it wrote (gcc names the signal that ended cc1 or as, and the programs report an
// allocation that failed); "" when none.
// Lines that point into a file ("<file>:<line>:") are the source's own diagnostics and say
// nothing about limits, whatever their words (an #error can say "out of memory").
std::string LimitMessage(const MacroToolchain& toolchain, const std::string& tool, int code, const std::string& output) {
  std::string own;  // the lines of the programs themselves
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string_view line = std::string_view(output).substr(start, end - start);
    const size_t colon = line.find(':');
    size_t digits = colon == std::string_view::npos ? 0 : colon + 1;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    const bool position = colon != std::string_view::npos && colon > 0 && digits > colon + 1 && digits < line.size() &&
                          line[digits] == ':' && line.substr(0, colon).find(' ') == std::string_view::npos;
    if (!position) own.append(line).append("\n");
    start = end + 1;
  }
  const auto says = [&own](const char* text) { return own.find(text) != std::string::npos; };
  if (code == 128 + SIGXCPU || says("CPU time limit exceeded")) return Format(kCpuLimitText, tool.c_str(), toolchain.cpuSeconds);
  if (code == 128 + SIGXFSZ || says("File size limit exceeded"))
    return Format(kFileLimitText, tool.c_str(), toolchain.fileMegabytes);
  if (says("memory exhausted") || says("out of memory") || says("Cannot allocate memory"))
    return Format(kMemoryLimitText, tool.c_str(), toolchain.memoryMegabytes);
  return {};
}

}  // namespace

std::string CheckMacroName(std::string_view name) {
  if (name.empty()) return "请输入宏指令名称!";
  if (name.size() > kMaxMacroNameBytes) return "请输入宏指令名称的长度在1-40之间!";
  if (!IsIdentifierText(name)) return "宏指令名称只能由数字、字符和下划线组成!";
  if (const char* file = ReservedFileOf(name)) return Format(kReservedNameText, file);
  return {};
}

std::string CheckMacroInput(const MacroBuildInput& input) {
  if (input.variables.size() > kMaxVariables) return "全局变量最大数目为50条!";
  for (size_t i = 0; i < input.variables.size(); ++i) {
    const std::string& name = input.variables[i].name;
    if (!IsCIdentifier(name) || name.size() > kMaxVariableNameBytes)
      return Format("变量%zu的名称\"%s\"无效: 变量名称只能由1-10个数字、字符和下划线组成，且不能以数字开头!", i + 1,
                    EscapeControlBytes(name.substr(0, 40)).c_str());
  }
  if (input.source.size() > kMaxSourceBytes) return "宏指令源程序超过512KB，无法编译!";
  std::string lower(input.source);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("incbin") != std::string::npos) return "宏指令不能用.incbin嵌入文件!";
  return CheckIncludes(input.source);
}

const char* MacroCType(int32_t dataType) {
  static constexpr const char* kTypes[] = {"char",         "unsigned short", "unsigned int", "short",
                                           "int",          "unsigned short", "unsigned int", "float"};
  return dataType >= 0 && dataType < 8 ? kTypes[dataType] : "int";
}

std::string VariableDefinitions(const std::vector<MacroVariableDef>& variables, bool tabs) {
  std::string text;
  for (size_t i = 0; i < variables.size(); ++i)
    text += "#define " + variables[i].name + (tabs ? "\t\t" : " ") + "(*(volatile " + MacroCType(variables[i].dataType) +
            "*)0x" + Hex(kVariableBase + 4 * uint32_t(i)) + ")\r\n";
  return text + "\r\n#endif";
}

int DiagnosticEditorLine(std::string_view line, std::string_view macroName) {
  const std::string file = std::string(macroName) + ".c:";
  if (macroName.empty() || line.substr(0, file.size()) != file) return -1;
  size_t at = file.size();
  int number = 0;
  const size_t digits = at;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9' && number < 10000000) number = number * 10 + (line[at++] - '0');
  if (at == digits || at >= line.size() || line[at] != ':' || number < 1) return -1;
  return number - 1;
}

MacroBuilder::MacroBuilder(std::string programDir, std::string workDir, MacroToolchain toolchain)
    : programDir_(std::move(programDir)), workDir_(std::move(workDir)), toolchain_(std::move(toolchain)) {}

MacroBuilder::~MacroBuilder() { RemoveBuildFolder(); }

void MacroBuilder::RemoveBuildFolder() {
  if (buildFolder_.empty()) return;
  RemoveFolderBelow(workDir_, fs::path(buildFolder_).filename().string());
  buildFolder_.clear();
}

MacroBuildResult MacroBuilder::Build(const MacroBuildInput& input, const MacroLayout& layout,
                                     const std::function<bool()>& cancelled) {
  MacroBuildResult result;
  const auto refuse = [&result](MacroBuildStatus status, std::string message) {
    result.status = status;
    result.message = std::move(message);
    return result;
  };
  if (std::string bad = CheckMacroName(input.name); !bad.empty()) return refuse(MacroBuildStatus::kRefused, bad);
  if (std::string bad = CheckMacroInput(input); !bad.empty()) return refuse(MacroBuildStatus::kRefused, bad);
  const std::string shippedFolder = programDir_ + "/" + kMacroFolderName;
  std::error_code ec;
  const fs::file_type folderType = fs::symlink_status(shippedFolder, ec).type();
  if (folderType == fs::file_type::symlink)
    return refuse(MacroBuildStatus::kFileError, "宏指令文件夹 " + shippedFolder + " 是一个链接，无法编译!");
  if (folderType != fs::file_type::directory)
    return refuse(MacroBuildStatus::kFileError, "找不到宏指令文件夹 " + shippedFolder + "!");
  // The run's work folder is made at start-up; a compile that comes first makes it here.
  if (!workDir_.empty() && fs::symlink_status(workDir_, ec).type() == fs::file_type::not_found)
    ::mkdir(workDir_.c_str(), 0777);
  if (workDir_.empty() || fs::symlink_status(workDir_, ec).type() != fs::file_type::directory)
    return refuse(MacroBuildStatus::kFileError, Format(kNoWorkFolderText, workDir_.c_str()));
  const std::string gcc = FindProgram(toolchain_.toolDir, toolchain_.prefix + "gcc");
  const std::string objcopy = FindProgram(toolchain_.toolDir, toolchain_.prefix + "objcopy");
  if (gcc.empty()) return refuse(MacroBuildStatus::kToolMissing, Format(kToolMissingText, (toolchain_.prefix + "gcc").c_str()));
  if (objcopy.empty())
    return refuse(MacroBuildStatus::kToolMissing, Format(kToolMissingText, (toolchain_.prefix + "objcopy").c_str()));

  // The shipped files, each read whole before anything is made.
  std::vector<std::pair<std::string, std::string>> shipped;
  for (const char* file : kShippedMacroFiles) {
    std::vector<uint8_t> bytes;
    if (ReadFileBelow(programDir_, std::string(kMacroFolderName) + "/" + file, bytes, kOutputReadLimit) != FileStatus::kOk)
      return refuse(MacroBuildStatus::kFileError, std::string("open file fail: ") + file);
    shipped.emplace_back(file, std::string(bytes.begin(), bytes.end()));
  }
  std::string bareTemplate;
  for (const auto& [file, bytes] : shipped)
    if (file == kHeaderTemplateName) bareTemplate = bytes;
  if (bareTemplate.size() < 6) return refuse(MacroBuildStatus::kFileError, std::string("open file fail: ") + kHeaderTemplateName);

  RemoveBuildFolder();
  std::string folderTemplate = workDir_ + "/macro_XXXXXX";
  if (::mkdtemp(folderTemplate.data()) == nullptr)
    return refuse(MacroBuildStatus::kFileError, "创建宏指令文件失败: " + workDir_);
  buildFolder_ = folderTemplate;
  const std::string name = input.name;
  const auto write = [&](const std::string& file, std::string_view bytes) {
    return WriteFileBelow(buildFolder_, file, bytes) == FileStatus::kOk;
  };
  const std::string header = bareTemplate.substr(0, bareTemplate.size() - 6) + VariableDefinitions(input.variables);

  const std::vector<std::string> cflags = {layout.optimise ? "-O2" : "-O0", "-g", "-mcpu=arm920t", "-marm",
                                           "-fno-diagnostics-show-caret", "-fdiagnostics-color=never", "-c"};
  const auto compile = [&](const std::string& object, const std::string& source, const std::string& needs) {
    ToolStep s{"gcc", cflags, object, needs, false, object != "MacroInit.o"};
    s.args.insert(s.args.end(), {"-o", object, source});
    return s;
  };
  std::vector<ToolStep> steps = {
      compile("MacroInit.o", kStartupSourceName, kStartupSourceName),
      compile(name + ".o", name + ".c", name + ".c " + kHeaderName),
      {"gcc",
       {"-mcpu=arm920t", "-marm", "-nostartfiles", "-T", kLinkerScriptName, "-Wl,-Ttext=0x" + Hex(layout.codeAddress),
        "-Wl,-Tdata=0x" + Hex(layout.dataAddress), "MacroInit.o", name + ".o", kLibraryName, "-o", name + ".axf"},
       name + ".axf",
       std::string("MacroInit.o ") + name + ".o " + kLibraryName,
       true,
       false},
      {"objcopy", {"-O", "binary", name + ".axf", name + ".bin"}, name + ".bin", name + ".axf", true, true},
  };

  // The makefile runs the same commands, its first target the image.
  std::string makefile = "SNAME=" + name + "\n# code at 0x" + Hex(layout.codeAddress) + ", data at 0x" +
                         Hex(layout.dataAddress) + "\n";
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    std::string command = ShellWord(toolchain_.prefix + it->tool);
    for (const std::string& a : it->args) command += " " + ShellWord(a);
    command += std::string(it->appends ? " 2>>" : " 2>") + (it->linker ? kLinkerErrorsName : kCompilerErrorsName);
    makefile += it->target + ": " + it->needs + "\n\t" + command + "\n";
  }
  makefile += "\nclean:\n\trm -f *.o *.axf *.bin\n";
  const std::string script = "#!/bin/sh\ncd " + ShellWord(buildFolder_) + " || exit 1\nmake -i\n";
  bool written = true;
  for (const auto& [file, bytes] : shipped) written = written && write(file, bytes);
  if (!written || !write(kHeaderName, header) || !write(kMakefileName, makefile) || !write(kBuildScriptName, script) ||
      !write(name + ".c", input.source))
    return refuse(MacroBuildStatus::kFileError, "创建宏指令文件失败: " + buildFolder_);

  Confinement confinement(toolchain_, buildFolder_);
  const std::string stepOutput = buildFolder_ + "/" + kStepOutputName;
  const std::string probe = FindProgram("", "true");
  if (const std::string missing = confinement.Missing(); !missing.empty() || probe.empty())
    return refuse(MacroBuildStatus::kNoSandbox, Format(kNoSandboxText, missing.empty() ? "true" : missing.c_str()));
  for (const std::string& program : {gcc, objcopy, probe}) confinement.AddProgramFolder(program);
  confinement.AddTargetFolders(gcc, toolchain_.prefix);

  // Runs one program confined to its end (-1 when it cannot be started); false when it was
  // stopped (cancelled or out of time), with the result set.
  std::string output;
  const auto run = [&](const std::string& program, const std::vector<std::string>& args, const std::string& tool,
                       int& code) {
    std::error_code removeError;
    fs::remove(stepOutput, removeError);
    output.clear();
    Process process;
    code = -1;
    if (!process.Start(confinement.Launcher(), confinement.Arguments(program, args), nullptr, buildFolder_, stepOutput))
      return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(toolchain_.timeoutSeconds);
    while (!process.TryWait(&code)) {
      const bool stop = cancelled && cancelled();
      if (stop || std::chrono::steady_clock::now() >= deadline) {
        process.Kill();
        process.Wait();
        write(kHeaderName, bareTemplate);
        if (stop) refuse(MacroBuildStatus::kCancelled, {});
        else refuse(MacroBuildStatus::kTimedOut, Format(kTimedOutText, tool.c_str(), toolchain_.timeoutSeconds));
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ReadFileBounded(stepOutput, output, kOutputReadLimit, FileLinks::kRefuse);
    return true;
  };

  // The sandbox must start before anything of the macro runs in it.
  int code = -1;
  if (!run(probe, {}, "bwrap", code)) return result;
  if (code != 0) {
    const std::string why = output.substr(0, output.find('\n'));
    return refuse(MacroBuildStatus::kNoSandbox, Format(kNoSandboxText, why.empty() ? "bwrap" : why.c_str()));
  }

  std::string compilerText;
  std::string linkerText;
  bool failed = false;
  std::string limit;
  for (const ToolStep& step : steps) {
    if (failed && step.linker) break;  // nothing to link
    const std::string& program = step.tool == "gcc" ? gcc : objcopy;
    const std::string tool = toolchain_.prefix + step.tool;
    if (!run(program, step.args, tool, code)) return result;
    if (code == -1) {
      write(kHeaderName, bareTemplate);
      return refuse(MacroBuildStatus::kNoSandbox, Format(kNoSandboxText, "prlimit"));
    }
    (step.linker ? linkerText : compilerText) += output;
    if (code != 0) failed = true;
    if (limit = LimitMessage(toolchain_, tool, code, output); !limit.empty()) break;
  }
  std::error_code removeError;
  fs::remove(stepOutput, removeError);
  // cerr.txt ends with the linker's lines too, as the output list shows them.
  write(kCompilerErrorsName, compilerText + linkerText);
  write(kLinkerErrorsName, linkerText);
  write(kHeaderName, bareTemplate);

  int errors = 0;
  const std::string merged = compilerText + linkerText;
  for (size_t start = 0; start < merged.size();) {
    size_t end = merged.find('\n', start);
    if (end == std::string::npos) end = merged.size();
    std::string line = merged.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Files of the build folder by their names alone, as the editor shows them.
    for (size_t at; (at = line.find(buildFolder_ + "/")) != std::string::npos;) line.erase(at, buildFolder_.size() + 1);
    if (!line.empty()) {
      if (line.find("error:") != std::string::npos) ++errors;
      result.lines.push_back(ShortenToolPath(std::move(line)));
    }
    start = end + 1;
  }
  if (!limit.empty()) {
    failed = true;
    result.message = limit;
  }
  if (!failed && ReadFileBelow(buildFolder_, name + ".bin", result.image, kImageReadLimit) != FileStatus::kOk) {
    failed = true;
    result.message = "Read Macro Error!";
  }
  if (failed) {
    result.status = MacroBuildStatus::kFailed;
    result.image.clear();
    result.lines.push_back(Format("%d errors!  编译失败!", errors > 0 ? errors : 1));
  } else {
    result.status = MacroBuildStatus::kBuilt;
    result.lines.push_back(kBuildSucceededLine);
  }
  return result;
}

}  // namespace kv::macro
