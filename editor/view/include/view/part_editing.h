// Placing parts and editing their settings: the state the view and the property pages
// share while a part is inserted or edited, the drawing tools of the drawn shapes, the
// pages and titles of each kind's property sheet, and the plain rules behind them (the box
// of a rotated part, the static text's font sizes).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace vx {
class VxUnit;
}

namespace kv {

// The part being read, written or edited; callers set it before a read or a write.
extern vx::VxUnit* g_currentUnit;
// The kind of the part being inserted or edited (kept after the edit).
extern int32_t g_currentKind;
// 1 when the pages open an existing part (they copy it into their previews), 0 for a new one.
extern int g_editExisting;
// 1 while a drawing tool runs.
extern int g_drawingToolActive;
// 1 when the Properties command (33016) asked for the dispatch.
extern int g_propertiesFromMenu;

// --- insertion -------------------------------------------------------------------------
inline constexpr int kCmdProperties = 33016;
inline constexpr int kCmdInsertStaticPicture = 53057;
inline constexpr int kCmdInsertPictureDisplay = 53058;

// The insert commands that place a part of one kind through CSmView::InsertPart.
struct InsertCommand {
  int command;
  int32_t kind;
};
std::span<const InsertCommand> InsertCommands();

// A drawing tool of a drawn shape (kinds 50 to 55 and 59 to 61).
struct ShapeTool {
  int32_t kind;
  int command;
  std::u16string_view engineClass;
  int32_t param;
  std::string_view prefix;  // of the shape's running name
  bool closed;              // closed shapes keep their name in line 7, lines in line 6
  bool staysActive;         // g_drawingToolActive is left at 1 after the tool
};
std::span<const ShapeTool> ShapeTools();
const ShapeTool* FindShapeTool(int32_t kind);
// The line that holds a drawn shape's name.
inline constexpr int kClosedShapeNameLine = 7;
inline constexpr int kLineShapeNameLine = 6;

// --- the property sheet ------------------------------------------------------------------
// Units whose double-click opens nothing: border units (100), groups (2000), plain drawings
// (0 and below), preview helpers (1000, 3000 to 4999).
bool IsNoPartUnit(int32_t id);

// The font size of a graph's label font index (0 to 3: 8, 12, 16, 24); 8 for any other.
int32_t GraphLabelFontSize(int index);

// What the view does after a kind's sheet ends with OK.
enum class AfterOk : uint8_t {
  kNone,
  kShapeStyle,       // ApplyShapeStyle
  kLineStyle,        // ApplyLineStyle
  kStaticText,       // ApplyStaticTextProperties, then the list written
  kXYCurveLook,      // the look builders of the graph and alarm parts
  kTrendGraphLook,
  kAlarmTableLook,
  kHistoryTrendLook,
  kReplaceFromBuffer,  // kinds 77 and 78: the part handed back by the pages
};

struct SheetPage {
  int dialog;                // the page's dialog template
  std::string_view caption;  // the tree node's text
};

struct PartSheet {
  int32_t kind;
  std::string_view title;
  std::span<const SheetPage> pages;
  AfterOk afterOk;
};
// The sheet of a part kind on the screen, or null for a kind that has none (8 to 11, 18,
// 35 to 69 without a row, above 82).
const PartSheet* FindPartSheet(int32_t kind);
// The sheet of a settings code or of the timer (74 recipes, 76 history collectors, 81
// timer), with the titles the project tree shows; null for other codes.
const PartSheet* FindSettingsSheet(int32_t code);

inline constexpr int kVisibilityPageDialog = 111;
inline constexpr std::string_view kEmptyPageText = "请选择一个子项 ——  '%s'.";

// --- rules -------------------------------------------------------------------------------
// A static text's font size from its list index: 0..20 -> 7 .. 128, any other index 24.
int FontSizeFromIndex(int index);

// The axis-parallel box around a part rotated by `angle` degrees about (ox, oy) whose
// unrotated corner is (x, y) and size w x h: its corner, with the unrotated size. The
// angle is taken modulo 360.
struct PartBox {
  double left = 0, top = 0, width = 0, height = 0;
};
PartBox RotatedPartBox(double x, double y, double ox, double oy, double w, double h, double angle);

}  // namespace kv
