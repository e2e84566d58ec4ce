// Writes the files of the folder "UILayer" that the program ships: the layout that the
// layout reset applies, "UIBase.qvhmi" (the main frame as it is created, on a 1600 x 900
// screen area, built in a program folder of its own so that no user layout of the build
// tree takes part), and the splash picture "splash.bmp" (680 x 274).
//   ui_layer_gen <device table> <layout file> <splash picture>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "editor/frame/main_frame.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/work_folder.h"
#include "platform/program_dir.h"

namespace {

bool WriteSplash(const char* path) {
  QImage picture(680, 274, QImage::Format_RGB888);
  QPainter painter(&picture);
  QLinearGradient fill(0, 0, 680, 274);
  fill.setColorAt(0, QColor(16, 52, 110));
  fill.setColorAt(1, QColor(40, 120, 190));
  painter.fillRect(picture.rect(), fill);
  painter.setPen(Qt::white);
  QFont title(QStringLiteral("Sans"));
  title.setPixelSize(64);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(0, 60, 680, 90), Qt::AlignCenter, QStringLiteral("Kestrun"));
  QFont line(QStringLiteral("Sans"));
  line.setPixelSize(20);
  painter.setFont(line);
  painter.drawText(QRect(0, 160, 680, 40), Qt::AlignCenter, QStringLiteral("HMI configuration"));
  painter.end();
  return picture.save(QString::fromLocal8Bit(path), "BMP");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ui_layer_gen <device table> <layout file> <splash picture>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::error_code ec;
  const fs::path folder = fs::temp_directory_path() / ("kv_base_layout_" + std::to_string(::getpid()));
  fs::create_directories(folder, ec);
  if (!fs::copy_file(argv[1], folder / "RQDevice.dll", fs::copy_options::overwrite_existing, ec)) {
    std::fprintf(stderr, "ui_layer_gen: %s: %s\n", argv[1], ec.message().c_str());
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
  if (code != 0) std::fprintf(stderr, "ui_layer_gen: %s not written\n", argv[2]);
  if (code == 0 && !WriteSplash(argv[3])) {
    std::fprintf(stderr, "ui_layer_gen: %s not written\n", argv[3]);
    code = 1;
  }
  return code;
}
