// Keys of one window before its controls see them, as a window's PreTranslateMessage sees
// them: every key press aimed at the window or any widget inside it goes to the hook once
// (a key nobody accepts travels up the widget tree, but is hooked only where it started).
// The hook returns true to swallow the key.
#pragma once
#include <functional>

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace kv::ui {

class KeyHook : public QObject {
 public:
  using Hook = std::function<bool(QWidget* target, const QKeyEvent& key)>;
  KeyHook(QWidget* window, Hook hook);
  ~KeyHook() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  Hook hook_;
  const QEvent* lastKey_ = nullptr;
  QPointer<QWidget> lastTarget_;
};

}  // namespace kv::ui
