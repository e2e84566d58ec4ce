// Control widgets made from their specs, found by id, and read and written alike.
#include "platform/ui/controls.h"
#include "platform/ui/color_picker.h"
#include "platform/ui/grid.h"
#include "platform/ui/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextDocumentFragment>

namespace kv::ui {

namespace {

// Dynamic property that holds the ControlKind. The Qt class alone cannot tell kinds apart, as
// Static, Picture and Link are all QLabel.
const char* const kKindProperty = "kvControlKind";

// Centre wins when both bits are set; neither means left.
Qt::Alignment AlignmentOf(unsigned style) {
  if (style & cs::kCenter) return Qt::AlignHCenter;
  if (style & cs::kRight) return Qt::AlignRight;
  return Qt::AlignLeft;
}

// Text that already has an anchor is taken as markup. Other text is escaped and wrapped whole, so
// "A & B" becomes a single link that still reads A & B.
QString LinkText(const QString& text) {
  if (text.contains(QStringLiteral("<a"))) return text;
  return QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped());
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The base width is the average of the 52 letters, rounded to the nearest pixel: a sum of 338
  // gives 338 / 26 = 13, then (13 + 1) / 2 = 7. Both bases are at least 1, so sizes do not
  // collapse to zero.
  const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  baseX_ = std::max(1, (letters / 26 + 1) / 2);
  baseY_ = std::max(1, metrics.height());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, with half the divisor added to round. With bases 7 and 15, 10 units are 72 / 4 = 18
// pixels across and 154 / 8 = 19 down.
int DialogUnits::X(int dlu) const { return (dlu * baseX_ + 2) / 4; }
int DialogUnits::Y(int dlu) const { return (dlu * baseY_ + 4) / 8; }
// Position and size are rounded apart, so touching rectangles may end up a pixel off: with base 7,
// X(3) + X(3) is 10 but X(6) is 11.
QRect DialogUnits::ToPixels(const DluRect& r) const { return QRect(X(r.x), Y(r.y), X(r.cx), Y(r.cy)); }

// The id is kept as the decimal object name. A null widget, an empty name or one that is not a
// number counts as kIdStatic.
int ControlId(const QWidget* widget) {
  if (widget == nullptr) return kIdStatic;
  bool ok = false;
  const int id = widget->objectName().toInt(&ok);
  return ok ? id : kIdStatic;
}

void SetControlId(QWidget* widget, int id) {
  // Static controls get no name, in keeping with FindControl, which refuses their id.
  widget->setObjectName(id == kIdStatic ? QString() : QString::number(id));
}

QWidget* FindControl(const QWidget* root, int id) {
  if (root == nullptr || id == kIdStatic) return nullptr;
  // Searches all levels below root, but not root itself.
  return root->findChild<QWidget*>(QString::number(id));
}

// Climbs from an inner widget, such as the line edit inside an editable combo box, to the nearest
// one with an id. It stops before root, so a root with an id of its own is not returned.
QWidget* ControlOf(QWidget* widget, const QWidget* root) {
  for (QWidget* w = widget; w != nullptr && w != root; w = w->parentWidget())
    if (ControlId(w) != kIdStatic) return w;
  return nullptr;
}

// Builds the Qt widget for the kind, then gives it its id, kind and state in one place for all
// kinds. The parent owns the result; position, size and list items are left to the caller.
QWidget* CreateControl(const ControlSpec& spec, QWidget* parent) {
  const QString text = ToQString(spec.text);
  const unsigned st = spec.style;
  QWidget* w = nullptr;
  switch (spec.kind) {
    case ControlKind::Static:
    case ControlKind::Picture: {
      auto* label = new QLabel(text, parent);
      label->setAlignment(AlignmentOf(st) | Qt::AlignTop);
      label->setWordWrap(true);
      // Keeps Qt from guessing that text with angle brackets is markup.
      label->setTextFormat(Qt::PlainText);
      if (st & cs::kSunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w = label;
      break;
    }
    case ControlKind::Link: {
      auto* label = new QLabel(LinkText(text), parent);
      label->setTextFormat(Qt::RichText);
      label->setAlignment(AlignmentOf(st) | Qt::AlignTop);
      label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
      // The label then emits linkActivated instead of opening the target itself.
      label->setOpenExternalLinks(false);
      label->setFocusPolicy(Qt::StrongFocus);
      w = label;
      break;
    }
    case ControlKind::Edit:
      if (st & cs::kMultiline) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setPlainText(text);
        edit->setReadOnly(st & cs::kReadOnly);
        // Tab moves on to the next control instead of being typed into the text.
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy((st & cs::kVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        w = edit;
      } else {
        auto* edit = new QLineEdit(text, parent);
        edit->setAlignment(AlignmentOf(st));
        edit->setReadOnly(st & cs::kReadOnly);
        if (st & cs::kPassword) edit->setEchoMode(QLineEdit::Password);
        // The validator limits what the user types, and lets the field be empty. Text set from
        // code is not held back by it.
        if (st & cs::kNumber)
          edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        w = edit;
      }
      break;
    case ControlKind::Button: {
      auto* button = new QPushButton(text, parent);
      button->setAutoDefault(false);  // Enter is routed by the dialog, not by Qt
      button->setDefault(false);
      w = button;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(text, parent);
      box->setTristate(st & cs::kThreeState);
      w = box;
      break;
    }
    case ControlKind::Radio: {
      auto* radio = new QRadioButton(text, parent);
      radio->setAutoExclusive(false);  // the dialog groups radios itself
      w = radio;
      break;
    }
    case ControlKind::GroupBox: w = new QGroupBox(text, parent); break;
    case ControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setSortingEnabled(st & cs::kSort);
      list->setSelectionMode((st & cs::kMultiSelect) ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
      list->setVerticalScrollBarPolicy((st & cs::kVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      w = list;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(st & cs::kDropDown);
      // Enter in the edit field would otherwise add the typed text to the list.
      if (st & cs::kDropDown) combo->setInsertPolicy(QComboBox::NoInsert);
      // Only an editable combo can show text that is not among its items, and it has none yet.
      if (!text.isEmpty() && (st & cs::kDropDown)) combo->setEditText(text);
      w = combo;
      break;
    }
    case ControlKind::ColorPicker: w = new CColorPicker(parent); break;
    case ControlKind::Grid: w = new Grid(parent); break;
    case ControlKind::Progress: {
      auto* bar = new QProgressBar(parent);
      bar->setRange(0, 100);
      bar->setValue(0);
      bar->setTextVisible(false);
      if (st & cs::kVertical) bar->setOrientation(Qt::Vertical);
      w = bar;
      break;
    }
  }
  // Every kind has to set w in the switch, as the lines from here on use it unchecked.
  SetControlId(w, spec.id);
  w->setProperty(kKindProperty, static_cast<int>(spec.kind));
  if (st & cs::kDisabled) w->setEnabled(false);
  // Hidden explicitly, so the control stays hidden when its parent is shown; the others appear
  // along with the parent.
  if (st & cs::kHidden) w->setVisible(false);
  return w;
}

ControlKind KindOf(const QWidget* widget) {
  const QVariant v = widget ? widget->property(kKindProperty) : QVariant();
  // Widgets not made by CreateControl lack the property and count as Static, as does null.
  return v.isValid() ? static_cast<ControlKind>(v.toInt()) : ControlKind::Static;
}

std::string ControlText(const QWidget* widget) {
  QString text;
  if (widget == nullptr) return {};
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    // A link's label holds markup, so the tags are stripped and the caller gets the visible words.
    text = KindOf(widget) == ControlKind::Link ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                               : label->text();
  } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    text = edit->text();
  } else if (auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
    text = box->toPlainText();
    // Line ends leave as CR LF and SetControlText turns them back, so text survives a round trip.
    text.replace('\n', QStringLiteral("\r\n"));
  } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    text = button->text();
  } else if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
    text = group->title();
  } else if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
    text = combo->currentText();
  } else if (auto* list = qobject_cast<const QListWidget*>(widget)) {
    // A list reads as its current item, and as empty text when it has none.
    if (list->currentItem() != nullptr) text = list->currentItem()->text();
  } else {
    text = widget->windowTitle();
  }
  return text.toStdString();
}

void SetControlText(QWidget* widget, std::string_view utf8) {
  if (widget == nullptr) return;
  QString text = ToQString(utf8);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // The kind decides whether the text is wrapped as a link again; a plain label takes it as it
    // is.
    label->setText(KindOf(widget) == ControlKind::Link ? LinkText(text) : text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(text);
  } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // A fixed list can only select an existing item. When the text is not found, findText gives -1
    // and the selection is cleared.
    if (combo->isEditable())
      combo->setEditText(text);
    else
      combo->setCurrentIndex(combo->findText(text));
  } else {
    widget->setWindowTitle(text);
  }
}

// Returns 1 for checked, 2 for the third state and 0 for unchecked. Widgets that are neither check
// box nor radio give 0 too, null included.
int ControlCheck(const QWidget* widget) {
  if (auto* box = qobject_cast<const QCheckBox*>(widget)) {
    switch (box->checkState()) {
      case Qt::Checked: return 1;
      case Qt::PartiallyChecked: return 2;
      default: return 0;
    }
  }
  if (auto* radio = qobject_cast<const QRadioButton*>(widget)) return radio->isChecked() ? 1 : 0;
  return 0;
}

void SetControlCheck(QWidget* widget, int state) {
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    // State 2 counts only on a three-state box and unchecks any other. Passing PartiallyChecked to
    // a two-state box would make Qt turn it into a three-state one.
    box->setCheckState(state == 1 ? Qt::Checked : state == 2 && box->isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
  } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    // Other radios keep their state, since CreateControl turned Qt's own exclusion off; clearing
    // them is up to the caller.
    radio->setChecked(state != 0);
  }
}

}  // namespace kv::ui
