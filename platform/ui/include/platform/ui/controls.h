// Controls of dialogs as the suite's dialogs describe them: a kind, a numeric id, a place in
// dialog units, a text and style bits. A control's Qt object name is its id ("1289"), so a
// test finds control 1289 of any window. The helpers read and write any control's text and
// check state whatever widget stands behind it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <QRect>

class QFont;
class QWidget;

namespace kv::ui {

// Ids of the standard buttons, which are also the results of dialogs ended by them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdClose = 8;
inline constexpr int kIdHelp = 9;
// Labels and frames that nothing addresses.
inline constexpr int kIdStatic = -1;

enum class ControlKind {
  Static,    // a label (QLabel)
  Picture,   // an icon or picture label (QLabel)
  Edit,      // a line (QLineEdit) or, with cs::kMultiline, a text box (QPlainTextEdit)
  Button,    // a push button (QPushButton)
  CheckBox,  // QCheckBox
  Radio,     // QRadioButton, exclusive within its group (see cs::kGroup)
  GroupBox,  // a frame with a title (QGroupBox); controls over it stay the dialog's
  ListBox,   // QListWidget
  ComboBox,  // a drop-down list (QComboBox), with cs::kDropDown an editable one
  Progress,  // QProgressBar
  Link,      // a label whose text is a link ("<a>text</a>", or plain text made one)
  ColorPicker,  // the colour button with its palette (CColorPicker, color_picker.h)
  Grid,      // the list dialogs' grid (grid.h)
};

// Style bits of a control.
namespace cs {
inline constexpr unsigned kDefault = 1u << 0;     // push button: the one Enter presses
inline constexpr unsigned kGroup = 1u << 1;       // radio: starts a new group
inline constexpr unsigned kCenter = 1u << 2;      // text centred
inline constexpr unsigned kRight = 1u << 3;       // text right-aligned
inline constexpr unsigned kMultiline = 1u << 4;   // edit: several lines
inline constexpr unsigned kPassword = 1u << 5;    // edit: masked input
inline constexpr unsigned kReadOnly = 1u << 6;    // edit
inline constexpr unsigned kNumber = 1u << 7;      // edit: digits only
inline constexpr unsigned kDropDown = 1u << 8;    // combo: editable
inline constexpr unsigned kSort = 1u << 9;        // list, combo: items kept sorted
inline constexpr unsigned kVScroll = 1u << 10;    // list, edit: vertical scroll bar
inline constexpr unsigned kHidden = 1u << 11;     // created hidden
inline constexpr unsigned kDisabled = 1u << 12;   // created disabled
inline constexpr unsigned kThreeState = 1u << 13; // check box with a third state
inline constexpr unsigned kSunken = 1u << 14;     // static: sunken frame
inline constexpr unsigned kWantReturn = 1u << 15; // multi-line edit: Enter makes a new line
inline constexpr unsigned kVertical = 1u << 16;   // progress bar: vertical
inline constexpr unsigned kMultiSelect = 1u << 17;// list: several items selectable
}  // namespace cs

// A place in dialog units: x and cx count quarters, y and cy eighths of the font's base
// character cell, as dialog templates give them.
struct DluRect {
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
};

struct ControlSpec {
  ControlKind kind = ControlKind::Static;
  int id = kIdStatic;
  DluRect rect;
  std::string text{};  // UTF-8
  unsigned style = 0;
};

struct DialogTemplate {
  int id = 0;              // resource id of the dialog (100 for an about box)
  std::string caption;     // UTF-8
  int cx = 0;              // client size in dialog units
  int cy = 0;
  std::vector<ControlSpec> controls;  // in tab and stacking order
};

// Dialog units to pixels for a font: the base cell is the average width of the Latin
// letters and the font's height.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int dlu) const;
  int Y(int dlu) const;
  QRect ToPixels(const DluRect& r) const;
  int BaseX() const { return baseX_; }
  int BaseY() const { return baseY_; }

 private:
  int baseX_ = 6;
  int baseY_ = 13;
};

// The numeric id of a control (its object name), kIdStatic when it has none.
int ControlId(const QWidget* widget);
void SetControlId(QWidget* widget, int id);
// The control with the id among the descendants of root; null when there is none.
QWidget* FindControl(const QWidget* root, int id);
// The control a widget belongs to: itself or the nearest ancestor with an id below root
// (the line edit inside a combo box belongs to the combo box). Null when none.
QWidget* ControlOf(QWidget* widget, const QWidget* root);

// Makes the widget for a control spec with parent `parent`, not yet placed.
QWidget* CreateControl(const ControlSpec& spec, QWidget* parent);
// The kind a widget made by CreateControl stands for (Static for other widgets).
ControlKind KindOf(const QWidget* widget);

// The text of any control (UTF-8): a label's, a button's, an edit's (lines joined with
// "\r\n"), a combo box's edit field or selected item, a list box's selected item, a
// window's title. Setting it takes "\r\n" or "\n" for line breaks.
std::string ControlText(const QWidget* widget);
void SetControlText(QWidget* widget, std::string_view utf8);
// Check state of a check box or radio button: 0 clear, 1 checked, 2 indeterminate; other
// widgets answer 0 and ignore the setter.
int ControlCheck(const QWidget* widget);
void SetControlCheck(QWidget* widget, int state);

}  // namespace kv::ui
