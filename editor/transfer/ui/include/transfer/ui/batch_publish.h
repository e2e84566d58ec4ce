// The batch publish dialog 662 and its generator: a copy of the batch download program
// Lumbervex from the program folder with a package appended (the compiled archive, the
// panel model, the screen count, the title and the login password), made executable.
// With the USB option the program and the program folder's "USB" folder are packed into a
// ZIP file instead. The dialog checks the inputs on the user-interface thread and writes
// on a worker, whose result it takes from an event queue on a poll timer.
//
// Settings: section `lumbervex` of the settings file: `title`, `version`, `bpass`, `busb`
// (GBK text, flags as 1 or 0). The login password is remembered in the desktop's secret
// store (secret_store.h), never in the file: a plain `password` value an older editor left
// there is still read and is moved into the store, and removed from the file, at the next
// save. Without a secret store the password is not remembered, and the dialog says so
// once.
#pragma once
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/dialog.h"
#include "transfer/event_queue.h"
#include "transfer/ui/secret_store.h"
#include "transfer/ui/transfer_project.h"

namespace kv::transfer {

inline constexpr char kBatchProgramFile[] = "Lumbervex";
inline constexpr char kBatchUsbFolder[] = "USB";
inline constexpr char kBatchSettingsSection[] = "lumbervex";

// Controls of dialog 662.
inline constexpr int kIdBatchTitle = 1372;
inline constexpr int kIdBatchVersion = 1373;
inline constexpr int kIdBatchPassword = 1378;
inline constexpr int kIdBatchLogin = 1381;
inline constexpr int kIdBatchPublishButton = 1384;
inline constexpr int kIdBatchClose = 1385;
inline constexpr int kIdBatchUsb = 1392;
// Timers of dialog 662.
inline constexpr int kBatchCounterTimer = 1;  // every second during a run
inline constexpr int kBatchPollTimer = 2;     // the worker's result
inline constexpr int kBatchPollIntervalMs = 50;

struct BatchSettings {
  std::string title;    // UTF-8
  std::string version;  // UTF-8; only remembered
  bool loginPassword = false;
  bool usb = false;
  std::string password;  // UTF-8; in `secrets`, not in the file
};
// The settings of `settingsFile`, the password from `secrets`. `storeProblem` (when given)
// gets the store's reason when it is unavailable, else "".
BatchSettings ReadBatchSettings(const std::string& settingsFile, SecretStore& secrets,
                                std::string* storeProblem = nullptr);
// False when a value could not be written to the file. A password the store cannot take
// is not remembered: `storeProblem` then says why (an empty password needs no store).
bool WriteBatchSettings(const std::string& settingsFile, const BatchSettings& settings, SecretStore& secrets,
                        std::string* storeProblem = nullptr);
// The name of the login password in the secret store: one per settings file.
std::string BatchPasswordKey(const std::string& settingsFile);
// What the dialog says, once, when the password cannot be remembered.
std::string BatchPasswordNotKeptText(const std::string& why);

// What a run writes, checked and ready for the worker.
struct BatchJob {
  std::string outputPath;   // the chosen file: the program, or with `usb` the ZIP file
  bool usb = false;
  std::string titleGbk;     // at most 4096 bytes
  bool loginPassword = false;
  std::string passwordGbk;  // at most kLoginPasswordMax bytes
  std::string archivePath;  // the compiled archive
  std::string archivePassword;
  int modelIndex = 0;       // its low byte goes into the package
  int screenCount = 0;
  std::string programDir;   // where Lumbervex and the "USB" folder are
};

// The checks of a run after the file was chosen, in order: the title, the compiled
// archive, the login password. A refusal carries its message and the control that gets
// the focus (0: none).
struct BatchRefusal {
  std::string message;  // empty: accepted
  unsigned flags = 0;
  int focus = 0;
};
BatchRefusal CheckBatchJob(const BatchJob& job);

struct BatchOutcome {
  bool written = false;
  std::string message;  // for the user (caption "Kestrun", question icon)
};
// Writes the program (or the ZIP file); the message says what happened. Nothing is
// reported written unless every step succeeded.
BatchOutcome GenerateBatchProgram(const BatchJob& job);

class BatchPublishDialog : public ui::Dialog {
 public:
  explicit BatchPublishDialog(TransferProject project, QWidget* parent = nullptr);
  ~BatchPublishDialog() override;  // waits for a run that still goes on

  bool Running() const { return running_; }
  // What the worker runs (tests hold it); default: GenerateBatchProgram.
  void SetGenerator(std::function<BatchOutcome(const BatchJob&)> generate) { generate_ = std::move(generate); }
  // Takes the worker's result (the poll timer runs it; tests call it after waiting).
  void TakeEvents();
  // Waits until the worker has posted its result.
  void WaitForWorker();

 protected:
  bool OnInitDialog() override;
  // Enter and Escape close without saving, as the base does, but not during a run.
  void OnOK() override;
  void OnCancel() override;
  // The close box saves and closes, but not during a run.
  void OnClose() override;
  void OnTimer(int id) override;

 private:
  void LoadSettings();
  void SaveSettings();
  void OnPublish();
  void OnCloseButton();
  void StartProgressTimer();
  void StopProgressTimer();
  void EndRun(const std::string& message);

  TransferProject project_;
  std::function<BatchOutcome(const BatchJob&)> generate_ = GenerateBatchProgram;
  EventQueue events_;
  std::thread worker_;
  bool running_ = false;
  int counter_ = 0;
};

// Runs dialog 662 modally (the download dialog's button 1293).
int RunBatchPublishDialog(const TransferProject& project);

}  // namespace kv::transfer
