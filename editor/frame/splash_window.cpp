// The splash window.
#include "editor/frame/splash_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/program_dir.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/timers.h"

namespace kv {

namespace {

// Shows one picture window at a time and takes it away by a timer. The static functions share
// g_splash: ShowSplashScreen fills it, HideSplashScreen and the destructor clear it. The
// permission starts as false, so EnableSplashScreen(true) has to come before the first show.
bool g_splashAllowed = false;
SplashWindow* g_splash = nullptr;
int g_startWaitMs = 1000;

}  // namespace

std::string SplashPicturePath() { return ProgramPath("UILayer\\splash.bmp"); }

void SplashWindow::EnableSplashScreen(bool enable) { g_splashAllowed = enable; }

SplashWindow* SplashWindow::Current() { return g_splash; }

int SplashWindow::StartWaitMs() { return g_startWaitMs; }
void SplashWindow::SetStartWaitMs(int ms) { g_startWaitMs = ms < 0 ? 0 : ms; }

bool SplashWindow::ShowSplashScreen(QWidget* parent) {
  if (!g_splashAllowed || g_splash != nullptr) return false;
  QPixmap picture;
  if (!picture.load(kv::ui::ToQString(SplashPicturePath())) || picture.isNull()) return false;
  g_splash = new SplashWindow(parent, std::move(picture));
  g_splash->show();
  // Paints at once instead of waiting for the event loop, which a busy start-up may not reach
  // soon.
  g_splash->repaint();
  return true;
}

void SplashWindow::HideSplashScreen() {
  if (g_splash == nullptr) return;
  SplashWindow* splash = g_splash;
  // Cleared before the deletion, so Current() is null at once while the old window still waits for
  // deleteLater.
  g_splash = nullptr;
  splash->hide();
  // Deletion is deferred because this call may come from the window's own timer.
  splash->deleteLater();
  if (QWidget* main = QApplication::activeWindow()) main->update();
}

SplashWindow::SplashWindow(QWidget* parent, QPixmap picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(std::move(picture)) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(picture_.size());
  QScreen* screen = parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  kv::ui::Timers().Set(this, kTimerHide, kShowMs, [] { HideSplashScreen(); });
}

SplashWindow::~SplashWindow() {
  // A timer left running would call HideSplashScreen later and could close a newer splash.
  kv::ui::Timers().KillAll(this);
  // Covers a splash destroyed by its parent; the comparison keeps a newer splash's pointer intact.
  if (g_splash == this) g_splash = nullptr;
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

}  // namespace kv
