// CSmView: opening, reading, saving, closing and resetting projects, and leaving the
// editor.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <QListWidget>

#include "common/file_io.h"
#include "common/gbk.h"
#include "compiler/compiled_archive.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/debug_log.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/dialog_service.h"
#include "project/password_dialogs.h"
#include "project/project_lock.h"
#include "project/project_records.h"
#include "project/record_places.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/sm_view.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using project::Tables;

constexpr const char* kAskSave = "是否保存当前工程？";
constexpr const char* kUnsavableProjectText = "工程中有超出范围的数据，修改后才能保存！\r\n";

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && gbk::LowerAscii(text.substr(text.size() - end.size())) == end;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Copies an old project to its new-format file, which must not exist yet. A link in the
// old file's place is not copied: its target may be any file the link names.
bool CopyOldProject(const std::string& from, const std::string& to) {
  std::string bytes;
  if (ReadFileBounded(from, bytes, kDefaultReadLimit, FileLinks::kRefuse) != FileStatus::kOk) return false;
  struct stat st {};
  return ::lstat(to.c_str(), &st) != 0 && errno == ENOENT && WriteFileReplacing(to, bytes) == FileStatus::kOk;
}

// Why a save to the path cannot be made, before anything is written; empty when it can. A
// file that no one may write is kept as it is, even where the folder would let a new file
// take its place.
std::string SaveRefusal(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "同名的文件夹已存在";
    if ((st.st_mode & 0222) == 0) return "文件是只读的";
  }
  const std::string folder = GetDirectoryFromPath(path);
  if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

}  // namespace

std::string WithProjectExtension(std::string path) {
  const size_t slash = path.find_last_of('/');
  const std::string name = gbk::LowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
  if (name.find(".qvhmi") == std::string::npos) path += ".qvhmi";
  return path;
}

std::string ConvertedProjectPath(const std::string& path) {
  if (!EndsWithNoCase(path, ".glo")) return {};
  return path.substr(0, path.size() - 4) + "_v3.qvhmi";
}

bool CSmView::LeaveOpenProject() {
  if (frame_.frameState != kFrameProjectOpen) return true;
  if (canvas_.Modified()) {
    switch (Dialogs().MessageBox(kAskSave, "提示", mb::kYesNoCancel | mb::kIconQuestion)) {
      case DialogButton::Yes:
        if (!WriteProject()) return false;
        break;
      case DialogButton::No:
        SetModified(false);
        break;
      default:
        return false;
    }
  } else {
    SetModified(false);
  }
  frame_.frameState = kFrameNoProject;
  CloseProject();
  return true;
}

void CSmView::OnFileOpen() {
  const bool wasOpen = frame_.frameState != kFrameNoProject;
  if (!LeaveOpenProject()) return;
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Open;
  request.defaultExtension = ".qvhmi";
  request.filter = kProjectFileFilter;
  const FileDialogResult chosen = Dialogs().FileDialog(request);
  if (!chosen.accepted || chosen.path().empty()) return;
  std::string path = chosen.path();
  if (!Exists(path)) {
    ShowShellMessage("文件不存在，请重新选择打开文件!!", mb::kOk | mb::kIconExclamation);
    return;
  }
  if (!wasOpen) {
    // A project of the earlier editor generation is copied once to a new-format file
    // beside it, which is then opened.
    if (const std::string target = ConvertedProjectPath(path); !target.empty()) {
      if (CopyOldProject(path, target)) {
        ShowShellMessage("检测到当前为旧版V2.0工程文件，已经自动转换为新版工程！\r\n\r\n新版V3.0工程路径：" + target,
                         mb::kOk | mb::kIconExclamation);
        path = target;
      } else {
        ShowShellMessage("检测到当前为旧版V2.0工程文件，请点击 菜单/文件/另存为 以生成新版工程文件！",
                         mb::kOk | mb::kIconExclamation);
      }
    }
  }
  OpenDocument(path);
}

void CSmView::OpenProjectFile() { OpenDocument(g_openPath); }

void CSmView::ShowDamaged() {
  canvas_.Design(u"");
  Dialogs().MessageBox("文件已损坏，不能打开!", "警告", mb::kOk | mb::kIconError);
}

void CSmView::OpenDocument(const std::string& path) {
  const std::u16string file = Utf8ToUtf16(path);
  g_currentUnit = nullptr;
  editedUnit_ = nullptr;
  selectedUnits_.clear();
  ClearHandBack();
  canvas_.Design(file);
  const vx::VxSheet* first = SheetAt(0);
  if (first == nullptr || first->UnitCount() == 0) return ShowDamaged();
  vx::VxDocument& doc = *canvas_.Document();

  const std::optional<int> version = project::FormatVersionOfStamp(project::HintText(project::FindBorderUnit(doc, u"Lock3")));
  if (!version) {
    // A newer editor's project: refused, and the editor goes on without a project.
    ResetProject();
    Dialogs().MessageBox(
        "当前工程版本较高，你无法打开！\r\n\r\n解决方法：\r\n\r\n1.联网自动升级软件;\r\n\r\n2.打开官网下载最新版软件", "提示",
        mb::kOk | mb::kIconQuestion);
    return;
  }
  frame_.projectFormatVersion = *version;

  vx::VxUnit* lockUnit = project::FindBorderUnit(doc, u"Lock2");
  const std::string lock = project::HintText(lockUnit);
  switch (project::LockStateOf(lock)) {
    case project::LockState::Open:
      if (lock.empty() && lockUnit != nullptr) project::SetHintText(*lockUnit, "0");
      break;
    case project::LockState::Protected: {
      // The document is not shown while the password is asked for.
      canvas_.Design(u"");
      frame_.ResetProjectState();
      openPassword_ = lock.substr(1);
      project::OpenPasswordDialog prompt(openPassword_, this);
      const bool accepted = prompt.DoModal() == kv::ui::kIdOk;
      openPassword_.clear();
      if (!accepted) return;
      canvas_.Design(file);
      const vx::VxSheet* again = SheetAt(0);
      if (again == nullptr || again->UnitCount() == 0) return ShowDamaged();
      break;
    }
    case project::LockState::Damaged:
      return ShowDamaged();
  }
  LoadProjectTables(path);
  // Saves of this project that were killed left their temporaries beside it and beside its
  // backup; they go now, not only at the next save.
  RemoveStaleSaveTemporaries(path);
  RemoveStaleSaveTemporaries(compiler::BackupPathFor(path));
  // A table the save would refuse is named now, while the user can still mend it, not at
  // a save that then never goes through.
  if (const auto refusal = project::CheckProjectRecords(Tables(), canvas_.SheetCount()))
    ShowShellMessage(std::string(kUnsavableProjectText) + refusal->Text(), mb::kOk | mb::kIconExclamation);
  g_lastOpenedPath = path;
  frame_.AddToRecentFileList(path);
  compileState_ = 0;
  g_zoomFactor = 1.0f;
  KeepModified([this] {
    canvas_.SetZoom(1.0);
    ApplyCanvasPaper();
  });
}

void CSmView::LoadProjectTables(const std::string& path) {
  frame_.projectPath = path;
  frame_.frameState = kFrameProjectOpen;
  g_projectPath = path;
  project::ProjectTables& t = Tables();
  const vx::VxDocument& doc = *canvas_.Document();
  // Nothing of an earlier project passes to this one, also where this one has no record.
  project::ClearRecordTables(t);
  project::LoadProjectRecords(t, doc, frame_.projectFormatVersion);
  t.system.projectPath = path;  // no record holds it
  LoadLink1AddressTypes(t.links[0].deviceMaker, t.links[0].deviceModel);
  LoadLink2AddressTypes(t.links[1].deviceMaker, t.links[1].deviceModel);
  frame_.FillScreenNodes();
  frame_.FillWindowNodes();
  frame_.FillRecipeNode();
  frame_.FillCollectorNode();
  frame_.ExpandProjectTree();
  frame_.FillLinkNodes();
  HideRecordHints();
  g_projectFolder = GetDirectoryFromPath(path);
}

void CSmView::HideRecordHints() {
  // A project just opened or saved stays unmodified.
  KeepModified([this] {
    for (int i = 0; i < canvas_.SheetCount(); ++i) SheetAt(i)->put_ShowHint(0);
    if (vx::VxSheet* first = SheetAt(0))
      for (int i = 0; i < first->UnitCount(); ++i)
        if (vx::VxUnit* unit = first->UnitAt(i); unit && unit->Name().starts_with(u"Lock")) unit->put_ShowHint(0);
  });
}

bool CSmView::WriteProject() {
  const std::string path = g_projectPath;
  if (frame_.frameState != kFrameProjectOpen || path.empty() || canvas_.Document() == nullptr) return false;
  const auto fail = [&](const std::string& reason) {
    ShowShellMessage("工程保存失败！\r\n" + path + "\r\n" + reason, mb::kOk | mb::kIconExclamation);
    return false;
  };
  // A save after a crash may find the pages as a compile left them.
  if (g_crashSaveMode != 0) frame_.RestorePagesForEditing();
  project::ProjectTables& t = Tables();
  vx::VxDocument& doc = *canvas_.Document();
  // Every record is built before any is stored: a refused one changes nothing.
  if (const auto error = project::SaveProjectRecords(t, doc)) return fail(error->Text());
  if (const std::string refusal = SaveRefusal(path); !refusal.empty()) return fail(refusal);
  errno = 0;
  if (!canvas_.SaveToFile(Utf8ToUtf16(path))) return fail(errno != 0 ? std::strerror(errno) : "文件写入失败");
  if (g_crashSaveMode != 0) return true;  // the editor ends after this save
  if (g_autoBackupSetting == 0) {
    std::string failure;
    // The save has succeeded all the same, and the older backup stays; the user hears why
    // there is no new one.
    if (compiler::BackupProjectToZip(path, &failure) == 0) {
      WriteDebugLog(failure);
      frame_.AppendOutputLine(failure.c_str());
    }
  }
  SetModified(false);
  frame_.AddToRecentFileList(path);
  return true;
}

void CSmView::OnFileSaveAs() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Save;
  request.filter = kProjectFileFilter;
  // In the folder of the project it copies.
  if (!g_projectPath.empty()) request.initialFolder = std::filesystem::path(g_projectPath).parent_path().string();
  request.acceptName = [this](const std::string& chosen) { return SaveAsFileNameOK(chosen); };
  Dialogs().FileDialog(request);  // the dialog has saved when it closed with a name
}

bool CSmView::SaveAsFileNameOK(const std::string& chosen) {
  const std::string path = WithProjectExtension(chosen);
  if (Exists(path) &&
      Dialogs().MessageBox(path + "已存在。\r\n要替换它吗?", "另存为", mb::kYesNo | mb::kIconExclamation) != DialogButton::Yes)
    return false;
  // The project is saved under its current name first, then the copy under the new one. A
  // current file that cannot be written has said why; the new one is written all the same,
  // which is what a user who saves elsewhere wants.
  WriteProject();
  project::SystemSettings& system = Tables().system;
  const std::string oldPath = g_projectPath, oldRecordPath = system.projectPath;
  g_projectPath = system.projectPath = path;
  if (!WriteProject()) {
    g_projectPath = oldPath;
    system.projectPath = oldRecordPath;
    return false;
  }
  frame_.projectPath = path;
  g_projectFolder = GetDirectoryFromPath(path);
  HideRecordHints();
  return true;
}

bool CSmView::CloseProject() {
  if (frame_.frameState == kFrameProjectOpen && canvas_.Modified()) {
    switch (Dialogs().MessageBox(kAskSave, "文件保存", mb::kYesNoCancel | mb::kIconQuestion)) {
      case DialogButton::Yes:
        if (!WriteProject()) return false;
        break;
      case DialogButton::No:
        break;
      default:
        return false;
    }
  }
  ResetProject();
  return true;
}

void CSmView::ResetProject() {
  // The units of the old document go with it, and what a sheet handed back.
  ReleaseHeldUnits();
  ClearHandBack();
  g_zoomFactor = 1.0f;
  project::ResetProjectTables();
  project::ClearRecordTables(Tables());
  // One project's password never passes to the next.
  Tables().projectLock = "0";
  ApplyCanvasDefaults();
  frame_.SetTitleText("Kestrun HMI 1.0");
  frame_.frameState = kFrameNoProject;
  SetModified(false);
  if (QListWidget* output = frame_.OutputList()) output->clear();
  frame_.ClearProjectTree();
  frame_.BuildProjectTree();
  compileState_ = 1;
  // The run's compile output goes with the project.
  DeleteWorkFolderFiles(true);
  if (!g_workFolder.empty() && Exists(g_workFolder)) DeleteDirectory(g_workFolder, 1);
}

int CSmView::RunNewProjectWizard() { return wizard_ ? wizard_() : kv::ui::kIdCancel; }

void CSmView::NewProject() {
  if (!LeaveOpenProject()) return;
  Tables().projectLock = "0";
  project::ClearRecordTables(Tables());
  if (RunNewProjectWizard() == kv::ui::kIdCancel) {
    SetModified(false);
    frame_.frameState = kFrameNoProject;
    return;
  }
  Tables().transfers = {};
  compileState_ = 0;
}

void CSmView::OnExit() {
  if (frame_.frameState != kFrameProjectOpen) {
    frame_.PostClose();
    return;
  }
  if (!canvas_.Modified()) {
    frame_.closeRequest = kCloseDiscard;
    return;
  }
  switch (Dialogs().MessageBox(kAskSave, "文件保存", mb::kYesNoCancel | mb::kIconQuestion)) {
    case DialogButton::Yes: frame_.closeRequest = kCloseSave; break;
    case DialogButton::No: frame_.closeRequest = kCloseDiscard; break;
    default: frame_.closeRequest = kCloseCancel; break;
  }
}

}  // namespace kv
