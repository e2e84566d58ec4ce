// Keys of a window, hooked once before its widgets see them.
#include "platform/ui/key_hook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kv::ui {

// Filters events for the whole application and hands key presses aimed at widgets of one window to
// a callback, whose true result stops the key.
KeyHook::KeyHook(QWidget* window, Hook hook) : window_(window), hook_(std::move(hook)) {
  qApp->installEventFilter(this);
}

KeyHook::~KeyHook() { qApp->removeEventFilter(this); }

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != window_) return false;
  // An ignored key goes on to the parent widgets as the same event object, so those repeats skip
  // the hook.
  if (event == lastKey_ && lastTarget_ && widget != lastTarget_ && widget->isAncestorOf(lastTarget_)) return false;
  lastKey_ = event;
  lastTarget_ = widget;
  return hook_(widget, *static_cast<QKeyEvent*>(event));
}

}  // namespace kv::ui
