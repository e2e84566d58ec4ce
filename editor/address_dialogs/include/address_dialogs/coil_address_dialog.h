// The coil address of a multi-function key's action (dialog 588): edit 1025 with the
// address, label 1299 naming the action's address, button 1296 opening the address keypad
// on the action's slot, OK and Cancel. The key's page sets g_multiFunctionActionIndex to the
// action, g_addressSlotIndex to its slot and g_expectedAddressKind to a bit, and runs it;
// OK takes the address into the slot through the entry check.
#pragma once
#include "platform/ui/dialog.h"

namespace kv {

inline constexpr int kDlgCoilAddress = 588;

// The action of MultiFunctionActions being edited.
extern int g_multiFunctionActionIndex;

class CoilAddressDialog : public kv::ui::Dialog {
 public:
  enum Id { kIdAddress = 1025, kIdLabel = 1299, kIdKeypad = 1296 };
  CoilAddressDialog();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnKeypad();
};

}  // namespace kv
