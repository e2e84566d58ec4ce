// Left button-ups of a widget tree, hooked once before the widgets see them.
#include "platform/ui/button_up_hook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace kv::ui {

namespace {

class ButtonUps : public QObject {
 public:
  ButtonUps(QWidget* tree, std::function<bool()> hook) : tree_(tree), hook_(std::move(hook)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease || !watched->isWidgetType()) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != tree_ && !tree_->isAncestorOf(widget)) return false;
    // The same release handed on to a parent; a later one may reuse the address.
    if (event == last_ && target_ && widget != target_ && widget->isAncestorOf(target_)) return false;
    last_ = event;
    target_ = widget;
    return hook_();
  }

 private:
  QWidget* tree_;
  std::function<bool()> hook_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> target_;
};

}  // namespace

std::unique_ptr<QObject> HookButtonUps(QWidget* tree, std::function<bool()> hook) {
  auto filter = std::make_unique<ButtonUps>(tree, std::move(hook));
  // An object's filters go when it does.
  qApp->installEventFilter(filter.get());
  return filter;
}

}  // namespace kv::ui
