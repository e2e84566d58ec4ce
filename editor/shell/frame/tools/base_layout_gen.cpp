// Writes the layout the program ships, "UILayer/UIBase.qvhmi", which the layout reset
// applies: the main frame as it is created, on a 1600 x 900 screen area, built in a
// program folder of its own so that no user layout of the build tree takes part.
//   base_layout_gen <device table> <output file>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "editor/shell/frame/main_frame.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/work_folder.h"
#include "platform/program_dir.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: base_layout_gen <device table> <output file>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path() / ("kv_base_layout_" + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  if (!fs::copy_file(argv[1], folder / "RQDevice.dll", fs::copy_options::overwrite_existing, ec)) {
    std::fprintf(stderr, "base_layout_gen: %s: %s\n", argv[1], ec.message().c_str());
    return 1;
  }
  kv::SetProgramDirForTesting(folder.string());
  int code = 1;
  {
    kv::CMainFrame frame;
    if (frame.Create()) {
      frame.setGeometry(0, 0, 1600, 900);
      frame.show();
      QApplication::processEvents();
      code = frame.SaveLayout(argv[2]) ? 0 : 1;
    }
    if (!kv::g_workFolder.empty()) kv::DeleteDirectory(kv::g_workFolder, 1);
  }
  fs::remove_all(folder, ec);
  if (code != 0) std::fprintf(stderr, "base_layout_gen: %s not written\n", argv[2]);
  return code;
}
