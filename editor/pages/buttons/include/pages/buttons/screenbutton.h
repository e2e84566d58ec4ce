// The screen button's general page "一般" (dialog 122), page 0 of the sheet "画面按钮": the
// button's outline colours and fill, its function (打开画面, 打开前一画面, 关闭和打开画面,
// 关闭画面) and target screen, an optional change of the panel's user level with a login
// when the level is too low, the macro, the press delay and the hidden flag. The preview
// shows state 0 of the part.
//
// Its apply refuses a function the page it lies on cannot do (closing on a screen, going
// back in a window) and a label text with a line break, then runs the other pages' checks;
// it writes the whole list (70 lines, 62 to 69 "0") and replaces the part on the screen.
#pragma once
#include <optional>
#include <string>

#include "pages/single_state_page.h"

namespace kv::pages {

class CScreenbutton : public SingleStatePage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdBorderColor = 1232,
    kIdForeColor = 1056,
    kIdBackColor = 1057,
    kIdPattern = 1326,
    kIdOpenScreen = 1145,
    kIdOpenPrevious = 1017,
    kIdCloseAndOpen = 1019,
    kIdCloseScreen = 1052,
    kIdScreenLabel = 1035,
    kIdScreenNumber = 1022,
    kIdScreenName = 1024,
    kIdChangeLevel = 1029,
    kIdLevelLabel = 1027,
    kIdLevel = 1191,
    kIdLogin = 1030,
    kIdUseMacro = 1031,
    kIdMacroLabel = 1311,
    kIdMacro = 1020,
    kIdDelayLabel = 1036,
    kIdDelay = 1386,
    kIdHidden = 1387,
  };
  // The functions, as line 45 holds them.
  enum Function { kOpen = 0, kOpenPrevious = 1, kCloseAndOpen = 2, kClose = 3 };
  enum Members { kFunction = 0, kBorder = 1, kFore = 2, kBack = 3 };
  // The label text a hidden button gets.
  static constexpr const char* kHiddenText = "控件隐藏";

  explicit CScreenbutton(parts::PartPropertyImage& image);

  int Function() const { return Member(kFunction); }
  bool CheckAddresses() override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnFunction(int function);
  void OnChangeLevel();
  void OnUseMacro();
  void OnPattern();
  // Setting the box labels the button "控件隐藏"; clearing it brings back the label the box
  // replaced while the sheet is open.
  void OnHidden();
  void ShowLabel(const std::string& text);

  std::optional<std::string> labelBeforeHidden_;
};

}  // namespace kv::pages
