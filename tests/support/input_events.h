// Mouse, key and input-method events sent to a widget as the window system brings them,
// for gui tests: buttons with the modifiers held, moves with a button down, double clicks,
// key presses with the text they type, and an input method's committed text.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kv::test {

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, modifiers);
    QApplication::sendEvent(w, &e);
}

inline void MousePress(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, p, b, b, m);
}
inline void MouseRelease(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
}
// A move; held: the buttons down meanwhile.
inline void MouseMove(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, held);
}
inline void MouseClick(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}, Qt::MouseButton b = Qt::LeftButton) {
    MousePress(w, p, m, b);
    MouseRelease(w, p, m, b);
}
// Press, release, double click, release: what the system sends for two quick clicks.
inline void MouseDoubleClick(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {}) {
    MouseClick(w, p, m);
    SendMouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, m);
    MouseRelease(w, p, m);
}

inline void KeyPress(QWidget* w, int key, Qt::KeyboardModifiers m = {}, const QString& text = QString()) {
    QKeyEvent down(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, m, text);
    QApplication::sendEvent(w, &up);
}

inline void CommitText(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

}  // namespace kv::test
