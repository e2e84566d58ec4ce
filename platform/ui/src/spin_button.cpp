// The up-down buttons beside a number edit.
#include "platform/ui/spin_button.h"

#include "platform/ui/dialog.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <string>

namespace kv::ui {

// Steps the number in a buddy line edit by one with two stacked arrow buttons. Each click reads
// the edit's text afresh, so no current value is kept here and typed changes count. AddSpinButton
// places the control, then gives it its buddy and range; without a buddy a click does nothing.
SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void SpinButton::SetRange(int low, int high) {
  low_ = std::min(low, high);
  high_ = std::max(low, high);
}

void SpinButton::Step(int delta) {
  if (buddy_ == nullptr) return;
  const std::string text = buddy_->text().trimmed().toStdString();
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text that is not wholly a number, such as "12a", becomes low_ without a step. In a range of 0
  // to 10, up from 10 gives 0 when wrapping, else 10; down from 25 gives 10.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) value = low_;
  else if (wrap_ && value == high_ && delta > 0) value = low_;
  else if (wrap_ && value == low_ && delta < 0) value = high_;
  else value = std::clamp<long>(value + delta, low_, high_);
  buddy_->setText(QString::number(value));
}

void SpinButton::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

SpinButton* AddSpinButton(Dialog& dialog, int id, int buddy, int low, int high, const DluRect& place) {
  auto* spin = new SpinButton();
  dialog.AddCustomControl(id, spin, place);
  spin->SetBuddy(dialog.ItemAs<QLineEdit>(buddy));
  spin->SetRange(low, high);
  return spin;
}

}  // namespace kv::ui
