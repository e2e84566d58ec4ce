// The batch publish dialog, its settings, its checks and the generator of the batch
// download program.
#include "transfer/ui/batch_publish.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "common/batch_package.h"
#include "common/file_io.h"
#include "common/gbk.h"
#include "common/zip_archive.h"
#include "editor/shell/shell_message.h"
#include "platform/ini_file.h"
#include "platform/program_dir.h"
#include "platform/settings.h"

namespace kv::transfer {

namespace fs = std::filesystem;
using ui::ControlKind;

namespace {

constexpr char kCaption[] = "项目发布 —— 制作批量下载工具V1.0";
constexpr char kNoTitle[] = "请输入软件的标题！";
constexpr char kNoArchive[] = "工程文件不存在，请重新编译工程！";
constexpr char kNoLoginPassword[] = "请输入登录密码！";
constexpr char kSucceeded[] = "生成批量下载器 —— 操作成功！";
constexpr char kFailed[] = "生成批量下载器 —— 操作失败！";
constexpr char kNoTempFolder[] = "生成批量下载器 —— 操作失败！\r\n\r\n创建临时目录失败，请右键以管理员运行";
constexpr char kNoUsbDriver[] = "生成批量下载器 —— 操作失败！\r\n\r\n创建USB驱动失败1，请右键以管理员运行";
constexpr char kBadArchive[] = "生成批量下载器 —— 操作失败！\r\n\r\n工程数据文件无法读取，请重新编译工程！";
constexpr char kRunningCaption[] = "请稍后,正在生成 ";
constexpr char kAfterRunCaption[] = "生成";
// The save dialog's type lists name the program neutrally.
constexpr char kProgramFilter[] = "批量下载程序(*)|*||";
constexpr char kZipFilter[] = "批量下载程序(*.zip)|*.zip||";

// A value read is cut shorter than a value written: of a text of 259 GBK bytes in the file, at
// most 254 come back.
constexpr size_t kSettingReadLimit = 254;   // bytes of a value read
constexpr size_t kSettingWriteLimit = 259;  // bytes of an edit's text written
constexpr size_t kTitleLimit = 4096;
// The program and archive limits also guard the uint32_t casts in GenerateBatchProgram: 512 MiB
// and 1 GiB each fit, and so does their sum. Raising them towards 4 GiB would break those casts.
constexpr size_t kProgramLimit = size_t(512) << 20;
constexpr size_t kArchiveLimit = size_t(1) << 30;
// Bounds one unpacked entry, not the whole archive, since ArchiveReadable unpacks entries one at a
// time.
constexpr uint64_t kEntryLimit = uint64_t(256) << 20;

ui::DialogTemplate PublishTemplate() {
  using ui::cs::kPassword;
  return {662, kCaption, 238, 193,
          {
              {ControlKind::GroupBox, ui::kIdStatic, {7, 7, 224, 179}, ""},
              {ControlKind::Static, ui::kIdStatic, {17, 21, 35, 8}, "软件标题:"},
              {ControlKind::Edit, kIdBatchTitle, {66, 18, 155, 14}, ""},
              {ControlKind::Static, ui::kIdStatic, {17, 39, 35, 8}, "软件版本:"},
              {ControlKind::Edit, kIdBatchVersion, {66, 37, 155, 14}, ""},
              {ControlKind::CheckBox, kIdBatchLogin, {18, 60, 48, 10}, "登录密码"},
              {ControlKind::Edit, kIdBatchPassword, {66, 58, 155, 14}, "", kPassword},
              {ControlKind::CheckBox, kIdBatchUsb, {19, 127, 203, 12}, "是否将USB驱动打包发布 (适合新电脑未装QVHMI组态软件)"},
              {ControlKind::Button, kIdBatchPublishButton, {16, 151, 104, 22}, "立即发布程序"},
              {ControlKind::Button, kIdBatchClose, {120, 151, 100, 22}, "关闭窗口"},
          }};
}

// The file's bytes are GBK, so the cut comes before the conversion: the limit then counts GBK
// bytes, where a Chinese character takes two, rather than the three it usually takes in UTF-8.
std::string SettingText(const std::string& file, const char* key) {
  return gbk::ToUtf8(gbk::CutToBytes(IniRead(file, kBatchSettingsSection, key), kSettingReadLimit));
}

// stat follows symbolic links, so a link to a regular file counts; a folder, a missing file or an
// unreachable path gives false.
bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Execute rights for whoever may read the file; the atomic writer makes files without them.
bool MakeExecutable(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // The mask drops the file-type bits that st_mode also carries, leaving only what chmod takes.
  const mode_t mode = st.st_mode & 07777;
  // Each read bit moved down two places is the execute bit of the same class: 0644 gives 0444 >> 2
  // = 0111 and so 0755, while 0600 becomes 0700.
  return ::chmod(path.c_str(), mode | ((mode & 0444) >> 2)) == 0;
}

// Every entry opens with the archive password and reads back whole.
bool ArchiveReadable(const std::vector<uint8_t>& archive, const std::string& password) {
  ZipReader zip;
  if (zip.OpenMemory(archive.data(), archive.size(), password) != ZipError::Ok) return false;
  std::vector<uint8_t> data;
  for (size_t i = 0; i < zip.Entries().size(); ++i) {
    // Folder entries hold no data to check.
    if (zip.Entries()[i].isDirectory) continue;
    // The unpacked bytes are thrown away; only the result counts. An archive without entries never
    // gets here and passes.
    if (zip.Extract(i, data, kEntryLimit) != ZipError::Ok) return false;
  }
  return true;
}

// True when the folder's tree holds at least one file.
bool HoldsAFile(const std::string& folder) {
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable folder from throwing: ec is set, the
  // loop ends and the answer is false. The walk stops at the first file found.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) return true;
  return false;
}

// A fresh folder below the system's temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "kestrun_batch_XXXXXX").string();
    // mkdtemp replaces the six X in place, hence the writable string. On failure path_ stays
    // empty, which is how callers learn that there is no folder.
    if (!ec && ::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // An empty path means nothing was made. The error is swallowed because a destructor must not
    // throw, so a failed removal leaves files behind silently.
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

BatchOutcome Failed(const char* message) { return {false, message}; }

}  // namespace

// The settings file's path is part of the key, so two settings files keep separate passwords.
// Changing this format, or moving the settings file, makes a stored password unfindable.
std::string BatchPasswordKey(const std::string& settingsFile) {
  return settingsFile + " [" + kBatchSettingsSection + "] password";
}

std::string BatchPasswordNotKeptText(const std::string& why) {
  return "登录密码不会被记住：没有可用的密钥服务（" + why + "）。";
}

BatchSettings ReadBatchSettings(const std::string& settingsFile, SecretStore& secrets, std::string* storeProblem) {
  BatchSettings s;
  s.title = SettingText(settingsFile, "title");
  s.version = SettingText(settingsFile, "version");
  s.loginPassword = IniReadInt(settingsFile, kBatchSettingsSection, "bpass", 0) != 0;
  s.usb = IniReadInt(settingsFile, kBatchSettingsSection, "busb", 0) != 0;
  std::string why;
  std::string stored;
  const SecretStatus status = secrets.Lookup(BatchPasswordKey(settingsFile), &stored, &why);
  // A plain value of an older editor counts until the store holds one.
  s.password = status == SecretStatus::Ok ? stored : SettingText(settingsFile, "password");
  // NotFound is an ordinary state and reports nothing; only an unavailable store fills the text,
  // and otherwise it is emptied.
  if (storeProblem != nullptr) *storeProblem = status == SecretStatus::Unavailable ? why : "";
  return s;
}

// The return value covers the settings file alone; trouble with the secret store is told only
// through storeProblem.
bool WriteBatchSettings(const std::string& settingsFile, const BatchSettings& settings, SecretStore& secrets,
                        std::string* storeProblem) {
  auto text = [](const std::string& utf8) {
    // Converted first and cut afterwards, so that the limit counts GBK bytes as they stand in the
    // file.
    return std::string(gbk::CutToBytes(gbk::FromUtf8(utf8), kSettingWriteLimit));
  };
  bool ok = IniWrite(settingsFile, kBatchSettingsSection, "title", text(settings.title));
  // The write stands left of && so that it runs even when an earlier one failed; with ok first,
  // one failure would skip all later settings.
  ok = IniWrite(settingsFile, kBatchSettingsSection, "version", text(settings.version)) && ok;
  // The plain password leaves the file whatever the store answers below. With no store available,
  // it is then not remembered at all.
  ok = IniDelete(settingsFile, kBatchSettingsSection, "password") && ok;
  ok = IniWrite(settingsFile, kBatchSettingsSection, "bpass", settings.loginPassword ? "1" : "0") && ok;
  ok = IniWrite(settingsFile, kBatchSettingsSection, "busb", settings.usb ? "1" : "0") && ok;
  const std::string key = BatchPasswordKey(settingsFile);
  // The password goes through the same cut and back to UTF-8, so the store gets the text that the
  // file's limit would have allowed.
  const std::string password = gbk::ToUtf8(text(settings.password));
  std::string why;
  // An emptied password field removes the stored secret instead of storing an empty one.
  const SecretStatus status = password.empty()
                                  ? secrets.Clear(key, &why)
                                  : secrets.Store(key, "Kestrun 批量下载程序的登录密码", password, &why);
  // A failed Clear is not reported: with an empty password there was nothing to remember.
  if (storeProblem != nullptr) *storeProblem = status == SecretStatus::Unavailable && !password.empty() ? why : "";
  return ok;
}

// The first rule broken decides the message. An empty message means accepted, and that is what
// OnPublish tests; a focus of 0 leaves the focus where it is.
BatchRefusal CheckBatchJob(const BatchJob& job) {
  if (job.titleGbk.empty()) return {kNoTitle, mb::kOk, 0};
  if (!IsRegularFile(job.archivePath)) return {kNoArchive, mb::kOk, 0};
  if (job.loginPassword) {
    if (job.passwordGbk.empty()) return {kNoLoginPassword, mb::kOk, 0};
    // The size is in GBK bytes, so a Chinese character uses up two of the allowed number.
    if (job.passwordGbk.size() > kLoginPasswordMax)
      return {"密码长度最大为 " + std::to_string(kLoginPasswordMax) + " 字符！", mb::kOk | mb::kIconExclamation,
              kIdBatchPassword};
  }
  return {};
}

// Runs on the dialog's worker thread and works from the job alone, so it must not touch controls.
// Everything is read and checked before any output is written, and each failure returns its own
// message.
BatchOutcome GenerateBatchProgram(const BatchJob& job) {
  std::vector<uint8_t> image;
  if (ReadFileBounded(job.programDir + "/" + kBatchProgramFile, image, kProgramLimit) != FileStatus::kOk ||
      image.empty())
    return {false, std::string(kFailed) + "\r\n\r\n文件丢失，请重新安装软件！\r\n模块名：" + kBatchProgramFile};
  std::vector<uint8_t> archive;
  const FileStatus read = ReadFileBounded(job.archivePath, archive, kArchiveLimit);
  // CheckBatchJob has already seen the file, but it can vanish before the worker reads it.
  if (read == FileStatus::kMissing) return Failed(kNoArchive);
  if (read != FileStatus::kOk || archive.empty() || !ArchiveReadable(archive, job.archivePassword))
    return Failed(kBadArchive);

  // The buffers image and archive must outlive the last Write, as the block is given pointers to
  // them. The package offset is the program's size: behind a program of 1,000,000 bytes it is
  // 1,000,000. The model index must fit 8 bits and the screen count 16 bits, or the casts cut
  // them.
  PackageBlock package;
  package.SetHeaderA(nullptr);
  package.SetCreationTime(nullptr);
  package.SetHeaderB(nullptr);
  package.SetModelAndScreens(uint8_t(job.modelIndex), uint16_t(job.screenCount));
  package.FillRandomBlock();
  package.SetArchive(archive.data(), uint32_t(archive.size()));
  package.SetProgramImage(image.data(), uint32_t(image.size()));
  package.SetPackageOffset(uint32_t(image.size()));
  package.SetTitle(reinterpret_cast<const uint8_t*>(job.titleGbk.data()), uint32_t(job.titleGbk.size()));
  package.SetLoginPassword(0, nullptr);
  // The call before this one sets the no-password state, which stays unless the job asks for a
  // login; a password the block refuses ends the run.
  if (job.loginPassword && !package.SetLoginPassword(1, job.passwordGbk.c_str())) return Failed(kFailed);

  // Without the USB driver the chosen output path is the program itself and no ZIP file is made.
  if (!job.usb) {
    if (!package.Write(job.outputPath) || !MakeExecutable(job.outputPath)) return Failed(kFailed);
    return {true, kSucceeded};
  }
  // Declared before the ZIP writer, so it is destroyed after it: the program file is still there
  // while the writer lives, on every return path.
  ScratchFolder scratch;
  if (scratch.Path().empty()) return Failed(kNoTempFolder);
  // The program goes into the ZIP file under the chosen name without its folder and
  // extension, in lower case.
  const std::string name = gbk::LowerAscii(fs::path(job.outputPath).stem().string());
  const std::string program = scratch.Path() + "/" + name;
  if (name.empty() || !package.Write(program) || !MakeExecutable(program)) return Failed(kNoTempFolder);
  const std::string usbFolder = job.programDir + "/" + kBatchUsbFolder;
  // Tested before the ZIP file is created, so a missing or empty driver folder does not touch the
  // chosen output file.
  if (!HoldsAFile(usbFolder)) return Failed(kNoUsbDriver);

  ZipWriter zip;
  if (zip.Create(job.outputPath) != ZipError::Ok) return Failed(kFailed);
  zip.KeepFileModes();
  if (zip.AddFile(name, program) != ZipError::Ok) return Failed(kNoTempFolder);
  if (zip.AddFolder(kBatchUsbFolder, usbFolder) != ZipError::Ok) return Failed(kNoUsbDriver);
  // A ZIP file's central directory comes at its end, so without a successful Close the file is not
  // usable and the run counts as failed.
  if (zip.Close() != ZipError::Ok) return Failed(kFailed);
  return {true, kSucceeded};
}

BatchPublishDialog::BatchPublishDialog(TransferProject project, QWidget* parent)
    : Dialog(PublishTemplate(), parent), project_(std::move(project)) {
  OnCommand(kIdBatchPublishButton, [this] { OnPublish(); });
  OnCommand(kIdBatchClose, [this] { OnCloseButton(); });
}

BatchPublishDialog::~BatchPublishDialog() {
  // Destroying a joinable std::thread ends the program, and the worker uses this object's
  // generate_ and events_. The join can block until generation is done.
  if (worker_.joinable()) worker_.join();
}

bool BatchPublishDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  LoadSettings();
  return true;
}

void BatchPublishDialog::LoadSettings() {
  // No storeProblem is passed, so opening the dialog stays silent about a missing store; the
  // notice comes on saving.
  const BatchSettings s = ReadBatchSettings(SettingsPath(), CurrentSecretStore());
  CheckItem(kIdBatchUsb, s.usb ? 1 : 0);
  CheckItem(kIdBatchLogin, s.loginPassword ? 1 : 0);
  SetItemText(kIdBatchTitle, s.title);
  SetItemText(kIdBatchVersion, s.version);
  SetItemText(kIdBatchPassword, s.password);
}

void BatchPublishDialog::SaveSettings() {
  std::string storeProblem;
  SecretStore& secrets = CurrentSecretStore();
  // The initialiser is positional: title, version, login flag, USB flag, password. The two flags
  // are both bool, so swapping them would compile unnoticed.
  WriteBatchSettings(SettingsPath(),
                     {ItemText(kIdBatchTitle), ItemText(kIdBatchVersion), ItemCheck(kIdBatchLogin) != 0,
                      ItemCheck(kIdBatchUsb) != 0, ItemText(kIdBatchPassword)},
                     secrets, &storeProblem);
  // The order matters: FirstUnavailableNotice uses itself up when asked, so it is asked only when
  // there is a problem to show.
  if (!storeProblem.empty() && secrets.FirstUnavailableNotice())
    ShowShellMessage(BatchPasswordNotKeptText(storeProblem), mb::kOk | mb::kIconInformation);
}

void BatchPublishDialog::OnOK() {
  if (!running_) Dialog::OnOK();
}

void BatchPublishDialog::OnCancel() {
  if (!running_) Dialog::OnCancel();
}

void BatchPublishDialog::OnClose() { OnCloseButton(); }

// The Close button and the close box both end here, the one place that saves the settings. During
// a run it does nothing, because the worker still needs the dialog.
void BatchPublishDialog::OnCloseButton() {
  if (running_) return;
  SaveSettings();
  EndDialog(ui::kIdCancel);
}

void BatchPublishDialog::OnPublish() {
  if (running_) return;
  // Disabled before the file chooser opens, so a second click cannot start another run. Each early
  // return has to enable it again; after a start, EndRun does.
  EnableItem(kIdBatchPublishButton, false);
  BatchJob job;
  job.usb = ItemCheck(kIdBatchUsb) != 0;
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Save;
  request.defaultExtension = job.usb ? ".zip" : "";
  request.filter = job.usb ? kZipFilter : kProgramFilter;
  request.overwritePrompt = true;
  const FileDialogResult chosen = Dialogs().FileDialog(request);
  if (!chosen.accepted || chosen.path().empty()) {
    EnableItem(kIdBatchPublishButton, true);
    return;
  }
  job.outputPath = chosen.path();
  job.titleGbk = gbk::CutToBytes(gbk::FromUtf8(ItemText(kIdBatchTitle)), kTitleLimit);
  job.loginPassword = ItemCheck(kIdBatchLogin) != 0;
  // Not cut, unlike the title, so that CheckBatchJob can refuse a password that is too long
  // instead of shortening it silently.
  job.passwordGbk = gbk::FromUtf8(ItemText(kIdBatchPassword));
  job.archivePath = project_.ArchivePath();
  job.archivePassword = ArchivePassword();
  job.modelIndex = project_.modelIndex;
  job.screenCount = project_.screenCount;
  job.programDir = ProgramDir();
  const BatchRefusal refusal = CheckBatchJob(job);
  if (!refusal.message.empty()) {
    ShowShellMessage(refusal.message, refusal.flags);
    if (refusal.focus) FocusItem(refusal.focus);
    EnableItem(kIdBatchPublishButton, true);
    return;
  }
  // Set before the thread starts; from here until EndRun, closing and publishing are refused.
  running_ = true;
  StartProgressTimer();
  SetTimer(kBatchPollTimer, kBatchPollIntervalMs);
  try {
    // The job is moved in, so the worker owns its data and shares only generate_ and events_ with
    // the dialog. The previous thread was joined in TakeEvents before running_ was cleared;
    // assigning over a joinable thread would end the program.
    worker_ = std::thread([this, job = std::move(job)] {
      const BatchOutcome outcome = generate_(job);
      TransferEvent done(TransferEventKind::Message, outcome.message);
      done.result = outcome.written ? 1 : 0;
      events_.Post(std::move(done));
    });
  } catch (const std::system_error&) {
    EndRun(kFailed);
  }
}

void BatchPublishDialog::WaitForWorker() {
  if (worker_.joinable()) worker_.join();
}

void BatchPublishDialog::TakeEvents() {
  TransferEvent e;
  while (events_.TryTake(e)) {
    // Only the final message ends a run; other kinds of event are dropped.
    if (e.kind != TransferEventKind::Message) continue;
    // The wait is short, as posting is the worker's last step, and it leaves worker_ free for the
    // next run.
    WaitForWorker();  // it has posted its result
    EndRun(e.text);
  }
}

// Runs on the user-interface thread, both for a finished run and for one that never started.
// Timers, button and running_ are back to idle before the message is shown, so nothing still
// counts as busy while the box is open.
void BatchPublishDialog::EndRun(const std::string& message) {
  KillTimer(kBatchPollTimer);
  StopProgressTimer();
  EnableItem(kIdBatchPublishButton, true);
  running_ = false;
  ShowShellMessage(message, mb::kOk | mb::kIconQuestion);
}

void BatchPublishDialog::StartProgressTimer() {
  counter_ = 0;
  KillTimer(kBatchCounterTimer);
  SetTimer(kBatchCounterTimer, 1000);
}

void BatchPublishDialog::StopProgressTimer() {
  KillTimer(kBatchCounterTimer);
  SetItemText(kIdBatchPublishButton, kAfterRunCaption);
}

void BatchPublishDialog::OnTimer(int id) {
  if (id == kBatchCounterTimer)
    SetItemText(kIdBatchPublishButton, kRunningCaption + std::to_string(counter_++));
  else if (id == kBatchPollTimer)
    TakeEvents();
}

int RunBatchPublishDialog(const TransferProject& project) {
  BatchPublishDialog dialog(project);
  return dialog.DoModal();
}

}  // namespace kv::transfer
