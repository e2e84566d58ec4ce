// The macro build driver: turns one macro (its name, C source and variables) into a flat
// code image with the ARM toolchain (Debian's gcc-arm-none-eabi with its binutils and
// newlib).
//
// A macro comes with a project, and a project may come from anywhere, so a build treats its
// input as hostile. Each build works in a folder of its own below the run's work folder
// ("macro_" and six random characters), made afresh and removed by the next build or when
// the builder goes; nothing of a build is written into the program folder. The build folder
// holds copies of the files shipped in the program folder's macro folder (kShippedMacroFiles:
// "MacroInit.sam", the template of the generated header, whose last 6 bytes, "#endif", give
// way to the variable definitions; "MacroInit.c", the start-up module, linked first, so the
// image's first byte is its entry; "MacroInit.ld", the linker script; "MacroLib.h", the
// built-in functions, which the template includes; "MacroLib.a", their library, linked into
// every image) and what the build
// writes: "MacroInit.h", "makefile", "smake.bat", the source file <name>.c, "cerr.txt"
// (compiler, then linker diagnostics), "lerr.txt" (linker diagnostics), the objects, the
// linked <name>.axf and the image <name>.bin. A macro may not be named after any of these
// files, so that its own files never replace them.
//
// The toolchain runs confined (bwrap): it sees the build folder, the system's programs and
// libraries (/usr/bin, /usr/lib, /usr/libexec) and the toolchain's own folder, writes only
// the build folder, has no network, no other processes and no capabilities; every process
// of it is limited in address space, CPU time and file size, and each run in time. Where
// the sandbox cannot start, the build is refused (kNoSandbox): the toolchain never runs
// unconfined. The checks of the source (includes from elsewhere, ".incbin") only give an
// early message; the sandbox is what keeps the toolchain in.
//
// The driver runs the compiler, linker and objcopy itself, each with an argument vector;
// "makefile" and "smake.bat" hold the same commands for a user who wants to repeat a build
// by hand with "make -i".
//
// Plain C++: the compiler page and the project compile call it from their worker threads.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::macro {

inline constexpr const char* kMacroFolderName = "macro";
inline constexpr const char* kHeaderTemplateName = "MacroInit.sam";
inline constexpr const char* kHeaderName = "MacroInit.h";
inline constexpr const char* kStartupSourceName = "MacroInit.c";
inline constexpr const char* kLinkerScriptName = "MacroInit.ld";
inline constexpr const char* kLibraryHeaderName = "MacroLib.h";
inline constexpr const char* kLibraryName = "MacroLib.a";
// The files of the macro folder that ship with the program: every build copies them into
// its own folder, and no macro may be named after one of them.
inline constexpr const char* kShippedMacroFiles[] = {kHeaderTemplateName, kStartupSourceName, kLinkerScriptName,
                                                     kLibraryHeaderName, kLibraryName};
inline constexpr const char* kCompilerErrorsName = "cerr.txt";
inline constexpr const char* kLinkerErrorsName = "lerr.txt";

// Where the panel puts a macro: its variables from 0x821C00, 4 bytes each; the compiler
// page's test build at the fixed code and data bases; the project's macros one behind the
// other from 0x719200, each with 0x800 bytes of data from 0x799000.
inline constexpr uint32_t kVariableBase = 0x821C00;
inline constexpr uint32_t kTestCodeBase = 0x719000;
inline constexpr uint32_t kTestDataBase = 0x729000;
inline constexpr uint32_t kProjectCodeBase = 0x719200;
inline constexpr uint32_t kProjectDataBase = 0x799000;
inline constexpr uint32_t kProjectDataStep = 0x800;

inline constexpr size_t kMaxMacroNameBytes = 40;
inline constexpr size_t kMaxVariables = 50;
inline constexpr size_t kMaxVariableNameBytes = 10;
inline constexpr size_t kMaxSourceBytes = 512 * 1024;

// The line that ends a build that succeeded.
inline constexpr const char* kBuildSucceededLine = "0 errors!  编译成功!";

// A variable of the macro: its name and data-type code (0 "bit" .. 7 "32位浮点数").
struct MacroVariableDef {
  std::string name;
  int32_t dataType = 0;
};

struct MacroBuildInput {
  std::string name;    // the file base name of the source and the image
  std::string source;  // the C source, written byte for byte
  std::vector<MacroVariableDef> variables;
};

// The toolchain: programs named prefix + "gcc" and prefix + "objcopy", in `toolDir` or on
// the PATH when it is empty. Each run is stopped after `timeoutSeconds`; each process of it
// may map at most `memoryMegabytes` of address space, use `cpuSeconds` of processor time
// and write files of at most `fileMegabytes`.
struct MacroToolchain {
  std::string toolDir;
  std::string prefix = "arm-none-eabi-";
  int timeoutSeconds = 60;
  int memoryMegabytes = 1024;
  int cpuSeconds = 30;
  int fileMegabytes = 64;
};

// Where one build links its image, and how it compiles.
struct MacroLayout {
  uint32_t codeAddress = kTestCodeBase;
  uint32_t dataAddress = kTestDataBase;
  bool optimise = false;  // -O2 for the project compile, -O0 for the compiler page
};

enum class MacroBuildStatus {
  kBuilt,        // the image was made
  kFailed,       // the toolchain refused the macro: its diagnostics say why, and the
                 // message which limit a process of it went over, if one did
  kRefused,      // the input was refused before any file was written (message)
  kToolMissing,  // a program of the toolchain cannot be started (message)
  kTimedOut,     // a program of the toolchain did not end in time (message)
  kCancelled,    // the caller's cancel check answered yes
  kFileError,    // a file of the build could not be written or read (message)
  kNoSandbox,    // the toolchain cannot be confined here, so it is not run (message)
};

struct MacroBuildResult {
  MacroBuildStatus status = MacroBuildStatus::kFileError;
  // For the statuses that the toolchain did not decide: one line for the user.
  std::string message;
  // The output list's lines: the toolchain's diagnostics ("<file>:<line>:<column>:
  // error: ..." as gcc writes them, linker lines as ld writes them), then a summary line:
  // kBuildSucceededLine, or "<n> errors!  编译失败!".
  std::vector<std::string> lines;
  std::vector<uint8_t> image;  // the flat code image (kBuilt)
};

// The checks of a macro name, in order: empty, over 40 bytes, a character other than
// 0-9, a-z, A-Z or '_', the name (without its extension, in any case) of a shipped or
// generated file of the build. "" when the name passes, else the message for the output
// list.
std::string CheckMacroName(std::string_view name);

// The refusals of an input besides the name: more than 50 variables, a variable name that
// is not 1 to 10 of 0-9, a-z, A-Z and '_' with no leading digit, a source over 512 KB, a
// source that includes a file from outside the build folder (an absolute name, a name
// holding "..", a quoted name with a folder, an include through a macro) or names
// "incbin" anywhere. "" when the input passes, else one line saying what is wrong. This is
// a courtesy to the user, not the guard: the sandbox is.
std::string CheckMacroInput(const MacroBuildInput& input);

// "#define <name> (*(volatile <C type>*)0x<address>)\r\n" per variable, then "\r\n#endif".
// `tabs`: two tabs instead of the blank after the name (the project compile's form).
std::string VariableDefinitions(const std::vector<MacroVariableDef>& variables, bool tabs = false);

// The C type of a data-type code: "char", "unsigned short", "unsigned int", "short", "int",
// "unsigned short", "unsigned int", "float"; "int" for any other code.
const char* MacroCType(int32_t dataType);

// The editor line (from 0) that an output line names, or -1: only lines of the source
// file "<name>.c:<line>:" point into the editor.
int DiagnosticEditorLine(std::string_view line, std::string_view macroName);

class MacroBuilder {
 public:
  // `programDir`: the program folder, whose folder "macro" holds the shipped files;
  // `workDir`: the run's work folder, below which each build makes its folder.
  MacroBuilder(std::string programDir, std::string workDir, MacroToolchain toolchain = {});
  // Removes the folder of the last build.
  ~MacroBuilder();
  MacroBuilder(const MacroBuilder&) = delete;
  MacroBuilder& operator=(const MacroBuilder&) = delete;

  // The folder of the last build, while it is there; empty before the first.
  const std::string& BuildFolder() const { return buildFolder_; }

  // One build at `layout`: checks, removes the folder of the previous build, makes a new
  // one with the shipped files, writes the header, the makefile, the build script and the
  // source, runs the toolchain confined, merges the diagnostics into "cerr.txt" and returns
  // the header to the bare template. The image stays in the build folder as <name>.bin.
  // `cancelled` (may be empty) is asked while the toolchain runs.
  MacroBuildResult Build(const MacroBuildInput& input, const MacroLayout& layout,
                         const std::function<bool()>& cancelled = {});

  // Removes the folder of the last build (never through a link).
  void RemoveBuildFolder();

 private:
  std::string programDir_;
  std::string workDir_;
  MacroToolchain toolchain_;
  std::string buildFolder_;
};

}  // namespace kv::macro
