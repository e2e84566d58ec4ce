// CSmView: the usage table of PLC addresses, the address search in the output pane, the
// address usage list and the address list of a multiple selection, and going to a use.
#include <QListWidget>

#include <cstdlib>

#include "address_dialogs/address_find_dialog.h"
#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/part_layout.h"
#include "parts/property_list.h"
#include "project/tables.h"
#include "view/address_labels.h"
#include "view/address_lists.h"
#include "view/address_replace.h"
#include "view/address_usage.h"
#include "view/sm_view.h"

namespace kv {

namespace {

int32_t IdOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

// A view into the shared property image, not a copy: its contents belong to the part read last, so
// the rows must be built before the next read. The length is capped at the image's size.
std::span<const std::string> ImageLines(int32_t kind) {
  const parts::PartPropertyImage& image = parts::PropertyImage();
  return std::span<const std::string>(image.data(), size_t(std::min<int>(parts::PropertyLineCount(kind), int(image.size()))));
}

}  // namespace

namespace view {

std::string RowAddress(const UsageRow& row) { return row.registerType + row.number; }

// Adds one row per block in use, with place 0 to mark a part's address. An empty keep function
// accepts every block.
void AppendPartRows(int32_t kind, std::span<const std::string> lines, int screen, int part, UsageTable& usage,
                    const std::function<bool(const parts::BlockInUse&)>& keep) {
  for (const parts::BlockInUse& b : parts::BlocksInUse(kind, lines)) {
    if (keep && !keep(b)) continue;
    UsageRow row;
    row.screen = screen;
    row.part = part;
    row.place = 0;
    row.category = gbk::FromUtf8(b.category);
    row.label = gbk::FromUtf8(b.label);
    const size_t type = size_t(b.first + 3), number = size_t(b.first + 4);
    row.registerType = type < lines.size() ? lines[type] : std::string();
    row.number = number < lines.size() ? lines[number] : std::string();
    row.link = size_t(b.first) < lines.size() ? int32_t(std::atol(lines[size_t(b.first)].c_str())) : 0;
    // The new row takes over the check code already held by the table slot it will fill; with the
    // table at capacity there is no such slot and 1 is used.
    row.checkCode = usage.Count() < usage.Capacity() ? usage.Row(usage.Count()).checkCode : 1;
    usage.Append(std::move(row));
  }
}

// Adds the addresses that belong to the project's settings and not to a part. They get place 1,
// which the search labels as the project manager and ShowUsage refuses to follow. Most sections
// are listed only when their own switch is on.
void AppendProjectAddresses(const project::ProjectTables& t, UsageTable& usage) {
  auto add = [&usage](const char* category, const char* label, const project::StoredAddress& a) {
    UsageRow row;
    row.place = 1;
    row.category = gbk::FromUtf8(category);
    row.label = gbk::FromUtf8(label);
    row.registerType = a.type;
    row.number = a.number;
    row.link = a.link;
    row.checkCode = usage.Count() < usage.Capacity() ? usage.Row(usage.Count()).checkCode : 1;
    usage.Append(std::move(row));
  };
  auto variable = [](const project::MacroVariable& v) {
    project::StoredAddress a;
    a.type = v.type;
    a.number = v.number;
    a.link = v.link;
    return a;
  };
  for (const project::MacroVariableTable& macro : t.macroVariables) {
    // The last counted row is left out, and the stored variables cap the rest: variableRows 4
    // gives at most 3 entries, and 0 gives -1, so the loop does not run.
    const int rows = std::min(macro.variableRows - 1, int(macro.variables.size()));
    for (int i = 0; i < rows; ++i)
      add("宏指令编译器", "宏指令编译器-变量地址", variable(macro.variables[size_t(i)]));
  }
  const int transfers = std::clamp(t.transfers.count, 0, int(t.transfers.entries.size()));
  for (int i = 0; i < transfers; ++i) {
    const project::DataTransferEntry& e = t.transfers.entries[size_t(i)];
    // Only mode 2 lists a trigger address; source and target are listed for every entry.
    if (e.mode == 2) add("资料传输", "资料传输-触发地址", e.triggerAddress);
    add("资料传输", "资料传输-源地址", e.sourceAddress);
    add("资料传输", "资料传输-目的地址", e.targetAddress);
  }
  const project::RecipeTable& r = t.recipes;
  if (t.system.recipesEnabled == 1) {
    if (r.writeToPlc == 1) add("配方", "配方写出地址", r.writeAddress);
    // When reading shares the write address, that address is listed a second time under the read
    // label, so both uses show up.
    if (r.readFromPlc == 1) add("配方", "配方读取地址", r.readSameAsWrite == 1 ? r.writeAddress : r.readAddress);
  }
  // The alarm tables are judged by their address alone: it is listed when type and number are both
  // present.
  auto filled = [](const project::StoredAddress& a) { return !a.type.empty() && !a.number.empty(); };
  if (filled(t.bitAlarms.readAddress)) add("数位报警登录", "读取地址", t.bitAlarms.readAddress);
  if (filled(t.analogAlarms.readAddress)) add("类比报警登录", "读取地址", t.analogAlarms.readAddress);
  const project::ClockSettings& c = t.clock;
  // The clock addresses go in pairs: 0 and 1 are the data and trigger of the first switch, 2 and 3
  // those of the second. A trigger is listed only with start mode 1.
  if (c.clockSwitches[0] == 1) {
    add("时钟-写时间到PLC", "写入地址", c.clockAddresses[0]);
    if (c.directions[0].clockStartMode == 1) add("时钟-写时间到PLC", "触发位地址", c.clockAddresses[1]);
  }
  if (c.clockSwitches[1] == 1) {
    add("时钟-与PLC时间同步", "读取地址", c.clockAddresses[2]);
    if (c.directions[1].clockStartMode == 1) add("时钟-与PLC时间同步", "触发位地址", c.clockAddresses[3]);
  }
  // The labels are matched to hmiStatus by index, so their order must follow that table's; the
  // same holds for kControl and plcControl below.
  static constexpr const char* kStatus[] = {"当前画面序号地址", "当前配方序号地址", "当前用户等级地址"};
  for (size_t i = 0; i < std::size(kStatus); ++i)
    if (t.hmiStatus[i].enabled == 1) add("HIM状态", kStatus[i], t.hmiStatus[i].address);
  static constexpr const char* kControl[] = {"控制画面切换地址", "控制更改配方地址", "控制写入配方地址",
                                             "控制当前权限等级地址"};
  for (size_t i = 0; i < std::size(kControl); ++i)
    if (t.plcControl[i].enabled == 1) add("PLC控制", kControl[i], t.plcControl[i].address);
  const project::HistoryCollector& h = t.collector;
  if (t.system.collectorCount == 1) {
    add("历史数据", "读取地址", h.readAddress);
    if (h.samplingMode == 1) add("历史数据", "取样方式-触发地址", h.triggerBit);
    if (h.notifyWhenFull == 1) add("历史数据", "取满处理-通知地址", h.notifyBit);
  }
}

// Returns display lines in UTF-8, while the table and the comparison are in GBK. When given,
// matches receives the table row of each line in the same order, so lines[m] comes from row
// matches[m].
std::vector<std::string> SearchAddressRows(const UsageTable& usage, const std::string& searchText,
                                           const std::function<std::string(int screen)>& sheetName,
                                           std::vector<int>* matches) {
  std::vector<std::string> lines;
  const std::string wanted = gbk::FromUtf8(searchText);
  // Row 0 is never searched, in step with OnAddressSearch, which keeps that row and has the new
  // ones appended from row 1.
  for (int k = 1; k < usage.Count(); ++k) {
    const UsageRow& row = usage.Row(k);
    const std::string address = RowAddress(row);
    // A match anywhere in the joined type and number counts, so "D10" also finds "D100". An empty
    // search text matches every row.
    if (address.find(wanted) == std::string::npos) continue;
    const std::string place = row.place != 1 ? sheetName(row.screen) : std::string("工程管理器 ");
    lines.push_back("位置: " + place + "-" + gbk::ToUtf8(row.category) + "-" + gbk::ToUtf8(row.label) + " - " +
                    gbk::ToUtf8(address));
    if (matches) matches->push_back(k);
  }
  return lines;
}

}  // namespace view

// Reads one part and appends its addresses, doing nothing for a kind without a layout. The part
// number is stored as given, and its meaning is the caller's: a unit's index on its sheet for the
// project table, an index into selectedUnits_ for the selection list.
void CSmView::AddPartAddresses(vx::VxUnit& unit, int part, int screen, int32_t kind) {
  if (parts::FindPartLayout(kind) == nullptr) return;
  g_currentUnit = &unit;
  ClearDamagedPart();
  ReadPartProperties();
  // A damaged part was said; its lines hold no address to list.
  if (DamagedPart()) {
    ClearDamagedPart();
    return;
  }
  // Rows from here to the new count are the ones this part added, and only those get its name
  // below.
  const int first = g_usageTable.Count();
  view::AppendPartRows(kind, ImageLines(kind), screen, part, g_usageTable);
  // Each row names its part, as the compile's rows do, so that going to it finds the part
  // wherever an edit has moved it since the list was made.
  const std::string name = Utf16ToUtf8(unit.Name());
  for (int i = first; i < g_usageTable.Count(); ++i) g_usageTable.Row(i).unit = name;
}

// Appends all screens in order and then the project's own addresses. It does not reset the table,
// so the caller must set the count first or the old rows stay in front.
void CSmView::BuildAddressUsageTable() {
  if (QListWidget* output = frame_.OutputList()) output->clear();
  for (int i = 0; i < canvas_.SheetCount(); ++i) {
    vx::VxSheet* sheet = SheetAt(i);
    if (sheet == nullptr) continue;
    for (int j = 0; j < sheet->UnitCount(); ++j)
      if (vx::VxUnit* unit = sheet->UnitAt(j)) AddPartAddresses(*unit, j, i, IdOf(*unit));
  }
  view::AppendProjectAddresses(project::Tables(), g_usageTable);
}

void CSmView::OnAddressSearch() {
  AddressFindDialog find;
  if (find.DoModal() != kv::ui::kIdOk) return;
  // Reached only after the dialog was confirmed, so cancelling leaves the previous table as it
  // was.
  g_usageTable.SetCount(1);
  BuildAddressUsageTable();
  const std::string& text = g_addressSearchText;
  frame_.AppendOutputLine(("正在查找元件 '" + text + "' :").c_str());
  std::vector<int> matches;
  const std::vector<std::string> lines =
      view::SearchAddressRows(g_usageTable, text, [this](int screen) { return gbk::ToUtf8(GetScreenName(screen)); }, &matches);
  for (size_t m = 0; m < lines.size(); ++m) {
    // The line number comes from the output pane and not from m, because the heading already takes
    // a line: the first match sits below it. The map leads from that line to the row in the usage
    // table.
    const int line = frame_.AppendOutputLine(lines[m].c_str());
    // Lines past the map's end are shown but cannot be followed.
    if (line >= 0 && line < kUsageLineMapSize) UsageLineMap[size_t(line)] = matches[m];
  }
  if (lines.empty())
    frame_.AppendOutputLine(("找不到任何关于 " + text + " 信息.").c_str());
  else
    frame_.AppendOutputLine(("搜索结束，共计找到 (" + std::to_string(lines.size()) + ") 处在使用.").c_str());
}

// The dialog is made once and kept, but refilled at each call so that it shows the present state.
void CSmView::OnAddressUsageList() {
  if (!usageList_) usageList_ = std::make_unique<AddressUsageDialog>(*this);
  usageList_->Fill();
  usageList_->show();
  usageList_->raise();
}

// Unlike the address usage list, this one is filled only when it is created; later calls just
// bring it forward.
void CSmView::ShowMacroUsageList() {
  if (!macroList_) {
    macroList_ = std::make_unique<MacroUsageDialog>(*this);
    macroList_->Fill();
  }
  macroList_->show();
  macroList_->raise();
}

// The argument is a row of the usage table, not a line of the output pane; one out of range is
// ignored.
void CSmView::ShowUsageEntry(int row) {
  if (row >= 0 && row < g_usageTable.Count()) ShowUsage(g_usageTable.Row(row));
}

// Goes to the page first and then selects the part on it. The argument can refer straight into
// g_usageTable, as it does from ShowUsageEntry, so nothing on the way may rebuild that table
// before the name has been used.
void CSmView::ShowUsage(const UsageRow& r) {
  if (r.place != 0) return;
  vx::VxSheet* sheet = SheetAt(r.screen);
  if (sheet == nullptr) return;
  frame_.currentPage = r.screen;
  frame_.ActivateCurrentPage(false);
  // A row that names its part finds it by that name wherever the sheet has put it since;
  // a part that went, or was replaced, shows nothing rather than another part.
  vx::VxUnit* unit = r.unit.empty() ? sheet->UnitAt(r.part) : sheet->UnitByName(Utf8ToUtf16(r.unit));
  sheet->ClearSelection();
  if (unit != nullptr) sheet->Select(unit);
}

// Rebuilds the shared table from row 0, dropping any search result it held. Each row's part is the
// unit's position in selectedUnits_, which OpenPartFromAddressList relies on.
void CSmView::CollectSelectionAddresses() {
  g_usageTable.SetCount(0);
  const int s = canvas_.ActiveSheetIndex();
  for (size_t i = 0; i < selectedUnits_.size(); ++i)
    AddPartAddresses(*selectedUnits_[i], int(i), s, IdOf(*selectedUnits_[i]));
}

void CSmView::OpenPartFromAddressList(int row) {
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  if (sheet == nullptr || row < 0 || row >= g_usageTable.Count()) return;
  const int part = g_usageTable.Row(row).part;
  if (part < 0 || size_t(part) >= selectedUnits_.size()) return;
  // A copy is needed because the selection is narrowed to one unit for the double click and
  // selectedUnits_ is cleared afterwards.
  const std::vector<vx::VxUnit*> saved = selectedUnits_;
  vx::VxUnit* unit = saved[size_t(part)];
  sheet->ClearSelection();
  sheet->Select(unit);
  unit->put_SelectMode(0);
  OnPartDblClick();
  // The part's sheet may have replaced units: the selection comes back from those still on the sheet.
  sheet->ClearSelection();
  selectedUnits_.clear();
  for (vx::VxUnit* u : saved)
    if (sheet->IndexOfUnit(u) >= 0) {
      sheet->Select(u);
      selectedUnits_.push_back(u);
    }
  // The rows hold positions in selectedUnits_, and these shift when a unit is gone: without the
  // first of three, the old position 1 becomes 0. Rebuilding brings rows and positions back into
  // step.
  CollectSelectionAddresses();
}

}  // namespace kv

namespace kv {

void CSmView::AddAddressCommands() {
  auto& commands = frame_.Commands();
  const auto projectOpen = frame_.ProjectOpenRule();
  // The frame's menus and editing toolbar declared the rows; the view binds them.
  auto bind = [&](int id, std::function<void()> handler) {
    // Add gets a copy of the handler, so it is still intact when the id already has a row and Add
    // returns false; then only the handler is set on that row.
    if (!commands.Add({.id = id, .handler = handler, .update = projectOpen})) commands.SetHandler(id, handler);
  };
  bind(kCmdAddressSearch, [this] { OnAddressSearch(); });
  bind(kCmdAddressUsageList, [this] { OnAddressUsageList(); });
  bind(kCmdReplaceAddress, [this] { OnReplaceAddress(); });
  bind(kCmdAddressLabels, [this] { OnAddressLabels(); });
}

}  // namespace kv
