// The macro build driver: checks, the generated files, the toolchain runs and the clean-up.
#include "macrobuild/macro_builder.h"

#include <unistd.h>

#include <cctype>
#include <chrono>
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

bool IsCIdentifier(std::string_view name) {
  return !name.empty() && IsIdentifierText(name) && !(name[0] >= '0' && name[0] <= '9');
}

bool HasSuffix(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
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

}  // namespace

std::string CheckMacroName(std::string_view name) {
  if (name.empty()) return "请输入宏指令名称!";
  if (name.size() > kMaxMacroNameBytes) return "请输入宏指令名称的长度在1-40之间!";
  if (!IsIdentifierText(name)) return "宏指令名称只能由数字、字符和下划线组成!";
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

MacroBuilder::MacroBuilder(std::string programDir, MacroToolchain toolchain)
    : programDir_(std::move(programDir)),
      macroFolder_(programDir_ + "/" + kMacroFolderName),
      toolchain_(std::move(toolchain)) {}

void MacroBuilder::RemoveBuildFiles(bool keepImages, std::string_view sourceName) {
  std::error_code ec;
  if (fs::symlink_status(macroFolder_, ec).type() != fs::file_type::directory) return;
  for (fs::directory_iterator it(macroFolder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code kindError;
    // A link is removed itself whatever it names; a folder stays.
    if (it->symlink_status(kindError).type() == fs::file_type::directory) continue;
    const bool own = name == kHeaderName || name == kMakefileName || name == kBuildScriptName ||
                     name == kCompilerErrorsName || name == kLinkerErrorsName || name == kStepOutputName ||
                     (!sourceName.empty() && name == sourceName) || HasSuffix(name, ".o") || HasSuffix(name, ".axf") ||
                     (!keepImages && HasSuffix(name, ".bin"));
    if (!own) continue;
    std::error_code removeError;
    fs::remove(it->path(), removeError);
  }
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
  std::error_code ec;
  const fs::file_type folderType = fs::symlink_status(macroFolder_, ec).type();
  if (folderType == fs::file_type::symlink)
    return refuse(MacroBuildStatus::kFileError, "宏指令文件夹 " + macroFolder_ + " 是一个链接，无法编译!");
  if (folderType != fs::file_type::directory)
    return refuse(MacroBuildStatus::kFileError, "找不到宏指令文件夹 " + macroFolder_ + "!");
  const std::string gcc = FindProgram(toolchain_.toolDir, toolchain_.prefix + "gcc");
  const std::string objcopy = FindProgram(toolchain_.toolDir, toolchain_.prefix + "objcopy");
  if (gcc.empty()) return refuse(MacroBuildStatus::kToolMissing, Format(kToolMissingText, (toolchain_.prefix + "gcc").c_str()));
  if (objcopy.empty())
    return refuse(MacroBuildStatus::kToolMissing, Format(kToolMissingText, (toolchain_.prefix + "objcopy").c_str()));

  const std::string name = input.name;
  const std::string below = std::string(kMacroFolderName) + "/";
  const auto write = [&](const std::string& file, std::string_view bytes) {
    return WriteFileBelow(programDir_, below + file, bytes) == FileStatus::kOk;
  };
  RemoveBuildFiles(layout.keepImages, name + ".c");
  std::error_code imageError;
  fs::remove(macroFolder_ + "/" + name + ".bin", imageError);

  std::vector<uint8_t> templateBytes;
  if (ReadFileBelow(programDir_, below + kHeaderTemplateName, templateBytes, kOutputReadLimit) != FileStatus::kOk ||
      templateBytes.size() < 6)
    return refuse(MacroBuildStatus::kFileError, std::string("open file fail: ") + kHeaderTemplateName);
  const std::string bareTemplate(templateBytes.begin(), templateBytes.end());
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
  const std::string script = "#!/bin/sh\ncd " + ShellWord(macroFolder_) + " || exit 1\nmake -i\n";
  if (!write(kHeaderName, header) || !write(kMakefileName, makefile) || !write(kBuildScriptName, script) ||
      !write(name + ".c", input.source))
    return refuse(MacroBuildStatus::kFileError, "创建宏指令文件失败: " + macroFolder_);

  std::string compilerText;
  std::string linkerText;
  bool failed = false;
  const std::string stepOutput = macroFolder_ + "/" + kStepOutputName;
  for (const ToolStep& step : steps) {
    if (failed && step.linker) break;  // nothing to link
    std::error_code removeError;
    fs::remove(stepOutput, removeError);
    Process process;
    std::string error;
    const std::string& program = step.tool == "gcc" ? gcc : objcopy;
    if (!process.Start(program, step.args, &error, macroFolder_, stepOutput)) {
      write(kHeaderName, bareTemplate);
      return refuse(MacroBuildStatus::kToolMissing, Format(kToolMissingText, program.c_str()));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(toolchain_.timeoutSeconds);
    int code = -1;
    while (!process.TryWait(&code)) {
      const bool stop = cancelled && cancelled();
      if (stop || std::chrono::steady_clock::now() >= deadline) {
        process.Kill();
        process.Wait();
        write(kHeaderName, bareTemplate);
        if (stop) return refuse(MacroBuildStatus::kCancelled, {});
        return refuse(MacroBuildStatus::kTimedOut,
                      Format(kTimedOutText, (toolchain_.prefix + step.tool).c_str(), toolchain_.timeoutSeconds));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string output;
    ReadFileBounded(stepOutput, output, kOutputReadLimit, FileLinks::kRefuse);
    (step.linker ? linkerText : compilerText) += output;
    if (code != 0) failed = true;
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
    // Files of the macro folder by their names alone, as the editor shows them.
    for (size_t at; (at = line.find(macroFolder_ + "/")) != std::string::npos;) line.erase(at, macroFolder_.size() + 1);
    if (!line.empty()) {
      if (line.find("error:") != std::string::npos) ++errors;
      result.lines.push_back(ShortenToolPath(std::move(line)));
    }
    start = end + 1;
  }
  if (!failed &&
      ReadFileBelow(programDir_, below + name + ".bin", result.image, kImageReadLimit) != FileStatus::kOk) {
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
