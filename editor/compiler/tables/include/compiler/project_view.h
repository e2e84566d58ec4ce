// The compiler's read-only view of the project: the tables it reads besides the document,
// as the project model keeps them. Until the project model fills it from the document's
// records, the editor (and every test) fills it in code. Texts are GBK bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "address/link_settings.h"

namespace kv::compiler {

// A project holds at most this many sheets (screens and windows).
inline constexpr int kMaxScreens = 65;

// One sheet of the project, in sheet order.
struct ScreenEntry {
  uint32_t backColor = 0xFFFFFF;  // 0x00BBGGRR
  int32_t pageKind = 0;           // 0 screen, 1 window
  // The size as the table stores it: the pixel count plus 1 (801 x 481 for 800 x 480).
  int32_t width = 801;
  int32_t height = 481;
  int32_t placement = 0;  // windows: 0 centred, 1 at X, Y
  int32_t x = 0;
  int32_t y = 0;
  bool titleBar = false;
  bool closeButton = false;
  std::string title;

  int PixelWidth() const { return width - 1; }
  int PixelHeight() const { return height - 1; }
};

struct ScreenTable {
  std::vector<ScreenEntry> screens;
  // The panel's size, stored like a screen's.
  int32_t panelWidth = 801;
  int32_t panelHeight = 481;

  // The entry of sheet s, or null.
  const ScreenEntry* At(int s) const {
    return s >= 0 && size_t(s) < screens.size() ? &screens[size_t(s)] : nullptr;
  }
};

struct SystemSettings {
  int32_t panelType = 0;  // the panel model's type code
  int32_t displayMode = 0;
  int32_t startScreen = 0;
  int32_t screenSaverMinutes = 0;
  int32_t blinkPeriod = 5;  // 0.1 s
  int32_t hiddenSetting1 = 10;
  int32_t hiddenSetting2 = 5;
  int32_t alarmSound = 0;  // 0 with sound, 1 silent
  int32_t touchSound = 0;
  std::array<uint32_t, 8> passwords{};  // user levels 0..7
  int32_t defaultUserLevel = 0;
  bool screenSaverScreenOn = false;
  int32_t screenSaverScreen = 0;
  bool loadScreenOn = false;
  int32_t loadScreen = 0;
  int32_t loadTimeIndex = 0;  // 0..9
  bool keepHistoryData = false;
  bool keepHistoryAlarms = false;
  bool keepInternalRegisters = false;
  bool showMousePointer = false;
  bool showLevelLock = false;
  int32_t keyboardLanguage = 0;  // 0 Chinese, 1 English
  bool com1HighSpeed = false;
  bool com2HighSpeed = false;
  bool topPasswordOn = false;
  std::string topPassword;
  bool uploadOn = false;
  bool authorityOperationOn = false;
  // Saved with the settings; chooses only the progress dialog's caption.
  bool normalCompileMode = true;
};

// Where a compile reads and writes.
struct CompileFolders {
  std::string programDir;  // the program folder ("BMP", "IDBin", "dat", "Driver", "macro" below it)
  std::string workFolder;  // the run's work folder; the compile writes into its "Compile"
  std::string CompileFolder() const { return workFolder + "/Compile"; }
};

struct ProjectView {
  ScreenTable screenTable;
  SystemSettings systemSettings;
  std::array<LinkSettings, 2> linkSettings{};  // link 1, link 2
  CompileFolders folders;
  std::string projectPath;  // the project file
  bool debugMode = false;   // the editor was started with "/DEBUGMODE"
};

}  // namespace kv::compiler
