// The dialogs that add pages and edit their settings: 351 a screen (new, or the name and
// colour of the tree's screen or of the active sheet), 447 a window (new, or its name, size,
// placement, title bar, close button, title and colour) and 302 a copy of the page
// selected in the project tree under a new name. New and copied pages go to the end of the
// sheet list. The openers set the mode: g_screenDialogRequest.mode, the frame's
// windowDialogMode (0 new, 1 the frame's windowCursor, 2 the active sheet) and
// g_copyPageKind.
#pragma once
#include <string>

#include "platform/ui/dialog.h"

namespace kv {

class CSmView;

inline constexpr int kDlgScreen = 351;
inline constexpr int kDlgWindow = 447;
inline constexpr int kDlgCopyPage = 302;

inline constexpr int kIdPageName = 1025;
// 351
inline constexpr int kIdScreenSolid = 1017;
inline constexpr int kIdScreenBackColor = 1068;
// 447
inline constexpr int kIdWindowWidth = 1015;
inline constexpr int kIdWindowHeight = 1016;
inline constexpr int kIdWindowWidthSpin = 1134;
inline constexpr int kIdWindowHeightSpin = 1109;
inline constexpr int kIdWindowXSpin = 1110;
inline constexpr int kIdWindowYSpin = 1111;
inline constexpr int kIdWindowCentred = 1017;
inline constexpr int kIdWindowAtPosition = 1018;
inline constexpr int kIdWindowX = 1033;
inline constexpr int kIdWindowY = 1066;
inline constexpr int kIdWindowXLabel = 1036;
inline constexpr int kIdWindowYLabel = 1028;
inline constexpr int kIdWindowTitleBar = 1029;
inline constexpr int kIdWindowCloseButton = 1030;
inline constexpr int kIdWindowTitle = 1064;
inline constexpr int kIdWindowTitleLabel = 1034;
inline constexpr int kIdWindowBackColor = 1055;
// 302
inline constexpr int kIdCopyLabel = 1274;

class AddScreenDialog : public ui::Dialog {
 public:
  explicit AddScreenDialog(CSmView& view);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CSmView& view_;
  int mode_ = 0;
  int32_t shownColor_ = 0;
};

class AddWindowDialog : public ui::Dialog {
 public:
  explicit AddWindowDialog(CSmView& view);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnCentred();
  void OnAtPosition();
  void OnTitleBar();
  // A number of edit `id` from 0 to `limit`; false (said) otherwise.
  bool TakeNumber(int id, int limit, int* value);

  CSmView& view_;
  int mode_ = 0;
  int placement_ = 0;
};

class CopyScreenDialog : public ui::Dialog {
 public:
  explicit CopyScreenDialog(CSmView& view);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CSmView& view_;
};

}  // namespace kv
