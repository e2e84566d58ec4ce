// The dialogs of a multi-function key's actions that the action page opens for the action
// of MultiFunctionActions at g_multiFunctionActionIndex: the screen number of a screen jump
// (dialog 589 "画面号") and the word, data type and value of a set-data or user-input action
// (dialog 590). Each writes the record only when it ends with OK.
#pragma once
#include "platform/ui/dialog.h"

namespace kv::pages {

// The jump text of a mode and screen: "至起始画面", "至前幅画面" or "至<n>号画面".
std::string JumpText(int mode, int screen);

class ScreenNumberDialog : public ui::Dialog {
 public:
  enum Id { kIdStart = 1145, kIdPrevious = 1017, kIdNumbered = 1018, kIdScreens = 1020 };
  ScreenNumberDialog();

 protected:
  bool OnInitDialog() override;
  // With a numbered jump and no screen chosen (a stored number past the project's screens)
  // the dialog stays open.
  void OnOK() override;

 private:
  void OnMode(int mode);
  int mode_ = 2;
};

// The seven data types, in the order of their codes.
inline constexpr const char* kNumericTypeNames[] = {"16位正整数", "32位正整数", "16位整数", "32位整数",
                                                    "16位BCD正整数", "32位BCD正整数", "32位浮点数"};

class UserInputDialog : public ui::Dialog {
 public:
  enum Id { kIdType = 1020, kIdAddress = 1025, kIdKeypad = 1301, kIdValueLabel = 1300, kIdValue = 1015 };
  UserInputDialog();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnKeypad();
  bool CheckSetValue();
};

}  // namespace kv::pages
