// Key and mouse events for the platform/ui tests.
#include "ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kv::ui::test {

// sendEvent delivers at once and does not take ownership, so the events can live on the stack and
// the widget has handled both when this returns.
void PressKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(target, &release);
}

void ClickAt(QWidget* target, int x, int y, Qt::MouseButton button) {
  const QPointF local(x, y);
  const QPointF global = target->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  // The buttons still held are given as none, because Qt reports the state after the event: the
  // press includes its button, the release no longer does.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

}  // namespace kv::ui::test
