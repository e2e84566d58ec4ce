// What the transfer dialogs take from the open project and the editor's frame: the run's
// work folder with the compiled archive in it, the panel model, the screen count and the
// project's upload password. The view fills it when it opens the download dialog.
#pragma once
#include <string>

namespace kv::transfer {

// The compiled archive a compile leaves in the work folder.
inline constexpr char kCompiledArchiveName[] = "Kestrun.hmi";

struct TransferProject {
  std::string workFolder;          // without a trailing '/'
  std::string projectFolder;       // the open project's folder: where its file choices open
  int modelIndex = 0;              // the project's panel model (a row of the model table)
  int screenCount = 0;             // screens and windows of the open project
  bool uploadPassword = false;     // the system parameters set an upload password
  std::string uploadPasswordText;  // UTF-8, at most 10 characters

  std::string ArchivePath() const { return workFolder + "/" + kCompiledArchiveName; }
};

}  // namespace kv::transfer
