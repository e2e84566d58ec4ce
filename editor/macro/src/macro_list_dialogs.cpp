// The global and initialisation macro lists.
#include "macro/macro_list_dialogs.h"

#include <algorithm>

#include "common/gbk.h"
#include "platform/ui/grid.h"

namespace kv {

namespace {

// Both macro lists share one dialog: a grid whose rows each hold at most one compiled macro,
// picked from a combo in the cell. The base class fills the grid from Stored, turns cell texts
// back into macro indexes on OK and hands the result to Store. The derived classes give the layout
// and the table list to read and write. In the grid a choice is kept only as its text, so the
// choice list built on opening must stay unchanged until OK looks the names up again.
kv::ui::DialogTemplate MacroListTemplate(int dialog, const char* caption) {
  using kv::ui::ControlKind;
  return {dialog,
          caption,
          250,
          200,
          {{ControlKind::Grid, MacroListDialog::kIdGrid, {7, 7, 236, 166}, ""},
           {ControlKind::Button, kv::ui::kIdOk, {132, 180, 50, 14}, "确定", kv::ui::cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {190, 180, 50, 14}, "取消"}}};
}

template <size_t N>
std::vector<project::MacroSlotRef> EntriesOf(const std::array<project::MacroSlotRef, N>& entries, int32_t count) {
  // The clamp keeps both iterators inside the array whatever count the table holds: with N 16, a
  // count of 20 yields 16 entries and a count of -3 yields none.
  return {entries.begin(), entries.begin() + std::clamp<int>(count, 0, int(N))};
}

template <size_t N>
void PutEntries(std::array<project::MacroSlotRef, N>& entries, int32_t& count, int32_t& present,
                const std::vector<project::MacroSlotRef>& stored) {
  // Every slot is cleared first, so a shorter list leaves no old references behind the new count.
  entries = {};
  const size_t n = std::min(stored.size(), N);
  std::copy_n(stored.begin(), n, entries.begin());
  // The count is that of the entries copied, so a list longer than N is cut and still agrees with
  // the array.
  count = int32_t(n);
  // Set by a list that names a macro; an empty one leaves it as it was.
  if (n > 0) present = 1;
}

}  // namespace

// The base is built before the members, so the template is made from the parameter layout and not
// from layout_.
MacroListDialog::MacroListDialog(const Layout& layout, const project::ProjectTables& tables,
                                 std::function<void()> modified, QWidget* parent)
    : Dialog(MacroListTemplate(layout.dialog, layout.caption), parent),
      tables_(tables),
      layout_(layout),
      modified_(std::move(modified)) {
  OnNotify(kIdGrid, kv::ui::Notify::Clicked, [this] { OnCellClick(); });
  OnNotify(kIdGrid, kv::ui::Notify::DblClick, [this] { OnCellClick(); });
  // The grid writes the chosen text into the cell; "空" leaves it empty.
  OnNotify(kIdGrid, kv::ui::Notify::Changed, [this] {
    // The text is looked up and written back by index, so a text that names no macro ends as an
    // empty cell.
    if (ui::Grid* grid = Grid()) SetCellFromCombo(FindListEntry(grid->TextMatrix(grid->Row(), grid->Col())));
  });
}

ui::Grid* MacroListDialog::Grid() const { return ItemAs<ui::Grid>(kIdGrid); }

bool MacroListDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  ui::Grid* grid = Grid();
  if (grid == nullptr) return true;
  // One row more than the list has, for the header: 64 entries give 65 grid rows, and grid rows 1
  // to 64 equal the row numbers stored in the entries.
  grid->SetRows(layout_.rows + 1);
  grid->SetCols(2);
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  grid->SetColWidth(1, layout_.columnWidth);
  grid->SetColAlignment(0, 1);
  grid->SetColAlignment(1, 3);
  for (int row = 0; row <= layout_.rows; ++row) {
    grid->SetRowHeight(row, 340);
    if (row > 0) grid->SetTextMatrix(row, 0, std::to_string(row));
  }
  grid->SetTextMatrix(0, 1, layout_.header);
  // The position of a name in choices_ equals its index in the macro table. OnOK relies on this
  // when it stores the position found as the macro index. The entry for no macro comes last,
  // behind the names.
  choices_.clear();
  const project::MacroTable& macros = tables_.macros;
  const int compiled = std::clamp(macros.compiledCount, 0, project::kMacroSlots);
  for (int p = 0; p < compiled; ++p) choices_.push_back(gbk::ToUtf8(macros.entries[size_t(p)].name));
  choices_.push_back(kNoMacro);
  // A stored entry of a macro no longer compiled, or of a row the grid has not, is not shown.
  for (const project::MacroSlotRef& e : Stored())
    if (e.macroIndex >= 0 && e.macroIndex < compiled && e.row >= 1 && e.row <= layout_.rows)
      grid->SetTextMatrix(e.row, 1, choices_[size_t(e.macroIndex)]);
  return true;
}

// The search stops before the last choice, the one for no macro, so that text gives -1 just as an
// empty cell does. Of two equal names the first is returned.
int MacroListDialog::FindListEntry(const std::string& text) const {
  for (size_t i = 0; i + 1 < choices_.size(); ++i)
    if (choices_[i] == text) return int(i);
  return -1;
}

void MacroListDialog::OnCellClick() {
  ui::Grid* grid = Grid();
  // A click on the header row or the number column opens no list.
  if (grid == nullptr || grid->MouseRow() < 1 || grid->MouseCol() < 1) return;
  // The mouse position only decides whether to open the list; the list itself belongs to the
  // grid's current cell.
  grid->ShowCellCombo(grid->Row(), grid->Col(), choices_);
}

void MacroListDialog::SetCellFromCombo(int choice) {
  ui::Grid* grid = Grid();
  if (grid == nullptr || grid->Row() < 1 || grid->Col() < 1) return;
  grid->SetTextMatrix(grid->Row(), grid->Col(), choice >= 0 ? choices_[size_t(choice)] : "");
}

// Rows are read from top to bottom, so the entries come out ordered by row, and rows without a
// macro are left out. The table is written before the callback runs, so the callback finds the new
// list.
void MacroListDialog::OnOK() {
  std::vector<project::MacroSlotRef> entries;
  if (ui::Grid* grid = Grid())
    for (int row = 1; row <= layout_.rows; ++row)
      if (const int found = FindListEntry(grid->TextMatrix(row, 1)); found >= 0) entries.push_back({row, found});
  Store(entries);
  if (modified_) modified_();
  EndDialog(kv::ui::kIdOk);
}

CGoableMacrio::CGoableMacrio(project::ProjectTables& tables, std::function<void()> modified, QWidget* parent)
    : MacroListDialog({kDlgGlobalMacros, "全局宏", 64, 5500, "全局宏名称"}, tables, std::move(modified), parent),
      list_(tables.globalMacros) {}

// The flag is tested first: while it is 0, count and entries are not read at all.
std::vector<project::MacroSlotRef> CGoableMacrio::Stored() const {
  if (list_.hasGlobalMacros == 0) return {};
  return EntriesOf(list_.entries, list_.count);
}

void CGoableMacrio::Store(const std::vector<project::MacroSlotRef>& entries) {
  PutEntries(list_.entries, list_.count, list_.hasGlobalMacros, entries);
}

CInitialMacro::CInitialMacro(project::ProjectTables& tables, std::function<void()> modified, QWidget* parent)
    : MacroListDialog({kDlgInitMacros, "初始化宏", 16, 5470, "初始化宏名称"}, tables, std::move(modified), parent),
      list_(tables.initMacros) {}

std::vector<project::MacroSlotRef> CInitialMacro::Stored() const {
  if (list_.hasInitMacros == 0) return {};
  return EntriesOf(list_.entries, list_.count);
}

void CInitialMacro::Store(const std::vector<project::MacroSlotRef>& entries) {
  PutEntries(list_.entries, list_.count, list_.hasInitMacros, entries);
}

}  // namespace kv
