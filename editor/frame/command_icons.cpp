// The pictures of the commands and of the toolbox's items.
#include "editor/frame/command_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/program_dir.h"

namespace kv {

namespace {

// A drawing rendered at the size asked for when first asked (a menu's 16 pixels, a bar's
// 24 or 35), not at every size at once: a start paints only the sizes it shows. Modes
// other than normal (a disabled command) are made from it as the style makes them.
class DrawingEngine : public QIconEngine {
 public:
  explicit DrawingEngine(std::shared_ptr<QSvgRenderer> drawing) : drawing_(std::move(drawing)) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    if (size.isEmpty()) return {};
    const QString key = QStringLiteral("%1x%2/%3").arg(size.width()).arg(size.height()).arg(int(mode));
    if (const auto found = rendered_.find(key); found != rendered_.end()) return found.value();
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      drawing_->render(&painter, QRectF(0, 0, size.width(), size.height()));
    }
    if (mode != QIcon::Normal) {
      QStyleOption option;
      option.palette = QGuiApplication::palette();
      picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    rendered_.insert(key, picture);
    return picture;
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new DrawingEngine(drawing_); }
  QString key() const override { return QStringLiteral("KvDrawing"); }

 private:
  std::shared_ptr<QSvgRenderer> drawing_;
  QHash<QString, QPixmap> rendered_;
};

QIcon DrawingIcon(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return {};
  auto drawing = std::make_shared<QSvgRenderer>(QString::fromStdString(path));
  if (!drawing->isValid()) return {};
  return QIcon(new DrawingEngine(std::move(drawing)));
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

namespace {

// The pictures looked up in this start, by name: each name once, whatever number of
// commands and sizes show it. Kept for the process (never freed at exit, where no
// picture is painted any more).
std::map<std::string, QIcon, std::less<>>& LookedUp() {
  static auto* icons = new std::map<std::string, QIcon, std::less<>>();
  return *icons;
}

}  // namespace

QIcon CommandIcon(std::string_view name) {
  if (name.empty()) return {};
  auto& icons = LookedUp();
  if (const auto found = icons.find(name); found != icons.end()) return found->second;
  // The program folder's own drawing first: no theme is searched for a name we draw, nor
  // for the editor's own names, which no theme has.
  QIcon icon = DrawingIcon(OwnIconPath(name));
  if (icon.isNull() && !name.starts_with(kOwnIconPrefix)) {
    UseDesktopIconTheme();
    const QString themeName = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (QIcon::hasThemeIcon(themeName)) icon = QIcon::fromTheme(themeName);
  }
  icons.emplace(std::string(name), icon);
  return icon;
}

void ForgetCommandIcons() { LookedUp().clear(); }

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
