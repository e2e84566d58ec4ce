// The dialog base: controls from the template, command and key routing, modal result,
// data exchange and the helpers that address controls by id.
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_text.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <climits>

#include "platform/dialog_service.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/keys.h"
#include "platform/ui/timers.h"

namespace kv::ui {

namespace {

// Set on controls that keep Enter for themselves. RouteKey reads it from the control that
// ControlOf finds for the focused widget, and then leaves the key alone.
const char* const kWantReturnProperty = "kvWantReturn";

}  // namespace

// No control is made here: the template is stored until Build runs, from DoModal or Create. Keys
// that keys_ passes on arrive at RouteKey with the widget they were meant for.
Dialog::Dialog(DialogTemplate dialogTemplate, QWidget* parent)
    : QDialog(parent),
      template_(std::move(dialogTemplate)),
      units_(font()),
      keys_(this, [this](QWidget* target, const QKeyEvent& key) {
        return RouteKey(target, VirtualKeyOf(key), KeyModifiersOf(key));
      }) {
  setWindowTitle(ToQString(template_.caption));
  // Installed on the application, so eventFilter sees the focus events of other dialogs' widgets
  // too and has to sort out its own.
  qApp->installEventFilter(this);
}

Dialog::~Dialog() {
  qApp->removeEventFilter(this);
  // The timer callbacks hold a plain pointer to this dialog, so they must be gone before the
  // object is.
  Timers().KillAll(this);
}

std::string Dialog::Caption() const { return windowTitle().toStdString(); }
void Dialog::SetCaption(std::string_view utf8) { setWindowTitle(ToQString(utf8)); }

// ---------------------------------------------------------------------------------------
// Making the controls

void Dialog::Build() {
  // A dialog that is run or created again keeps its controls and what they contain; OnInitDialog
  // is what refreshes them.
  if (built_) return;
  built_ = true;
  if (template_.cx > 0 && template_.cy > 0) setFixedSize(units_.X(template_.cx), units_.Y(template_.cy));
  for (const ControlSpec& spec : template_.controls) AddControl(spec);
}

QWidget* Dialog::AddControl(const ControlSpec& spec) {
  QWidget* control = CreateControl(spec, this);
  QRect place = units_.ToPixels(spec.rect);
  // A drop-down list's height is that of its opened list; closed it has its own.
  if (spec.kind == ControlKind::ComboBox) place.setHeight(std::min(place.height(), control->sizeHint().height()));
  control->setGeometry(place);
  Wire(control, spec);
  return control;
}

// The dialog becomes the Qt parent and so deletes the widget. Wire is not called, so apart from
// focus changes the caller must connect the widget's signals itself.
void Dialog::AddCustomControl(int id, QWidget* widget, DluRect rect, unsigned style) {
  widget->setParent(this);
  SetControlId(widget, id);
  if (style & cs::kWantReturn) widget->setProperty(kWantReturnProperty, true);
  widget->setGeometry(units_.ToPixels(rect));
  // A radio added after this widget starts a new group, just as it does after any other control
  // that is not a radio.
  lastWasRadio_ = false;
}

void Dialog::Wire(QWidget* control, const ControlSpec& spec) {
  const int id = spec.id;
  const bool radio = spec.kind == ControlKind::Radio;
  if (radio) {
    // Radios wired one after another share a group until one carries kGroup or another kind of
    // control comes between. For radio 10, radio 11, an edit and radio 12, the first two exclude
    // each other and 12 opens its own group.
    if (openGroup_ == nullptr || !lastWasRadio_ || (spec.style & cs::kGroup)) {
      openGroup_ = new QButtonGroup(this);
      openGroup_->setExclusive(true);
    }
    openGroup_->addButton(static_cast<QRadioButton*>(control));
    // A radio with the static id still takes part in the exclusion, but GroupOf cannot find it.
    if (id != kIdStatic) radioGroups_[id] = openGroup_;
  }
  lastWasRadio_ = radio;
  if (spec.kind == ControlKind::Button && (spec.style & cs::kDefault)) defaultButton_ = id;
  if (spec.kind == ControlKind::Edit && (spec.style & cs::kWantReturn)) control->setProperty(kWantReturnProperty, true);
  // Controls with the static id send no commands. The test stands after the radio code so that
  // such radios are still grouped.
  if (id == kIdStatic) return;

  if (auto* grid = dynamic_cast<Grid*>(control)) {
    grid->OnEvent([this, id](Grid::Event event) {
      switch (event) {
        case Grid::Event::Click: SendCommand(id, Notify::Clicked); break;
        case Grid::Event::DblClick: SendCommand(id, Notify::DblClick); break;
        case Grid::Event::LeaveCell: SendCommand(id, Notify::LeaveCell); break;
        case Grid::Event::Scroll: SendCommand(id, Notify::Scroll); break;
        case Grid::Event::ComboChosen: SendCommand(id, Notify::Changed); break;
      }
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QObject::connect(button, &QAbstractButton::clicked, this, [this, id] { SendCommand(id, Notify::Clicked); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // textChanged also fires when code sets a different text, and quiet_ is not consulted for
    // edits. A handler that writes to its own edit is therefore entered again until the text stops
    // changing.
    QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { SendCommand(id, Notify::Changed); });
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) {
    QObject::connect(box, &QPlainTextEdit::textChanged, this, [this, id] { SendCommand(id, Notify::Changed); });
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // activated comes from the user's choice and not from setCurrentIndex, so it needs no quiet_
    // test. editTextChanged can also follow from filling or selecting in code, so it does.
    QObject::connect(combo, &QComboBox::activated, this, [this, id] { SendCommand(id, Notify::SelChange); });
    QObject::connect(combo, &QComboBox::editTextChanged, this, [this, id] {
      if (quiet_ == 0) SendCommand(id, Notify::Changed);
    });
  } else if (auto* list = qobject_cast<QListWidget*>(control)) {
    // The current row also changes when code inserts, deletes or selects entries. The list helpers
    // raise quiet_ meanwhile, so that handlers hear of the user's changes.
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this, id] {
      if (quiet_ == 0) SendCommand(id, Notify::SelChange);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this, id] { SendCommand(id, Notify::DblClick); });
  } else if (auto* label = qobject_cast<QLabel*>(control); label && spec.kind == ControlKind::Link) {
    QObject::connect(label, &QLabel::linkActivated, this, [this, id] { SendCommand(id, Notify::LinkClicked); });
  }
}

// ---------------------------------------------------------------------------------------
// Modal and modeless life

int Dialog::DoModal() {
  // -1 means that the dialog is already running and that nothing was touched.
  if (loop_.IsRunning()) return -1;
  Build();
  // Both must be reset before OnInitDialog, which may itself call EndDialog and set them.
  ended_ = false;
  result_ = 0;
  focusFirstOnShow_ = OnInitDialog();
  // Ended during initialisation: the loop was not running then, so EndDialog could not stop it.
  // Entering it now would wait on a dialog that is already finished.
  if (ended_) return result_;
  QPointer<Dialog> self(this);
  const int result = loop_.RunModal(this);
  if (!self) return 0;  // destroyed inside its own loop
  focusFirstOnShow_ = false;
  // A loop that stopped for any reason other than EndDialog yields 0, whatever RunModal returned.
  return loop_.LastEnding() == ModalLoop::Ending::Ended ? result : 0;
}

bool Dialog::Create() {
  if (loop_.IsRunning()) return false;
  Build();
  ended_ = false;
  // Create leaves the dialog hidden. The answer of OnInitDialog is kept until showEvent, since
  // focus is placed there.
  focusFirstOnShow_ = OnInitDialog();
  return true;
}

// Serves modal and modeless dialogs alike: it records the result and hides the window, and ends
// the loop if one is running. The object is not deleted, so its members can still be read
// afterwards.
void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  setResult(result);
  hide();
  if (loop_.IsRunning()) loop_.End(result);
}

// Returning true lets showEvent focus the first control that can take it. An override that places
// the focus itself returns false.
bool Dialog::OnInitDialog() {
  ToControls();
  return true;
}

void Dialog::OnOK() {
  // When FromControls refuses, the dialog stays open with the user's input in place.
  if (UpdateData(true)) EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

// Sent as a command, so a handler registered for kIdCancel comes before OnCancel, just as for the
// button and for Escape.
void Dialog::OnClose() { SendCommand(kIdCancel); }

bool Dialog::PreTranslateKey(int, unsigned) { return false; }

bool Dialog::UpdateData(bool saveAndValidate) {
  if (saveAndValidate) return FromControls();
  ToControls();
  return true;
}

// Shows the message, then moves the focus to the offending control and selects its text for
// retyping. It returns false so that a failed check can end with "return Refuse(...)" and have
// UpdateData report the failure.
bool Dialog::Refuse(int id, std::string_view message) {
  std::string caption = QApplication::applicationDisplayName().toStdString();
  if (caption.empty()) caption = Caption();
  Dialogs().MessageBox(message, caption, mb::kOk | mb::kIconExclamation);
  FocusItem(id);
  if (auto* edit = ItemAs<QLineEdit>(id)) edit->selectAll();
  if (auto* box = ItemAs<QPlainTextEdit>(id)) box->selectAll();
  return false;
}

// ---------------------------------------------------------------------------------------
// Routing

void Dialog::OnNotify(int id, Notify code, std::function<void()> handler) {
  // There is one handler for each pair of id and code: a later one replaces the earlier, and an
  // empty one removes it.
  if (handler)
    commands_[{id, code}] = std::move(handler);
  else
    commands_.erase({id, code});
}

void Dialog::SendCommand(int id, Notify code) { OnCommandMessage(id, code); }

void Dialog::SetDefaultButton(int id) { defaultButton_ = id; }

// True means that a handler was found and run; the handler itself has no way to decline.
bool Dialog::RunHandler(int id, Notify code) {
  auto it = commands_.find({id, code});
  if (it == commands_.end()) return false;
  std::function<void()> handler = it->second;  // may replace itself
  handler();
  return true;
}

// A registered handler comes before the built-in meaning of OK and Cancel. With one set for kIdOk
// and Clicked, OnOK does not run unless that handler calls it.
bool Dialog::OnCommandMessage(int id, Notify code) {
  if (RunHandler(id, code)) return true;
  if (code != Notify::Clicked) return false;
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

bool Dialog::Click(int id) {
  auto* button = ItemAs<QAbstractButton>(id);
  // isVisibleTo asks whether the button would show if the dialog did, so buttons can be clicked
  // before the dialog is on screen, but hidden ones cannot.
  if (button == nullptr || !button->isEnabled() || (isVisible() && !button->isVisible()) ||
      !button->isVisibleTo(this))
    return false;
  // click() emits the clicked signal, which Wire turned into a command, and also toggles check
  // boxes and radios as the mouse would.
  button->click();
  return true;
}

// Returns true when the key is used up and false when the target should get it. The order matters:
// PreTranslateKey may claim any key, then in-grid editors keep Enter and Escape, and last come the
// dialog's own meanings.
bool Dialog::RouteKey(QWidget* target, int virtualKey, unsigned modifiers) {
  if (PreTranslateKey(virtualKey, modifiers)) return true;
  // An edit inside a grid ends there.
  if ((virtualKey == vk::kReturn || virtualKey == vk::kEscape) && Grid::TakesEditKeys(target)) return false;
  if (virtualKey == vk::kReturn && !(modifiers & km::kAlt)) {
    QWidget* control = ControlOf(target, this);
    if (control != nullptr && control->property(kWantReturnProperty).toBool()) return false;
    // Without a default button Enter means OK. A focused push button that has an id takes
    // precedence over both.
    int id = defaultButton_ != 0 ? defaultButton_ : kIdOk;
    if (auto* button = qobject_cast<QPushButton*>(target); button && ControlId(button) != kIdStatic)
      id = ControlId(button);
    QWidget* item = Item(id);
    // A disabled or hidden button swallows Enter without a command. A missing one does not block
    // it, so a dialog without an OK button still reaches OnOK.
    if (item != nullptr && (!item->isEnabled() || !item->isVisibleTo(this))) return true;
    SendCommand(id);
    return true;
  }
  if (virtualKey == vk::kEscape) {
    QWidget* item = Item(kIdCancel);
    // Disabling Cancel also blocks Escape; hiding it does not, unlike the test for Enter above.
    if (item != nullptr && !item->isEnabled()) return true;
    SendCommand(kIdCancel);
    return true;
  }
  return false;
}

// Turns focus changes into SetFocus and KillFocus commands. It just watches: each path returns
// false, so the event goes on to its widget.
bool Dialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::FocusIn && type != QEvent::FocusOut) return false;
  if (!watched->isWidgetType() || watched == this) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // The control's own dialog tells it: a page inside a sheet, not the sheet.
  QWidget* owner = widget->parentWidget();
  while (owner != nullptr && dynamic_cast<Dialog*>(owner) == nullptr) owner = owner->parentWidget();
  if (owner != this) return false;
  const int id = ControlId(widget);
  if (id == kIdStatic) return false;
  if (type == QEvent::FocusIn) {
    SendCommand(id, Notify::SetFocus);
    return false;
  }
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  const bool before = focusLeftWithWindow_;
  // Tells a KillFocus handler that the focus went because the window was deactivated or a popup
  // opened, not because the user moved to another control. The old value is put back afterwards,
  // since a handler may cause further focus changes.
  focusLeftWithWindow_ = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  SendCommand(id, Notify::KillFocus);
  focusLeftWithWindow_ = before;
  return false;
}

void Dialog::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape were routed by the filter; QDialog's own handling is not wanted.
  const int key = event->key();
  if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Accepted so that the key does not travel on to a parent widget.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Dialog::closeEvent(QCloseEvent* event) {
  event->ignore();  // only EndDialog ends a dialog
  OnClose();
}

// Qt's own ways of ending a dialog become commands too, so they pass through the handlers, OnOK
// and OnCancel.
void Dialog::reject() { SendCommand(kIdCancel); }
void Dialog::accept() { SendCommand(kIdOk); }

void Dialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A control asked for through FocusItem before the dialog was visible wins over the first one in
  // tab reach.
  if (pendingFocus_ != kIdStatic) {
    const int id = pendingFocus_;
    pendingFocus_ = kIdStatic;
    FocusItem(id);
  } else if (focusFirstOnShow_) {
    FocusFirst();
  }
  // Cleared so that hiding and showing the dialog again does not move the focus back to the first
  // control.
  focusFirstOnShow_ = false;
}

// children() holds the controls in the order they were added, so this follows the template. Child
// windows, and controls that are disabled, hidden or out of reach of Tab, are passed over.
void Dialog::FocusFirst() {
  for (QObject* child : children()) {
    if (!child->isWidgetType()) continue;
    auto* w = static_cast<QWidget*>(child);
    if (w->isWindow() || !w->isEnabled() || !w->isVisibleTo(this) || !(w->focusPolicy() & Qt::TabFocus)) continue;
    w->setFocus(Qt::TabFocusReason);
    return;
  }
}

// ---------------------------------------------------------------------------------------
// Controls by id

QWidget* Dialog::Item(int id) const { return FindControl(this, id); }

void Dialog::SetItemText(int id, std::string_view text) { SetControlText(Item(id), text); }
std::string Dialog::ItemText(int id) const { return ControlText(Item(id)); }

void Dialog::SetItemInt(int id, long value) { SetItemText(id, std::to_string(value)); }

// Reads leading blanks, one sign and then digits, and ignores what follows: " -12abc" gives -12.
// Without digits, or outside the range of int, the result is 0 and ok is set to false, which tells
// it from a real 0.
long Dialog::ItemInt(int id, bool* ok) const {
  const std::string text = ItemText(id);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  bool digits = false;
  bool fits = true;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    digits = true;
    value = value * 10 + (text[i] - '0');
    // Held at 2147483648, one above INT_MAX, so that a long row of digits cannot overflow. That
    // value itself does not clear fits, because "-2147483648" is valid; without the minus the
    // range test below rejects it.
    if (value > static_cast<long long>(INT_MAX) + 1) fits = false, value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) fits = false;
  const bool good = digits && fits;
  if (ok != nullptr) *ok = good;
  return good ? static_cast<long>(value) : 0;
}

void Dialog::EnableItem(int id, bool enable) {
  if (QWidget* w = Item(id)) w->setEnabled(enable);
}
bool Dialog::IsItemEnabled(int id) const {
  QWidget* w = Item(id);
  return w != nullptr && w->isEnabled();
}
void Dialog::ShowItem(int id, bool show) {
  if (QWidget* w = Item(id)) w->setVisible(show);
}
bool Dialog::IsItemVisible(int id) const {
  QWidget* w = Item(id);
  // Answers for the control's own state, so it is also right while the dialog has not been shown.
  return w != nullptr && w->isVisibleTo(this);
}

void Dialog::CheckItem(int id, int state) { SetControlCheck(Item(id), state); }
int Dialog::ItemCheck(int id) const { return ControlCheck(Item(id)); }

QButtonGroup* Dialog::GroupOf(int radioId) const {
  auto it = radioGroups_.find(radioId);
  return it == radioGroups_.end() ? nullptr : it->second;
}

// Checks radio id and unchecks the rest of first to last. An id outside that range leaves all of
// them unchecked.
void Dialog::CheckRadioButton(int first, int last, int id) {
  std::vector<QButtonGroup*> groups;
  for (int r = first; r <= last; ++r)
    if (QButtonGroup* g = GroupOf(r)) {
      // Radios that share a group meet it once each. After the first the group is no longer
      // exclusive, so it is stored a single time and then restored.
      if (g->exclusive()) groups.push_back(g);
      g->setExclusive(false);  // an exclusive group would keep its checked radio
    }
  for (int r = first; r <= last; ++r)
    if (auto* radio = ItemAs<QRadioButton>(r)) radio->setChecked(r == id);
  for (QButtonGroup* g : groups) g->setExclusive(true);
}

int Dialog::CheckedRadioButton(int first, int last) const {
  for (int r = first; r <= last; ++r)
    if (auto* radio = ItemAs<QRadioButton>(r); radio && radio->isChecked()) return r;
  // 0 stands for no checked radio in the range.
  return 0;
}

void Dialog::FocusItem(int id) {
  QWidget* w = Item(id);
  if (w == nullptr) return;
  // A hidden dialog cannot take the focus yet, so the id waits for showEvent. A later call before
  // that replaces it.
  if (!isVisible()) {
    pendingFocus_ = id;
    return;
  }
  w->setFocus(Qt::OtherFocusReason);
}

int Dialog::FocusedItem() const {
  // Before the dialog is shown, the control waiting for the focus counts as the focused one.
  if (!isVisible() && pendingFocus_ != kIdStatic) return pendingFocus_;
  QWidget* control = ControlOf(focusWidget(), this);
  return control ? ControlId(control) : kIdStatic;
}

void Dialog::LimitItemText(int id, int characters) {
  // Zero or less lifts the limit by going back to QLineEdit's default of 32767.
  if (auto* edit = ItemAs<QLineEdit>(id)) edit->setMaxLength(characters > 0 ? characters : 32767);
}

void Dialog::SetItemTextColor(int id, kv::draw::Color color) {
  QWidget* w = Item(id);
  if (w == nullptr) return;
  QPalette palette = w->palette();
  const QColor c(kv::draw::RedOf(color), kv::draw::GreenOf(color), kv::draw::BlueOf(color));
  // Different kinds of control draw their text with different palette roles, so all three are set.
  palette.setColor(QPalette::WindowText, c);
  palette.setColor(QPalette::Text, c);
  palette.setColor(QPalette::ButtonText, c);
  w->setPalette(palette);
}

int Dialog::AddItemString(int id, std::string_view text) {
  // quiet_ is a counter, not a flag, so helpers can nest. While it is above zero, Wire's list
  // SelChange and combo Changed commands are held back.
  ++quiet_;
  int index = -1;
  if (auto* list = ItemAs<QListWidget>(id)) {
    auto* item = new QListWidgetItem(ToQString(text));
    list->addItem(item);
    // Asked of the list after adding, since a sorted list may put the entry somewhere other than
    // the end.
    index = list->row(item);
  } else if (auto* combo = ItemAs<QComboBox>(id)) {
    combo->addItem(ToQString(text));
    index = combo->count() - 1;
  }
  --quiet_;
  return index;
}

int Dialog::InsertItemString(int id, int index, std::string_view text) {
  ++quiet_;
  int at = -1;
  if (auto* list = ItemAs<QListWidget>(id)) {
    // An index out of range appends: -1 or 7 in a list of 3 entries both give 3, and that position
    // is returned.
    at = index < 0 || index > list->count() ? list->count() : index;
    list->insertItem(at, ToQString(text));
  } else if (auto* combo = ItemAs<QComboBox>(id)) {
    at = index < 0 || index > combo->count() ? combo->count() : index;
    combo->insertItem(at, ToQString(text));
  }
  --quiet_;
  return at;
}

void Dialog::DeleteItemString(int id, int index) {
  ++quiet_;
  if (auto* list = ItemAs<QListWidget>(id)) {
    // takeItem hands the entry over to the caller, so it has to be deleted here.
    if (index >= 0 && index < list->count()) delete list->takeItem(index);
  } else if (auto* combo = ItemAs<QComboBox>(id)) {
    if (index >= 0 && index < combo->count()) combo->removeItem(index);
  }
  --quiet_;
}

void Dialog::ResetItemContent(int id) {
  ++quiet_;
  if (auto* list = ItemAs<QListWidget>(id)) list->clear();
  if (auto* combo = ItemAs<QComboBox>(id)) combo->clear();
  --quiet_;
}

int Dialog::ItemCount(int id) const {
  if (auto* list = ItemAs<QListWidget>(id)) return list->count();
  if (auto* combo = ItemAs<QComboBox>(id)) return combo->count();
  return 0;
}

std::string Dialog::ItemString(int id, int index) const {
  if (auto* list = ItemAs<QListWidget>(id)) {
    if (QListWidgetItem* item = list->item(index)) return item->text().toStdString();
  } else if (auto* combo = ItemAs<QComboBox>(id)) {
    if (index >= 0 && index < combo->count()) return combo->itemText(index).toStdString();
  }
  return {};
}

void Dialog::SetItemSel(int id, int index) {
  ++quiet_;
  if (auto* list = ItemAs<QListWidget>(id)) {
    // An index out of range means no selection. The current row and the highlight are separate in
    // a list, so both are cleared.
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
    if (index < 0 || index >= list->count()) list->clearSelection();
  } else if (auto* combo = ItemAs<QComboBox>(id)) {
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  }
  --quiet_;
}

int Dialog::ItemSel(int id) const {
  if (auto* list = ItemAs<QListWidget>(id)) return list->currentRow();
  if (auto* combo = ItemAs<QComboBox>(id)) return combo->currentIndex();
  return -1;
}

void Dialog::SetItemColor(int id, kv::draw::Color color) {
  if (auto* picker = ItemAs<CColorPicker>(id)) picker->SetColor(color);
}
kv::draw::Color Dialog::ItemColor(int id) const {
  auto* picker = ItemAs<CColorPicker>(id);
  return picker ? picker->GetColor() : 0;
}

void Dialog::SetItemRange(int id, int low, int high) {
  if (auto* bar = ItemAs<QProgressBar>(id)) bar->setRange(low, high);
}
void Dialog::SetItemPos(int id, int pos) {
  // QProgressBar ignores a value outside its range, so it is clamped: 130 on a bar from 0 to 100
  // shows 100. The range should therefore be set before the position.
  if (auto* bar = ItemAs<QProgressBar>(id)) bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
}
int Dialog::ItemPos(int id) const {
  auto* bar = ItemAs<QProgressBar>(id);
  return bar ? bar->value() : 0;
}

// ---------------------------------------------------------------------------------------
// Timers

void Dialog::SetTimer(int id, int intervalMs) {
  // The timer is registered under this dialog and the id, so two dialogs can use the same number.
  // The destructor removes those that are left.
  Timers().Set(this, id, intervalMs, [this, id] { OnTimer(id); });
}
void Dialog::KillTimer(int id) { Timers().Kill(this, id); }

}  // namespace kv::ui
