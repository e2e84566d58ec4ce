// The panel firmware update: the outside update library "Common.dll" ("Common.so" in the
// program folder here), bound by name, and the progress dialog 645 that watches it. The
// library does the update; the dialog starts the update worker, animates a bar and polls
// the library once a second until it reports the end, a failed restart or a time-out.
//
// The library's entry points, as this editor calls them (C linkage):
//   int  RQ_Init(int productId, int vendorId, const unsigned char* parameters6, void* owner)
//   int  RQ_ResetBuffer(const unsigned char* image, unsigned int size)
//   int  RQ_Start(void)          starts the update; may run until it ends
//   int  RQ_GetStatus(void)      3: ended well; 2: RQ_GetRestart tells; other: running
//   void RQ_SetTimeOut(int)      0 at the start, 1 after a failed restart check
//   int  RQ_GetTimeOut(void)     non-zero once the update failed through a time-out
//   void RQ_SetParent(void* owner)
//   int  RQ_GetRestart(void)     non-zero when the panel restarted
// `owner` is the progress dialog, an opaque handle to the library.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dynamic_module.h"
#include "platform/ui/dialog.h"

namespace kv::transfer {

inline constexpr char kFirmwareLibrary[] = "Common.dll";
// The firmware image the worker hands to the library, in the program folder.
inline constexpr char kFirmwareImageFile[] = "firmware.bin";
// The USB identity of the panel's firmware loader.
inline constexpr int kFirmwareLoaderProduct = 0x1234;
inline constexpr int kFirmwareLoaderVendor = 0x04E8;

struct FirmwareLibrary {
  using InitFn = int (*)(int, int, const unsigned char*, void*);
  using ResetBufferFn = int (*)(const unsigned char*, unsigned int);
  using IntFn = int (*)();
  using SetTimeOutFn = void (*)(int);
  using SetParentFn = void (*)(void*);

  DynamicModule module;
  InitFn init = nullptr;
  ResetBufferFn resetBuffer = nullptr;
  IntFn start = nullptr;
  IntFn getStatus = nullptr;
  SetTimeOutFn setTimeOut = nullptr;
  IntFn getTimeOut = nullptr;
  SetParentFn setParent = nullptr;
  IntFn getRestart = nullptr;

  bool Complete() const;
  // Unloads the module and forgets every entry point.
  void Reset();
};

enum class FirmwareBinding {
  Bound,
  FileMissing,    // "D5": no library file in the program folder
  LoadFailed,     // "D6": the file does not load
  ExportMissing,  // "D7": an entry point is missing; the library was unloaded
};
// Loads the library from the program folder unless it is loaded, and binds the entry
// points not yet bound. `detail` names the file or export that failed.
FirmwareBinding BindFirmwareLibrary(FirmwareLibrary& library, std::string* detail = nullptr);
// The message of a failed binding (empty for Bound).
std::string FirmwareBindingMessage(FirmwareBinding binding);

// One poll of the library, in the dialog's order: a time-out first (nothing else is read
// then); status 3; then the status again, and with 2 the restart (calling RQ_SetTimeOut(1)
// when the panel did not restart).
enum class FirmwarePoll { Running, Succeeded, TimedOut, NotRestarted };
FirmwarePoll PollFirmwareUpdate(const FirmwareLibrary& library);

// The busy bar's next position: 15 more, from 0 again once it reached 100.
uint32_t NextBusyStep(uint32_t step);

// The worker's body: RQ_Init, RQ_ResetBuffer with the image, RQ_Start; its result.
int FirmwareUpdateWork(const FirmwareLibrary& library, const std::vector<uint8_t>& image, void* owner);

// Starts the update worker for the dialog `owner`: an empty text when it runs, else what
// kept it from starting (for the user).
using FirmwareStarter = std::function<std::string(void* owner)>;
// The editor's starter: the image from the program folder, the worker on a thread of its
// own that nobody waits for (the library must stay loaded: the program-wide binding does).
FirmwareStarter ProgramFolderFirmwareStarter(const FirmwareLibrary& library);

// Controls and timers of dialog 645.
inline constexpr int kIdFirmwareBar = 1053;
inline constexpr int kBusyTimer = 1;  // 500 ms
inline constexpr int kPollTimer = 2;  // 1000 ms
// Results of dialog 645.
inline constexpr int kFirmwareSucceeded = 1;
inline constexpr int kFirmwareFailed = 2;

class FirmwareUpdateDialog : public ui::Dialog {
 public:
  FirmwareUpdateDialog(const FirmwareLibrary& library, FirmwareStarter start, QWidget* parent = nullptr);
  uint32_t Step() const { return step_; }

 protected:
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  // Enter and Escape do nothing.
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  // The close box ends the dialog with 2 without a message; the worker goes on.
  void OnCancel() override;
  void OnOK() override {}

 private:
  void Finish(int result, const char* message);

  const FirmwareLibrary& library_;
  FirmwareStarter start_;
  uint32_t step_ = 0;
};

// The main frame's firmware command: the warning, the library bound (once per run, kept),
// the progress dialog run modally. Returns the dialog's result, 0 when it did not open.
int RunFirmwareUpdate();
// The same over a given library and starter (tests).
int RunFirmwareUpdate(FirmwareLibrary& library, const FirmwareStarter& start);

}  // namespace kv::transfer
