// The recipe settings page.
#include "project/recipe_pages.h"

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <string>

#include "address_dialogs/address_input_dialog.h"
#include "common/file_io.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/grid.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button.h"
#include "project/address_slots.h"
#include "project/link_records.h"
#include "project/recipe_csv.h"
#include "project/recipe_records.h"
#include "project/recipe_values.h"
#include "project/tables.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::Notify;

// These index g_addressSlots, which is shared by the keypad, the address checks, the CSV export
// and OnApply. Using one number for both directions would make the read and write addresses
// overwrite each other.
constexpr int kRecipeWriteSlot = 1;
constexpr int kRecipeReadSlot = 2;
// A recipe holds at most the panel's current-recipe words.
constexpr int kRecipeGroupWords = int(kv::project::kMaxRecipeGroupWords);
// The position in this list is the stored dataType, 0 to 4, because OnInitDialog adds the texts in
// order and OnApply saves the selection index. Reordering the texts would change the meaning of
// saved recipes.
constexpr const char* kRecipeTypeTexts[] = {"16位正整数", "32位正整数", "16位整数", "32位整数", "浮点数"};

kv::ui::DialogTemplate RecipeSettingsTemplate() {
  kv::ui::DialogTemplate t{kPageRecipeSettings, "一般", 300, 250, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 8, 50, 10}, "名称：");
  add(ControlKind::Edit, rc::kName, {60, 6, 100, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 26, 50, 10}, "描述：");
  add(ControlKind::Edit, rc::kDescription, {60, 24, 230, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 44, 50, 10}, "配方长度：");
  add(ControlKind::Edit, rc::kLength, {60, 42, 50, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {130, 44, 50, 10}, "配方总数：");
  add(ControlKind::Edit, rc::kCount, {182, 42, 50, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 62, 50, 10}, "数据类别：");
  add(ControlKind::ComboBox, rc::kDataType, {60, 60, 80, 80}, "");
  add(ControlKind::CheckBox, rc::kWriteToPlc, {8, 82, 100, 10}, "写配方到PLC");
  add(ControlKind::Static, rc::kWriteLabel, {16, 98, 50, 10}, "写出地址：");
  add(ControlKind::Edit, rc::kWriteAddress, {68, 96, 100, 13}, "");
  add(ControlKind::Button, rc::kWriteKeypad, {172, 96, 16, 14}, "...");
  add(ControlKind::CheckBox, rc::kReadFromPlc, {8, 116, 100, 10}, "从PLC读取配方");
  add(ControlKind::Static, rc::kReadLabel, {16, 132, 50, 10}, "读取地址：");
  add(ControlKind::Edit, rc::kReadAddress, {68, 130, 100, 13}, "");
  add(ControlKind::Button, rc::kReadKeypad, {172, 130, 16, 14}, "...");
  add(ControlKind::CheckBox, rc::kSameAddress, {16, 148, 140, 10}, "读取地址与写入地址相同");
  add(ControlKind::GroupBox, kv::ui::kIdStatic, {8, 164, 140, 30}, "配方记忆体");
  add(ControlKind::Static, kv::ui::kIdStatic, {14, 178, 40, 10}, "地址范围：");
  add(ControlKind::Edit, rc::kMemoryRange, {56, 176, 86, 13}, "", kv::ui::cs::kReadOnly);
  add(ControlKind::GroupBox, kv::ui::kIdStatic, {152, 164, 140, 30}, "当前配方");
  add(ControlKind::Static, kv::ui::kIdStatic, {158, 178, 40, 10}, "地址范围：");
  add(ControlKind::Edit, rc::kCurrentRange, {200, 176, 86, 13}, "", kv::ui::cs::kReadOnly);
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 204, 70, 10}, "配方编号寄存器：");
  add(ControlKind::Edit, rc::kNumberRegister, {80, 202, 60, 13}, "", kv::ui::cs::kReadOnly);
  add(ControlKind::Button, rc::kExport, {160, 226, 60, 16}, "配方导出");
  add(ControlKind::Button, rc::kImport, {228, 226, 60, 16}, "配方导入");
  return t;
}

// Types 0 and 2 are the two 16-bit entries of kRecipeTypeTexts. Any other value, the float type 4
// included, is treated as 32 bits wide.
bool IsSixteenBitRecipeType(int type) { return type == 0 || type == 2; }

kv::ui::DialogTemplate RecipeDataTemplate() {
  kv::ui::DialogTemplate t{kPageRecipeData, "数据项", 300, 250, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  add(ControlKind::Grid, rd::kGrid, {6, 6, 288, 170}, "");
  // The rectangle is a placeholder: the editor is hidden at start, and OnGridDblClick moves it
  // over the cell being edited.
  add(ControlKind::Edit, rd::kCellEdit, {0, 0, 40, 12}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 184, 40, 10}, "配方名称");
  add(ControlKind::Edit, rd::kName, {50, 182, 90, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {150, 184, 30, 10}, "数据");
  add(ControlKind::Edit, rd::kValue, {182, 182, 90, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {8, 206, 50, 10}, "源配方编号");
  add(ControlKind::Edit, rd::kSource, {60, 204, 40, 13}, "");
  add(ControlKind::Static, kv::ui::kIdStatic, {112, 206, 50, 10}, "目标配方编号");
  add(ControlKind::Edit, rd::kTarget, {164, 204, 40, 13}, "");
  add(ControlKind::Button, rd::kCopy, {216, 202, 70, 16}, "配方数据复制");
  return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The data page

CRecipeData::CRecipeData() : CPropPageBase(RecipeDataTemplate()) {
  OnCommand(rd::kGrid, [this] { OnGridClick(); });
  OnNotify(rd::kGrid, Notify::DblClick, [this] { OnGridDblClick(); });
  OnNotify(rd::kGrid, Notify::LeaveCell, [this] { OnGridLeaveCell(); });
  OnNotify(rd::kCellEdit, Notify::KillFocus, [this] { OnCellEditDone(); });
  OnNotify(rd::kName, Notify::Changed, [this] { OnNameChanged(); });
  OnNotify(rd::kValue, Notify::Changed, [this] { OnValueChanged(); });
  OnNotify(rd::kName, Notify::KillFocus, [this] { OnNameDone(); });
  for (int id : {rd::kSource, rd::kTarget})
    OnNotify(id, Notify::Changed, [this, id] {
      // OnInitDialog writes both fields itself before the page is ready, and those changes must
      // not be clamped as if the user had typed them.
      if (!initialised_) return;
      DialogEditField field(*this, id);
      ClampNumberEntry(ItemText(id), 0, kRecipeCount, &field);
    });
  OnCommand(rd::kCopy, [this] { OnCopyRecipe(); });
}

kv::ui::Grid* CRecipeData::RecipeGrid() const { return ItemAs<kv::ui::Grid>(rd::kGrid); }

// Gives the first register of an item, with rows counted from 1. Row 3 is RWI:3 for a 16-bit type
// and RWI:5 for a 32-bit one (2 * 3 - 1), since each 32-bit item fills two registers.
std::string CRecipeData::RowTitle(int row, int32_t dataType) {
  return "RWI:" + std::to_string(IsSixteenBitRecipeType(dataType) ? row : 2 * row - 1);
}

// Row 0 holds the recipe names and column 0 the register titles, so item i of recipe c, both
// counted from 0, sits in row i + 1 and column c + 1. The other methods of both pages rely on this
// layout.
bool CRecipeData::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  kv::ui::AddSpinButton(*this, rd::kSourceSpin, rd::kSource, 0, kRecipeCount, {100, 204, 10, 13});
  kv::ui::AddSpinButton(*this, rd::kTargetSpin, rd::kTarget, 0, kRecipeCount, {204, 204, 10, 13});
  ShowItem(rd::kCellEdit, false);
  if (kv::ui::Grid* grid = RecipeGrid()) grid->AttachCellEditor(Item(rd::kCellEdit));
  SetItemText(rd::kSource, "0");
  SetItemText(rd::kTarget, "0");
  const RecipeTable& r = Tables().recipes;
  // The clamps keep a damaged or oversized count in the table from sizing the grid or running the
  // loops below past these limits; a negative count becomes 0 and leaves only the headers.
  const int length = std::clamp<int>(r.itemCount, 0, 4096), count = std::clamp<int>(r.recipeCount, 0, kRecipeCount);
  if (kv::ui::Grid* grid = RecipeGrid()) {
    grid->SetRows(length + 1);
    grid->SetCols(count + 1);
    for (int row = 0; row <= length; ++row) grid->SetRowHeight(row, 300);
    for (int col = 0; col <= count; ++col) {
      grid->SetColWidth(col, 1200);
      grid->SetColAlignment(col, 4);
      // The recipe table keeps its texts in GBK while the controls take UTF-8, so names are
      // converted on the way in and converted back when they are stored.
      if (col > 0) grid->SetTextMatrix(0, col, gbk::ToUtf8(r.recipeNames[size_t(col - 1)]));
    }
    for (int row = 1; row <= length; ++row) {
      grid->SetTextMatrix(row, 0, RowTitle(row, r.dataType));
      for (int col = 1; col <= count; ++col)
        grid->SetTextMatrix(row, col, RecipeValueText(r, col - 1, row - 1, r.dataType));
    }
  }
  initialised_ = true;
  return true;
}

// True for a cell that holds a recipe value, not a title. A missing grid also gives false, so the
// handlers that test this first can use RecipeGrid() without a null check.
bool CRecipeData::AtDataCell() const {
  const kv::ui::Grid* grid = RecipeGrid();
  return grid != nullptr && grid->Row() >= 1 && grid->Col() >= 1 && grid->Row() < grid->Rows() &&
         grid->Col() < grid->Cols();
}

// Prefers the type now selected on the settings page, which may not have been applied yet, and
// falls back to the table when page 0 is not that page. A negative selection is taken as type 0.
int32_t CRecipeData::SettingsDataType() const {
  if (kv::ui::PropertySheet* sheet = Sheet())
    if (auto* settings = sheet->PageCount() > 0 ? sheet->Page(0) : nullptr)
      if (settings->ResourceId() == kPageRecipeSettings) return std::max(0, settings->ItemSel(rc::kDataType));
  return Tables().recipes.dataType;
}

// Copies the recipe name and the value of the clicked cell into the two fields below the grid.
// From then on, edits in those fields go straight back into the current column header and cell.
void CRecipeData::OnGridClick() {
  if (!AtDataCell()) return;
  kv::ui::Grid* grid = RecipeGrid();
  SetItemText(rd::kName, grid->TextMatrix(0, grid->Col()));
  SetItemText(rd::kValue, grid->TextMatrix(grid->Row(), grid->Col()));
  FocusItem(rd::kValue);
  DialogEditField(*this, rd::kValue).Select(0, -1);
}

void CRecipeData::OnGridDblClick() {
  kv::ui::Grid* grid = RecipeGrid();
  auto* edit = ItemAs<QLineEdit>(rd::kCellEdit);
  // AtDataCell comes first because it also rules out a null grid, and because a valid data cell
  // means that cell (1, 1) exists to be read.
  if (!AtDataCell() || edit == nullptr || grid->TextMatrix(1, 1).empty()) return;
  const int row = grid->Row(), col = grid->Col();
  const QPoint at = grid->geometry().topLeft();
  // Grid positions are in twips relative to the grid, so they are converted and offset by the
  // grid's own corner. The one-pixel shift and the smaller size keep the editor off the cell's top
  // and left edges.
  edit->setGeometry(at.x() + grid->FromTwips(grid->ColPos(col)) + 1, at.y() + grid->FromTwips(grid->RowPos(row)) + 1,
                    grid->FromTwips(grid->ColWidth(col)) - 1, grid->FromTwips(grid->RowHeight(row)) - 1);
  SetItemText(rd::kCellEdit, grid->TextMatrix(row, col));
  ShowItem(rd::kCellEdit, true);
  edit->raise();
  FocusItem(rd::kCellEdit);
  edit->selectAll();
}

void CRecipeData::OnCellEditDone() {
  kv::ui::Grid* grid = RecipeGrid();
  // Hiding the editor or moving the focus can bring a further focus loss. With the editor already
  // hidden there is nothing to store, so the cell is not written twice.
  if (!IsItemVisible(rd::kCellEdit) || grid == nullptr) return;
  // The typed text is bounded for the data type before it reaches the grid, so the cell and the
  // value field receive the bounded text, not the raw entry.
  const std::string text = BoundRecipeText(Tables().recipes.dataType, ItemText(rd::kCellEdit));
  if (AtDataCell()) {
    grid->SetTextMatrix(grid->Row(), grid->Col(), text);
    // 数据 shows the current cell's value, as it did when the cell was clicked.
    SetItemText(rd::kValue, text);
  }
  ShowItem(rd::kCellEdit, false);
  grid->setFocus();
}

void CRecipeData::OnGridLeaveCell() {
  kv::ui::Grid* grid = RecipeGrid();
  if (!AtDataCell()) return;
  const int32_t type = SettingsDataType();
  // Integer types pass their own index as the check's number kind, while the float type 4 needs a
  // separate constant. A new data type would have to be mapped here as well.
  const int numeric = type == 4 ? kNumericFloat : type;
  // Names the cell in the check's message by its data row and recipe column; row 2, column 3 gives
  // 第2行第3列.
  const std::string where =
      "第" + std::to_string(grid->Row()) + "行第" + std::to_string(grid->Col()) + "列";
  DialogEditField field(*this, rd::kCellEdit);
  CheckNumberEntry(numeric, grid->TextMatrix(grid->Row(), grid->Col()), where, &field);
}

// The name field edits the header of the current column as it changes. Nothing reaches the recipe
// table until the settings page's OnApply reads the grid.
void CRecipeData::OnNameChanged() {
  if (!AtDataCell()) return;
  RecipeGrid()->SetTextMatrix(0, RecipeGrid()->Col(), ItemText(rd::kName));
}

void CRecipeData::OnValueChanged() {
  if (!AtDataCell()) return;
  RecipeGrid()->SetTextMatrix(RecipeGrid()->Row(), RecipeGrid()->Col(), ItemText(rd::kValue));
}

void CRecipeData::OnNameDone() {
  // The limit of 20 counts GBK bytes, not characters, so ten Chinese characters already fill it.
  // The conversion must therefore come before the length test.
  std::string name = gbk::FromUtf8(ItemText(rd::kName));
  if (name.size() > 20) {
    ShowShellMessage("配方名称不能超过20个字符!", mb::kOk | mb::kIconExclamation);
    name = std::string(gbk::CutToBytes(name, 20));
    SetItemText(rd::kName, gbk::ToUtf8(name));
  }
  // Runs after the length cut, so it examines the text that is left in the field.
  CutNameAtIllegalCharacter(*this, rd::kName, "配方名称不能输入非法字符:小于号(<)和双引号(\") ");
}

// Recipe numbers start at 0 while column 0 holds titles, so recipe n is column n + 1: copying 0 to
// 2 copies column 1 to column 3. The loop starts at row 1, which leaves the target's name alone,
// and the change stays in the grid until it is applied.
void CRecipeData::OnCopyRecipe() {
  kv::ui::Grid* grid = RecipeGrid();
  if (grid == nullptr) return;
  const long source = ItemInt(rd::kSource), target = ItemInt(rd::kTarget), recipes = grid->Cols() - 1;
  // The order decides which message appears when both numbers are wrong: negative numbers are
  // refused before numbers past the last recipe, and within each step the source comes before the
  // target.
  const char* refusal = source < 0              ? "源配方号对应的配方不存在!"
                        : target < 0            ? "目的配方号对应的配方不存在!"
                        : source >= recipes     ? "源配方号对应的配方不存在!"
                        : target >= recipes     ? "目的配方号对应的配方不存在!"
                                                : nullptr;
  if (refusal != nullptr) {
    ShowShellMessage(refusal, mb::kOk | mb::kIconInformation);
    return;
  }
  for (int row = 1; row < grid->Rows(); ++row)
    grid->SetTextMatrix(row, int(target) + 1, grid->TextMatrix(row, int(source) + 1));
}

namespace {

}  // namespace

// A 32-bit item takes two of the current-recipe words, so half as many items fit.
int RecipeMaxLength(int32_t dataType) { return IsSixteenBitRecipeType(dataType) ? kRecipeGroupWords : kRecipeGroupWords / 2; }

int64_t RecipeMemoryWords(int32_t panelModel) { return panelModel >= 5 && panelModel <= 8 ? 40960 : 102400; }

// Two limits apply together. The second allows 491544 / 8 = 61443 words, so it is the tighter one
// where memory is 102400 words, while models 5 to 8 are held to 40960. A recipe set of 80000 words
// passes the first test on a large panel and fails the second. The 64-bit parameters keep the
// product from overflowing at the sizes the page accepts.
bool RecipeFits(int64_t length, int64_t count, int32_t dataType, int32_t panelModel) {
  const int64_t words = length * count * RecipeWordsPerItem(dataType);
  return words <= RecipeMemoryWords(panelModel) && 8 * words <= 491544;
}

CRecipeComm::CRecipeComm(SettingsHost& frame) : CPropPageBase(RecipeSettingsTemplate()), frame_(frame) {
  OnNotify(rc::kDataType, Notify::SelChange, [this] { OnDataTypeChanged(); });
  OnNotify(rc::kLength, Notify::Changed, [this] { OnLengthOrCountChanged(true); });
  OnNotify(rc::kCount, Notify::Changed, [this] { OnLengthOrCountChanged(false); });
  // Typing merely clamps the number; the grid is resized when the field loses focus. Resizing on
  // each change would lose data: replacing 20 by 12 passes through 1, which would cut the grid to
  // one row and refill the rest with zeros.
  OnNotify(rc::kLength, Notify::KillFocus, [this] { ApplyLength(); });
  OnNotify(rc::kCount, Notify::KillFocus, [this] { ApplyCount(); });
  OnNotify(rc::kWriteAddress, Notify::Changed, [this] { OnWriteAddressChanged(); });
  OnCommand(rc::kWriteToPlc, [this] { OnWriteToPlcClicked(); });
  OnCommand(rc::kReadFromPlc, [this] { OnReadFromPlcClicked(); });
  OnCommand(rc::kSameAddress, [this] { OnSameAddressClicked(); });
  // The keypad works on the slot, and the field then shows the slot's text. The same-address step
  // runs afterwards so that a read address tied to this one follows the new choice; it also runs
  // when the keypad is cancelled.
  OnCommand(rc::kWriteKeypad, [this] {
    if (RunAddressKeypad(kRecipeWriteSlot, kAddressWord)) SetItemText(rc::kWriteAddress, SlotText(kRecipeWriteSlot));
    OnSameAddressClicked();
  });
  OnCommand(rc::kReadKeypad, [this] {
    if (RunAddressKeypad(kRecipeReadSlot, kAddressWord)) SetItemText(rc::kReadAddress, SlotText(kRecipeReadSlot));
  });
  OnCommand(rc::kExport, [this] { OnExport(); });
  OnCommand(rc::kImport, [this] { OnImport(); });
}

// Fills the page from the recipe table in a fixed order: the type texts go in before one is
// selected, and the address slots are loaded before their texts are shown. The two click handlers
// are then called directly to bring visibility and enabling in line with the check boxes.
bool CRecipeComm::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  for (const char* text : kRecipeTypeTexts) AddItemString(rc::kDataType, text);
  kv::ui::AddSpinButton(*this, rc::kLengthSpin, rc::kLength, 1, kRecipeGroupWords, {110, 42, 10, 13});
  kv::ui::AddSpinButton(*this, rc::kCountSpin, rc::kCount, 1, 200, {232, 42, 10, 13});
  const RecipeTable& r = Tables().recipes;
  // These hold the sizes last handed to the grid. OnApply compares the fields with them to see
  // whether a resize is still outstanding.
  rememberedLength_ = r.itemCount;
  rememberedCount_ = r.recipeCount;
  SetItemText(rc::kName, gbk::ToUtf8(r.recipeName));
  SetItemText(rc::kDescription, gbk::ToUtf8(r.recipeDescription));
  SetItemInt(rc::kLength, r.itemCount);
  SetItemInt(rc::kCount, r.recipeCount);
  SetItemSel(rc::kDataType, r.dataType);
  CheckItem(rc::kWriteToPlc, r.writeToPlc == 1 ? 1 : 0);
  CheckItem(rc::kReadFromPlc, r.readFromPlc == 1 ? 1 : 0);
  CheckItem(rc::kSameAddress, r.readSameAsWrite == 1 ? 1 : 0);
  LoadAddressSlot(r.writeAddress, kRecipeWriteSlot);
  LoadAddressSlot(r.readAddress, kRecipeReadSlot);
  SetItemText(rc::kWriteAddress, SlotText(kRecipeWriteSlot));
  SetItemText(rc::kReadAddress, SlotText(kRecipeReadSlot));
  UpdateRangeTexts();
  OnWriteToPlcClicked();
  OnReadFromPlcClicked();
  // Set last, because the type, length and count handlers do nothing before it; otherwise they
  // would clamp values while the other fields were still being filled.
  initialised_ = true;
  return true;
}

// Memory covers all recipes and the current range covers one. With two words per item, length 10
// and count 5 this shows RW1 - RW100 and RWI1 - RWI20. The current range starts at 1 because RWI0
// is the recipe number register.
void CRecipeComm::UpdateRangeTexts() {
  const long length = ItemInt(rc::kLength), count = ItemInt(rc::kCount);
  const long words = RecipeWordsPerItem(ItemSel(rc::kDataType));
  SetItemText(rc::kMemoryRange, "RW1 - RW" + std::to_string(words * length * count));
  SetItemText(rc::kCurrentRange, "RWI1 - RWI" + std::to_string(words * length));
  SetItemText(rc::kNumberRegister, "RWI0");
}

// A wider type lowers the longest permitted length, so the spin range, the field and the grid are
// adjusted before the range texts are rebuilt. The stored type does not change until OnApply.
void CRecipeComm::OnDataTypeChanged() {
  if (!initialised_) return;
  const int maximum = RecipeMaxLength(ItemSel(rc::kDataType));
  if (auto* spin = ItemAs<kv::ui::SpinButton>(rc::kLengthSpin)) spin->SetRange(1, maximum);
  if (ItemInt(rc::kLength) > maximum) {
    DialogEditField field(*this, rc::kLength);
    ClampNumberEntry(ItemText(rc::kLength), 1, maximum, &field);
    ApplyLength();
  }
  UpdateRangeTexts();
  // Row titles are register numbers and depend on the width: on a change from 16 to 32 bits, row 3
  // goes from RWI:3 to RWI:5.
  if (CRecipeData* data = DataPage())
    if (kv::ui::Grid* grid = data->RecipeGrid())
      for (int row = 1; row < grid->Rows(); ++row) grid->SetTextMatrix(row, 0, CRecipeData::RowTitle(row, ItemSel(rc::kDataType)));
}

// Clamps one of the two fields against what the other leaves free; the flag tells which one
// changed. On a panel with 40960 words, a count of 100 and two words per item allow a length of
// 40960 / 200 = 204, or less if the type's own maximum is lower.
void CRecipeComm::OnLengthOrCountChanged(bool length) {
  if (!initialised_) return;
  const int type = ItemSel(rc::kDataType);
  const int64_t words = RecipeWordsPerItem(type);
  const int64_t capacity = RecipeMemoryWords(Tables().system.panelModel);
  // An empty or zero partner field counts as 1, which keeps the division below from dividing by
  // zero.
  const int64_t other = std::max<long>(1, ItemInt(length ? rc::kCount : rc::kLength));
  const int64_t limit = std::min<int64_t>(length ? RecipeMaxLength(type) : kRecipeCount, capacity / (other * words));
  const int id = length ? rc::kLength : rc::kCount;
  DialogEditField field(*this, id);
  // The upper bound is raised to at least 1 so that the range 1 to limit never turns upside down
  // when the partner field leaves no room.
  ClampNumberEntry(ItemText(id), 1, std::max<int64_t>(1, limit), &field);
}

// Brings the data page's rows in line with the length field. Shrinking discards the rows past the
// end, and growing again fills them with "0", so lost values do not come back. The lower clamp
// keeps at least one data row.
void CRecipeComm::ApplyLength() {
  UpdateRangeTexts();
  const int length = int(std::clamp<long>(ItemInt(rc::kLength), 1, kRecipeGroupWords));
  rememberedLength_ = length;
  CRecipeData* data = DataPage();
  kv::ui::Grid* grid = data != nullptr ? data->RecipeGrid() : nullptr;
  if (grid == nullptr) return;
  // Counts data rows without the header and is read before any resize. Going from 3 to 5 items,
  // the loop below therefore sets up just rows 4 and 5 and leaves the existing values alone.
  const int rows = grid->Rows() - 1;
  if (rows > length) grid->SetRows(length + 1);
  if (rows >= length) return;
  grid->SetRows(length + 1);
  for (int row = rows + 1; row <= length; ++row) {
    grid->SetRowHeight(row, 300);
    grid->SetTextMatrix(row, 0, CRecipeData::RowTitle(row, ItemSel(rc::kDataType)));
    for (int col = 1; col < grid->Cols(); ++col) grid->SetTextMatrix(row, col, "0");
  }
}

// The column counterpart of ApplyLength. A count above kRecipeCount is refused with neither the
// grid nor the remembered count changed, while a count below 1 is remembered but leaves the grid
// as it is.
void CRecipeComm::ApplyCount() {
  UpdateRangeTexts();
  const long count = ItemInt(rc::kCount);
  if (count > kRecipeCount) {
    Dialogs().MessageBox("已达最大配方数目!", "配方组态", mb::kOk | mb::kIconInformation);
    return;
  }
  rememberedCount_ = int(count);
  CRecipeData* data = DataPage();
  kv::ui::Grid* grid = data != nullptr ? data->RecipeGrid() : nullptr;
  if (grid == nullptr || count < 1) return;
  const int cols = grid->Cols();
  if (cols - 1 > count) grid->SetCols(int(count) + 1);
  if (cols - 1 >= count) return;
  grid->SetCols(int(count) + 1);
  // The old column total is also the index of the first new column. With 3 recipes there are 4
  // columns, so raising the count to 5 adds columns 4 and 5, named RECIPE4 and RECIPE5.
  for (int col = cols; col <= count; ++col) {
    grid->SetTextMatrix(0, col, "RECIPE" + std::to_string(col));
    grid->SetColAlignment(col, 4);
    grid->SetColWidth(col, 1500);
    for (int row = 1; row < grid->Rows(); ++row) grid->SetTextMatrix(row, col, "0");
  }
}

// Relies on the data page being second in the sheet, as SettingsDataType relies on this page being
// first. If the page is absent or of another class the result is null, and the callers then leave
// the grid work out.
CRecipeData* CRecipeComm::DataPage() const {
  kv::ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CRecipeData*>(sheet->Page(1)) : nullptr;
}

void CRecipeComm::OnWriteToPlcClicked() {
  const bool on = ItemCheck(rc::kWriteToPlc) != 0;
  for (int id : {rc::kWriteLabel, rc::kWriteAddress, rc::kWriteKeypad}) ShowItem(id, on);
}

// The same-address step runs after the controls are shown or hidden, since it decides whether the
// read controls are enabled.
void CRecipeComm::OnReadFromPlcClicked() {
  const bool on = ItemCheck(rc::kReadFromPlc) != 0;
  for (int id : {rc::kReadLabel, rc::kReadAddress, rc::kReadKeypad, rc::kSameAddress}) ShowItem(id, on);
  OnSameAddressClicked();
}

void CRecipeComm::OnSameAddressClicked() {
  const bool same = ItemCheck(rc::kSameAddress) != 0;
  // Enabling happens before the early return so that unticking the box makes the read controls
  // usable again; the address copied earlier stays in place as a starting point.
  for (int id : {rc::kReadLabel, rc::kReadAddress, rc::kReadKeypad}) EnableItem(id, !same);
  if (!same) return;
  // The read slot takes the write slot's address; its typed text stays its own.
  const std::string text = g_addressSlots[kRecipeReadSlot].text;
  g_addressSlots[kRecipeReadSlot] = g_addressSlots[kRecipeWriteSlot];
  g_addressSlots[kRecipeReadSlot].text = text;
  SetItemText(rc::kReadAddress, ItemText(rc::kWriteAddress));
}

// Mirrors typing in the write field into the read field, but only while both directions and the
// same-address box are ticked. This copies the text alone; the slot is copied in
// OnSameAddressClicked.
void CRecipeComm::OnWriteAddressChanged() {
  if (ItemCheck(rc::kWriteToPlc) != 0 && ItemCheck(rc::kReadFromPlc) != 0 && ItemCheck(rc::kSameAddress) != 0)
    SetItemText(rc::kReadAddress, ItemText(rc::kWriteAddress));
}

// The ok flags make a length or count that cannot be read as a number fail the check, instead of
// being judged by whatever value ItemInt returned.
bool CRecipeComm::CheckCapacity() {
  bool lengthOk = false, countOk = false;
  const long length = ItemInt(rc::kLength, &lengthOk), count = ItemInt(rc::kCount, &countOk);
  return lengthOk && countOk && RecipeFits(length, count, ItemSel(rc::kDataType), Tables().system.panelModel);
}

// Passes when nothing had to be cut. A cut therefore stops the current apply or export, and the
// user sees the shortened text before trying again.
bool CRecipeComm::CheckCharacters(int id, std::string_view message) {
  return !CutNameAtIllegalCharacter(*this, id, message);
}

// Checks run in order and the first failure ends them, so one problem is reported at a time. Name
// and description limits count GBK bytes: 10 bytes are five Chinese characters. An address is
// checked only when its direction is ticked, so an unused one cannot block the page.
bool CRecipeComm::ValidateSettings() {
  if (gbk::FromUtf8(ItemText(rc::kName)).size() > 10) {
    ShowShellMessage("配方名称长度超过限制!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  if (gbk::FromUtf8(ItemText(rc::kDescription)).size() > 40) {
    ShowShellMessage("配方描述长度超过限制!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  if (!CheckCapacity()) {
    ShowShellMessage("配方容量超限,请减小配方长度或配方总数!", mb::kOk | mb::kIconExclamation);
    FocusItem(rc::kLength);
    DialogEditField(*this, rc::kLength).Select(0, -1);
    return false;
  }
  const kv::LinkSettings* links = OpenProjectLinkRecords();
  if (ItemCheck(rc::kWriteToPlc) != 0) {
    DialogEditField field(*this, rc::kWriteAddress);
    if (!CheckAddressEntry(ItemText(rc::kWriteAddress), kRecipeWriteSlot, kAddressWord, &field, "写出地址", links))
      return false;
  }
  if (ItemCheck(rc::kReadFromPlc) != 0) {
    DialogEditField field(*this, rc::kReadAddress);
    if (!CheckAddressEntry(ItemText(rc::kReadAddress), kRecipeReadSlot, kAddressWord, &field, "读取地址", links))
      return false;
  }
  return CheckCharacters(rc::kName, "配方名称不能输入非法字符:小于号(<)和双引号(\") ") &&
         CheckCharacters(rc::kDescription, "配方描述不能输入非法字符:小于号(<)和双引号(\") ");
}

// The table is not touched until validation has passed, so a refused apply leaves the stored
// recipe settings as they were.
bool CRecipeComm::OnApply() {
  if (!ValidateSettings()) return false;
  RecipeTable& r = Tables().recipes;
  r.recipeName = gbk::FromUtf8(ItemText(rc::kName));
  r.recipeDescription = gbk::FromUtf8(ItemText(rc::kDescription));
  // Stored before the cells because StoreRecipeValue below is given this type for each value; the
  // clamp turns a missing selection into type 0.
  r.dataType = std::clamp(ItemSel(rc::kDataType), 0, 4);
  r.writeToPlc = ItemCheck(rc::kWriteToPlc) != 0 ? 1 : 0;
  r.readFromPlc = ItemCheck(rc::kReadFromPlc) != 0 ? 1 : 0;
  r.readSameAsWrite = ItemCheck(rc::kSameAddress) != 0 ? 1 : 0;
  // The addresses come from the slots, not from the edit texts, and are stored even for a
  // direction that is switched off.
  r.writeAddress = SlotAddress(kRecipeWriteSlot);
  r.readAddress = SlotAddress(kRecipeReadSlot);
  // The capacity check passed, so both counts are inside the table.
  if (ItemInt(rc::kLength) != rememberedLength_) ApplyLength();
  r.itemCount = int32_t(ItemInt(rc::kLength));
  r.recipeCount = int32_t(ItemInt(rc::kCount));
  // OnApply can run while the cursor is still in a field, before the focus loss that resizes the
  // grid. Applying the count here, and the length above, gives the grid its rows and columns
  // before the loop reads them.
  if (r.recipeCount != rememberedCount_) ApplyCount();
  // The names and values of the data page, as far as the grid has them.
  CRecipeData* data = DataPage();
  if (kv::ui::Grid* grid = data != nullptr ? data->RecipeGrid() : nullptr) {
    // Bounded by both the table's counts and the grid's size, so a smaller grid leaves the
    // remaining entries of the table unchanged. Recipe 0 is column 1 and item 0 is row 1.
    for (int recipe = 0; recipe < r.recipeCount && recipe + 1 < grid->Cols(); ++recipe) {
      // A name holds at most 20 bytes in the project file.
      r.recipeNames[size_t(recipe)] = std::string(gbk::CutToBytes(gbk::FromUtf8(grid->TextMatrix(0, recipe + 1)), 20));
      for (int item = 0; item < r.itemCount && item + 1 < grid->Rows(); ++item)
        StoreRecipeValue(r, recipe, item, r.dataType, grid->TextMatrix(item + 1, recipe + 1));
    }
  }
  frame_.FillRecipeNode();
  frame_.SetProjectModified();
  return CPropPageBase::OnApply();
}

// ---- the recipe's CSV file ------------------------------------------------------------

namespace {

constexpr const char* kCsvFilter = "EXCEL(*.csv)|*.csv||";

void RecipeMessage(std::string_view text) { Dialogs().MessageBox(text, "Kestrun", mb::kOk | mb::kIconExclamation); }

}  // namespace

// Exports what the page and the grid show now, including edits that have not been applied; the
// recipe table is not written. The same validation as for OnApply comes first, followed by a
// second message that the export failed.
void CRecipeComm::OnExport() {
  if (!ValidateSettings()) {
    RecipeMessage("导出数据失败！");
    return;
  }
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Save;
  request.defaultExtension = ".csv";
  request.filter = kCsvFilter;
  const FileDialogResult chosen = Dialogs().FileDialog(request);
  if (!chosen.accepted || chosen.path().empty()) return;
  std::string path = chosen.path();
  // The extension is completed before the question about replacing, so that the question concerns
  // the file that will be written. The comparison is case-sensitive: a.CSV becomes a.CSV.csv.
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".csv") != 0) path += ".csv";
  // With an error code, exists() reports a failed lookup as false instead of throwing; such a path
  // goes on to the write, which reports its own failure.
  std::error_code ec;
  if (std::filesystem::exists(path, ec) &&
      Dialogs().MessageBox(path + "已存在。\r\n要替换它吗", "另存为", mb::kYesNo | mb::kIconExclamation) != DialogButton::Yes)
    return;
  RecipeCsv csv;
  csv.name = gbk::FromUtf8(ItemText(rc::kName));
  csv.description = gbk::FromUtf8(ItemText(rc::kDescription));
  csv.length = int(std::clamp<long>(ItemInt(rc::kLength), 0, 4096));
  csv.count = int(std::clamp<long>(ItemInt(rc::kCount), 0, kRecipeCount));
  csv.dataType = std::clamp(ItemSel(rc::kDataType), 0, 4);
  csv.writeToPlc = ItemCheck(rc::kWriteToPlc) != 0;
  csv.readFromPlc = ItemCheck(rc::kReadFromPlc) != 0;
  csv.sameAddress = ItemCheck(rc::kSameAddress) != 0;
  // The second member of each pair is a pointer, so the assignment fills csv even though the loop
  // variables are copies.
  for (auto [slot, address] : {std::pair{kRecipeWriteSlot, &csv.writeAddress}, std::pair{kRecipeReadSlot, &csv.readAddress}}) {
    const AddressSlot& s = g_addressSlots[size_t(slot)];
    *address = RecipeCsvAddress(s.link, s.regName, s.number);
  }
  // The cells as the grid shows them, never past it.
  CRecipeData* data = DataPage();
  kv::ui::Grid* grid = data != nullptr ? data->RecipeGrid() : nullptr;
  // A cell outside the grid, or a missing data page, yields the given substitute. The file thus
  // still gets the full number of names and values: empty names and "0" values.
  auto cell = [&](int row, int col, const char* none) {
    return grid != nullptr && row < grid->Rows() && col < grid->Cols() ? gbk::FromUtf8(grid->TextMatrix(row, col))
                                                                      : std::string(none);
  };
  for (int k = 1; k <= csv.count; ++k) csv.names.push_back(cell(0, k, ""));
  for (int i = 1; i <= csv.length; ++i) {
    std::vector<std::string>& row = csv.cells.emplace_back();
    for (int k = 1; k <= csv.count; ++k) row.push_back(cell(i, k, "0"));
  }
  // Any write failure is reported with the same message that the file is in use.
  if (WriteFileReplacing(path, WriteRecipeCsv(csv)) != FileStatus::kOk) {
    RecipeMessage("文件已被其他程序占用!");
    return;
  }
  RecipeMessage("已经成功导出数据！");
}

// Loads a file into the controls and the grid only. The recipe table and the modified mark change
// when the page is applied, so an import can still be abandoned.
void CRecipeComm::OnImport() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Open;
  request.defaultExtension = ".csv";
  request.filter = kCsvFilter;
  const FileDialogResult chosen = Dialogs().FileDialog(request);
  if (!chosen.accepted || chosen.path().empty()) return;
  std::string bytes;
  // The size limit keeps an oversized file from being loaded whole; it is reported with the same
  // text as a broken one.
  const FileStatus read = ReadFileBounded(chosen.path(), bytes, kRecipeCsvLimit);
  if (read == FileStatus::kTooLarge) {
    RecipeMessage(RecipeCsvReadText(RecipeCsvRead::kBroken));
    return;
  }
  if (read != FileStatus::kOk) {
    RecipeMessage("文件不存在或已被其他程序占用!");
    return;
  }
  // The whole file is read before anything changes: a refused file leaves the page as it was.
  RecipeCsv csv;
  if (const RecipeCsvRead result = ReadRecipeCsv(bytes, &csv); result != RecipeCsvRead::kOk) {
    RecipeMessage(RecipeCsvReadText(result));
    return;
  }
  SetItemText(rc::kName, gbk::ToUtf8(csv.name));
  SetItemText(rc::kDescription, gbk::ToUtf8(csv.description));
  // The sizes are applied before the cells are filled, because growing the grid writes "0" into
  // new rows and columns and would otherwise wipe imported values.
  SetItemInt(rc::kLength, csv.length);
  ApplyLength();
  SetItemInt(rc::kCount, csv.count);
  ApplyCount();
  SetItemSel(rc::kDataType, csv.dataType);
  CheckItem(rc::kWriteToPlc, csv.writeToPlc ? 1 : 0);
  OnWriteToPlcClicked();
  SetItemText(rc::kWriteAddress, gbk::ToUtf8(csv.writeAddress));
  CheckItem(rc::kReadFromPlc, csv.readFromPlc ? 1 : 0);
  OnReadFromPlcClicked();
  CheckItem(rc::kSameAddress, csv.sameAddress ? 1 : 0);
  OnSameAddressClicked();
  // Comes after OnSameAddressClicked, which overwrites the read field with the write address when
  // the box is ticked; set any earlier, the file's own read address would be lost.
  SetItemText(rc::kReadAddress, gbk::ToUtf8(csv.readAddress));
  // The page may have corrected the length or the count: what has no cell is left out.
  CRecipeData* data = DataPage();
  if (kv::ui::Grid* grid = data != nullptr ? data->RecipeGrid() : nullptr) {
    // Stops at the smaller of the file's count and the grid. If the file has 5 recipes and the
    // grid kept 3, there are 4 columns and k ends at 3. The indexing expects ReadRecipeCsv to
    // supply csv.count names and csv.length rows of csv.count cells.
    for (int k = 1; k <= csv.count && k < grid->Cols(); ++k) {
      grid->SetTextMatrix(0, k, gbk::ToUtf8(csv.names[size_t(k - 1)]));
      for (int i = 1; i <= csv.length && i < grid->Rows(); ++i)
        grid->SetTextMatrix(i, k, gbk::ToUtf8(csv.cells[size_t(i - 1)][size_t(k - 1)]));
    }
  }
  RecipeMessage("读取配方文件成功！");
}

}  // namespace kv::project
