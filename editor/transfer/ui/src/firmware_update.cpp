// The firmware update: binding of the outside library, its worker and dialog 645.
#include "transfer/ui/firmware_update.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <thread>

#include "common/file_io.h"
#include "editor/shell/shell_message.h"
#include "platform/program_dir.h"
#include "platform/ui/keys.h"

namespace kv::transfer {

using ui::ControlKind;

namespace {

// Updates the panel's firmware through an outside library whose functions are looked up at run
// time. RunFirmwareUpdate warns the user, binds the library and opens a modal dialog; the dialog's
// start function hands the image to a detached thread, and a timer then polls the library until it
// reports an end. The thread and the dialog share nothing but the library, so the FirmwareLibrary
// object must outlive both.
constexpr char kCaption[] = "正在升级固件，请稍后...";
constexpr char kTimedOut[] =
    "[E1001] 由于USB连接线松动，或断电造成更新失败！\r\n\r\n请立即断电重启触摸屏，以防止刷错固件！";
constexpr char kNotRestarted[] =
    "[E1002] 由于USB连接线松动，或断电造成更新失败！\r\n\r\n请立即断电重启触摸屏，以防止刷错固件！";
constexpr char kWarning[] = "固件即将升级，可能需要几分钟.\r\n\r\n请勿断电或拔掉USB连接线！";

constexpr int kBusyIntervalMs = 500;
constexpr int kPollIntervalMs = 1000;
// 64 MiB, or 67108864 bytes, which also keeps the image size well within the unsigned that
// resetBuffer takes.
constexpr size_t kImageLimit = size_t(64) << 20;

ui::DialogTemplate FirmwareTemplate() {
  return {645, kCaption, 187, 41,
          {
              {ControlKind::GroupBox, ui::kIdStatic, {4, 2, 179, 35}, ""},
              {ControlKind::Progress, kIdFirmwareBar, {12, 15, 163, 12}, ""},
          }};
}

// A slot that is already bound is kept and not looked up again. The return value tells whether the
// slot is usable, and detail is filled by a failed lookup.
template <typename Fn>
bool BindOne(const DynamicModule& module, Fn& slot, const char* name, std::string* detail) {
  if (!slot) slot = module.Function<Fn>(name, detail);
  return slot != nullptr;
}

}  // namespace

bool FirmwareLibrary::Complete() const {
  return init && resetBuffer && start && getStatus && setTimeOut && getTimeOut && setParent && getRestart;
}

// Pointers and module are dropped together, so no slot can be left pointing into an unloaded
// library.
void FirmwareLibrary::Reset() {
  *this = FirmwareLibrary();  // the module unloads as the old one goes
}

// Either binds every entry point or leaves the library empty, so callers need no check of single
// slots. A complete library returns at once without looking at the disk, and detail may be null.
FirmwareBinding BindFirmwareLibrary(FirmwareLibrary& library, std::string* detail) {
  if (library.Complete()) return FirmwareBinding::Bound;
  const std::string path = ProgramPath(ModuleFileName(kFirmwareLibrary));
  struct stat st;
  // Looked at before loading, so that a missing file gets its own result and is not reported as a
  // failed load; a folder of that name counts as missing too.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (detail) *detail = "module file \"" + path + "\" not found";
    return FirmwareBinding::FileMissing;
  }
  if (!library.module.IsLoaded() && !library.module.Load(kFirmwareLibrary, detail)) {
    library.Reset();
    return FirmwareBinding::LoadFailed;
  }
  const DynamicModule& m = library.module;
  // Every missing entry point is looked up, the first failure is the one named.
  std::string first;
  bool all = true;
  auto bind = [&](auto& slot, const char* name) {
    std::string why;
    if (!BindOne(m, slot, name, &why)) {
      if (all) first = why;
      all = false;
    }
  };
  bind(library.init, "RQ_Init");
  bind(library.resetBuffer, "RQ_ResetBuffer");
  bind(library.start, "RQ_Start");
  bind(library.getStatus, "RQ_GetStatus");
  bind(library.setTimeOut, "RQ_SetTimeOut");
  bind(library.getTimeOut, "RQ_GetTimeOut");
  bind(library.setParent, "RQ_SetParent");
  bind(library.getRestart, "RQ_GetRestart");
  if (all) return FirmwareBinding::Bound;
  if (detail) *detail = first;
  library.Reset();
  return FirmwareBinding::ExportMissing;
}

// The codes D5, D6 and D7 are the one difference between the three texts, and tell support which
// step failed.
std::string FirmwareBindingMessage(FirmwareBinding binding) {
  switch (binding) {
    case FirmwareBinding::Bound: return {};
    case FirmwareBinding::FileMissing: return "D5缺少文件，请重新安装软件！";
    case FirmwareBinding::LoadFailed: return "D6缺少文件，请重新安装软件！";
    case FirmwareBinding::ExportMissing: return "D7缺少文件，请重新安装软件！";
  }
  return {};
}

// The time-out flag is asked first and so wins over any status. Status 3 is success; status 2 is
// success if getRestart is non-zero and NotRestarted otherwise; the rest is still running. If the
// status turns from 2 to 3 between the two calls, this poll says Running and the next one
// Succeeded.
FirmwarePoll PollFirmwareUpdate(const FirmwareLibrary& library) {
  if (library.getTimeOut() != 0) return FirmwarePoll::TimedOut;
  if (library.getStatus() == 3) return FirmwarePoll::Succeeded;
  if (library.getStatus() != 2) return FirmwarePoll::Running;
  if (library.getRestart() != 0) return FirmwarePoll::Succeeded;
  // Leaves the library's time-out flag set, so a further poll would report TimedOut; OnInitDialog
  // clears it for the next update.
  library.setTimeOut(1);
  return FirmwarePoll::NotRestarted;
}

// Gives 15, 30, 45, 60, 75, 90, 105 and then 15 again: a value of 100 or more restarts from 0
// before the 15 is added. At 500 ms a step, one sweep takes 3.5 seconds and says nothing about
// real progress.
uint32_t NextBusyStep(uint32_t step) { return (step >= 100 ? 0 : step) + 15; }

// The image is passed by pointer, so the caller keeps the vector alive until start returns.
int FirmwareUpdateWork(const FirmwareLibrary& library, const std::vector<uint8_t>& image, void* owner) {
  // The library's parameter block; its meaning is the library's own.
  const unsigned char parameters[6] = {};
  library.init(kFirmwareLoaderProduct, kFirmwareLoaderVendor, parameters, owner);
  library.resetBuffer(image.data(), unsigned(image.size()));
  return library.start();
}

// An empty string from the returned function means that the update has started; any other text is
// the reason to show. The function holds the library by reference and reads the image anew at each
// start.
FirmwareStarter ProgramFolderFirmwareStarter(const FirmwareLibrary& library) {
  return [&library](void* owner) -> std::string {
    std::vector<uint8_t> image;
    if (!ReadWholeFile(ProgramPath(kFirmwareImageFile), image, kImageLimit) || image.empty())
      return std::string("固件升级未能开始：找不到固件文件 ") + kFirmwareImageFile + "，请重新安装软件！";
    try {
      // The thread owns the image by move, so the buffer lives as long as the work does, whether
      // or not the dialog is still open.
      std::thread([&library, image = std::move(image), owner] { FirmwareUpdateWork(library, image, owner); })
          .detach();
    } catch (const std::system_error&) {
      return "固件升级未能开始：无法创建升级线程！";
    }
    return {};
  };
}

FirmwareUpdateDialog::FirmwareUpdateDialog(const FirmwareLibrary& library, FirmwareStarter start, QWidget* parent)
    : Dialog(FirmwareTemplate(), parent), library_(library), start_(std::move(start)) {}

bool FirmwareUpdateDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  step_ = 0;
  SetItemRange(kIdFirmwareBar, 0, 100);
  SetTimer(kBusyTimer, kBusyIntervalMs);
  SetTimer(kPollTimer, kPollIntervalMs);
  // The flag may still be 1 from an earlier update, and the first poll would then end this one as
  // timed out, so it is cleared before the start.
  library_.setTimeOut(0);
  library_.setParent(this);
  const std::string refusal = start_(this);
  // Finish uses the text before it returns, so the pointer into the local string is good for the
  // whole call.
  if (!refusal.empty()) Finish(kFirmwareFailed, refusal.c_str());
  return true;
}

void FirmwareUpdateDialog::OnTimer(int id) {
  if (id == kBusyTimer) {
    step_ = NextBusyStep(step_);
    SetItemPos(kIdFirmwareBar, int(std::min<uint32_t>(step_, 100)));  // 105 is shown full
    return;
  }
  if (id != kPollTimer) return;
  switch (PollFirmwareUpdate(library_)) {
    case FirmwarePoll::Running: break;
    case FirmwarePoll::Succeeded: Finish(kFirmwareSucceeded, nullptr); break;
    case FirmwarePoll::TimedOut: Finish(kFirmwareFailed, kTimedOut); break;
    case FirmwarePoll::NotRestarted: Finish(kFirmwareFailed, kNotRestarted); break;
  }
}

// Both timers stop before the message box, since timers go on running under a box and another poll
// could call Finish a second time.
void FirmwareUpdateDialog::Finish(int result, const char* message) {
  KillTimer(kBusyTimer);
  KillTimer(kPollTimer);
  if (message) ShowShellMessage(message, mb::kOk | mb::kIconExclamation);
  EndDialog(result);
}

// Swallows Enter and Escape, so a stray key cannot close the dialog in the middle of an update.
bool FirmwareUpdateDialog::PreTranslateKey(int virtualKey, unsigned) {
  return virtualKey == ui::vk::kReturn || virtualKey == ui::vk::kEscape;
}

void FirmwareUpdateDialog::OnCancel() { Finish(kFirmwareFailed, nullptr); }

// Returns 0 when the library could not be bound, after telling the user why, and otherwise the
// result that Finish gave the dialog.
int RunFirmwareUpdate(FirmwareLibrary& library, const FirmwareStarter& start) {
  ShowShellMessage(kWarning, mb::kOk | mb::kIconInformation);
  const FirmwareBinding binding = BindFirmwareLibrary(library);
  if (binding != FirmwareBinding::Bound) {
    ShowShellMessage(FirmwareBindingMessage(binding), mb::kOk | mb::kIconExclamation);
    return 0;
  }
  FirmwareUpdateDialog dialog(library, start);
  return dialog.DoModal();
}

int RunFirmwareUpdate() {
  // Bound on first use and kept for the run; never destroyed, as a worker may still be
  // inside the library when the program ends.
  static FirmwareLibrary* library = new FirmwareLibrary;
  return RunFirmwareUpdate(*library, ProgramFolderFirmwareStarter(*library));
}

}  // namespace kv::transfer
