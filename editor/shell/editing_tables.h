// The editor's editing state: the tables the property pages of one sheet share while it is
// open, the usage table that the validation and the address and macro searches fill, and
// the request with which the screen dialog learns why it was opened. Each exists once for
// the whole run; texts are GBK byte strings.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// ---- usage rows ----------------------------------------------------------------------
// Where an address or a macro is used: a part of a sheet (place 0), a project-wide setting
// or the global macros (place 1), the initialisation macros (place 2).
struct UsageRow {
  int32_t screen = 0;     // sheet index
  int32_t part = 0;       // unit index on the sheet, or index in the selection
  int32_t checkCode = 1;  // kept by the compile checks and the macro search
  int32_t place = 0;      // only rows of place 0 can be shown as a part
  std::string category;   // kind name, page name or project table
  std::string label;      // the field: "写入地址", "监视地址", ...
  std::string registerType;  // "LW", "D", ...; "1" in macro rows
  std::string number;        // register number; in macro rows the macro's slot
  int32_t link = 0;          // the address's link: 0 internal, 1 or 2 a PLC's
  // The part's name on its sheet where the row was made from one (UTF-8), else empty: a
  // part edited on its page is replaced and moves to the top, so the index alone could
  // show another part once the sheet changed.
  std::string unit;
};

// The rows and the count of the next row to fill. Callers set the count before a build (0,
// or 1 to leave row 0 empty) and the builders append; a build of more than kUsageRows
// rows grows the table, so no use is lost.
class UsageTable {
 public:
  static constexpr int kUsageRows = 5000;

  UsageTable() : rows_(kUsageRows) {}
  int Count() const { return count_; }
  // Later rows keep their contents until they are appended again.
  void SetCount(int count);
  UsageRow& Append(UsageRow row);
  // Row i of the table; i below Capacity().
  UsageRow& Row(int i) { return rows_[size_t(i)]; }
  const UsageRow& Row(int i) const { return rows_[size_t(i)]; }
  int Capacity() const { return int(rows_.size()); }

 private:
  std::vector<UsageRow> rows_;
  int count_ = 0;
};
extern UsageTable g_usageTable;

// The usage row each line of the output pane shows (line 0 is the first line); written by
// the address and macro searches, read when a line is double-clicked.
inline constexpr int kUsageLineMapSize = 200;
extern std::array<int32_t, kUsageLineMapSize> UsageLineMap;

// ---- tables of the part property pages ------------------------------------------------
// One record per display state of a multi-state part.
inline constexpr int kStateRecords = 32;

struct StateTextRecord {
  std::string text;
  int32_t margin = 0;
  int32_t fontSize = 0;
  int32_t fontColor = 0;
  int32_t alignment = 0;  // 1 top left .. 9 bottom right
  int32_t lineSpacing = 0;
  int32_t wordSpacing = 0;
};
extern std::array<StateTextRecord, kStateRecords> StateTextTable;

struct StatePictureRecord {
  std::string name;  // gallery unit or picture file; empty without a picture
  int32_t margin = 0;
  int32_t source = 0;    // 0 system gallery, 1 picture file
  int32_t position = 0;  // 0 top left .. 8 bottom right
  int32_t fit = 0;       // 1: the picture covers the inner rectangle
  int32_t reserved = 0;
};
extern std::array<StatePictureRecord, kStateRecords> StatePictureTable;

// The colours of a state's shape: border (rc1), pattern and background (rc2) as 24-bit
// RGB, and the row of the pattern list (0 .. 20), not the pattern code.
struct StateColorRecord {
  int32_t border = 0;
  int32_t pattern = 0;
  int32_t background = 0;
  int32_t patternIndex = 0;
};
extern std::array<StateColorRecord, kStateRecords> StateColorTable;

struct DynamicPictureRecord {
  std::string name;
  std::array<int32_t, 6> values{};
};
extern std::array<DynamicPictureRecord, kStateRecords> DynamicPictureTable;

struct WeekdayTextRecord {
  std::string text;
  std::array<int32_t, 7> values{};
};
extern std::array<WeekdayTextRecord, 7> WeekdayTextTable;  // Sunday first

struct GraphPenRecord {
  std::string first;
  std::string second;
};
extern std::array<GraphPenRecord, 9> GraphPenTable;

struct MessageTextRecord {
  std::string text;
  int32_t fontSize = 0;
  int32_t textColor = 0;
  int32_t marquee = 0;  // 0 still, 1 moves right, 2 moves left
  int32_t speed = 0;    // 0..9 for speeds 1..10
};
extern std::array<MessageTextRecord, 128> MessageTextTable;

// The actions of the multi-function key being edited, in the order they were added.
struct MultiFunctionAction {
  int32_t kind = 0;        // 0 set, 1 reset, 2 toggle, 3 screen jump, 4 set data, 5 input, 6 jog
  std::string listText;    // the action's line in the list
  std::string target;      // address text, or the jump text
  std::string value;       // set value, or the target screen
  int32_t slotIndex = 0;   // the address slot of the action
  int32_t mode = 0;        // jump mode, or the numeric type
};
extern std::array<MultiFunctionAction, 8> MultiFunctionActions;

// ---- dialog requests -------------------------------------------------------------------
// Why the screen dialog 351 opens: 0 a new screen ("新建画面"), 1 the screen of the project
// tree, 2 the view's screen ("画面属性" for every mode but 0). -1 until the first request.
struct ScreenDialogRequest {
  void* view = nullptr;  // the view, set by its constructor
  int mode = -1;
};
extern ScreenDialogRequest g_screenDialogRequest;

// What the copy dialog 302 copies: 0 a screen, 1 a window.
extern int g_copyPageKind;

}  // namespace kv
