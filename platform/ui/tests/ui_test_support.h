// Helpers of the platform/ui tests: key and mouse events sent to widgets.
#pragma once
#include <QString>
#include <Qt>

class QWidget;

namespace kv::ui::test {

// A key press (and release) sent to the widget, as the keyboard would bring it.
void PressKey(QWidget* target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = QString());
// A left (or other) button press and release at a point of the widget.
void ClickAt(QWidget* target, int x, int y, Qt::MouseButton button = Qt::LeftButton);

}  // namespace kv::ui::test
