// The flash-disk export of the download dialog's button 1294: the update file
// "Kestrun.disk" that a panel reads from the root of a USB flash disk, written by the
// converter module Pentrow from the compiled archive into a folder the user chooses.
// Pentrow is loaded by name from the program folder at the first export and stays loaded.
#pragma once
#include <string>

#include "transfer/ui/transfer_project.h"

namespace kv::transfer {

inline constexpr char kFlashDiskFileName[] = "Kestrun.disk";

// The folder chooser ("请选择文件夹", folders only), opening in `initialFolder` (the
// project's folder; empty: the platform's choice): the chosen folder, or an empty text
// when the user cancelled.
std::string BrowseForFolder(const std::string& initialFolder = {});

enum class FlashDiskResult {
  Written,          // the converter wrote the image
  Failed,           // the converter made no image (among others: no compiled archive)
  Cancelled,        // the user chose no folder: nothing shown
  ModuleMissing,    // no Pentrow in the program folder
  ModuleUnusable,   // Pentrow does not load
  ExportMissing,    // Pentrow lacks RQConvertToFlashDisk
};

// The whole export, each ending with its message (none when cancelled). The converter gets
// the archive, the output path, 0, the model's connect code (ModelConnectCode) and the
// screen count; it runs on the user-interface thread and the caller waits for it.
FlashDiskResult MakeFlashDisk(const TransferProject& project);

}  // namespace kv::transfer
