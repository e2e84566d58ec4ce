// Modal and popup loops over QEventLoop, and the queue of test actions they run.
#include "platform/ui/modal_loop.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>

namespace kv::ui {

namespace {

// Runs nested Qt event loops that block the caller until a window gives its result. ModalLoop
// waits for End, with RunModal adding application modality; PopupLoop also ends when the popup
// hides, on a press outside it or when the application state changes. Both count their nesting in
// gDepth and hand at most one queued test action to each loop they start. The loops live on the
// stack of Run, and shared state lets Run finish although its object was destroyed meanwhile.
int gDepth = 0;
std::deque<std::function<void(QWidget*)>> gActions;

// Runs the next queued test action inside `loop` once it runs.
void ScheduleTestAction(QEventLoop& loop, QWidget* window) {
  if (gActions.empty()) return;
  auto action = std::move(gActions.front());
  gActions.pop_front();
  QPointer<QWidget> target(window);
  // A zero timer fires only once exec is processing events, and with the loop as context it dies
  // with it; the action gets null if the window is gone by then.
  QTimer::singleShot(0, &loop, [action = std::move(action), target] { action(target.data()); });
}

}  // namespace

void QueueModalActionForTesting(std::function<void(QWidget*)> action) { gActions.push_back(std::move(action)); }
int PendingModalActionsForTesting() { return static_cast<int>(gActions.size()); }

// ---------------------------------------------------------------------------------------
// ModalLoop

struct ModalLoop::Impl {
  QEventLoop* loop = nullptr;
  bool endedInRun = false;
  // Run keeps its own reference, so after exec it can tell that the ModalLoop is gone without
  // touching its members.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

ModalLoop::ModalLoop() : d_(new Impl) {}

ModalLoop::~ModalLoop() {
  *d_->alive = false;
  if (d_->loop != nullptr) d_->loop->exit();
  delete d_;
}

int ModalLoop::Depth() { return gDepth; }

int ModalLoop::Run(QWidget* watched) {
  if (running_) return 0;  // a loop does not run inside itself
  // End came first: End(5) before Run makes Run return 5 at once without a loop, and the request
  // is used up.
  if (pendingEnd_) {
    pendingEnd_ = false;
    ending_ = Ending::Ended;
    return result_;
  }
  QEventLoop loop;
  bool gone = false;
  QMetaObject::Connection watch;
  if (watched != nullptr)
    watch = QObject::connect(watched, &QObject::destroyed, &loop, [&] {
      gone = true;
      loop.exit();
    });
  std::shared_ptr<bool> alive = d_->alive;
  d_->loop = &loop;
  d_->endedInRun = false;
  running_ = true;
  ++gDepth;
  ScheduleTestAction(loop, watched);
  loop.exec(QEventLoop::DialogExec);
  --gDepth;
  if (watch) QObject::disconnect(watch);
  if (!*alive) return 0;  // the loop's owner was destroyed inside it
  running_ = false;
  d_->loop = nullptr;
  if (d_->endedInRun) {
    ending_ = Ending::Ended;
    return result_;
  }
  // exec returned without End, so either the watched window was destroyed or something else quit
  // the loop; the result is 0 for both, and ending_ tells them apart.
  ending_ = gone ? Ending::WindowGone : Ending::Quit;
  return 0;
}

// Shows the window application-modal, runs the loop, then hides it and restores its modality and
// the earlier active window. After Run only locals are used, since the window and this object may
// both be gone.
int ModalLoop::RunModal(QWidget* window) {
  QPointer<QWidget> previous = QApplication::activeWindow();
  QPointer<QWidget> target = window;
  const Qt::WindowModality modality = window->windowModality();
  if (modality != Qt::ApplicationModal) {
    const bool shown = window->isVisible();
    if (shown) window->hide();  // modality changes take effect when a window is shown
    window->setWindowModality(Qt::ApplicationModal);
  }
  window->show();
  window->raise();
  window->activateWindow();
  const int result = Run(window);
  if (target) {
    target->hide();
    target->setWindowModality(modality);
  }
  if (previous && previous != target) previous->activateWindow();
  return result;
}

// Outside a running loop the result waits for the next Run. Repeated calls replace it, so the last
// one counts.
void ModalLoop::End(int result) {
  result_ = result;
  if (running_ && d_->loop != nullptr) {
    d_->endedInRun = true;
    d_->loop->exit();
  } else {
    pendingEnd_ = true;
  }
}

// ---------------------------------------------------------------------------------------
// PopupLoop

struct PopupLoop::Impl : public QObject {
  QPointer<QWidget> popup;
  QEventLoop* loop = nullptr;
  bool haveResult = false;
  int result = 0;
  bool closing = false;

  // The first result stays: after End(7) the popup's Hide calls Finish(0), and Run still returns
  // 7.
  void Finish(int r) {
    if (!haveResult) {
      haveResult = true;
      result = r;
    }
    if (loop != nullptr) loop->exit();
  }

  // Closes the popup through its own close handling, then ends the loop with 0.
  void Close() {
    if (closing) return;
    closing = true;
    if (popup) popup->close();
    Finish(0);
  }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (loop == nullptr || !popup) return false;
    if (object == popup.data()) {
      if (event->type() == QEvent::Hide) Finish(0);
      return false;
    }
    if (!object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    const bool inPopup = widget->window() == popup.data();
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (inPopup || (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)) return false;
        // While a widget other than the receiver holds the mouse grab, a press does not count as
        // outside.
        if (event->type() != QEvent::NonClientAreaMouseButtonPress && QWidget::mouseGrabber() != nullptr &&
            QWidget::mouseGrabber() != widget)
          return false;
        Close();
        return false;  // the press goes on to the window under the mouse
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride: {
        if (inPopup) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup.data();
        // Keys aimed outside go to the popup as a copy, and true stops the original. The filter
        // meets the copy too, but lets it pass because its target is inside the popup.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<ushort>(key->count()));
        QApplication::sendEvent(target, &copy);
        return true;
      }
      default: return false;
    }
  }
};

PopupLoop::PopupLoop() : d_(std::make_shared<Impl>()) {}
PopupLoop::~PopupLoop() {
  if (d_->loop != nullptr) d_->loop->exit();  // Run keeps the state alive until it returns
}

void PopupLoop::End(int result) { d_->Finish(result); }

int PopupLoop::Run(QWidget* popup) {
  std::shared_ptr<Impl> d = d_;
  if (d->loop != nullptr || popup == nullptr) return 0;
  d->popup = popup;
  // Unlike in ModalLoop, a result given before Run is discarded here.
  d->haveResult = false;
  d->result = 0;
  d->closing = false;
  // A popup already hidden would send no Hide event to end the loop.
  if (!popup->isVisible()) return 0;
  QEventLoop loop;
  QObject::connect(popup, &QObject::destroyed, &loop, [&loop] { loop.exit(); });
  QMetaObject::Connection activation = QObject::connect(
      qApp, &QGuiApplication::applicationStateChanged, &loop, [d] { d->Close(); });
  d->loop = &loop;
  qApp->installEventFilter(d.get());
  ++gDepth;
  ScheduleTestAction(loop, popup);
  loop.exec(QEventLoop::DialogExec);
  --gDepth;
  qApp->removeEventFilter(d.get());
  QObject::disconnect(activation);
  d->loop = nullptr;
  return d->haveResult ? d->result : 0;
}

}  // namespace kv::ui
