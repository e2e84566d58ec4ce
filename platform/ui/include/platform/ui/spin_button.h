// The up-down buttons of a dialog beside a number edit (its buddy): each press steps the
// edit's number by one, kept within the range; a text that is no number steps from the
// range's low end. The edit holds the value; the buttons keep none of their own. A dialog
// places one with Dialog::AddCustomControl under the spin's control id.
#pragma once
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace kv::ui {

class SpinButton : public QWidget {
 public:
  explicit SpinButton(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* edit) { buddy_ = edit; }
  QLineEdit* Buddy() const { return buddy_; }
  // Low may exceed high; the range is then taken the other way round.
  void SetRange(int low, int high);
  int Low() const { return low_; }
  int High() const { return high_; }
  // A wrapping spin steps up from its high end to its low end and down from its low end to
  // its high end instead of stopping there.
  void SetWrap(bool wrap) { wrap_ = wrap; }
  // What a press of the upper (+1) or lower (-1) button does.
  void Step(int delta);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QLineEdit> buddy_;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  int low_ = 0;
  int high_ = 100;
  bool wrap_ = false;
};

class Dialog;
struct DluRect;

// Places a spin as control `id` of the dialog, at `place`, for the dialog's edit `buddy`
// with the range low .. high; the spin, owned by the dialog.
SpinButton* AddSpinButton(Dialog& dialog, int id, int buddy, int low, int high, const DluRect& place);

}  // namespace kv::ui
