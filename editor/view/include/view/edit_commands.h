// The editing of a screen: the commands of the 编辑 menu, the zoom and grid of the 查看
// menu, the layer, rotation, group, alignment, lock and size commands of the bars and the
// canvas's right-click menu, the enable rules they share, and the plain arithmetic behind
// equal spacing and equal sizes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ui/main_frame.h"

namespace vx {
class VxDocument;
class VxSheet;
class VxUnit;
}

namespace kv {

// --- commands ----------------------------------------------------------------------------
inline constexpr int kCmdUndo = 57643;
inline constexpr int kCmdRedo = 57644;
inline constexpr int kCmdCut = 57635;
inline constexpr int kCmdCopy = 57634;
inline constexpr int kCmdMultiCopy = 33035;
inline constexpr int kCmdPaste = 57637;
inline constexpr int kCmdDelete = 32792;
inline constexpr int kCmdSelectAll = 32835;
inline constexpr int kCmdInvertSelection = 33154;
inline constexpr int kCmdAlignLeft = 2778;
inline constexpr int kCmdAlignTop = 32780;
inline constexpr int kCmdAlignRight = 32779;
inline constexpr int kCmdAlignBottom = 32781;
inline constexpr int kCmdAlignVCenter = 32837;
inline constexpr int kCmdAlignHCenter = 32840;
inline constexpr int kCmdSpaceHorizontally = 33160;
inline constexpr int kCmdSpaceVertically = 33161;
inline constexpr int kCmdSameWidth = 3101;
inline constexpr int kCmdSameHeight = 3102;
inline constexpr int kCmdSameSize = 3103;
inline constexpr int kCmdBringToTop = 670;
inline constexpr int kCmdSendToBottom = 671;
inline constexpr int kCmdBringForward = 672;
inline constexpr int kCmdSendBackward = 673;
inline constexpr int kCmdFreeRotate = 674;
inline constexpr int kCmdMirrorHorizontal = 675;
inline constexpr int kCmdMirrorVertical = 676;
inline constexpr int kCmdGroup = 32776;
inline constexpr int kCmdUngroup = 32777;
inline constexpr int kCmdZoomIn = 32783;
inline constexpr int kCmdZoomReset = 32787;
inline constexpr int kCmdZoomOut = 32784;
inline constexpr int kCmdPanView = 32785;
inline constexpr int kCmdGrid = 32782;
inline constexpr int kCmdGridWidthFirst = 32955;  // grid 4; 32967 is grid 16
inline constexpr int kGridWidthSmallest = 4;
inline constexpr int kGridWidthLargest = 16;
inline constexpr int kCmdBorderScale = 32987;
inline constexpr int kCmdLockUnits = 33087;
inline constexpr int kCmdUnlockUnits = 33088;
inline constexpr int kCmdRoundRect = 32810;
// Rows of the canvas menu that other commands own.
inline constexpr int kCmdNewScreen = 32771;     // 新建画面
inline constexpr int kCmdScreenSettings = 32851;  // 画面属性(&P)
inline constexpr int kCmdRemoveScreen = 32852;  // 删除画面(&D)
inline constexpr int kCmdInsertTimer = 53074;   // 定时器: its sheet, then the drawn place
inline constexpr int kCmdInsertAlarmBar = 53065;  // 报警动态条: a part of kind 33

// Unit kinds the editing commands know.
inline constexpr int32_t kGroupUnitId = 2000;  // a group made by 组合, named "GP" and four digits
inline constexpr int32_t kBorderUnitKind = 100;

// --- the editing state of the run --------------------------------------------------------
// Zoom of the editor canvas, 1.0 at start and after a reset; mouse distances divide by it.
extern float g_zoomFactor;
// Grid size (8 at start), grid shown (0) or hidden (1), border scale check (1: unchecked).
extern int g_gridSize;
extern int g_gridHidden;
extern int g_borderScaleOff;
// 1 when redo was enabled at its last state update (the view's Ctrl+Shift+Z reads it).
extern int g_redoEnabled;
// The arrow key waiting for its nudge: 0 none, 1 left, 2 right, 3 up, 4 down.
extern int g_nudgeDirection;
// The state of the run's first update.
void ResetEditingState();

inline constexpr float kZoomStep = 0.15f;
inline constexpr float kZoomLargest = 16.0f;  // zoom in only up to here
inline constexpr float kZoomSmallest = 0.15f;  // zoom out only from here

// Lock bits of Protect: 锁定 sets them; 解锁 keeps bits 2 to 9 alone.
inline constexpr int32_t kLockBits = 3;
inline constexpr int32_t kUnlockMask = 0x3FC;

// The canvas's right-click menu (225): its items and sub-menus; the rows' captions where
// they differ from the main menu's.
const std::vector<kv::ui::MenuItem>& CanvasMenu();

// --- plain arithmetic ----------------------------------------------------------------------
// One unit of equal spacing: its left (or top), its width (or height).
struct SpacingEntry {
  double position = 0;
  double size = 0;
  vx::VxUnit* unit = nullptr;
};
// Sorts the entries by position (equal positions keep their order) and spaces the inner
// ones so that every gap between one's far edge and the next one's position is the same;
// the first and the last keep their place. Fewer than three entries: nothing changes.
// True when the entries were spaced.
bool SpaceEvenly(std::vector<SpacingEntry>& entries);
// The index of the smallest top, the first of equal ones; 0 for none.
size_t SameSizeReference(const std::vector<double>& tops);

// --- the sheet commands behind them ------------------------------------------------------
// Every unit of the sheet but the border units "Lock1".."Lock4" that was not selected,
// selected alone; one selection change.
void InvertSelection(vx::VxDocument& doc, vx::VxSheet& sheet);
// The units spaced evenly by their lefts and widths (vertical: tops and heights), the
// outer two staying; one undo step. Fewer than three: nothing.
void SpaceUnitsEvenly(vx::VxDocument& doc, const std::vector<vx::VxUnit*>& units, bool vertical);

}  // namespace kv
