// The system parameter and level-password pages, their sheets, and the fitting of a
// project to another panel size.
#include "project/tables.h"
#include "project/system_parameters.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "border/screen_border.h"
#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"
#include "transfer/panel_models.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdStatic;
namespace cs = kv::ui::cs;

// The order matters twice. SnapFontSize needs ascending sizes, and static text parts store a
// position in this table, so inserting or moving an entry changes the size that stored positions
// stand for.
constexpr int kFontSizes[] = {7, 8, 9, 10, 12, 14, 16, 19, 20, 21, 24, 29, 32, 35, 48, 56, 64, 80, 96, 112, 128};
constexpr int32_t kStaticTextKind = 56;
// Line of a static text's property image that holds the font size as a position in kFontSizes, not
// as the size itself.
constexpr size_t kFontSizeLine = 5;

// The group of the eight masked level-password edits, at `top`.
void AddLevelPasswordControls(kv::ui::DialogTemplate& t, int top) {
  static const char* const kLevels[] = {"等级1", "等级2", "等级3", "等级4", "等级5", "等级6", "等级7", "等级8"};
  t.controls.push_back({ControlKind::GroupBox, kIdStatic, {4, top, 322, 58}, "用户等级密码"});
  for (int i = 0; i < 8; ++i) {
    // Four columns 80 units apart and two rows 16 units apart. For i = 5 the column is 1 and the
    // row is 1, giving x = 90 and y = top + 27.
    const int x = 10 + (i % 4) * 80, y = top + 11 + (i / 4) * 16;
    t.controls.push_back({ControlKind::Static, kIdStatic, {x, y + 2, 26, 10}, kLevels[i]});
    t.controls.push_back({ControlKind::Edit, sp::kLevelPasswords[i], {x + 28, y, 46, 13}, "", cs::kPassword | cs::kNumber});
  }
}

kv::ui::DialogTemplate SystemTemplate() {
  kv::ui::DialogTemplate t{kPageSystemParameters, "系统参数", 330, 300, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  add(ControlKind::Static, kIdStatic, {8, 10, 60, 10}, "触 摸 屏 型 号");
  add(ControlKind::ComboBox, sp::kModel, {70, 8, 110, 120}, "");
  add(ControlKind::Static, kIdStatic, {190, 10, 60, 10}, "显  示  模  式");
  add(ControlKind::ComboBox, sp::kDisplayMode, {252, 8, 70, 60}, "");
  add(ControlKind::Static, sp::kCustomWidthLabel, {8, 26, 60, 10}, "自 定 义 宽 度", cs::kHidden);
  add(ControlKind::Edit, sp::kCustomWidth, {70, 24, 50, 13}, "", cs::kNumber | cs::kHidden);
  add(ControlKind::Static, sp::kCustomHeightLabel, {190, 26, 60, 10}, "自 定 义 高 度", cs::kHidden);
  add(ControlKind::Edit, sp::kCustomHeight, {252, 24, 50, 13}, "", cs::kNumber | cs::kHidden);
  add(ControlKind::Static, kIdStatic, {8, 42, 60, 10}, "启 动 画 面");
  add(ControlKind::ComboBox, sp::kStartScreen, {70, 40, 110, 120}, "");
  add(ControlKind::Static, kIdStatic, {8, 58, 60, 10}, "屏保/背光时间");
  // The edit ends at x = 70 + 40 = 110, where OnInitDialog places its spin button. The blink edit
  // ends at 252 + 40 = 292 in the same way, so moving either edit means moving its spin rectangle
  // too.
  add(ControlKind::Edit, sp::kSaverMinutes, {70, 56, 40, 13}, "", cs::kNumber);
  add(ControlKind::Static, kIdStatic, {122, 58, 16, 10}, "min");
  add(ControlKind::CheckBox, sp::kBacklightOn, {140, 57, 48, 10}, "背光常亮");
  add(ControlKind::Static, kIdStatic, {190, 58, 60, 10}, "闪 烁 频 率");
  add(ControlKind::Edit, sp::kBlink, {252, 56, 40, 13}, "", cs::kNumber);
  add(ControlKind::Static, kIdStatic, {303, 58, 24, 10}, "x0.1s");
  add(ControlKind::Static, kIdStatic, {8, 74, 60, 10}, "报 警 声 音");
  add(ControlKind::ComboBox, sp::kAlarmSound, {70, 72, 110, 60}, "");
  add(ControlKind::Static, kIdStatic, {190, 74, 60, 10}, "触 摸 声 音");
  add(ControlKind::ComboBox, sp::kTouchSound, {252, 72, 70, 60}, "");
  add(ControlKind::CheckBox, sp::kSaverScreenOn, {8, 90, 80, 10}, "是否屏保画面");
  add(ControlKind::ComboBox, sp::kSaverScreen, {90, 88, 90, 120}, "");
  add(ControlKind::CheckBox, sp::kLoadScreenOn, {8, 106, 80, 10}, "是否载入画面");
  add(ControlKind::ComboBox, sp::kLoadScreen, {90, 104, 90, 120}, "");
  add(ControlKind::Static, sp::kLoadSecondsLabel, {190, 106, 50, 10}, "显示时间");
  add(ControlKind::ComboBox, sp::kLoadSeconds, {252, 104, 50, 120}, "");
  // The group box spans 120 to 178, which leaves room below the two password rows for the default
  // level list at 164.
  AddLevelPasswordControls(t, 120);
  add(ControlKind::Static, kIdStatic, {10, 166, 60, 10}, "默认用户等级");
  add(ControlKind::ComboBox, sp::kDefaultLevel, {72, 164, 40, 120}, "");
  add(ControlKind::CheckBox, sp::kTopLevelOn, {8, 184, 80, 10}, "最高权限密码");
  add(ControlKind::CheckBox, sp::kTopLevelUpload, {90, 184, 50, 10}, "使能上载");
  add(ControlKind::CheckBox, sp::kTopLevelOperate, {142, 184, 50, 10}, "权限操作");
  add(ControlKind::Static, sp::kTopLevelPasswordLabel, {196, 185, 24, 10}, "密码:");
  // Unlike the level passwords this edit has no digits-only style; OnApply checks its length but
  // not its characters.
  add(ControlKind::Edit, sp::kTopLevelPassword, {222, 183, 70, 13}, "", cs::kPassword);
  add(ControlKind::CheckBox, sp::kUploadOn, {8, 202, 90, 10}, "上载是否需要密码");
  add(ControlKind::Static, sp::kUploadPasswordLabel, {100, 203, 24, 10}, "密码:");
  add(ControlKind::Edit, sp::kUploadPassword, {126, 201, 70, 13}, "", cs::kPassword);
  add(ControlKind::Static, sp::kUploadNote, {200, 203, 126, 10}, "*该密码与下载对话框中的密码相同");
  add(ControlKind::CheckBox, sp::kPowerFailSave, {8, 220, 80, 10}, "启用掉电保存");
  add(ControlKind::CheckBox, sp::kRetainHistoryData, {8, 236, 60, 10}, "历史数据");
  add(ControlKind::Static, sp::kRetainNotes[0], {70, 237, 50, 10}, "（请谨慎使用）");
  add(ControlKind::CheckBox, sp::kRetainHistoryAlarms, {120, 236, 60, 10}, "历史报警");
  add(ControlKind::Static, sp::kRetainNotes[1], {182, 237, 50, 10}, "（请谨慎使用）");
  add(ControlKind::CheckBox, sp::kRetainRegisters, {232, 236, 50, 10}, "内部寄存器");
  add(ControlKind::Static, sp::kRetainNotes[2], {280, 237, 46, 10}, "（请谨慎使用）");
  add(ControlKind::CheckBox, sp::kShowPointer, {8, 254, 80, 10}, "显示鼠标指针");
  add(ControlKind::CheckBox, sp::kShowLevelLock, {100, 254, 80, 10}, "显示等级锁");
  add(ControlKind::Radio, sp::kChineseKeyboard, {190, 254, 40, 10}, "中文", cs::kGroup);
  add(ControlKind::Radio, sp::kEnglishKeyboard, {232, 254, 40, 10}, "英文");
  return t;
}

kv::ui::DialogTemplate PasswordTemplate() {
  // The controls reuse the ids of the system parameter page, which lets AddLevelPasswordControls
  // and AddLevels serve both pages.
  kv::ui::DialogTemplate t{kPageLevelPasswords, "等级密码", 330, 150, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  AddLevelPasswordControls(t, 4);
  add(ControlKind::GroupBox, kIdStatic, {4, 66, 160, 30}, "默认等级");
  add(ControlKind::Static, kIdStatic, {10, 80, 60, 10}, "默认用户等级");
  add(ControlKind::ComboBox, sp::kDefaultLevel, {72, 78, 40, 120}, "");
  add(ControlKind::CheckBox, sp::kTopLevelOn, {8, 102, 80, 10}, "最高权限密码");
  add(ControlKind::CheckBox, sp::kTopLevelUpload, {90, 102, 50, 10}, "使能上载");
  add(ControlKind::CheckBox, sp::kTopLevelOperate, {142, 102, 50, 10}, "权限操作");
  add(ControlKind::Static, sp::kTopLevelPasswordLabel, {196, 103, 24, 10}, "密码");
  add(ControlKind::Edit, sp::kTopLevelPassword, {222, 101, 70, 13}, "", cs::kPassword);
  add(ControlKind::GroupBox, kIdStatic, {4, 116, 322, 30}, "上传密码");
  add(ControlKind::CheckBox, sp::kUploadOn, {8, 130, 90, 10}, "上载是否需要密码");
  add(ControlKind::Static, sp::kUploadPasswordLabel, {100, 131, 24, 10}, "密码");
  add(ControlKind::Edit, sp::kUploadPassword, {126, 129, 70, 13}, "", cs::kPassword);
  add(ControlKind::Static, sp::kUploadNote, {200, 131, 126, 10}, "*该密码与下载对话框中的密码相同");
  return t;
}

// The list position is the level minus one, and the position is what gets stored: level 1 is kept
// as 0 and level 8 as 7.
void AddLevels(kv::ui::Dialog& page) {
  for (const char* level : {"1", "2", "3", "4", "5", "6", "7", "8"}) page.AddItemString(sp::kDefaultLevel, level);
}

// Passwords are held as GBK in the tables while the dialog items take UTF-8, so stored text passes
// through here before display and through gbk::FromUtf8 on the way back.
std::string Utf8(const std::string& gbkText) { return gbk::ToUtf8(gbkText); }

// Whether sheet i is a window of the screen table.
bool IsWindow(int sheet) {
  // The range test comes first so that a negative selection never indexes the table. An index
  // outside the table counts as no window.
  return sheet >= 0 && sheet < kScreenTableEntries && Tables().screens[size_t(sheet)].pageKind == 1;
}

// Data types 1, 3 and 4 take two words for each item, all others one. LimitRecipesForModel builds
// the size of a recipe from this.
int WordsPerItem(int32_t dataType) { return dataType == 1 || dataType == 3 || dataType == 4 ? 2 : 1; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Fitting a project to a panel

int SnapFontSize(int size) {
  // Starting from the first entry makes 7 the result for any smaller size, zero and negative sizes
  // included.
  int snapped = kFontSizes[0];
  // The last entry not above the size wins, so the result rounds down: 18 gives 16, and 200 gives
  // 128.
  for (const int s : kFontSizes)
    if (s <= size) snapped = s;
  return snapped;
}

// Looks for an exact match, so sizes should go through SnapFontSize first. A size outside the
// table gives position 6, which is size 16.
int FontSizeIndex(int size) {
  for (size_t i = 0; i < std::size(kFontSizes); ++i)
    if (kFontSizes[i] == size) return int(i);
  return 6;
}

// Cuts the recipe count only when the project moves from models 0 to 4 or 9 to models 5 to 8.
// Every other change leaves the table as it is, and the count is never raised.
void LimitRecipesForModel(RecipeTable& recipes, int oldModel, int newModel) {
  const bool fromLarge = (oldModel >= 0 && oldModel <= 4) || oldModel == 9;
  const bool toSmall = newModel >= 5 && newModel <= 8;
  if (!fromLarge || !toSmall) return;
  // The product is formed in 64 bits so that a large item count can't overflow before the
  // division.
  const int64_t words = int64_t(recipes.itemCount) * WordsPerItem(recipes.dataType);
  // An empty recipe layout would otherwise divide by zero below.
  if (words <= 0) return;
  // All recipes together may take 40960 words. With 100 items of type 1 a recipe needs 200 words,
  // so the limit is 204 and a count of 300 drops to 204. A single recipe above 40960 words gives a
  // limit of 0.
  const int64_t limit = 40960 / words;
  if (recipes.recipeCount > limit) recipes.recipeCount = int32_t(limit);
}

// Works in two passes because the windows need the scale that is taken from the pages. Kind 0
// entries get the full panel size, and kind 1 entries are scaled by the same ratio and then
// capped.
void FitPagesToPanel(ScreenTable& screens, int sheets, int32_t screenWidth, int32_t screenHeight) {
  double fx = 1, fy = 1;
  // A document may hold more sheets than the table has entries; the clamp keeps both loops inside
  // the table.
  const int n = std::clamp(sheets, 0, kScreenTableEntries);
  for (int i = 0; i < n; ++i) {
    ScreenTableEntry& e = screens[size_t(i)];
    if (e.pageKind != 0) continue;
    // The screens all share the former page size.
    fx = e.width > 0 ? double(screenWidth) / e.width : 1;
    // The ratio must be taken before the old size is overwritten on the next lines. A former size
    // of zero gives a ratio of 1, and with several pages the last one decides.
    fy = e.height > 0 ? double(screenHeight) / e.height : 1;
    e.width = screenWidth;
    e.height = screenHeight;
  }
  for (int i = 0; i < n; ++i) {
    ScreenTableEntry& e = screens[size_t(i)];
    if (e.pageKind != 1) continue;
    // If the page width goes from 400 to 800, fx is 2 and a window 250 wide becomes 500. Without
    // any kind 0 entry the ratios stay 1 and only the cap applies.
    e.width = std::min(int32_t(e.width * fx), screenWidth);
    e.height = std::min(int32_t(e.height * fy), screenHeight);
    // The position is not scaled, only capped at the panel size.
    e.posX = std::min(e.posX, screenWidth);
    e.posY = std::min(e.posY, screenHeight);
  }
}

// Expects the screen table to hold the new sizes already, so FitPagesToPanel has to run first. The
// old and new panel sizes serve only for the scale; the limits for each unit come from its own
// screen entry.
void ResizeUnitsForModel(vx::VxDocument& document, const ScreenTable& screens, double oldW, double oldH, double newW,
                         double newH) {
  // OnApply passes 0 for an old size it couldn't find out. The scale is then 1, so units keep
  // their size unless they cross the edge of the screen.
  const double sx = oldW > 0 ? newW / oldW : 1, sy = oldH > 0 ? newH / oldH : 1;
  // Opened before the first unit is touched and pushed after the last, so one commit spans the
  // changes on all sheets.
  vx::VxCommit commit(document, true);
  parts::PartPropertyImage image;
  for (int i = 0; i < document.GetSheetCount() && i < kScreenTableEntries; ++i) {
    vx::VxSheet* sheet = document.GetSheet(i);
    if (sheet == nullptr) continue;
    // Sheet i of the document belongs to entry i of the screen table, which is why the loop stops
    // at the shorter of the two.
    const double w = screens[size_t(i)].width, h = screens[size_t(i)].height;
    const auto borders = view::ScreenBorderRects(w, h);
    const bool sized = w > 0 && h > 0;
    for (int j = 0; j < sheet->UnitCount(); ++j) {
      vx::VxUnit* unit = sheet->UnitAt(j);
      if (unit == nullptr) continue;
      const view::BorderRect* border = nullptr;
      // Border units are recognised by name alone, so a renamed border would be scaled like an
      // ordinary unit.
      for (const view::BorderRect& r : borders)
        if (unit->Name() == r.name) border = &r;
      if (border != nullptr) {
        // Borders take their place straight from the new screen size. Scaling them as well would
        // move them off the edge, hence the continue.
        unit->put_Left(border->left);
        unit->put_Top(border->top);
        unit->put_Width(border->width);
        unit->put_Height(border->height);
        continue;
      }
      // With no screen size the clamping further down would turn widths and heights negative, so
      // ordinary units are left alone.
      if (!sized) continue;
      int32_t id = 0;
      unit->get_Id(id);
      // Only a static text whose property list could be read gets a new font size. If the read
      // fails, the unit is still moved and resized below.
      if (id == kStaticTextKind && parts::ReadPartProperties(*unit, image) == parts::PartListRead::kRead) {
        const int index = std::atoi(image[kFontSizeLine].c_str());
        // A stored position outside the table counts as size 24. Text that is no number reads as 0
        // and so as size 7.
        const int from = index >= 0 && index < int(std::size(kFontSizes)) ? kFontSizes[index] : 24;
        // The font follows the horizontal scale only. Position 6 is size 16; with sx = 1.5 that
        // gives 24, which is stored as position 10.
        const int size = SnapFontSize(int(from * sx));
        // The size is kept in two forms, as a real size in the part and as a table position in its
        // property list. Both must change together or they would disagree.
        parts::SetPropertyByPath(*unit, "fontsize", int32_t(size));
        image[kFontSizeLine] = std::to_string(FontSizeIndex(size));
        parts::WritePartProperties(*unit, image);
      }
      double left = 0, top = 0, width = 0, height = 0;
      unit->get_Left(left);
      unit->get_Top(top);
      unit->get_Width(width);
      unit->get_Height(height);
      left *= sx;
      top *= sy;
      height *= sy;
      width *= sx;
      // The right edge is pulled in while the left edge stays. With sx = 2 and a screen 800 wide,
      // left 300 and width 120 become 600 and 240; 840 is too far, so the width is cut to 200.
      if (left + width > w) width = w - left;
      if (top + height > h) height = h - top;
      unit->put_Left(left);
      unit->put_Top(top);
      unit->put_Height(height);
      unit->put_Width(width);
    }
  }
  commit.Push();
}

// ---------------------------------------------------------------------------------------
// The system parameter page

CHMIProperty::CHMIProperty(SettingsHost& frame) : CPropPageBase(SystemTemplate()), frame_(frame) {
  // The handlers read the state of their box instead of toggling anything, so OnInitDialog can
  // call most of them directly to bring the page into line with the loaded values.
  OnCommand(sp::kSaverScreenOn, [this] { OnSaverScreen(); });
  OnCommand(sp::kLoadScreenOn, [this] { OnLoadScreen(); });
  OnCommand(sp::kUploadOn, [this] { OnUploadPassword(); });
  OnCommand(sp::kTopLevelOn, [this] { OnTopLevelPassword(); });
  OnCommand(sp::kBacklightOn, [this] { OnBacklightOn(); });
  OnCommand(sp::kPowerFailSave, [this] { OnPowerFailSave(); });
}

// Fills the lists before selecting in them, and ticks each box before calling the handler that
// reads it. Swapping either order would leave selections or visibility wrong.
bool CHMIProperty::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  const SystemSettings& s = Tables().system;
  const AccessSettings& a = Tables().access;
  SetItemInt(sp::kCustomWidth, s.customWidth);
  SetItemInt(sp::kCustomHeight, s.customHeight);
  // The models are added in list order up to the first position with no model or no name. The list
  // thus has no gaps, and ModelIndexFromListPosition can turn a selection back into a model in
  // OnApply.
  for (int position = 0;; ++position) {
    const int model = transfer::ModelIndexFromListPosition(position);
    if (model < 0 || transfer::ModelDisplayName(model).empty()) break;
    AddItemString(sp::kModel, transfer::ModelDisplayName(model));
  }
  SetItemSel(sp::kModel, transfer::ListPositionFromModelIndex(s.panelModel));
  for (const char* mode : {"水平", "垂直"}) AddItemString(sp::kDisplayMode, mode);
  kv::ui::AddSpinButton(*this, sp::kSaverSpin, sp::kSaverMinutes, 0, 60, {110, 56, 10, 13});
  kv::ui::AddSpinButton(*this, sp::kBlinkSpin, sp::kBlink, 1, 50, {292, 56, 10, 13});
  if (const vx::VxDocument* document = frame_.Canvas()) {
    for (int i = 0; i < document->GetSheetCount(); ++i) {
      const vx::VxSheet* sheet = document->GetSheet(i);
      // A missing sheet still adds an empty name. Skipping it would shift the later entries, and
      // the list position is stored as the sheet index.
      const std::string name = sheet != nullptr ? Utf16ToUtf8(sheet->Name()) : std::string();
      for (int list : {sp::kStartScreen, sp::kSaverScreen, sp::kLoadScreen}) AddItemString(list, name);
    }
  }
  for (int list : {sp::kAlarmSound, sp::kTouchSound})
    for (const char* sound : {"有声音提示", "无声音提示"}) AddItemString(list, sound);
  // The stored value is the list position, not the seconds: "1s" is 0 and "5s" is 4.
  for (int second = 1; second <= 10; ++second) AddItemString(sp::kLoadSeconds, std::to_string(second) + "s");
  AddLevels(*this);

  SetItemSel(sp::kDisplayMode, s.displayMode);
  SetItemSel(sp::kStartScreen, s.startScreen);
  SetItemSel(sp::kAlarmSound, s.alarmSound);
  SetItemSel(sp::kTouchSound, s.touchSound);
  SetItemInt(sp::kSaverMinutes, s.screenSaverMinutes);
  // Zero minutes stands for a backlight that stays on. The box and the edit are set here directly
  // because OnBacklightOn would replace the stored minutes with 0 or 3.
  CheckItem(sp::kBacklightOn, s.screenSaverMinutes == 0 ? 1 : 0);
  EnableItem(sp::kSaverMinutes, s.screenSaverMinutes != 0);
  SetItemInt(sp::kBlink, s.blinkTenths);
  CheckItem(sp::kSaverScreenOn, s.screenSaverScreenOn == 1 ? 1 : 0);
  SetItemSel(sp::kSaverScreen, s.screenSaverScreen);
  CheckItem(sp::kLoadScreenOn, s.loadScreenOn == 1 ? 1 : 0);
  SetItemSel(sp::kLoadScreen, s.loadScreen);
  SetItemSel(sp::kLoadSeconds, s.loadScreenSeconds);
  for (size_t i = 0; i < 8; ++i) SetItemInt(sp::kLevelPasswords[i], s.levelPasswords[i]);
  SetItemSel(sp::kDefaultLevel, s.defaultUserLevel);
  CheckItem(sp::kUploadOn, a.uploadNeedsPassword == 1 ? 1 : 0);
  OnUploadPassword();
  CheckItem(sp::kTopLevelOn, a.topLevelPasswordOn == 1 ? 1 : 0);
  OnTopLevelPassword();
  OnSaverScreen();
  OnLoadScreen();
  CheckItem(sp::kRetainHistoryData, s.retainHistoryData == 1 ? 1 : 0);
  CheckItem(sp::kRetainHistoryAlarms, s.retainHistoryAlarms == 1 ? 1 : 0);
  CheckItem(sp::kRetainRegisters, s.retainInternalRegisters == 1 ? 1 : 0);
  CheckItem(sp::kShowPointer, s.showMousePointer == 1 ? 1 : 0);
  CheckItem(sp::kShowLevelLock, s.showLevelLock == 1 ? 1 : 0);
  CheckRadioButton(sp::kChineseKeyboard, sp::kEnglishKeyboard,
                   s.englishKeyboard == 1 ? sp::kEnglishKeyboard : sp::kChineseKeyboard);
  // The power-fail box has no setting of its own; it is ticked when at least one of the three
  // retain flags is set. The flags have to be loaded before OnPowerFailSave runs, since it clears
  // them when the box is off.
  const bool retained = s.retainHistoryData == 1 || s.retainHistoryAlarms == 1 || s.retainInternalRegisters == 1;
  CheckItem(sp::kPowerFailSave, retained ? 1 : 0);
  OnPowerFailSave();
  for (int id : sp::kRetainNotes) SetItemTextColor(id, kv::draw::Rgb(255, 0, 0));
  return true;
}

void CHMIProperty::OnSaverScreen() { ShowItem(sp::kSaverScreen, ItemCheck(sp::kSaverScreenOn) != 0); }

// Hiding the lists does not clear them, so OnApply still stores their selections when the box is
// unticked.
void CHMIProperty::OnLoadScreen() {
  const bool on = ItemCheck(sp::kLoadScreenOn) != 0;
  for (int id : {sp::kLoadScreen, sp::kLoadSeconds, sp::kLoadSecondsLabel}) ShowItem(id, on);
}

void CHMIProperty::OnUploadPassword() {
  const bool on = ItemCheck(sp::kUploadOn) != 0;
  // Ticking the box loads the stored password again, so text typed before unticking it is
  // replaced.
  if (on) SetItemText(sp::kUploadPassword, Utf8(Tables().access.uploadPassword));
  for (int id : {sp::kUploadPasswordLabel, sp::kUploadPassword, sp::kUploadNote}) ShowItem(id, on);
}

void CHMIProperty::OnTopLevelPassword() {
  const bool on = ItemCheck(sp::kTopLevelOn) != 0;
  for (int id : {sp::kTopLevelUpload, sp::kTopLevelOperate, sp::kTopLevelPassword, sp::kTopLevelPasswordLabel})
    ShowItem(id, on);
  // The stored values are loaded only when the box is ticked, and this happens at each tick,
  // dropping unsaved entries in these controls.
  if (!on) return;
  const AccessSettings& a = Tables().access;
  CheckItem(sp::kTopLevelUpload, a.topLevelUpload == 1 ? 1 : 0);
  CheckItem(sp::kTopLevelOperate, a.topLevelOperate == 1 ? 1 : 0);
  SetItemText(sp::kTopLevelPassword, Utf8(a.topLevelPassword));
}

void CHMIProperty::OnBacklightOn() {
  const bool on = ItemCheck(sp::kBacklightOn) != 0;
  // Unticking offers 3 minutes, because 0 would mean that the backlight stays on.
  SetItemText(sp::kSaverMinutes, on ? "0" : "3");
  EnableItem(sp::kSaverMinutes, !on);
}

void CHMIProperty::OnPowerFailSave() {
  const bool on = ItemCheck(sp::kPowerFailSave) != 0;
  for (int id : {sp::kRetainHistoryData, sp::kRetainHistoryAlarms, sp::kRetainRegisters}) {
    // The hidden boxes are unticked too, since OnApply reads them without looking at the main box.
    // Ticking the main box again shows them empty.
    if (!on) CheckItem(id, 0);
    ShowItem(id, on);
  }
  for (int id : sp::kRetainNotes) ShowItem(id, on);
}

// Always returns false so that OnApply can report a problem and refuse in one statement. The
// message comes before the focus moves to the item, and kIdStatic leaves the focus alone.
bool CHMIProperty::Warn(int id, const char* message) {
  ShowShellMessage(message, mb::kOk | mb::kIconExclamation);
  if (id != kIdStatic) FocusItem(id);
  return false;
}

// Checks every entry before the first write to the tables, so a refused page leaves the stored
// settings as they were. A new check belongs above the storing part, or a failure would leave the
// settings half changed.
bool CHMIProperty::OnApply() {
  SystemSettings& s = Tables().system;
  AccessSettings& a = Tables().access;
  const int model = transfer::ModelIndexFromListPosition(ItemSel(sp::kModel));
  // No selection in the mode list counts as position 0, the horizontal mode.
  const int mode = std::max(0, ItemSel(sp::kDisplayMode));
  if (mode == 1 && !transfer::VerticalModeAllowed(model)) return Warn(sp::kDisplayMode, "该型号HMI不允许以垂直模式组态");
  const int start = ItemSel(sp::kStartScreen);
  if (start < 0) {
    // Offers the first screen as a replacement but still refuses, so the user sees the choice
    // before applying again.
    if (ItemCount(sp::kStartScreen) > 0) SetItemSel(sp::kStartScreen, 0);
    return Warn(sp::kStartScreen, "启动画面设置出错，请重新选择！");
  }
  if (IsWindow(start)) return Warn(sp::kStartScreen, "启动画面不能是窗口!");
  // The screen is checked only while its box is ticked; a hidden selection can't block the page.
  if (ItemCheck(sp::kSaverScreenOn) != 0 && IsWindow(ItemSel(sp::kSaverScreen)))
    return Warn(sp::kSaverScreen, "屏保画面不能是窗口!");
  if (ItemCheck(sp::kLoadScreenOn) != 0 && IsWindow(ItemSel(sp::kLoadScreen)))
    return Warn(sp::kLoadScreen, "载入画面不能是窗口!");
  // A text that is no number counts as out of range.
  bool ok = false;
  const long saver = ItemInt(sp::kSaverMinutes, &ok);
  if (!ok || saver < 0 || saver > 60) {
    // The edit is set to the upper limit before the warning, so applying again passes this check.
    SetItemText(sp::kSaverMinutes, "60");
    return Warn(sp::kSaverMinutes, "屏幕保护时间超出范围!\r\n\r\n建议设置在0 - 60之间.");
  }
  const long blink = ItemInt(sp::kBlink, &ok);
  if (!ok || blink < 0 || blink > 50) {
    SetItemText(sp::kBlink, "50");
    return Warn(sp::kBlink, "闪烁频率超出范围!\r\n\r\n建议设置在0 - 50之间.");
  }
  std::array<int32_t, 8> passwords{};
  for (size_t i = 0; i < 8; ++i) {
    const std::string text = ItemText(sp::kLevelPasswords[i]);
    // Eight digits at most give 99999999, which fits in an int32_t. An empty edit is refused, and
    // leading zeros are lost: 0012 is stored as 12.
    const bool digits = !text.empty() && text.size() <= 8 && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
      const std::string message = "用户等级" + std::to_string(i + 1) + "密码输入错误!";
      return Warn(sp::kLevelPasswords[i], message.c_str());
    }
    passwords[i] = int32_t(std::atol(text.c_str()));
  }
  const bool topOn = ItemCheck(sp::kTopLevelOn) != 0;
  const std::string top = ItemText(sp::kTopLevelPassword);
  if (topOn && (top.empty() || top.size() > 8)) return Warn(sp::kTopLevelPassword, "最高权限密码输入错误!");
  const bool uploadOn = ItemCheck(sp::kUploadOn) != 0;
  // Converted before the length checks, so the limit of 10 counts GBK bytes. A Chinese character
  // takes two, so five of them fit.
  const std::string upload = gbk::FromUtf8(ItemText(sp::kUploadPassword));
  if (uploadOn && upload.empty()) return Warn(sp::kUploadPassword, "上载密码不能为空!");
  if (uploadOn && upload.size() > 10) return Warn(sp::kUploadPassword, "上载密码最大长度为10!");

  // Everything checked: the values are stored.
  s.retainHistoryData = ItemCheck(sp::kRetainHistoryData) != 0 ? 1 : 0;
  s.retainHistoryAlarms = ItemCheck(sp::kRetainHistoryAlarms) != 0 ? 1 : 0;
  s.retainInternalRegisters = ItemCheck(sp::kRetainRegisters) != 0 ? 1 : 0;
  s.showMousePointer = ItemCheck(sp::kShowPointer) != 0 ? 1 : 0;
  s.showLevelLock = ItemCheck(sp::kShowLevelLock) != 0 ? 1 : 0;
  s.englishKeyboard = ItemCheck(sp::kEnglishKeyboard) != 0 ? 1 : 0;
  a.topLevelPasswordOn = topOn ? 1 : 0;
  a.topLevelUpload = ItemCheck(sp::kTopLevelUpload) != 0 ? 1 : 0;
  a.topLevelOperate = ItemCheck(sp::kTopLevelOperate) != 0 ? 1 : 0;
  // An unticked box keeps the stored password: its hidden edit is not the user's entry.
  if (topOn) a.topLevelPassword = gbk::FromUtf8(top);
  a.uploadNeedsPassword = uploadOn ? 1 : 0;
  if (uploadOn) a.uploadPassword = upload;

  int oldW = 0, oldH = 0, newW = 0, newH = 0;
  // The old page size must be looked up while the settings still hold the former model and mode,
  // which are overwritten a few lines below.
  const bool oldKnown = transfer::PanelPageSize(s.panelModel, s.displayMode, &oldW, &oldH);
  const bool newKnown = transfer::PanelPageSize(model, mode, &newW, &newH);
  // Sizes change only if the model or the mode differs and the new page size is known. Otherwise
  // the choice is stored without touching the screens.
  const bool resize = newKnown && (model != s.panelModel || mode != s.displayMode);
  // Kept because LimitRecipesForModel compares the former model with the new one after the setting
  // has been replaced.
  const int formerModel = s.panelModel;
  // With no valid model selected the stored model stays.
  if (model >= 0) s.panelModel = model;
  s.displayMode = mode;
  s.startScreen = start;
  s.alarmSound = ItemSel(sp::kAlarmSound);
  s.touchSound = ItemSel(sp::kTouchSound);
  s.screenSaverMinutes = int32_t(saver);
  s.blinkTenths = int32_t(blink);
  s.levelPasswords = passwords;
  s.defaultUserLevel = ItemSel(sp::kDefaultLevel);
  s.screenSaverScreenOn = ItemCheck(sp::kSaverScreenOn) != 0 ? 1 : 0;
  s.screenSaverScreen = ItemSel(sp::kSaverScreen);
  s.loadScreenOn = ItemCheck(sp::kLoadScreenOn) != 0 ? 1 : 0;
  s.loadScreen = ItemSel(sp::kLoadScreen);
  s.loadScreenSeconds = ItemSel(sp::kLoadSeconds);
  if (resize) {
    s.screenWidth = newW;
    s.screenHeight = newH;
    vx::VxDocument* document = frame_.Canvas();
    const int sheets = document != nullptr ? document->GetSheetCount() : 0;
    // Must come before ResizeUnitsForModel, which clamps the units against the sizes written here.
    // Without a document the sheet count is 0 and no screen entry changes.
    FitPagesToPanel(Tables().screens, sheets, newW, newH);
    ShowShellMessage("HMI型号更改会导致画面大小发生变化,请重新调整画面图形!", mb::kOk | mb::kIconInformation);
    if (document != nullptr)
      ResizeUnitsForModel(*document, Tables().screens, oldKnown ? oldW : 0, oldKnown ? oldH : 0, newW, newH);
  }
  // Runs on each apply but changes nothing while the model stays the same, because no model is in
  // both the large and the small group.
  if (s.recipesEnabled == 1) LimitRecipesForModel(Tables().recipes, formerModel, s.panelModel);
  // Repainted only after the screens and units have their final sizes.
  if (resize) frame_.RepaintCanvas();
  frame_.SetProjectModified();
  return CPropPageBase::OnApply();
}

// ---------------------------------------------------------------------------------------
// The level-password page

CHMIPasswordDlg::CHMIPasswordDlg() : CPropPageBase(PasswordTemplate()) {}

// Shows the same settings as the system parameter page but disables every input, so the values can
// be seen here and not edited.
bool CHMIPasswordDlg::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  const SystemSettings& s = Tables().system;
  const AccessSettings& a = Tables().access;
  AddLevels(*this);
  for (size_t i = 0; i < 8; ++i) SetItemInt(sp::kLevelPasswords[i], s.levelPasswords[i]);
  SetItemSel(sp::kDefaultLevel, s.defaultUserLevel);
  CheckItem(sp::kTopLevelOn, a.topLevelPasswordOn == 1 ? 1 : 0);
  CheckItem(sp::kTopLevelUpload, a.topLevelUpload == 1 ? 1 : 0);
  CheckItem(sp::kTopLevelOperate, a.topLevelOperate == 1 ? 1 : 0);
  CheckItem(sp::kUploadOn, a.uploadNeedsPassword == 1 ? 1 : 0);
  // Filled whether or not the box is ticked, unlike on the system parameter page, where the
  // password is loaded only with its box on.
  SetItemText(sp::kTopLevelPassword, Utf8(a.topLevelPassword));
  SetItemText(sp::kUploadPassword, Utf8(a.uploadPassword));
  for (int id : sp::kLevelPasswords) EnableItem(id, false);
  for (int id : {sp::kDefaultLevel, sp::kTopLevelOn, sp::kTopLevelUpload, sp::kTopLevelOperate, sp::kUploadOn,
                 sp::kTopLevelPassword, sp::kUploadPassword})
    EnableItem(id, false);
  return true;
}

// ---------------------------------------------------------------------------------------
// The sheets

int RunSystemParametersSheet(SettingsHost& frame) {
  kv::ui::PropertySheet sheet(0, "触摸屏 —— 系统参数设置");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic("system-parameters");
  CHMIProperty parameters(frame);
  sheet.AddPage(&parameters);
  return sheet.DoModal();
}

// Puts the editable parameter page and the read-only password page into one sheet. Both are locals
// passed by address, so they must outlive the DoModal call.
int RunGeneralSettingsSheet(SettingsHost& frame) {
  kv::ui::PropertySheet sheet(0, "触摸屏一般设置");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic("system-parameters");
  CHMIProperty parameters(frame);
  CHMIPasswordDlg passwords;
  sheet.AddPage(&parameters);
  sheet.AddPage(&passwords);
  return sheet.DoModal();
}

}  // namespace kv::project
