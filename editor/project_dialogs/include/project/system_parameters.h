// The system parameter page 431 "系统参数" (panel model and display mode, start, saver
// and load screens, times, sounds, user-level passwords, the top-authority and upload
// passwords, retention, pointer, level lock and keyboard) and the level-password page 667
// "等级密码", with the steps that fit a project to another panel size: the screen table's
// pages, every unit of every sheet with the font sizes of the static texts, and the
// recipe count the smaller panels hold. Nothing is stored before OK.
#pragma once
#include <cstdint>

#include "project/tables.h"
#include "widgets/new_wizard.h"

namespace vx {
class VxDocument;
}
namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kPageSystemParameters = 431;
inline constexpr int kPageLevelPasswords = 667;

// Controls of page 431 (the level passwords, the default level and the four password
// boxes keep the same ids on page 667).
namespace sp {
inline constexpr int kModel = 1020;
inline constexpr int kDisplayMode = 1021;
inline constexpr int kCustomWidthLabel = 1406;
inline constexpr int kCustomHeightLabel = 1407;
inline constexpr int kCustomWidth = 1408;
inline constexpr int kCustomHeight = 1409;
inline constexpr int kStartScreen = 1022;
inline constexpr int kSaverMinutes = 1032;
inline constexpr int kSaverSpin = 1213;
inline constexpr int kBlinkSpin = 1134;
inline constexpr int kBacklightOn = 1288;
inline constexpr int kBlink = 1034;
inline constexpr int kAlarmSound = 1023;
inline constexpr int kTouchSound = 1031;
inline constexpr int kSaverScreenOn = 1286;
inline constexpr int kSaverScreen = 1037;
inline constexpr int kLoadScreenOn = 1035;
inline constexpr int kLoadScreen = 1036;
inline constexpr int kLoadSecondsLabel = 1039;
inline constexpr int kLoadSeconds = 1038;
inline constexpr int kLevelPasswords[8] = {1025, 1015, 1016, 1033, 1066, 1064, 1026, 1027};
inline constexpr int kDefaultLevel = 1024;
inline constexpr int kTopLevelOn = 1030;
inline constexpr int kTopLevelUpload = 1046;
inline constexpr int kTopLevelOperate = 1041;
inline constexpr int kTopLevelPasswordLabel = 1346;
inline constexpr int kTopLevelPassword = 1018;
inline constexpr int kUploadOn = 1029;
inline constexpr int kUploadPasswordLabel = 1344;
inline constexpr int kUploadPassword = 1017;
inline constexpr int kUploadNote = 1345;
inline constexpr int kPowerFailSave = 1051;
inline constexpr int kRetainHistoryData = 1289;
inline constexpr int kRetainHistoryAlarms = 1290;
inline constexpr int kRetainRegisters = 1291;
inline constexpr int kRetainNotes[3] = {1410, 1411, 1412};
inline constexpr int kShowPointer = 1292;
inline constexpr int kShowLevelLock = 1293;
inline constexpr int kChineseKeyboard = 1416;
inline constexpr int kEnglishKeyboard = 1417;
}  // namespace sp

// The font sizes of static texts; a text's property line 5 holds its position.
// The largest size of the list not above `size` (7 below 7).
int SnapFontSize(int size);
// The position of a size in the list; 6 (16) for a size not in it.
int FontSizeIndex(int size);

// The recipes a panel of `newModel` holds when the project moves from `oldModel`: from a
// model of 0 to 4 or 9 to one of 5 to 8 at most 40960 words, so the recipe count is
// lowered to 40960 / (items x words per item); other moves change nothing.
void LimitRecipesForModel(RecipeTable& recipes, int oldModel, int newModel);

// The screen table's pages 0 .. sheets - 1 on a panel of screenWidth x screenHeight:
// screens take the size, windows are scaled as the screens were (truncated) and kept
// inside the panel with their place.
void FitPagesToPanel(ScreenTable& screens, int sheets, int32_t screenWidth, int32_t screenHeight);

// Every sheet's units on a page size changed from oldW x oldH to newW x newH, as one undo
// step: the border units at the edges of their screen table entry's size, every other unit
// scaled (unrounded) and cut at that page's right and bottom edge, the static texts' font
// sizes scaled by the width and snapped to the list. A sheet whose entry has no size moves
// only its border units; a damaged static text keeps its font.
void ResizeUnitsForModel(vx::VxDocument& document, const ScreenTable& screens, double oldW, double oldH, double newW,
                         double newH);

class CHMIProperty : public CPropPageBase {
 public:
  explicit CHMIProperty(SettingsHost& frame);
  // The checks in order (a refusal keeps the sheet open with nothing stored), then the
  // settings, the pages fitted to a new size and the recipes to a new model.
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnSaverScreen();
  void OnLoadScreen();
  void OnUploadPassword();
  void OnTopLevelPassword();
  void OnBacklightOn();
  void OnPowerFailSave();
  bool Warn(int id, const char* message);

  SettingsHost& frame_;
};

// The level passwords, the default level and the password switches as they are stored,
// shown with the controls disabled: the system parameter page edits them.
class CHMIPasswordDlg : public CPropPageBase {
 public:
  CHMIPasswordDlg();

 protected:
  bool OnInitDialog() override;
};

// 系统参数: page 431 alone, "触摸屏 —— 系统参数设置".
int RunSystemParametersSheet(SettingsHost& frame);
// Settings kind 71: pages 431 and 667, "触摸屏一般设置".
int RunGeneralSettingsSheet(SettingsHost& frame);

}  // namespace kv::project
