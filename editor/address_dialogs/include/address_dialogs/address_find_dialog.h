// The address find dialog "地址查找" (dialog 270): the address text the view's address
// search looks for, in edit 1025. "查找" (OK) and Enter keep it in g_addressSearchText;
// "取消" and Escape leave g_addressSearchText as it was.
#pragma once
#include <string>

#include "platform/ui/dialog.h"

namespace kv {

inline constexpr int kDlgAddressFind = 270;

// The text last accepted, as typed (UTF-8).
extern std::string g_addressSearchText;

class AddressFindDialog : public kv::ui::Dialog {
 public:
  static constexpr int kIdText = 1025;
  AddressFindDialog();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace kv
