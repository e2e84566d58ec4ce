// The dialog base: a dialog made from its template (resource id, caption, size and controls
// in dialog units), its controls addressed by numeric id, commands routed through one table,
// Enter and Escape routed as the system's dialogs route them (overridable), a modal result,
// and thin data exchange: ToControls moves the dialog's values into the controls,
// FromControls moves them back and validates.
//
// Key routing, before the focused control sees the key: PreTranslateKey first (true
// swallows the key); then Enter presses the focused push button, else the default button
// (cs::kDefault), else sends kIdOk; Escape sends kIdCancel. A disabled target button makes
// the key do nothing. A multi-line edit with cs::kWantReturn keeps Enter; an editor inside a
// grid keeps Enter and Escape (Grid::TakesEditKeys).
// Command routing: the handler set for (id, notification), else kIdOk runs OnOK and
// kIdCancel runs OnCancel. The close box runs OnClose, which sends kIdCancel.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <QDialog>

#include "platform/draw/draw_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/key_hook.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal_loop.h"

class QButtonGroup;

namespace kv::ui {

// What a control tells its dialog.
enum class Notify {
  Clicked,      // a button, check box or radio was pressed, a grid cell clicked
  Changed,      // an edit's (or editable combo's) text changed, also when set by the program;
                // a grid cell took a choice of its in-place combo
  SelChange,    // the user chose another item of a list or combo box
  DblClick,     // a list box item or a grid cell was double-clicked
  SetFocus,     // the control got the keyboard focus
  KillFocus,    // the control lost it
  LinkClicked,  // a link control's link was followed
  LeaveCell,    // a grid's current cell is about to move
  Scroll,       // a grid was scrolled
};

class Dialog : public QDialog {
 public:
  explicit Dialog(DialogTemplate dialogTemplate, QWidget* parent = nullptr);
  ~Dialog() override;

  int ResourceId() const { return template_.id; }
  std::string Caption() const;
  void SetCaption(std::string_view utf8);

  // Shows the dialog modally: controls are made (the first time), OnInitDialog runs, the
  // loop runs until EndDialog. Returns EndDialog's result; 0 when the loop ended otherwise
  // (the program quit, the dialog was destroyed); -1 when it already runs.
  int DoModal();
  // Makes the dialog modeless: controls made (the first time) and OnInitDialog run; the
  // caller shows it. False when it runs modally.
  bool Create();
  // Ends the modal loop with the result (also from OnInitDialog: DoModal then returns at
  // once) and hides the dialog.
  void EndDialog(int result);
  // True while the modal loop runs and EndDialog was not yet called.
  bool InModalLoop() const { return loop_.IsRunning() && !ended_; }
  // While a KillFocus notice is handled: true when the control lost the focus with its
  // window (another window such as a message box took it, or the window closed), false
  // when it went to another control.
  bool FocusLeftWithWindow() const { return focusLeftWithWindow_; }

  // Controls.
  QWidget* Item(int id) const;
  template <class T>
  T* ItemAs(int id) const {
    return dynamic_cast<T*>(Item(id));
  }
  // Adds a control now (also after the template's controls were made).
  QWidget* AddControl(const ControlSpec& spec);
  // Places a widget of the caller's as control `id` (the dialog owns it from now on);
  // cs::kWantReturn in `style` keeps Enter for it (a text editor's new line).
  void AddCustomControl(int id, QWidget* widget, DluRect rect, unsigned style = 0);
  const DialogUnits& Units() const { return units_; }

  // Presses a button as the user would; false when it is missing, disabled or hidden.
  bool Click(int id);
  // Routes a command as if the control had sent it (see the routing above).
  void SendCommand(int id, Notify code = Notify::Clicked);
  // The button Enter presses when no push button has the focus (0: kIdOk).
  void SetDefaultButton(int id);

  // Controls by id (UTF-8 texts). Missing ids are ignored and read as empty or 0.
  void SetItemText(int id, std::string_view text);
  std::string ItemText(int id) const;
  void SetItemInt(int id, long value);
  // The decimal number at the start of the text (blanks skipped, a sign allowed); ok is
  // false when there is none or it does not fit.
  long ItemInt(int id, bool* ok = nullptr) const;
  void EnableItem(int id, bool enable = true);
  bool IsItemEnabled(int id) const;
  void ShowItem(int id, bool show = true);
  bool IsItemVisible(int id) const;  // visible when the dialog is shown
  void CheckItem(int id, int state);
  int ItemCheck(int id) const;
  // Checks `id` and clears the other radios from first to last (0 clears them all).
  void CheckRadioButton(int first, int last, int id);
  // The checked radio from first to last, 0 when none is.
  int CheckedRadioButton(int first, int last) const;
  void FocusItem(int id);
  int FocusedItem() const;  // kIdStatic when no control has the focus
  void LimitItemText(int id, int characters);
  void SetItemTextColor(int id, kv::draw::Color color);

  // List and combo boxes: items by index from 0; -1 for no selection or a bad index.
  int AddItemString(int id, std::string_view text);
  int InsertItemString(int id, int index, std::string_view text);
  void DeleteItemString(int id, int index);
  void ResetItemContent(int id);
  int ItemCount(int id) const;
  std::string ItemString(int id, int index) const;
  void SetItemSel(int id, int index);
  int ItemSel(int id) const;

  // Colour pickers (0x00BBGGRR). Setting a colour posts the picker's Clicked command, as
  // a pick does.
  void SetItemColor(int id, kv::draw::Color color);
  kv::draw::Color ItemColor(int id) const;

  // Progress bars.
  void SetItemRange(int id, int low, int high);
  void SetItemPos(int id, int pos);
  int ItemPos(int id) const;

  // The command table.
  void OnCommand(int id, std::function<void()> handler) { OnNotify(id, Notify::Clicked, std::move(handler)); }
  void OnNotify(int id, Notify code, std::function<void()> handler);

  // Messages and timers of the dialog.
  MessageMap& Messages() { return messages_; }
  void SetTimer(int id, int intervalMs);
  void KillTimer(int id);

  // True: FromControls (and the values it validated); false: ToControls.
  bool UpdateData(bool saveAndValidate);

 protected:
  // After the controls are made. Default: ToControls; true gives the focus to the first
  // control that takes it, false when the dialog set the focus itself.
  virtual bool OnInitDialog();
  virtual void ToControls() {}
  // Moves the controls' values into the dialog; false (after Refuse) keeps it open.
  virtual bool FromControls() { return true; }
  // Default: FromControls, then EndDialog(kIdOk).
  virtual void OnOK();
  // Default: EndDialog(kIdCancel).
  virtual void OnCancel();
  // The close box. Default: SendCommand(kIdCancel).
  virtual void OnClose();
  // Keys of the dialog and its controls before anything else sees them; true swallows.
  virtual bool PreTranslateKey(int virtualKey, unsigned modifiers);
  virtual void OnTimer(int id) { (void)id; }
  // The command routing; true when something handled the command.
  virtual bool OnCommandMessage(int id, Notify code);
  // The handler set for the command, when there is one; true when it ran.
  bool RunHandler(int id, Notify code);
  // Tells the user why a value is refused (message box through the dialog service, with
  // the program's name as caption and the exclamation icon), puts the focus on the control
  // with its text selected, and returns false for FromControls to return.
  bool Refuse(int id, std::string_view message);

  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
  void accept() override;

 private:
  void Build();
  void Wire(QWidget* control, const ControlSpec& spec);
  bool RouteKey(QWidget* target, int virtualKey, unsigned modifiers);
  QButtonGroup* GroupOf(int radioId) const;
  void FocusFirst();

  DialogTemplate template_;
  DialogUnits units_;
  bool built_ = false;
  bool ended_ = false;
  int result_ = 0;
  int defaultButton_ = 0;
  int pendingFocus_ = kIdStatic;
  bool focusLeftWithWindow_ = false;
  bool focusFirstOnShow_ = false;
  int quiet_ = 0;  // inside programmatic list changes: no SelChange
  QButtonGroup* openGroup_ = nullptr;  // the group the next radio joins
  bool lastWasRadio_ = false;
  std::map<int, QButtonGroup*> radioGroups_;
  std::map<std::pair<int, Notify>, std::function<void()>> commands_;
  MessageMap messages_;
  ModalLoop loop_;
  KeyHook keys_;
};

}  // namespace kv::ui
