// Where every command of the editor has its place: one table of rows (id, caption, tooltip,
// check mark, picture), the seven menus of the menu bar, the three command bars, the drop-downs of
// their split buttons and the two groups of the toolbox. The frame declares every row at
// start-up; each row's owner (the frame, the view, the compile and download commands, the
// part insertion) binds its handler and rule, and a row nobody has bound shows disabled.
// A row's caption and tooltip are the command's only ones: menus, bars and status prompts
// show them, and owners bind without giving texts of their own.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/main_frame.h"

namespace kv {

// Command bars.
inline constexpr int kBarStandard = 128;    // 常用
inline constexpr int kBarProperties = 159;  // 属性
inline constexpr int kBarDebug = 584;       // 调试

// Commands of the frame's 查看 menu and bars.
inline constexpr int kCmdToggleStandardBar = 33111;
inline constexpr int kCmdToggleToolbox = 33112;
inline constexpr int kCmdTogglePropertiesBar = 33113;
inline constexpr int kCmdToggleStatusBar = 33116;
inline constexpr int kCmdToggleDebugBar = 33126;
inline constexpr int kCmdResetLayout = 33179;
inline constexpr int kCmdStateOn = 32805;
inline constexpr int kCmdStateOff = 32806;
inline constexpr int kCmdStateCombo = 33129;
// The recent projects of the 文件 menu, entries 0 to 3.
inline constexpr int kCmdRecentFirst = 57616;
inline constexpr int kRecentEntries = 4;

struct CommandRow {
  int id;
  std::string_view caption;  // menu text, "\t" before the shortcut shown
  std::string_view tooltip;
  bool checkable = false;
  std::string_view icon{};  // the name of its picture (command_icons.h); empty for none
};

// Every row, each id once.
std::span<const CommandRow> CommandRows();
// The row of an id; null when the table has none.
const CommandRow* FindCommandRow(int id);
// A Command of the row, without handler and rule.
kv::ui::Command DeclaredCommand(const CommandRow& row);

// The menu bar: "文件(&F)" "编辑(&E)" "查看(&L)" "画面(&P)" "设置(&S)" "下载(&D)" "帮助(&H)".
const std::vector<kv::ui::MenuItem>& MainMenu();

struct CommandBarLayout {
  int id;
  std::string_view title;
  std::vector<int> commands;  // 0: separator
};
// Standard, properties and debug bar, in that order.
const std::vector<CommandBarLayout>& CommandBarLayouts();
// The drop-down of a split button of the standard bar (670, 674, 2778, 3101); empty for
// any other command.
std::vector<int> SplitButtonItems(int command);

struct ToolboxItem {
  int id;
  int32_t kind;  // PartKind
  std::string_view caption;
  std::string_view tooltip;
};
struct ToolboxGroup {
  std::string_view caption;
  std::span<const ToolboxItem> items;
};
// "基本图形" (15001..15012) and "标准控件" (53042..53075). The first group's items are
// the drawing tools' commands, declared with the item's caption and tooltip.
std::span<const ToolboxGroup> ToolboxGroups();

}  // namespace kv
