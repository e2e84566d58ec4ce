// The crash handler.
#include "editor/frame/crash_handler.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "editor/frame/versions.h"
#include "platform/program_dir.h"

// StartNewEditor passes it on, so the new editor runs with the environment of the crashed one.
extern char** environ;

namespace kv {

namespace {

// Used twice: InstallCrashHandler hooks these signals and the saving child sets them back to their
// default. SIGABRT is among them so that an abort() which doesn't come through std::terminate is
// reported as well.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 20;
constexpr size_t kReportSize = 8000;
constexpr size_t kPathSize = 4096;

// The page the saving child fills in.
struct Shared {
  // Both names are emptied before the fork, so an empty one afterwards means that the child didn't
  // get as far as writing it.
  char project[kPathSize];
  char copy[kPathSize];
};

// What the handler needs, taken at installation: nothing is allocated at crash time.
struct Installed {
  // Its two callbacks run only in the forked child; the crashed process itself reads just the time
  // limit and the program to restart.
  CrashSetup setup;
  char logFolder[kPathSize] = {};
  char process[kPathSize] = {};
  char versions[512] = {};
  char report[kReportSize] = {};
  // Empty when no report file could be opened; the new editor then gets the argument with nothing
  // after it.
  char reportPath[kPathSize] = {};
  char project[kPathSize] = {};
  char copy[kPathSize] = {};
  // Null when the page could not be mapped; SaveRecoveryCopy then does nothing.
  Shared* shared = nullptr;
};

Installed* g_installed = nullptr;
// Set by the first crash and cleared only by InstallCrashHandler, so one process writes at most
// one report per installation.
std::atomic<int> g_entered{0};
char* g_altStack = nullptr;

// Appending to a fixed buffer; what does not fit is cut.
struct Text {
  char* data;
  size_t size;
  size_t used = 0;
  // Keeps used at size - 1 or less, leaving room for the closing zero. With size 8000 and used
  // 7990, a text of 30 characters has 9 written; vsnprintf still returns 30, so used is held at
  // 7999 and each later call returns at once.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(data + used, size - used, format, args);
    va_end(args);
    if (n > 0) used = std::min(size - 1, used + size_t(n));
  }
};

// OnTerminate passes 0, which no signal has, and so gets the last name.
const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "std::terminate";
  }
}

void CopyText(char* to, size_t size, const std::string& from) {
  std::snprintf(to, size, "%s", from.c_str());
}

// The program counter and registers of the interrupted code.
uintptr_t ProgramCounter(const ucontext_t* context) {
  if (context == nullptr) return 0;
#if defined(__x86_64__)
  return uintptr_t(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return uintptr_t(context->uc_mcontext.pc);
#else
  return 0;
#endif
}

void AddRegisters(Text& out, const ucontext_t* context) {
  if (context == nullptr) return;
#if defined(__x86_64__)
  const greg_t* r = context->uc_mcontext.gregs;
  out.Add("\r\nRegisters:");
  out.Add("\r\nRAX: %016llX  RBX: %016llX  RCX: %016llX  RDX: %016llX", (unsigned long long)r[REG_RAX],
          (unsigned long long)r[REG_RBX], (unsigned long long)r[REG_RCX], (unsigned long long)r[REG_RDX]);
  out.Add("\r\nRSI: %016llX  RDI: %016llX  RSP: %016llX  RBP: %016llX", (unsigned long long)r[REG_RSI],
          (unsigned long long)r[REG_RDI], (unsigned long long)r[REG_RSP], (unsigned long long)r[REG_RBP]);
  out.Add("\r\nRIP: %016llX  EFlags: %08llX", (unsigned long long)r[REG_RIP], (unsigned long long)r[REG_EFL]);
#elif defined(__aarch64__)
  out.Add("\r\nRegisters:");
  out.Add("\r\nPC: %016llX  SP: %016llX", (unsigned long long)context->uc_mcontext.pc,
          (unsigned long long)context->uc_mcontext.sp);
#endif
}

// The stack: the frames from the fault on (when found among them), each module's line
// once, then one offset line per frame.
void AddCallStack(Text& out, uintptr_t pc) {
  out.Add("\r\nCall Stack:");
  void* frames[64];
  // The newest frames come first and include those of the handler itself, which is why the search
  // below looks for the fault's own address. Found at index 4, frames 4 to 23 are printed; not
  // found, or with pc 0, the list starts at the handler's frames.
  const int count = ::backtrace(frames, 64);
  int first = 0;
  if (pc != 0)
    for (int i = 0; i < count; ++i)
      if (uintptr_t(frames[i]) == pc) {
        first = i;
        break;
      }
  uintptr_t printed[kMaxFrames] = {};
  int printedCount = 0;
  for (int i = first; i < count && i < first + kMaxFrames; ++i) {
    const uintptr_t address = uintptr_t(frames[i]);
    Dl_info info{};
    if (::dladdr(frames[i], &info) == 0 || info.dli_fbase == nullptr) {
      out.Add("\r\n%016llX", (unsigned long long)address);
      continue;
    }
    const uintptr_t base = uintptr_t(info.dli_fbase);
    bool known = false;
    for (int k = 0; k < printedCount; ++k) known = known || printed[k] == base;
    if (!known) {
      out.Add("\r\n%016llX  %s", (unsigned long long)base, info.dli_fname ? info.dli_fname : "?");
      if (printedCount < kMaxFrames) printed[printedCount++] = base;
    }
    // The offset from the module's load address stays the same from run to run even when the
    // module is loaded elsewhere: address 7F0000001234 with base 7F0000000000 gives +00001234.
    out.Add("\r\n  +%08llX", (unsigned long long)(address - base));
    if (i == first && pc != 0 && address == pc) out.Add("  Exception Offset");
  }
}

void BuildReport(Text& out, int signal, const siginfo_t* info, const ucontext_t* context) {
  out.Add("%s", g_installed->versions);
  out.Add("\r\nProcess:  %s", g_installed->process);
  out.Add("\r\nSignal:  %d (%s)", signal, SignalName(signal));
  const uintptr_t pc = ProgramCounter(context);
  if (info != nullptr) {
    // A positive si_code means the kernel raised the signal for a fault, and si_addr is filled in.
    // Otherwise a process sent it and si_pid names the sender, which for an abort() is this
    // process itself.
    if (info->si_code > 0)
      out.Add("\r\nFault Address:  %016llX", (unsigned long long)uintptr_t(info->si_addr));
    else
      out.Add("\r\nSent By:  process %d", int(info->si_pid));
    Dl_info module{};
    if (pc != 0 && ::dladdr(reinterpret_cast<void*>(pc), &module) != 0 && module.dli_fbase != nullptr)
      out.Add("\r\nModule:  %s  +%08llX", module.dli_fname ? module.dli_fname : "?",
              (unsigned long long)(pc - uintptr_t(module.dli_fbase)));
    else if (pc != 0)
      out.Add("\r\nException Addr:  %016llX", (unsigned long long)pc);
    AddRegisters(out, context);
  }
  AddCallStack(out, pc);
  out.Add("\r\n");
}

// One write may take only part of the data or be interrupted, so it goes on from where the last
// one stopped. A result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

void WriteReport(int signal, const siginfo_t* info, const ucontext_t* context) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  ::mkdir(g_installed->logFolder, 0755);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. The time part has no colons:
  // 9 hours, 5 minutes and 7 seconds give "090507".
  const int length = std::snprintf(g_installed->reportPath, kPathSize, "%s/%04d-%02d-%02d %02d%02d%02d.txt",
                                   g_installed->logFolder, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec);
  if (length < 0 || size_t(length) >= kPathSize) {  // a cut name would be another file
    g_installed->reportPath[0] = 0;
    return;
  }
  Text out{g_installed->report, kReportSize};
  BuildReport(out, signal, info, context);
  const int fd = ::open(g_installed->reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    g_installed->reportPath[0] = 0;
    return;
  }
  WriteAll(fd, out.data, out.used);
  ::close(fd);
}

// The project into its recovery copy, by a child of its own: whatever the crash broke in
// this process (a heap whose lock the crashed code holds), the child's hang or fault cannot
// stop the report or the restart. Nothing here allocates: the child, which may, names the
// project and the copy in a page it shares with this process. An alarm ends this process
// should even the fork hang.
void SaveRecoveryCopy() {
  Shared* shared = g_installed->shared;
  const CrashSetup& setup = g_installed->setup;
  if (shared == nullptr || !setup.saveProject || !setup.projectPath) return;
  shared->project[0] = shared->copy[0] = 0;
  ::alarm(unsigned(setup.saveTimeLimitMs / 1000 + 10));
  // Taken before the fork, for the child to compare with: had the parent died before prctl took
  // effect, no death signal would come, and the changed parent id is the only sign.
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::alarm(0);
    return;
  }
  if (child == 0) {
    // The child goes with the crashed process, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    // A fault in the child should simply end it, which the parent sees as a failed save, and not
    // run the inherited handler.
    for (int s : kSignals) ::signal(s, SIG_DFL);
    std::set_terminate(std::abort);
    ::alarm(unsigned(setup.saveTimeLimitMs / 1000 + 1));
    // A forked child has no pending alarm of its own, so it set one above. For a limit of 5000 ms
    // the parent stops waiting after about 5 seconds, the child's alarm comes at 6 and the
    // parent's at 15.
    const std::string project = setup.projectPath();
    CopyText(shared->project, kPathSize, project);
    if (project.empty()) ::_exit(1);
    const std::string copy = RecoveryCopyPath(project);
    // Written before the save starts, so that the parent can work out the temporary file's name
    // even if the child is killed halfway.
    CopyText(shared->copy, kPathSize, copy);
    char temp[kPathSize];
    std::snprintf(temp, sizeof temp, "%s.%d.tmp", copy.c_str(), int(::getpid()));
    bool saved = setup.saveProject(temp);
    // Only a complete save replaces the copy: the temporary file is in the same folder, and an
    // earlier recovery copy stays as it was when the save fails.
    saved = saved && ::rename(temp, copy.c_str()) == 0;
    if (!saved) ::unlink(temp);
    ::_exit(saved ? 0 : 1);
  }
  int status = 0;
  bool ended = false;
  // Polls every 10 ms instead of blocking, as a hung child would never return from a plain wait.
  for (int waited = 0; waited <= setup.saveTimeLimitMs; waited += 10) {
    const pid_t r = ::waitpid(child, &status, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) {
      ended = r == child;
      break;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::alarm(0);
  // A child killed while copying may have left a name without its end.
  shared->project[kPathSize - 1] = shared->copy[kPathSize - 1] = 0;
  std::snprintf(g_installed->project, kPathSize, "%s", shared->project);
  const bool saved = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (saved) {
    std::snprintf(g_installed->copy, kPathSize, "%s", shared->copy);
  } else {
    g_installed->copy[0] = 0;
    // What a killed child left: its temporary file, named by its process id.
    if (shared->copy[0] != 0) {
      char temp[kPathSize];
      const int length = std::snprintf(temp, sizeof temp, "%s.%d.tmp", shared->copy, int(child));
      // A name that was cut would belong to another file, so it isn't removed.
      if (length > 0 && size_t(length) < sizeof temp) ::unlink(temp);
    }
  }
}

void StartNewEditor() {
  const std::string& program = g_installed->setup.restartProgram;
  if (program.empty() || ::access(program.c_str(), X_OK) != 0) return;
  char report[kPathSize + 32], of[kPathSize + 32], copy[kPathSize + 32];
  std::snprintf(report, sizeof report, "%s%s", kArgCrashReport, g_installed->reportPath);
  std::snprintf(of, sizeof of, "%s%s", kArgRecoveryOf, g_installed->project);
  std::snprintf(copy, sizeof copy, "%s%s", kArgRecoveryCopy, g_installed->copy);
  // Each argument is passed whole, without a shell, so spaces in a path do no harm. All three are
  // given even when their values are empty.
  char* argv[] = {const_cast<char*>(program.c_str()), report, of, copy, nullptr};
  pid_t pid = 0;
  ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
}

// False when the handler was running already (a fault inside it): nothing more is done.
bool HandleCrash(int signal, const siginfo_t* info, const ucontext_t* context) {
  if (g_entered.exchange(1) != 0 || g_installed == nullptr) return false;
  // The report goes first because it depends least on the state of the process. The restart comes
  // last since its arguments are the paths the other two steps leave behind.
  WriteReport(signal, info, context);
  SaveRecoveryCopy();
  StartNewEditor();
  return true;
}

void OnSignal(int signal, siginfo_t* info, void* context) {
  HandleCrash(signal, info, static_cast<const ucontext_t*>(context));
  // The default action: a fault happens again on return, a sent signal (still blocked
  // while this handler runs) is raised again and arrives on return.
  ::signal(signal, SIG_DFL);
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

[[noreturn]] void OnTerminate() {
  // Without the default action, the abort below would enter OnSignal as a second crash.
  if (HandleCrash(0, nullptr, nullptr)) ::signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

// Only a dot after the last slash starts an extension: "/a/plan.x" gives
// "/a/plan.recovered.qvhmi", while "/a.b/plan" keeps its folder and just gets the ending. Projects
// that differ only in extension share one copy.
std::string RecoveryCopyPath(const std::string& projectPath) {
  std::string stem = projectPath;
  const size_t slash = stem.find_last_of('/');
  const size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.erase(dot);
  return stem + ".recovered.qvhmi";
}

// A copy means the save succeeded; a project without one means it failed; with both empty only the
// question remains.
std::string RestartQuestion(const std::string& project, const std::string& copy) {
  std::string text = "非常抱歉，由于检测到进程异常退出，是否立即重新运行？";
  if (!copy.empty())
    text += "\r\n\r\n(提示：工程文件已经自动保存到 " + copy + "，重新运行后将打开它，原工程文件未被改动.)";
  else if (!project.empty())
    text += "\r\n\r\n(提示：工程文件未能自动保存，原工程文件 " + project + " 保持上次保存时的内容.)";
  return text;
}

// May be called again: the setup and texts are replaced, while the shared page and the signal
// stack are kept. Whatever needs allocation is prepared here, and g_installed is set last, so
// HandleCrash never sees a half-filled record.
void InstallCrashHandler(CrashSetup setup) {
  static Installed installed;
  installed.setup = std::move(setup);
  CopyText(installed.logFolder, kPathSize, ProgramPath("Log"));
  char self[kPathSize] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no closing zero; the size passed leaves a byte for it.
  if (n > 0) self[n] = 0;
  CopyText(installed.process, kPathSize, self);
  if (installed.shared == nullptr) {
    // Shared, not private: after the fork the parent has to see what the child writes.
    void* page = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) installed.shared = static_cast<Shared*>(page);
  }
  std::string versions = "ExeVersion: " + GetExeVersion() + "     Toolkit: " + GetToolkitVersion();
  if (utsname system{}; ::uname(&system) == 0)
    versions += std::string("\r\nSystem:  ") + system.sysname + " " + system.release + " " + system.version + " " + system.machine;
  CopyText(installed.versions, sizeof installed.versions, versions);
  // The unwinder loads its library on the first use: not inside a handler.
  void* warm[2];
  ::backtrace(warm, 2);
  // After a stack overflow the normal stack has no room left for a handler, so the installing
  // thread gets one of its own, used through SA_ONSTACK.
  if (g_altStack == nullptr) {
    const size_t size = 256 * 1024;
    g_altStack = static_cast<char*>(std::malloc(size));
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = size;
    ::sigaltstack(&stack, nullptr);
  }
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
  std::set_terminate(OnTerminate);
  g_entered = 0;
  g_installed = &installed;
}

}  // namespace kv
