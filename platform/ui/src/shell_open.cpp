// ShellOpen through Qt's desktop services (xdg-open or the desktop portal).
#include "platform/ui/shell_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <mutex>

namespace kv::ui {

namespace {

// Opens a file path or a URL through Qt's desktop services, unless a handler is set, which then
// gets the target and decides the result. A target without a leading slash must be a valid URL
// with a scheme, else the answer is false.
std::mutex handlerMutex;
std::function<bool(const std::string&)>& Handler() {
  static std::function<bool(const std::string&)> handler;
  return handler;
}

}  // namespace

bool ShellOpen(std::string_view target) {
  std::function<bool(const std::string&)> handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    // Copied under the lock and called outside it, so a handler may replace itself without a
    // deadlock.
    handler = Handler();
  }
  if (handler) return handler(std::string(target));
  const QString text = QString::fromUtf8(target.data(), qsizetype(target.size()));
  QUrl url;
  if (text.startsWith(QLatin1Char('/'))) {
    url = QUrl::fromLocalFile(text);
  } else {
    url = QUrl(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
  }
  return QDesktopServices::openUrl(url);
}

void SetShellOpenHandlerForTesting(std::function<bool(const std::string& target)> handler) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  Handler() = std::move(handler);
}

}  // namespace kv::ui
