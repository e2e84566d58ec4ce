// The pictures of the commands and of the toolbox's items.
#include "editor/shell/frame/command_icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>
#include <QSvgRenderer>

#include <filesystem>

#include "platform/program_dir.h"

namespace kv {

namespace {

// The sizes a drawing is rendered at: menus, small bars, the 35-pixel buttons and twice
// that for a dense screen.
constexpr int kDrawingSizes[] = {16, 24, 32, 35, 48, 70};

QIcon DrawingIcon(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return {};
  QSvgRenderer drawing(QString::fromStdString(path));
  if (!drawing.isValid()) return {};
  QIcon icon;
  for (const int size : kDrawingSizes) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    drawing.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

std::string OwnIconPath(std::string_view name) {
  return ProgramPath("UILayer\\Icons\\" + std::string(name) + ".svg");
}

std::string ToolboxIconPath(int32_t kind) { return ProgramPath("UILayer\\Toolbox\\" + std::to_string(kind) + ".png"); }

void UseDesktopIconTheme() {
  static const bool once = [] {
    // A platform without a desktop of its own (offscreen, a bare X server) looks in the
    // program's resources only: the desktop's icon folders are those of its data folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
      const QString icons = data + QStringLiteral("/icons");
      if (!paths.contains(icons) && QFileInfo(icons).isDir()) paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
    QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackIconTheme));
    return true;
  }();
  (void)once;
}

QIcon CommandIcon(std::string_view name) {
  if (name.empty()) return {};
  UseDesktopIconTheme();
  const QString themeName = QString::fromUtf8(name.data(), qsizetype(name.size()));
  if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
  return DrawingIcon(OwnIconPath(name));
}

QIcon ToolboxIcon(int32_t kind) {
  const std::string look = ToolboxIconPath(kind);
  if (std::filesystem::is_regular_file(look)) {
    QPixmap picture;
    if (picture.load(QString::fromStdString(look), "PNG")) return QIcon(picture);
    return {};
  }
  return DrawingIcon(OwnIconPath("kestrun-part-" + std::to_string(kind)));
}

}  // namespace kv
