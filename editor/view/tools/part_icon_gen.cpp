// Writes the toolbox's part pictures from the part templates, once at build time:
//   part_icon_gen <template list> <Default folder> <sample picture> <icon folder>
// For every kind of the template list, "<Default folder>/<kind>.dll" painted by the engine
// into "<icon folder>/<kind>.png"; the picture kinds (static picture, picture display)
// show the sample picture a new one of them shows. A template that does not render fails
// the build, naming it.
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "view/part_icons.h"

namespace {

// The kinds whose new part shows the sample picture: 静态图片 and 图片显示器.
constexpr int kSamplePictureKinds[] = {57, 26};

int IconGenFail(const std::string& text) {
  std::fprintf(stderr, "part_icon_gen: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return IconGenFail("usage: part_icon_gen <template list> <Default folder> <sample picture> <icon folder>");
  QGuiApplication app(argc, argv);  // the fonts of the parts' texts
  std::string list;
  if (!kv::ReadWholeFile(argv[1], list)) return IconGenFail(std::string("cannot read ") + argv[1]);
  const std::filesystem::path templates = argv[2], folder = argv[4];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::vector<int> kinds;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    int kind = 0;
    if (line.empty() || line[0] == '#' || !(std::istringstream(line) >> kind)) continue;
    kinds.push_back(kind);
  }
  vx::VxStartUp();
  int failed = 0;
  auto save = [&](const QImage& icon, int kind) {
    const std::filesystem::path file = folder / (std::to_string(kind) + ".png");
    if (!icon.save(QString::fromStdString(file.string()), "PNG")) failed = IconGenFail("cannot write " + file.string());
  };
  for (const int kind : kinds) {
    bool sample = false;
    for (const int k : kSamplePictureKinds) sample = sample || k == kind;
    if (sample) continue;
    QImage icon;
    std::string error;
    if (!kv::view::RenderPartTemplateIcon((templates / (std::to_string(kind) + ".dll")).string(), kv::view::kPartIconSize,
                                          icon, error)) {
      failed = IconGenFail("the template " + error);
      continue;
    }
    save(icon, kind);
  }
  for (const int kind : kSamplePictureKinds) {
    QImage icon;
    std::string error;
    if (!kv::view::RenderPictureIcon(argv[3], kv::view::kPartIconSize, icon, error)) {
      failed = IconGenFail("the sample picture " + error);
      continue;
    }
    save(icon, kind);
  }
  vx::VxTearDown();
  return failed;
}
