// The help window over QTextBrowser.
#include "platform/ui/help_window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace kv::ui {

namespace {

// Shows a readable local file in one top-level reader window that later calls reuse. The window
// deletes itself when closed, which sets the shared guarded pointer to null, so the next
// ShowHelpWindow builds a new one. The reader is not stored apart but looked up among the window's
// children, so both accessors give null while no window exists.
QPointer<QWidget>& Window() {
  static QPointer<QWidget> window;
  return window;
}

QTextBrowser* ReaderOf(QWidget* window) { return window ? window->findChild<QTextBrowser*>() : nullptr; }

QWidget* MakeWindow() {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* reader = new QTextBrowser(window);
  // Links inside the guide move within it; a web address goes to the desktop.
  reader->setOpenLinks(false);
  QObject::connect(reader, &QTextBrowser::anchorClicked, reader, [reader](const QUrl& link) {
    if (link.isLocalFile() || link.isRelative()) reader->setSource(reader->source().resolved(link));
    else QDesktopServices::openUrl(link);
  });
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(reader);
  // On a screen with 1000 by 700 available the bound is 900 by 630, so the window opens at 900 by
  // 630.
  QSize size(900, 700);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableSize() * 9 / 10);
  window->resize(size);
  return window;
}

}  // namespace

bool ShowHelpWindow(const std::string& file, const std::string& topic, const std::string& title) {
  const QString path = QString::fromStdString(file);
  const QFileInfo info(path);
  // A refused file leaves an open window as it was.
  if (!info.isFile() || !info.isReadable()) return false;
  if (!Window()) Window() = MakeWindow();
  QWidget* window = Window();
  window->setWindowTitle(QString::fromStdString(title));
  // Shown first, so that the section is found in the page as wide as the window lays it.
  window->show();
  window->raise();
  window->activateWindow();
  QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (!topic.empty()) url.setFragment(QString::fromStdString(topic));
  QTextBrowser* reader = ReaderOf(window);
  // For another section of the same file setSource only moves within the loaded page, so reload is
  // what picks up text changed on disk.
  if (reader->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment)) reader->reload();
  reader->setSource(url);
  if (!topic.empty()) reader->scrollToAnchor(QString::fromStdString(topic));
  return true;
}

QWidget* HelpWindow() { return Window(); }

QTextBrowser* HelpReader() { return ReaderOf(Window()); }

}  // namespace kv::ui
