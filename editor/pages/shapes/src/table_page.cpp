// The table's page.
#include "pages/shapes/table_page.h"

#include <QComboBox>
#include <QLineEdit>

#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "view/page_makers.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using TB = CTable;

namespace {

enum TableMember { kTableBack = 0, kTableBorder = 1, kTableGrid = 2 };

constexpr PageLine kTablePageLines[] = {
    {0, LineForm::kMember, kTableBack},      {1, LineForm::kFlag, TB::kIdOutline},
    {2, LineForm::kMember, kTableBorder},    {3, LineForm::kText, TB::kIdRows},
    {4, LineForm::kText, TB::kIdColumns},    {5, LineForm::kFlag, TB::kIdVertical},
    {6, LineForm::kFlag, TB::kIdHorizontal}, {7, LineForm::kChoice, TB::kIdStyle},
    {8, LineForm::kMember, kTableGrid},     {9, LineForm::kZero, 0, 21},
};

// The border label and its colour picker start hidden; the outline box decides when they show,
// both on loading and on each click.
ui::DialogTemplate TableTemplate() {
  return {259,
          "一般",
          241,
          170,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 40, 10}, "背景色："},
           {ControlKind::ColorPicker, TB::kIdBackColor, {168, 6, 44, 14}, ""},
           {ControlKind::CheckBox, TB::kIdOutline, {125, 26, 40, 10}, "描边"},
           {ControlKind::Static, TB::kIdBorderLabel, {125, 42, 40, 10}, "边框色：", cs::kHidden},
           {ControlKind::ColorPicker, TB::kIdBorderColor, {168, 40, 44, 14}, "", cs::kHidden},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 40, 10}, "横向个数："},
           {ControlKind::Edit, TB::kIdRows, {168, 58, 30, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 78, 40, 10}, "纵向个数："},
           {ControlKind::Edit, TB::kIdColumns, {168, 76, 30, 12}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 102, 227, 62}, "格线"},
           {ControlKind::CheckBox, TB::kIdVertical, {14, 116, 40, 10}, "垂直"},
           {ControlKind::CheckBox, TB::kIdHorizontal, {60, 116, 40, 10}, "水平"},
           {ControlKind::Static, ui::kIdStatic, {14, 134, 30, 10}, "样式："},
           {ControlKind::ComboBox, TB::kIdStyle, {46, 132, 70, 150}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 134, 30, 10}, "颜色："},
           {ControlKind::ColorPicker, TB::kIdLineColor, {158, 132, 44, 14}, ""}}};
}

// A table's grid line in the preview.
vx::VxUnit* AddGridLine(vx::VxControl& preview, double left, double top, double width, double height, int id,
                        bool shown, int32_t type, int32_t lineWidth, int32_t colour) {
  // A horizontal line is asked for with height 0 and a vertical one with width 0. Null comes back
  // when the unit cannot be created, and Rebuild simply carries on without that line.
  vx::VxUnit* line = vx::VxCreateUnit(*preview.Document(), preview.ActiveSheet(), u"line", left, top, width, height);
  if (line == nullptr) return nullptr;
  line->put_Id(id);
  line->put_Visible(shown ? 1 : 0);
  // A line that is switched off is still created, invisible and with type 0. The table so keeps
  // the same number of units and the same ids whether or not the vertical and horizontal boxes are
  // ticked.
  parts::SetPropertyByPath(*line, "LineType", shown ? type : int32_t{0});
  parts::SetPropertyByPath(*line, "LineWidth", lineWidth);
  parts::SetPropertyByPath(*line, "LineColor", colour);
  return line;
}

}  // namespace

// Turns an entry of the style box into a line type and width: entry 2 gives type 1 with width 3,
// entry 5 gives type 13 with width 1. Outside -1 to 8 the result is false and both outputs keep
// their old values, so callers that ignore the result go on with the previous style.
bool TableGridStyle(int index, int32_t* lineType, int32_t* lineWidth) {
  static constexpr int32_t kTypes[] = {1, 1, 1, 1, 3, 13, 0, 12, 8};
  static constexpr int32_t kWidths[] = {1, 2, 3, 4, 1, 1, 1, 1, 1};
  if (index < -1 || index > 8) return false;
  // An index of -1, a box without a selection, counts as the first style.
  if (index < 0) index = 0;
  *lineType = kTypes[index];
  *lineWidth = kWidths[index];
  return true;
}

CTable::CTable(parts::PartPropertyImage& image) : GeneralPage(TableTemplate(), image, kTablePageLines) {
  AddCustomControl(kIdRowsSpin, new ui::SpinButton(), {198, 58, 10, 12});
  AddCustomControl(kIdColumnsSpin, new ui::SpinButton(), {198, 76, 10, 12});
  OnNotify(kIdRows, ui::Notify::Changed, [this] { OnCountChange(kIdRows); });
  OnNotify(kIdColumns, ui::Notify::Changed, [this] { OnCountChange(kIdColumns); });
  OnCommand(kIdOutline, [this] {
    const bool on = ItemCheck(kIdOutline) != 0;
    ShowItem(kIdBorderLabel, on);
    ShowItem(kIdBorderColor, on);
    Rebuild();
  });
  // Each picker copies its colour into its slot before rebuilding, because Rebuild takes colours
  // from the members and not from the pickers. The captures make named copies, since a structured
  // binding cannot be captured directly before C++20.
  for (const auto& [control, member] : {std::pair{kIdBackColor, kTableBack}, std::pair{kIdBorderColor, kTableBorder},
                                        std::pair{kIdLineColor, kTableGrid}})
    OnCommand(control, [this, id = control, key = member] {
      SetMember(key, int32_t(ItemColor(id)));
      Rebuild();
    });
  OnCommand(kIdVertical, [this] { Rebuild(); });
  OnCommand(kIdHorizontal, [this] { Rebuild(); });
  OnNotify(kIdStyle, ui::Notify::SelChange, [this] {
    TableGridStyle(ItemSel(kIdStyle), &lineType_, &lineWidth_);
    Rebuild();
  });
}

// The style box is filled before LoadLines so that the stored style can be selected, and the style
// is turned into type and width after it. ready_ is set last: until then Rebuild and OnCountChange
// return at once, so filling the edits neither rebuilds the preview nor raises a message.
bool CTable::OnInitDialog() {
  if (auto* styles = ItemAs<QComboBox>(kIdStyle)) FillPenStyleCombo(styles_, styles);
  for (const auto& [edit, spin] : {std::pair{kIdRows, kIdRowsSpin}, std::pair{kIdColumns, kIdColumnsSpin}})
    if (auto* s = ItemAs<ui::SpinButton>(spin)) {
      s->SetBuddy(ItemAs<QLineEdit>(edit));
      s->SetRange(1, 100);
    }
  GeneralPage::OnInitDialog();
  // Leaving here keeps ready_ false, so later clicks on the page do not touch the preview.
  if (!Loaded()) return true;
  LoadLines();
  TableGridStyle(ItemSel(kIdStyle), &lineType_, &lineWidth_);
  SetItemColor(kIdBackColor, draw::Color(uint32_t(Member(kTableBack))));
  SetItemColor(kIdBorderColor, draw::Color(uint32_t(Member(kTableBorder))));
  SetItemColor(kIdLineColor, draw::Color(uint32_t(Member(kTableGrid))));
  const bool outline = ItemCheck(kIdOutline) != 0;
  ShowItem(kIdBorderLabel, outline);
  ShowItem(kIdBorderColor, outline);
  ready_ = true;
  Rebuild();
  return true;
}

// Reads a count without complaint: "42" goes 4, then 4 * 10 + 2 = 42, while empty text, a
// non-digit or more than three characters give 0. Rebuild draws no lines for a count of 0.
int CTable::Count(int edit) const {
  int value = 0;
  const std::string text = ItemText(edit);
  // Three digits at most keep the value to 999, so the sum below cannot overflow.
  if (text.empty() || text.size() > 3) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

void CTable::OnCountChange(int edit) {
  if (!ready_) return;
  const std::string text = ItemText(edit);
  DialogEditField field(*this, edit);
  // The checks below judge the text as read before this call, whatever the field holds afterwards.
  ClampNumberEntry(text, 1, 100, &field);
  bool digits = !text.empty();
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  // std::stoi is reached only with one to three digits, so it cannot throw. Longer entries become
  // 0 and are refused below, even "0100".
  const int value = digits && text.size() <= 3 ? std::stoi(text) : 0;
  if (!digits || value < 1 || value > 100) {
    Dialogs().MessageBox(edit == kIdRows ? "请输入一介于1和100之间的整数：\n\n横线个数"
                                         : "请输入一介于1和100之间的整数：\n\n纵线个数",
                         "表格", mb::kOk | mb::kIconError);
    FocusAndSelect(edit);
    return;
  }
  Rebuild();
}

// Builds the preview part afresh from the controls instead of altering the old one: a rectangle,
// the grid lines over it, then a merge of everything into one element. A failure on the way
// returns early and leaves the preview without a finished table.
void CTable::Rebuild() {
  if (!ready_) return;
  vx::VxControl& preview = Preview();
  PartIdentity identity;
  // The old part's identity has to be taken before the preview is reset; it is handed to the
  // merged table at the end, so the new part can stand in for the old one.
  if (vx::VxUnit* old = Part()) identity.Take(*old);
  preview.Run(u"");
  ResetPreview(preview);
  vx::VxSheet* sheet = preview.ActiveSheet();
  if (sheet == nullptr) return;
  vx::VxUnit* box = vx::VxCreateUnit(*preview.Document(), sheet, u"rect", kLeft, kTop, kWidth, kHeight);
  if (box == nullptr) return;
  box->SetName(u"rect1");
  box->put_Id(kBoxId);
  parts::SetPropertyByPath(*box, "BackColor", int32_t(Member(kTableBack)));
  const bool outline = ItemCheck(kIdOutline) != 0;
  parts::SetPropertyByPath(*box, "LineType", int32_t(outline ? 1 : 0));
  // The border colour is set only when there is a border to draw; without the outline the line
  // type is 0.
  if (outline) parts::SetPropertyByPath(*box, "LineColor", int32_t(Member(kTableBorder)));
  const int rows = Count(kIdRows), columns = Count(kIdColumns);
  const bool horizontal = ItemCheck(kIdHorizontal) != 0, vertical = ItemCheck(kIdVertical) != 0;
  const int32_t colour = Member(kTableGrid);
  int lines = 0;
  // Rows are parted by one line fewer than their number: 4 rows give lines at 1/4, 2/4 and 3/4 of
  // the height, with ids kFirstRowLineId to kFirstRowLineId + 2. The full 100 rows take 99 ids.
  for (int i = 1; i < rows; ++i, ++lines)
    AddGridLine(preview, kLeft, kTop + i * kHeight / rows, kWidth, 0, kFirstRowLineId + i - 1, horizontal, lineType_,
                lineWidth_, colour);
  // The same for columns, measured across the width. The tally of lines runs on from the first
  // loop, so it is 0 only if neither loop added one.
  for (int j = 1; j < columns; ++j, ++lines)
    AddGridLine(preview, kLeft + j * kWidth / columns, kTop, 0, kHeight, kFirstColumnLineId + j - 1, vertical,
                lineType_, lineWidth_, colour);
  // An element needs two units: a table of one cell keeps a grid line that is never drawn.
  if (lines == 0) AddGridLine(preview, kLeft, kTop, 0, 0, kFirstRowLineId - 1, false, 0, 1, colour);
  sheet->ClearSelection();
  // The merge is given no list of units and works on the sheet's selection, so the rectangle and
  // the lines, hidden ones included, must all be selected first.
  for (int u = 0; u < sheet->UnitCount(); ++u) sheet->Select(sheet->UnitAt(u));
  vx::VxUnit* table = vx::VxMergeElement(*preview.Document(), sheet);
  if (table == nullptr) return;
  // An id of 0 means no identity was taken from an earlier part, so there is nothing to hand on.
  if (identity.id != 0) identity.Give(*table);
  Lock(*table);
  sheet->ClearSelection();
}

void CTable::StoreLines(parts::PartPropertyImage& lines) const {
  GeneralPage::StoreLines(lines);
  lines[0] = std::to_string(uint32_t(ItemColor(kIdBackColor)) & 0xFFFFFF);
  lines[2] = std::to_string(uint32_t(ItemColor(kIdBorderColor)) & 0xFFFFFF);
  lines[8] = std::to_string(uint32_t(ItemColor(kIdLineColor)) & 0xFFFFFF);
}

// The number must equal the resource id in TableTemplate.
void RegisterTablePage() { SetPartPageMaker(259, MakerOf<CTable>()); }

}  // namespace kv::pages
