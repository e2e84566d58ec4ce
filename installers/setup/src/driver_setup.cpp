// The installers' operations on Linux (driver_setup.h).
#include "installers/driver_setup.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/file_io.h"
#include "filetype/project_file_type.h"
#include "installers/installer_texts.h"
#include "platform/program_dir.h"
#include "transfer/transport.h"

namespace kv::installers {

namespace fs = std::filesystem;

namespace {

// A rule file larger than this is not ours, whatever it holds.
constexpr size_t kRuleReadLimit = 64 * 1024;

// Four lower-case digits with leading zeros, the form in which sysfs shows USB ids and udev
// compares them as text: 0x1a2 becomes "01a2". The mask keeps the result to four digits, so it
// fits the buffer.
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xffff);
  return text;
}

// A path or argument as a shell command line shows it: quoted when it holds anything but
// the characters that need no quotes.
std::string ShellWord(const std::string& word) {
  // An empty word is not plain, so it is shown as '' and does not vanish from the line.
  bool plain = !word.empty();
  for (char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::strchr("/._-+:@,%=", c) != nullptr;
    plain = plain && safe;
  }
  if (plain) return word;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
  // escaped quote and opens them again: a'b becomes 'a'\''b'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// For display only: the runner is given the separate arguments, never this string. The program
// name is not quoted, so it must be a plain word such as "usermod".
std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const std::string& a : args) line += " " + ShellWord(a);
  return line;
}

SetupResult Outcome(bool ok, const char* message, std::string detail) {
  SetupResult r;
  r.ok = ok;
  r.message = message;
  r.detail = std::move(detail);
  return r;
}

// What stands where the panel's rule belongs. Nothing there is looked at through a link.
enum class RuleState {
  Absent,  // nothing (also when a folder on the way is missing)
  Ours,    // our rule, unchanged
  Other,   // anything else: other content, a link, a folder, a file that cannot be read
};

// Decides whether InstallPanel and RemovePanel may touch the path. `why` is filled only for Other,
// and both callers pass their failure's detail, so they can return that result as it is.
RuleState LookAtRule(const std::string& path, const std::string& rule, std::string* why) {
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the target's type, so the link
  // check below would never match.
  if (::lstat(path.c_str(), &st) != 0) {
    // ENOTDIR means that a parent in the path is a file. No rule can exist there, so removal
    // counts it as success, while an install goes on and fails when it creates the folder.
    if (errno == ENOENT || errno == ENOTDIR) return RuleState::Absent;
    *why = text::kCannotRead + path + "：" + std::strerror(errno);
    return RuleState::Other;
  }
  if (S_ISLNK(st.st_mode)) {
    *why = path + text::kIsLink;
    return RuleState::Other;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = path + text::kNotAFile;
    return RuleState::Other;
  }
  std::string existing;
  const FileStatus status = ReadFileBounded(path, existing, kRuleReadLimit);
  if (status == FileStatus::kOk && existing == rule) return RuleState::Ours;
  // A file that is too large shares the message for foreign content, since the size alone shows
  // that it is not our rule. Other read errors are reported with their own text.
  if (status != FileStatus::kOk && status != FileStatus::kTooLarge)
    *why = text::kCannotRead + path + "：" + FileStatusText(status);
  else
    *why = path + text::kNotOurs;
  return RuleState::Other;
}

}  // namespace

// This text is also how our file is recognised: LookAtRule compares it byte for byte. After a
// change of even one comment word here, rules installed earlier count as Other and are neither
// replaced nor removed.
std::string PanelRuleText() {
  return "# Kestrun HMI Device: the user at the seat may open the panel over USB.\n"
         "# Written by Faldrin, the Kestrun driver installer; \"Faldrin /u\" removes it.\n"
         "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" +
         Hex4(transfer::kPanelVendorId) + "\", ATTR{idProduct}==\"" + Hex4(transfer::kPanelProductId) +
         "\", TAG+=\"uaccess\"\n";
}

// ---------------------------------------------------------------------------------------
// Users

namespace {

// Runs a reentrant lookup of the user database, growing `buffer` (which the entry's texts
// point into) while it is too small. True when the entry was found.
template <typename Entry, typename Lookup>
bool LookUp(Entry& entry, std::vector<char>& buffer, Lookup lookup) {
  buffer.resize(4096);
  for (;;) {
    Entry* found = nullptr;
    const int rc = lookup(&entry, buffer.data(), buffer.size(), &found);
    // ERANGE means that the buffer is too small. It grows fourfold from 4 KiB up to 16 MiB; if
    // that is still too small, the entry counts as not found.
    if (rc == ERANGE && buffer.size() < (size_t(1) << 24)) {
      buffer.resize(buffer.size() * 4);
      continue;
    }
    // These lookups return 0 with a null result when no entry matches, so both have to be tested.
    return rc == 0 && found != nullptr;
  }
}

// Holds no state: each call brings its own buffer to the reentrant lookups, so the one shared
// object from SystemAccounts can serve every caller.
class SystemUserDatabase : public Accounts {
 public:
  // The group is looked up first, so when both names are unknown the answer is NoSuchGroup. A
  // lookup that fails for another reason is also reported as a missing entry.
  Membership InGroup(const std::string& user, const std::string& group) const override {
    std::vector<char> buffer;
    struct group gr {};
    if (!LookUp(gr, buffer, [&](struct group* e, char* b, size_t n, struct group** f) {
          return ::getgrnam_r(group.c_str(), e, b, n, f);
        }))
      return Membership::NoSuchGroup;
    // The number is taken out here because the next lookup reuses the buffer, which leaves the
    // text pointers in `gr` stale.
    const gid_t wanted = gr.gr_gid;
    struct passwd pw {};
    if (!LookUp(pw, buffer, [&](struct passwd* e, char* b, size_t n, struct passwd** f) {
          return ::getpwnam_r(user.c_str(), e, b, n, f);
        }))
      return Membership::NoSuchUser;
    // `count` goes in as the room in the list and comes out as the number of groups. For a user in
    // 40 groups the first call fails and sets 40, and the second fills the enlarged list. Passing
    // pw_gid puts the primary group in the list too.
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // Too small a list is answered with -1 and the number it needs.
    while (::getgrouplist(user.c_str(), pw.pw_gid, groups.data(), &count) < 0) groups.resize(size_t(count));
    // After success `count` may be below the list's size; without the cut, the unused zero entries
    // would look like membership of group 0.
    groups.resize(size_t(count));
    for (gid_t g : groups)
      if (g == wanted) return Membership::Member;
    return Membership::NotMember;
  }

  std::string NameOfUid(unsigned uid) const override {
    std::vector<char> buffer;
    struct passwd pw {};
    if (!LookUp(pw, buffer, [&](struct passwd* e, char* b, size_t n, struct passwd** f) {
          return ::getpwuid_r(uid_t(uid), e, b, n, f);
        }))
      return {};
    // The name points into the local buffer; the returned string copies it before the buffer is
    // gone.
    return pw.pw_name;
  }
};

}  // namespace

// Created on first use and kept until the program ends, so a DriverSetup can hold a reference to
// it.
const Accounts& SystemAccounts() {
  static SystemUserDatabase accounts;
  return accounts;
}

// A set SUDO_USER wins and is returned without a lookup; InstallCable finds out later whether that
// user exists.
std::string InvokingUser(const char* sudoUser, const char* pkexecUid, unsigned realUid, const Accounts& accounts) {
  if (sudoUser != nullptr && *sudoUser != '\0') return sudoUser;
  if (pkexecUid != nullptr && *pkexecUid != '\0') {
    char* end = nullptr;
    errno = 0;
    const unsigned long uid = std::strtoul(pkexecUid, &end, 10);
    // strtoul accepts leading blanks and signs, so the first character must be a digit: "1000" is
    // looked up, "-1" and "1000x" are not. A malformed value gives an empty name instead of
    // falling back to the real user, which would be root under pkexec.
    const bool number = *end == '\0' && errno == 0 && pkexecUid[0] >= '0' && pkexecUid[0] <= '9' && uid <= 0xffffffffUL;
    return number ? accounts.NameOfUid(unsigned(uid)) : std::string();
  }
  return accounts.NameOfUid(realUid);
}

SetupTarget TargetOfThisProcess(const Accounts& accounts) {
  SetupTarget target;
  if (const char* dest = std::getenv("DESTDIR")) target.destDir = dest;
  // Rights follow the effective user id, while the line below passes the real one, which tells who
  // started the process.
  target.root = ::geteuid() == 0;
  target.user = InvokingUser(std::getenv("SUDO_USER"), std::getenv("PKEXEC_UID"), unsigned(::getuid()), accounts);
  target.programDir = fs::path(ProgramDir()).parent_path().string();
  return target;
}

std::string SetupResult::Text() const { return detail.empty() ? message : message + "\n\n" + detail; }

// ---------------------------------------------------------------------------------------
// The operations

DriverSetup::DriverSetup(SetupTarget target, ProcessRunner& runner, const Accounts& accounts)
    : target_(std::move(target)), runner_(runner), accounts_(accounts) {
  // A staging folder that is the root itself is the running system.
  if (!target_.destDir.empty()) {
    // Resolves forms such as "/." or "/tmp/..", even when the last parts do not exist. Clearing
    // destDir makes Staged() false, so the root checks and the udev reload apply again. If the
    // path cannot be resolved, it stays a staging folder.
    std::error_code error;
    if (fs::weakly_canonical(target_.destDir, error) == fs::path("/") && !error) target_.destDir.clear();
  }
}

std::string DriverSetup::Root() const { return Staged() ? target_.destDir : target_.systemRoot; }

// With both folders empty this is /etc/udev/rules.d/70-kestrun-hmi.rules; with DESTDIR /tmp/stage
// the same path follows /tmp/stage. The 70 sorts the file before systemd's 73-seat-late.rules,
// which acts on the uaccess tag.
std::string DriverSetup::RulesPath() const { return Root() + kRulesFolder + "/" + kRulesFile; }

// Names Faldrin even when Halvorn asks, since Halvorn takes no switches. The path is quoted where
// needed, so the line can be pasted into a shell.
std::string DriverSetup::NeedRoot(const char* switchText) const {
  const std::string installer = ShellWord((fs::path(target_.programDir) / kInstallerPath).string());
  return std::string(text::kNeedRoot) + "\n  pkexec " + installer + " " + switchText + "\n" + text::kNeedRootOr +
         "\n  sudo " + installer + " " + switchText;
}

bool DriverSetup::CheckDestDir(SetupResult& result) const {
  if (!Staged()) return true;
  std::error_code error;
  const fs::file_status status = fs::status(target_.destDir, error);
  // A folder that does not exist yet passes, because the install creates it. A status that cannot
  // be read passes too and is left to the later steps to report.
  if (fs::exists(status) && !fs::is_directory(status)) {
    result.detail = text::kDestNotFolder + target_.destDir;
    return false;
  }
  return true;
}

// Leaves result.ok alone and only adds to the detail, so a failed udevadm does not turn a finished
// file change into a failure.
void DriverSetup::ReloadRules(SetupResult& result, const StepReport& step) const {
  const std::vector<std::vector<std::string>> commands = {
      {"control", "--reload"},
      {"trigger", "--subsystem-match=usb", "--attr-match=idVendor=" + Hex4(transfer::kPanelVendorId),
       "--attr-match=idProduct=" + Hex4(transfer::kPanelProductId)},
  };
  // Runs parallel to `commands`: a command added there needs its step text here at the same index.
  const char* steps[] = {text::kStepReload, text::kStepTrigger};
  for (size_t i = 0; i < commands.size(); ++i) {
    if (step) step(steps[i]);
    std::string error;
    const int code = runner_.Run("udevadm", commands[i], &error);
    if (code != 0) {
      result.detail += std::string("\n") + text::kReloadFailed + "\n  " + CommandLine("udevadm", commands[i]) + " (" +
                       (code == -1 ? error : "exit code " + std::to_string(code)) + ")";
      return;  // the trigger needs the reloaded rules
    }
  }
}

// Looks before it asks for rights: a rule already in place, or a foreign file, is reported to an
// ordinary user without sending them to run the installer as root.
SetupResult DriverSetup::InstallPanel(const StepReport& step) const {
  const auto report = [&](const char* text) {
    if (step) step(text);
  };
  SetupResult failed = Outcome(false, text::kPanelInstallFailed, {});
  report(text::kStepFolder);
  if (!CheckDestDir(failed)) return failed;
  const std::string path = RulesPath();

  report(text::kStepExisting);
  switch (LookAtRule(path, PanelRuleText(), &failed.detail)) {
    case RuleState::Ours: return Outcome(true, text::kPanelAlready, text::kRuleFound + path);
    case RuleState::Other: return failed;
    case RuleState::Absent: break;
  }
  if (!Staged() && !target_.root) {
    failed.detail = NeedRoot(kInstallSwitch);
    return failed;
  }

  report(text::kStepWrite);
  const fs::path folder = fs::path(path).parent_path();
  std::error_code made;
  // Folders that already exist are no error here, so only a real failure sets `made`.
  fs::create_directories(folder, made);
  if (made) {
    failed.detail = text::kCannotMakeFolder + folder.string() + "：" + made.message();
    return failed;
  }
  // The new file is made in this folder before it takes the rule's name, so the folder itself must
  // allow writing and entering. Checking first gives the system's own reason in the message.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    failed.detail = text::kCannotWrite + path + "：" + std::strerror(errno);
    return failed;
  }
  const FileStatus written = WriteFileReplacing(path, PanelRuleText(), 0644);
  if (written != FileStatus::kOk) {
    failed.detail = text::kCannotWrite + path + "：" + FileStatusText(written);
    return failed;
  }
  SetupResult done = Outcome(true, text::kPanelInstalled, text::kRuleWritten + path);
  if (Staged()) {
    done.detail += text::kRuleStaged;
    return done;
  }
  done.detail += text::kRuleApplied;
  ReloadRules(done, step);
  return done;
}

// Follows the order of InstallPanel: state first, then rights. With no rule there it succeeds even
// without root, so removing twice is harmless.
SetupResult DriverSetup::RemovePanel() const {
  SetupResult failed = Outcome(false, text::kPanelRemoveFailed, {});
  if (!CheckDestDir(failed)) return failed;
  const std::string path = RulesPath();
  switch (LookAtRule(path, PanelRuleText(), &failed.detail)) {
    case RuleState::Absent: return Outcome(true, text::kPanelRemoved, text::kRuleAbsent + path);
    case RuleState::Other: return failed;
    case RuleState::Ours: break;
  }
  if (!Staged() && !target_.root) {
    failed.detail = NeedRoot(kRemoveSwitch);
    return failed;
  }
  // Reached only for Ours, the one state in which the file may be deleted.
  if (::unlink(path.c_str()) != 0) {
    failed.detail = text::kCannotRemove + path + "：" + std::strerror(errno);
    return failed;
  }
  SetupResult done = Outcome(true, text::kPanelRemoved, text::kRuleRemoved + path);
  if (Staged()) {
    done.detail += text::kRuleStaged;
    return done;
  }
  ReloadRules(done, {});
  return done;
}

// Each check comes before the step that relies on it: a usable name, then staging, then
// membership, then root. An existing member therefore succeeds without root, and a staged run
// still fails when no user is known.
SetupResult DriverSetup::InstallCable() const {
  SetupResult failed = Outcome(false, text::kCableInstallFailed, {});
  const std::string& user = target_.user;
  if (user.empty()) {
    failed.detail = text::kNoUser;
    return failed;
  }
  // A name that usermod would take for an option is no user of ours.
  if (user.front() == '-') {
    failed.detail = text::kNoSuchUser + user;
    return failed;
  }
  const std::vector<std::string> args = {"-aG", kSerialGroup, user};
  // Membership is not looked up here, since this machine's user database says nothing about the
  // system the stage is meant for.
  if (Staged()) return Outcome(true, text::kCableInstalled, text::kUserStaged + ("\n  " + CommandLine("usermod", args)));
  if (user == "root") return Outcome(true, text::kCableInstalled, text::kRootNeedsNoGroup);
  switch (accounts_.InGroup(user, kSerialGroup)) {
    case Accounts::Membership::NoSuchGroup:
      failed.detail = text::kNoDialout;
      return failed;
    case Accounts::Membership::NoSuchUser:
      failed.detail = text::kNoSuchUser + user;
      return failed;
    case Accounts::Membership::Member:
      return Outcome(true, text::kCableInstalled, text::kUserLabel + user + text::kUserInGroup);
    case Accounts::Membership::NotMember:
      break;
  }
  if (!target_.root) {
    failed.detail = NeedRoot(kInstallSwitch);
    return failed;
  }
  std::string error;
  // The -a in the arguments matters: -G alone would replace the user's supplementary groups with
  // dialout instead of adding it.
  const int code = runner_.Run("usermod", args, &error);
  if (code != 0) {
    failed.detail = text::kUsermodFailed + ("\n  " + CommandLine("usermod", args)) + " (" +
                    (code == -1 ? error : "exit code " + std::to_string(code)) + ")";
    return failed;
  }
  return Outcome(true, text::kCableInstalled, text::kUserLabel + user + text::kUserAdded);
}

// Runs nothing and always succeeds; it only shows the gpasswd command. The command is left out for
// an empty name or one starting with "-", the names InstallCable refuses as well.
SetupResult DriverSetup::RemoveCable() const {
  std::string detail = text::kGroupsKept;
  const std::string& user = target_.user;
  if (!user.empty() && user.front() != '-') detail += "\n  " + CommandLine("gpasswd", {"-d", user, kSerialGroup});
  return Outcome(true, text::kCableRemoved, detail);
}

// Needs no root on the running system: an ordinary user's registration goes to their own data
// folder, so it can succeed in the same run in which the panel's rule is refused.
SetupResult DriverSetup::RegisterFileType() const {
  const std::string dataDir = Staged()       ? target_.destDir + "/usr/share"
                              : target_.root ? target_.systemRoot + "/usr/local/share"
                                             : filetype::UserDataDir();
  SetupResult failed = Outcome(false, text::kFileTypeFailed, {});
  if (!CheckDestDir(failed)) return failed;
  // An installer run from the staging folder names the editor as it will be installed.
  std::string programDir = target_.programDir;
  if (Staged()) {
    // With DESTDIR /tmp/stage, the program folder /tmp/stage/opt/kestrun gives "opt/kestrun" and
    // is registered as /opt/kestrun. A folder outside the stage gives a path starting with "..",
    // and a mix of relative and absolute paths gives an empty one; both keep the program folder
    // unchanged.
    const fs::path inside = fs::path(programDir).lexically_normal().lexically_relative(
        fs::path(target_.destDir).lexically_normal());
    if (!inside.empty() && *inside.begin() != "..") programDir = (fs::path("/") / inside).lexically_normal().string();
  }
  const filetype::Registration registration = filetype::RegisterProjectFileType(
      programDir, dataDir, runner_, Staged() ? filetype::Caches::Leave : filetype::Caches::Update);
  if (!registration.ok) {
    failed.detail = registration.error;
    return failed;
  }
  std::string detail;
  // One written file per line, with no line break before the first.
  for (const std::string& file : registration.written) detail += (detail.empty() ? "" : "\n") + file;
  return Outcome(true, text::kFileTypeRegistered, detail);
}

}  // namespace kv::installers
