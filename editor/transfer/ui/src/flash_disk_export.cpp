// The flash-disk export through the converter module Pentrow.
#include "transfer/ui/flash_disk_export.h"

#include <sys/stat.h>

#include <cstdint>

#include "editor/shell/shell_message.h"
#include "platform/dynamic_module.h"
#include "platform/program_dir.h"
#include "transfer/panel_models.h"

namespace kv::transfer {

namespace {

// Turns the compiled project into a file for a USB flash disk by calling one function of a
// converter module loaded at run time. MakeFlashDisk checks for the module file, asks for the
// folder, loads the module and converts; each way out has its own FlashDiskResult, and apart from
// a cancelled choice each one shows a message.
constexpr char kConverterModule[] = "Pentrow.dll";
constexpr char kConverterExport[] = "RQConvertToFlashDisk";

// archive path, output path, first header value, model code, screen count
using ConvertFn = int (*)(const char*, const char*, uint8_t, uint8_t, uint32_t);

// Loaded at the first export and kept for the run.
DynamicModule& Converter() {
  static DynamicModule module;
  return module;
}

}  // namespace

// An empty string stands for a cancelled dialog, which MakeFlashDisk takes as a silent end.
std::string BrowseForFolder(const std::string& initialFolder) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Folder;
  request.title = "请选择文件夹";
  request.initialFolder = initialFolder;
  const FileDialogResult result = Dialogs().FileDialog(request);
  return result.accepted ? result.path() : std::string();
}

FlashDiskResult MakeFlashDisk(const TransferProject& project) {
  // The module's file as it is named here, for the messages.
  const std::string file = ModuleFileName(kConverterModule);
  const std::string path = ProgramPath(file);
  struct stat st;
  // Checked first, so the user is not asked for a folder when the export cannot work anyway.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    ShowShellMessage("文件丢失，请重新安装软件！\r\n模块名：" + file);
    return FlashDiskResult::ModuleMissing;
  }
  const std::string folder = BrowseForFolder(project.projectFolder);
  if (folder.empty()) return FlashDiskResult::Cancelled;

  DynamicModule& converter = Converter();
  // Also loads again when the module in memory came from another path than the present program
  // folder's.
  if ((!converter.IsLoaded() || converter.Path() != path) && !converter.Load(kConverterModule)) {
    ShowShellMessage("加载失败，请重新安装软件！\r\n模块名：" + file);
    return FlashDiskResult::ModuleUnusable;
  }
  const auto convert = converter.Function<ConvertFn>(kConverterExport);
  if (!convert) {
    ShowShellMessage("加载失败，请重新安装软件！\r\n模块名：" + file + " - " + kConverterExport);
    return FlashDiskResult::ExportMissing;
  }
  const std::string output = folder + "/" + kFlashDiskFileName;
  const int written = convert(project.ArchivePath().c_str(), output.c_str(), 0,
                              ModelConnectCode(project.modelIndex), uint32_t(project.screenCount));
  // For this converter a non-zero return means success, the reverse of the usual C habit.
  if (written != 0) {
    ShowShellMessage("U盘工程文件制作生成完毕！\r\n\r\n请将Kestrun.disk拷贝到U盘(无须文件夹),\r\n断电重启触摸屏即可！",
                     mb::kOk | mb::kIconExclamation);
    return FlashDiskResult::Written;
  }
  ShowShellMessage("U盘工程文件生成失败，请先删除旧文件！", mb::kOk | mb::kIconExclamation);
  return FlashDiskResult::Failed;
}

}  // namespace kv::transfer
