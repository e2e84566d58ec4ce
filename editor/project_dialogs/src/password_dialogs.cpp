// The project password dialogs.
#include "project/password_dialogs.h"

#include <QLineEdit>

#include "common/gbk.h"
#include "platform/dialog_service.h"
#include "project/project_lock.h"
#include "project/record_places.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdCancel;
using kv::ui::kIdOk;
using kv::ui::kIdStatic;
namespace cs = kv::ui::cs;

// Shared by the protect, confirm and open dialogs, which show it when OK is pressed on an empty
// field and then stay open.
constexpr const char* kEnterPassword = "请输入密码!";

void Warn(std::string_view text) { Dialogs().MessageBox(text, "提示", mb::kOk | mb::kIconExclamation); }

// The password field with its whole text selected and the focus.
void SelectField(kv::ui::Dialog& dialog) {
  dialog.FocusItem(kIdPasswordEdit);
  if (auto* edit = dialog.ItemAs<QLineEdit>(kIdPasswordEdit)) edit->selectAll();
}

kv::ui::DialogTemplate ProtectTemplate() {
  return {kDlgProtectFile, "保护文件", 220, 104,
          {
              {ControlKind::CheckBox, kIdUsePassword, {10, 8, 120, 10}, "使用密码保护文件"},
              {ControlKind::Static, kIdStatic, {10, 26, 30, 10}, "密码:"},
              {ControlKind::Edit, kIdPasswordEdit, {42, 24, 168, 13}, "", cs::kPassword},
              {ControlKind::Picture, kIdLockIcon, {10, 46, 20, 20}, ""},
              {ControlKind::Static, kIdStatic, {36, 46, 174, 28},
               "设置密码后，该文件需要密码才能打开，请牢记您的密码;密码区分大小写"},
              {ControlKind::Button, kIdOk, {104, 82, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {160, 82, 50, 14}, "取消"},
          }};
}

kv::ui::DialogTemplate ConfirmTemplate() {
  return {kDlgConfirmPassword, "确认密码", 200, 62,
          {
              {ControlKind::Static, kIdStatic, {10, 10, 180, 10}, "再一次输入密码"},
              {ControlKind::Edit, kIdPasswordEdit, {10, 22, 180, 13}, "", cs::kPassword},
              {ControlKind::Button, kIdOk, {84, 42, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {140, 42, 50, 14}, "取消"},
          }};
}

kv::ui::DialogTemplate OpenTemplate() {
  return {kDlgOpenPassword, "密码", 200, 66,
          {
              {ControlKind::Static, kIdProtectedNote, {10, 8, 180, 10}, "该文件有密码保护！"},
              {ControlKind::Static, kIdStatic, {10, 26, 30, 10}, "密码:"},
              {ControlKind::Edit, kIdPasswordEdit, {42, 24, 148, 13}, "", cs::kPassword},
              {ControlKind::Button, kIdOk, {84, 46, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {140, 46, 50, 14}, "取消"},
          }};
}

}  // namespace

// The lock text is kept as the hint text of the document's border unit named Lock2. With no
// document the result is empty, which ProtectFileDialog shows as an unticked box.
std::string LockPlace::DocumentLock() const {
  return document != nullptr ? HintText(FindBorderUnit(*document, u"Lock2")) : std::string();
}

// Writes the same lock text to two places that are optional independently of each other. A null
// document or an absent Lock2 unit skips the first, and the project's own copy is still updated if
// there is one.
void LockPlace::Store(const std::string& lock) const {
  if (vx::VxUnit* unit = document != nullptr ? FindBorderUnit(*document, u"Lock2") : nullptr)
    SetHintText(*unit, lock);
  if (projectLock != nullptr) *projectLock = lock;
}

ProtectFileDialog::ProtectFileDialog(LockPlace place, QWidget* parent)
    : Dialog(ProtectTemplate(), parent), place_(std::move(place)) {
  OnCommand(kIdUsePassword, [this] { OnUsePassword(); });
}

// The field starts disabled whatever the lock says, and a click on the check box enables it. The
// box is ticked when the lock text begins with '1'; the test for empty must come first because
// lock[0] is read after it.
bool ProtectFileDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  EnableItem(kIdPasswordEdit, false);
  const std::string lock = place_.DocumentLock();
  CheckItem(kIdUsePassword, !lock.empty() && lock[0] == '1' ? 1 : 0);
  return true;
}

// Unticking also empties the field, so ticking again starts from a blank password instead of the
// abandoned one.
void ProtectFileDialog::OnUsePassword() {
  const bool on = ItemCheck(kIdUsePassword) != 0;
  if (!on) SetItemText(kIdPasswordEdit, "");
  EnableItem(kIdPasswordEdit, on);
}

void ProtectFileDialog::OnOK() {
  if (ItemCheck(kIdUsePassword) != 0) {
    // Must be set before the confirm dialog runs, because that dialog compares its own entry with
    // this one through FirstEntry().
    firstEntry_ = ItemText(kIdPasswordEdit);
    if (firstEntry_.empty()) {
      Warn(kEnterPassword);
      return;
    }
    ConfirmPasswordDialog confirm(*this, place_);
    confirm.DoModal();  // it stores the lock text itself when both entries agree
  } else {
    // A lock text of "0" does not begin with '1', so the next OnInitDialog shows the box unticked.
    place_.Store("0");
  }
  if (place_.markModified) place_.markModified();
  EndDialog(kIdOk);
}

ConfirmPasswordDialog::ConfirmPasswordDialog(const ProtectFileDialog& owner, LockPlace place)
    : Dialog(ConfirmTemplate(), nullptr), owner_(owner), place_(std::move(place)) {}

bool ConfirmPasswordDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  FocusItem(kIdPasswordEdit);
  return false;
}

// The two entries are compared as exact UTF-8 strings, so a difference in case counts as a
// mismatch. An empty or differing entry keeps the dialog open and leaves the stored lock alone.
void ConfirmPasswordDialog::OnOK() {
  const std::string second = ItemText(kIdPasswordEdit);
  if (second.empty()) {
    Warn(kEnterPassword);
    return;
  }
  if (second != owner_.FirstEntry()) {
    Warn("密码不一致!");
    SelectField(*this);
    return;
  }
  // The password goes into the lock text as UTF-16. OpenPasswordDialog converts its entry the same
  // way before matching, so the two conversions must stay in step.
  place_.Store(MakeLockText(Utf8ToUtf16(second)));
  EndDialog(kIdOk);
}

OpenPasswordDialog::OpenPasswordDialog(std::string rest, QWidget* parent)
    : Dialog(OpenTemplate(), parent), rest_(std::move(rest)) {}

bool OpenPasswordDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SelectField(*this);
  return false;
}

// Here kIdOk is reached only after PasswordMatches accepts the typed text against rest_. A wrong
// entry is selected again so that typing replaces it.
void OpenPasswordDialog::OnOK() {
  const std::string typed = ItemText(kIdPasswordEdit);
  if (typed.empty()) {
    Warn(kEnterPassword);
    return;
  }
  if (!PasswordMatches(rest_, Utf8ToUtf16(typed))) {
    Warn("密码不正确!");
    SelectField(*this);
    return;
  }
  EndDialog(kIdOk);
}

}  // namespace kv::project
