// The usage list windows.
// The address check library before Qt, whose "slots" keyword would take a member's name.
#include "editor/shell/address_libs.h"
#include "view/address_lists.h"

#include "common/gbk.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "view/address_usage.h"
#include "view/sm_view.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

namespace {

// Indexed by grid column. The loops start at column 1, so the 0 in front only keeps the indices
// aligned.
constexpr int kColumnWidths[] = {0, 1000, 2100, 2100};
constexpr int kLeftCentred = 1;

// Shared by both usage lists. The screen label and combo start hidden, and ShowOneScreen and
// ShowAll switch them on and off.
kv::ui::DialogTemplate ListTemplate(int id, const char* caption) {
  using D = UsageListDialog;
  return {id,
          caption,
          420,
          260,
          {{ControlKind::Grid, D::kIdGrid, {7, 7, 406, 200}, ""},
           {ControlKind::GroupBox, kv::ui::kIdStatic, {7, 212, 240, 40}, "显示类别"},
           {ControlKind::Radio, D::kIdAllScreens, {15, 224, 70, 10}, "显示全部画面", cs::kGroup},
           {ControlKind::Radio, D::kIdOneScreen, {15, 238, 70, 10}, "显示指定画面"},
           {ControlKind::Static, D::kIdScreenLabel, {95, 238, 45, 10}, "画面名称：", cs::kHidden},
           {ControlKind::ComboBox, D::kIdScreens, {140, 236, 100, 120}, "", cs::kHidden | cs::kVScroll},
           {ControlKind::Button, kv::ui::kIdOk, {363, 236, 50, 14}, "确定", cs::kDefault}}};
}

// The default button carries the OK id but opens the selected part; OnOK is overridden and does
// not close the window.
kv::ui::DialogTemplate PartListTemplate() {
  return {kDlgPartAddressList,
          "元件地址列表",
          420,
          230,
          {{ControlKind::Grid, PartAddressListDialog::kIdGrid, {7, 7, 406, 196}, ""},
           {ControlKind::Button, kv::ui::kIdOk, {300, 209, 50, 14}, "设置", cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {363, 209, 50, 14}, "关闭"}}};
}

// The row count includes the heading row, so 7 usages need 8 rows.
void AddressHeaders(kv::ui::Grid& grid, int rows) {
  grid.SetRows(rows);
  grid.SetCols(5);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  for (int c = 1; c <= 3; ++c) grid.SetColWidth(c, kColumnWidths[c]);
  grid.SetColAlignment(0, kLeftCentred);
  const char* headers[] = {"序号", "画面名称", "控件名称", "所用地址名称", "地址"};
  for (int c = 0; c < 5; ++c) grid.SetTextMatrix(0, c, headers[c]);
}

// Fills columns 2 to 4 only; the caller writes the running number and the screen name. Grid row 0
// holds the headings, so data starts at row 1.
void AddressColumns(kv::ui::Grid& grid, int gridRow, const UsageRow& row) {
  grid.SetTextMatrix(gridRow, 2, gbk::ToUtf8(row.category));
  grid.SetTextMatrix(gridRow, 3, gbk::ToUtf8(row.label));
  grid.SetTextMatrix(gridRow, 4, gbk::ToUtf8(view::RowAddress(row)));
}

}  // namespace

// ---- the two usage lists ---------------------------------------------------------------

UsageListDialog::UsageListDialog(int id, const char* caption, CSmView& view)
    : Dialog(ListTemplate(id, caption), &view), view_(view) {
  // Only the handlers are set here; the derived constructors call Create.
  OnCommand(kIdAllScreens, [this] { ShowAll(); });
  OnCommand(kIdOneScreen, [this] { ShowOneScreen(); });
  OnNotify(kIdScreens, kv::ui::Notify::SelChange, [this] { OnScreenChange(); });
  OnNotify(kIdGrid, kv::ui::Notify::DblClick, [this] { OnDoubleClick(); });
}

kv::ui::Grid& UsageListDialog::Grid() const { return *ItemAs<kv::ui::Grid>(kIdGrid); }

// Hiding instead of closing keeps the rows and the chosen screen for the next time.
void UsageListDialog::OnOK() { hide(); }

void UsageListDialog::OnCancel() { hide(); }

// The one place that fills the grid. It keeps a copy of the rows in grid order, which
// OnDoubleClick relies on to find the usage behind a grid row.
void UsageListDialog::WriteRows(const std::vector<UsageRow>& rows) {
  shown_ = rows;
  Headers();
  kv::ui::Grid& grid = Grid();
  // One more than the usages for the heading row; an empty list leaves just the headings. This
  // comes after Headers, which may set the row count itself.
  grid.SetRows(int(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = int(i) + 1;
    grid.SetTextMatrix(r, 0, std::to_string(r));
    grid.SetTextMatrix(r, 1, SheetColumn(rows[i]));
    WriteColumns(r, rows[i]);
  }
}

// Entries are added in screen order, and the names are converted from GBK to UTF-8 for the combo.
void UsageListDialog::FillScreenList() {
  ResetItemContent(kIdScreens);
  for (int i = 0; i < view_.GetScreenCount(); ++i) AddItemString(kIdScreens, gbk::ToUtf8(view_.GetScreenName(i)));
}

// Shows rows_ unfiltered; screenIndex_ is left alone, so going back to one screen finds the
// earlier choice.
void UsageListDialog::ShowAll() {
  CheckRadioButton(kIdAllScreens, kIdOneScreen, kIdAllScreens);
  showAll_ = true;
  ShowItem(kIdScreenLabel, false);
  ShowItem(kIdScreens, false);
  mode_ = 0;
  WriteRows(rows_);
}

// The combo must already be filled, because the remembered index is selected in it. A negative
// index, meaning no choice yet, becomes the first screen.
void UsageListDialog::ShowOneScreen() {
  CheckRadioButton(kIdAllScreens, kIdOneScreen, kIdOneScreen);
  showAll_ = false;
  ShowItem(kIdScreenLabel, true);
  ShowItem(kIdScreens, true);
  mode_ = 1;
  if (screenIndex_ < 0) screenIndex_ = 0;
  FocusItem(kIdScreens);
  SetItemSel(kIdScreens, screenIndex_);
  OnScreenChange();
}

void UsageListDialog::OnScreenChange() {
  const int selected = ItemSel(kIdScreens);
  // With nothing selected the list is emptied, but the remembered screen stays.
  if (selected < 0) {
    WriteRows({});
    return;
  }
  screenIndex_ = selected;
  // Screen names are held in GBK, so the combo's UTF-8 text is converted back before comparing.
  // The match is by name, not index: usages on two screens with the same name would appear
  // together.
  const std::string name = gbk::FromUtf8(ItemString(kIdScreens, selected));
  std::vector<UsageRow> rows;
  for (const UsageRow& row : rows_)
    if (InOneScreen(row) && view_.GetScreenName(row.screen) == name) rows.push_back(row);
  WriteRows(rows);
}

void UsageListDialog::OnDoubleClick() {
  const int r = Grid().Row();
  // Row 0 is the heading, so grid row 3 stands for shown_[2]. The lookup uses the filtered copy,
  // not rows_, whose positions differ when one screen is shown.
  if (r <= 0 || size_t(r) > shown_.size()) return;
  view_.ShowUsage(shown_[size_t(r - 1)]);
}

// ---- 271 -------------------------------------------------------------------------------

AddressUsageDialog::AddressUsageDialog(CSmView& view) : UsageListDialog(kDlgAddressUsage, "地址使用情况一览表", view) {
  Create();
}

AddressUsageDialog::~AddressUsageDialog() = default;

// Passes the present row count back in, leaving the real one to WriteRows.
void AddressUsageDialog::Headers() { AddressHeaders(Grid(), Grid().Rows()); }

// Writes the plain address first, then replaces it with a marked red one if the checker answers
// and refuses it.
void AddressUsageDialog::WriteColumns(int gridRow, const UsageRow& row) {
  AddressColumns(Grid(), gridRow, row);
  // Only links 1 and 2 are checked, matching the two records that Fill copies. The checker is null
  // until Fill has run.
  if ((row.link != 1 && row.link != 2) || !checker_ || row.registerType.empty() || row.number.empty()) return;
  const AddressCheck check = checker_->Check(row.link, row.registerType.c_str(), row.number.c_str());
  if (check.report.Failed() || check.Accepted()) return;  // without the check library nothing is known
  Grid().SetTextMatrix(gridRow, 4, gbk::ToUtf8(view::RowAddress(row)) + kCannotCarry);
  Grid().SetCellForeColor(gridRow, 4, kv::draw::Rgb(255, 0, 0));
}

// Rows with place 1 belong to the project rather than a screen, so their screen index is not
// looked up.
std::string AddressUsageDialog::SheetColumn(const UsageRow& row) const {
  return row.place == 1 ? std::string("工程管理器") : gbk::ToUtf8(view_.GetScreenName(row.screen));
}

// The order matters: the checker must exist before rows are written, and the screen list before
// ShowOneScreen selects from it.
void AddressUsageDialog::Fill() {
  const LinkSettings* links = project::OpenProjectLinkRecords();
  // The checker is given a pointer into this member, not into a local that would end with the
  // call.
  links_ = {links[0], links[1]};
  checker_ = std::make_unique<AddressChecker>(links_.data());
  // The usage table is shared with the other lists. It is emptied and rebuilt here, then copied,
  // so later filtering works on rows_ alone.
  g_usageTable.SetCount(0);
  view_.BuildAddressUsageTable();
  rows_.assign(&g_usageTable.Row(0), &g_usageTable.Row(0) + g_usageTable.Count());
  FillScreenList();
  // Refilling keeps whichever display the user had chosen.
  if (showAll_) {
    ShowAll();
  } else {
    ShowOneScreen();
  }
}

// ---- 300 -------------------------------------------------------------------------------

MacroUsageDialog::MacroUsageDialog(CSmView& view) : UsageListDialog(kDlgMacroUsage, "宏指令管理器", view) { Create(); }

// Sets four columns and no row count, which WriteRows does afterwards.
void MacroUsageDialog::Headers() {
  kv::ui::Grid& grid = Grid();
  grid.SetCols(4);
  grid.SetFixedRows(1);
  grid.SetFixedCols(0);
  for (int c = 1; c <= 3; ++c) grid.SetColWidth(c, kColumnWidths[c]);
  grid.SetColAlignment(0, kLeftCentred);
  grid.SetColAlignment(3, kLeftCentred);
  const char* headers[] = {"序号", "画面名称", "控件名称", "所用使用宏名称"};
  for (int c = 0; c < 4; ++c) grid.SetTextMatrix(0, c, headers[c]);
}

void MacroUsageDialog::WriteColumns(int gridRow, const UsageRow& row) {
  Grid().SetTextMatrix(gridRow, 2, gbk::ToUtf8(row.category));
  const int slot = std::atoi(row.number.c_str());
  const auto& macros = project::Tables().macros.entries;
  // The number text is a macro table index: "3" shows the name of entries[3]. atoi turns an empty
  // text into 0, so without the empty test such a row would show macro 0. An index outside the
  // table leaves the cell blank.
  const bool inTable = !row.number.empty() && slot >= 0 && size_t(slot) < macros.size();
  Grid().SetTextMatrix(gridRow, 3, inTable ? gbk::ToUtf8(macros[size_t(slot)].name) : std::string());
}

std::string MacroUsageDialog::SheetColumn(const UsageRow& row) const {
  return row.place == 0 ? gbk::ToUtf8(view_.GetScreenName(row.screen)) : std::string();
}

// Unlike the address list, this does not build the usage table; the caller must have filled it
// with macro usages first. The display goes back to all screens, with the first one preselected.
void MacroUsageDialog::Fill() {
  rows_.assign(&g_usageTable.Row(0), &g_usageTable.Row(0) + g_usageTable.Count());
  FillScreenList();
  SetItemSel(kIdScreens, 0);
  screenIndex_ = 0;
  ShowAll();
}

// ---- 605 -------------------------------------------------------------------------------

PartAddressListDialog::PartAddressListDialog(CSmView& view) : Dialog(PartListTemplate(), &view), view_(view) {
  // A double click does the same as the default button.
  OnNotify(kIdGrid, kv::ui::Notify::DblClick, [this] { OnOK(); });
}

kv::ui::Grid& PartAddressListDialog::Grid() const { return *ItemAs<kv::ui::Grid>(kIdGrid); }

// The base call comes first, then the rows are written into the grid.
bool PartAddressListDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  WriteRows();
  return true;
}

// Reads the shared usage table directly, without a copy, so the table must keep this part's rows
// while the window is open.
void PartAddressListDialog::WriteRows() {
  kv::ui::Grid& grid = Grid();
  AddressHeaders(grid, g_usageTable.Count() + 1);
  for (int i = 0; i < g_usageTable.Count(); ++i) {
    const UsageRow& row = g_usageTable.Row(i);
    const int r = i + 1;
    grid.SetTextMatrix(r, 0, std::to_string(r));
    grid.SetTextMatrix(r, 1, gbk::ToUtf8(view_.GetScreenName(row.screen)));
    AddressColumns(grid, r, row);
  }
}

// Grid row r is usage r - 1, and the heading row opens nothing. The base OnOK is not called, so
// the window stays open, and the rows are written again to show what the call changed in the
// table.
void PartAddressListDialog::OnOK() {
  const int r = Grid().Row();
  if (r > 0 && r <= g_usageTable.Count()) view_.OpenPartFromAddressList(r - 1);
  WriteRows();
}

}  // namespace kv
