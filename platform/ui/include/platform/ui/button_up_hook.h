// Left button-ups aimed at one widget or any widget inside it, before they are delivered, as
// a window's PreTranslateMessage sees WM_LBUTTONUP: each release goes to the hook once (a
// release nobody accepts travels up the widget tree, but is hooked only where it started).
// The hook returns true to swallow the release. The hook lasts as long as the object
// returned.
#pragma once
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace kv::ui {

std::unique_ptr<QObject> HookButtonUps(QWidget* tree, std::function<bool()> hook);

}  // namespace kv::ui
