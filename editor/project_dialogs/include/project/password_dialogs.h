// The project password dialogs: 309 "保护文件" switches the protection on or off and takes
// a new password, 310 "确认密码" asks for it a second time and stores the lock text, 311
// "密码" asks for the password of a protected project while it is opened. The lock text
// and its checks are project/project_lock.h; the dialogs only move texts.
#pragma once
#include <functional>
#include <string>

#include "platform/ui/dialog.h"

namespace vx {
class VxDocument;
}

namespace kv::project {

inline constexpr int kDlgProtectFile = 309;
inline constexpr int kDlgConfirmPassword = 310;
inline constexpr int kDlgOpenPassword = 311;
inline constexpr int kIdPasswordEdit = 1025;
inline constexpr int kIdUsePassword = 1029;
inline constexpr int kIdProtectedNote = 1027;
inline constexpr int kIdLockIcon = 563;

// Where the dialogs keep the lock text: the Hint of the first "Lock2" of sheet 0 of the
// open document (when there is one) and the project tables' copy, which the next save
// writes again. markModified marks the project changed.
struct LockPlace {
  vx::VxDocument* document = nullptr;
  std::string* projectLock = nullptr;
  std::function<void()> markModified;

  // The Hint of the lock unit ("" without one).
  std::string DocumentLock() const;
  // Stores the lock text in the unit (when there is one) and in the tables.
  void Store(const std::string& lock) const;
};

// Dialog 309.
class ProtectFileDialog : public kv::ui::Dialog {
 public:
  explicit ProtectFileDialog(LockPlace place, QWidget* parent = nullptr);
  // The first entry of the new password, while its confirmation runs.
  const std::string& FirstEntry() const { return firstEntry_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnUsePassword();

  LockPlace place_;
  std::string firstEntry_;  // UTF-8, as typed
};

// Dialog 310, run by the protect dialog that owns it.
class ConfirmPasswordDialog : public kv::ui::Dialog {
 public:
  ConfirmPasswordDialog(const ProtectFileDialog& owner, LockPlace place);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  const ProtectFileDialog& owner_;
  LockPlace place_;
};

// Dialog 311: OK only for the password that the lock's rest (the lock text after its "1")
// accepts; Cancel otherwise. The number of tries is not limited.
class OpenPasswordDialog : public kv::ui::Dialog {
 public:
  explicit OpenPasswordDialog(std::string rest, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::string rest_;
};

}  // namespace kv::project
