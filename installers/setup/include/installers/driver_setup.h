// What the driver installers do on Linux, where the kernel drives both the panel and the
// programming cable and only access has to be given:
// - the panel: a udev rule that gives the user at the seat the panel's USB device
//   (vendor and product id of transfer/transport.h), written as /etc/udev/rules.d/
//   70-kestrun-hmi.rules; udev is told to reload its rules and to apply them to a panel
//   that is plugged in already;
// - the cable: its serial port belongs to the group dialout, which the user joins;
// - the project file type (filetype/project_file_type.h).
// Faldrin runs these from its dialog or its switches, Halvorn the panel's rule from its
// one button; both through this one implementation.
//
// Every operation returns its outcome with the text the user is shown; none throws. A file
// that is not ours (other content, a link, a folder in its place) is never replaced or
// removed. Writing to the running system needs root; a staging folder (DESTDIR) does not,
// and there nothing is applied to the running system.
#pragma once
#include <functional>
#include <string>

#include "platform/process.h"

namespace kv::installers {

inline constexpr char kRulesFolder[] = "/etc/udev/rules.d";
inline constexpr char kRulesFile[] = "70-kestrun-hmi.rules";
inline constexpr char kSerialGroup[] = "dialout";
// The installer named in the advice to run it as root, in the program folder's USB folder.
inline constexpr char kInstallerPath[] = "USB/Faldrin";
inline constexpr char kInstallSwitch[] = "/s";
inline constexpr char kRemoveSwitch[] = "/u";

// The rule file's content: a comment naming the program, then the rule.
std::string PanelRuleText();

// The user database, behind an interface so tests need no users of their own.
class Accounts {
 public:
  enum class Membership { Member, NotMember, NoSuchUser, NoSuchGroup };
  virtual ~Accounts() = default;
  // Whether the user belongs to the group (as its primary group or a supplementary one).
  virtual Membership InGroup(const std::string& user, const std::string& group) const = 0;
  // The name of the user with this id; empty when there is none.
  virtual std::string NameOfUid(unsigned uid) const = 0;
};
const Accounts& SystemAccounts();

// The user a run of the installer works for: the one who started it through sudo
// (SUDO_USER) or pkexec (PKEXEC_UID, a number), else the real user. Empty when unknown.
std::string InvokingUser(const char* sudoUser, const char* pkexecUid, unsigned realUid, const Accounts& accounts);

// Where and for whom the installer works.
struct SetupTarget {
  std::string destDir;     // a staging folder; empty (or "/") for the running system
  bool root = false;       // the process runs as root
  std::string user;        // the user who gets the cable's serial port
  std::string programDir;  // the suite's program folder (the installers sit in its USB folder)
  std::string systemRoot;  // the running system's root folder: empty for "/"; tests give a
                           // folder of their own, so they never touch the real one
};
// The target of this process: DESTDIR, its effective user, InvokingUser, and the program
// folder above the installer's own folder.
SetupTarget TargetOfThisProcess(const Accounts& accounts = SystemAccounts());

struct SetupResult {
  bool ok = false;
  std::string message;  // the outcome, as the message box's first line shows it
  std::string detail;   // what was found or done and what the user can do; may be empty
  // The message and, after an empty line, the detail.
  std::string Text() const;
};

// One step of the panel install beginning (its text is from installer_texts.h).
using StepReport = std::function<void(const char* step)>;

class DriverSetup {
 public:
  DriverSetup(SetupTarget target, ProcessRunner& runner, const Accounts& accounts = SystemAccounts());

  // Writes the panel's rule (mode 0644, through a temporary file). The same content there
  // already is "installed already"; other content is the user's and stays. On the running
  // system root is needed, and udev then reloads and applies the rules.
  SetupResult InstallPanel(const StepReport& step = {}) const;
  // Removes the rule when it is ours unchanged; a changed one stays and is reported; no
  // rule at all is success.
  SetupResult RemovePanel() const;
  // Adds the user to the group dialout (usermod -aG) when not a member; under a staging
  // folder the command is only reported.
  SetupResult InstallCable() const;
  // Group memberships are left as they are, and the result says so.
  SetupResult RemoveCable() const;
  // Registers the project file type: under a staging folder in its usr/share (the desktop's
  // caches are left to the package that ships it, and the editor is named where it will be
  // once installed), as root system-wide in /usr/local/share, else in the user's own data
  // folder.
  SetupResult RegisterFileType() const;

  const SetupTarget& Target() const { return target_; }
  bool Staged() const { return !target_.destDir.empty(); }
  std::string RulesPath() const;

 private:
  // The folder the files go below: the staging folder or the running system's root.
  std::string Root() const;

  // The advice for a user who is not root: this installer through pkexec or sudo with the
  // switch that does what was asked.
  std::string NeedRoot(const char* switchText) const;
  // Refuses a staging folder that is no folder.
  bool CheckDestDir(SetupResult& result) const;
  // udevadm control --reload, then udevadm trigger for the panel; what failed is noted in
  // the detail (the rule itself is in place either way).
  void ReloadRules(SetupResult& result, const StepReport& step) const;

  SetupTarget target_;
  ProcessRunner& runner_;
  const Accounts& accounts_;
};

}  // namespace kv::installers
