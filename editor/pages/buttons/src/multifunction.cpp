// The multi-function key's action page.
#include "pages/buttons/multifunction.h"

#include <QComboBox>

#include "address_dialogs/address_input_dialog.h"
#include "address_dialogs/coil_address_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/gallery_look.h"
#include "pages/buttons/multifunction_dialogs.h"
#include "parts/property_path.h"
#include "platform/ui/property_sheet.h"
#include "view/sm_view.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using M = CMultiFunction;

namespace {

constexpr int kActionLines = 46, kActionFields = 6, kSlotLines = 94, kSlotFields = 5;

constexpr PageLine kKeyLines[] = {
    {0, LineForm::kText, M::kIdName},
    {41, LineForm::kMember, M::kBorder},
    {42, LineForm::kMember, M::kFore},
    {43, LineForm::kMember, M::kBack},
    {44, LineForm::kChoice, M::kIdPattern},
    {19, LineForm::kMember, M::kJumps},
    {20, LineForm::kMember, M::kInputs},
    {134, LineForm::kFlag, M::kIdUseMacro},
    {135, LineForm::kChoice, M::kIdMacro, -1, M::kIdUseMacro},
    {136, LineForm::kZero, 0, 34},
};

constexpr ColourBinding kKeyColours[] = {
    {M::kIdBorderColor, M::kBorder, "SHAPE0.rc1.backColor"},
    {M::kIdForeColor, M::kFore, "SHAPE0.rc2.frontColor"},
    {M::kIdBackColor, M::kBack, "SHAPE0.rc2.backColor"},
};

ui::DialogTemplate KeyTemplate() {
  return {587,
          "功能",
          312,
          281,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编 号：", cs::kHidden},
           {ControlKind::Edit, M::kIdName, {155, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, M::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, M::kIdBorderColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, M::kIdForeColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, M::kIdBackColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "样  式："},
           {ControlKind::ComboBox, M::kIdPattern, {162, 74, 72, 120}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 100, 110, 120}, "可选功能"},
           {ControlKind::ListBox, M::kIdKinds, {12, 112, 100, 102}, ""},
           {ControlKind::Button, M::kIdAdd, {122, 130, 50, 14}, "添加"},
           {ControlKind::Button, M::kIdDelete, {122, 150, 50, 14}, "删除"},
           {ControlKind::Button, M::kIdModify, {122, 170, 50, 14}, "修改"},
           {ControlKind::GroupBox, ui::kIdStatic, {178, 100, 127, 120}, "所添加的功能"},
           {ControlKind::ListBox, M::kIdActions, {183, 112, 117, 102}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 226, 298, 48}, "宏指令"},
           {ControlKind::CheckBox, M::kIdUseMacro, {12, 238, 60, 10}, "使用宏指令"},
           {ControlKind::Static, M::kIdMacroLabel, {12, 254, 60, 10}, "宏指令名称："},
           {ControlKind::ComboBox, M::kIdMacro, {74, 252, 120, 80}, ""}}};
}

// Separates the kinds that work on a bit address from jump, set data and input. Adding and
// modifying both branch on it.
bool IsCoil(int kind) { return kind == M::kSet || kind == M::kReset || kind == M::kToggle || kind == M::kJog; }

// The kind can come straight from an image line, so a number outside 0 to 6 gives an empty name
// instead of an index past the table.
std::string KindName(int kind) { return kind >= 0 && kind <= 6 ? M::kKindNames[kind] : ""; }

}  // namespace

CMultiFunction::CMultiFunction(parts::PartPropertyImage& image)
    : SingleStatePage(KeyTemplate(), image, kKeyLines, {}, {}, false) {
  OnCommand(kIdAppearance, [this] { OnSingleStateAppearance(*this, kKeyColours, kIdPattern); });
  // Capturing c by reference is sound because it refers to an element of kKeyColours, which has
  // static storage and outlives the page.
  for (const auto& c : kKeyColours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(kIdPattern, ui::Notify::SelChange, [this] {
    // Changes the shown part at once; the stored pattern line is taken from the combo box through
    // kKeyLines.
    if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdPattern)), 0);
  });
  OnCommand(kIdAdd, [this] { OnAddAction(); });
  OnNotify(kIdKinds, ui::Notify::DblClick, [this] { OnAddAction(); });
  OnCommand(kIdDelete, [this] { OnDeleteAction(); });
  OnCommand(kIdModify, [this] { OnModifyAction(); });
  OnNotify(kIdActions, ui::Notify::DblClick, [this] { OnModifyAction(); });
  OnCommand(kIdUseMacro, [this] { OnUseMacro(); });
}

// Fills the pattern, kind and macro lists before LoadLines, which can only select entries that
// exist. It then copies the action records and address slots from the image into the shared tables
// that the add, delete and modify handlers and the action dialogs edit. StoreLines is the way
// back.
bool CMultiFunction::OnInitDialog() {
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(kIdKinds);
  for (const char* kind : kKindNames) AddItemString(kIdKinds, kind);
  FillMacroList(kIdUseMacro, kIdMacro);
  GeneralPage::OnInitDialog();
  // Everything below reads the image or dereferences Part(), so it must not run for a page that
  // has not loaded.
  if (!Loaded()) return true;
  LoadLines();
  for (const auto& c : kKeyColours) LoadColour(c);
  vx::VxUnit& part = *Part();
  parts::SetPropertyByPath(part, "SHAPE0.visible", true);
  parts::SetPropertyByPath(part, "SHAPE1.visible", false);
  // All records are read, including those past the count, because StoreLines writes all of them
  // back. Reading just the used ones would let values left by a previously edited key be saved
  // into this one.
  for (int a = 0; a < kMaxActions; ++a) {
    const int line = kActionLines + kActionFields * a;
    MultiFunctionAction& action = MultiFunctionActions[size_t(a)];
    action.kind = LineNumber(line);
    action.listText = Image()[size_t(line + 1)];
    action.target = Image()[size_t(line + 2)];
    action.value = Image()[size_t(line + 3)];
    action.slotIndex = LineNumber(line + 4);
    action.mode = LineNumber(line + 5);
    const size_t slot = size_t(kSlotLines + kSlotFields * a);
    AddressSlot& s = g_addressSlots[size_t(a)];
    s.link = LineValue(Image()[slot]);
    s.station = LineValue(Image()[slot + 1]);
    s.plcNo = LineValue(Image()[slot + 2]);
    s.regName = Image()[slot + 3];
    s.number = Image()[slot + 4];
  }
  // The stored count is bounded before it serves as an index limit: with eight records, 12 becomes
  // 8 and -1 becomes 0.
  const int count = std::clamp(LineNumber(45), 0, kMaxActions);
  ResetItemContent(kIdActions);
  for (int a = 0; a < count; ++a) AddItemString(kIdActions, gbk::ToUtf8(MultiFunctionActions[size_t(a)].listText));
  OnUseMacro();
  // The macro is selected once more after OnUseMacro has updated the list, so the stored choice is
  // what the user sees.
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(135));
  return true;
}

void CMultiFunction::OnUseMacro() { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); }

// The count is taken before the list is emptied, and the rows are rebuilt from the records. No row
// is selected afterwards.
void CMultiFunction::RefillActions() {
  const int count = ActionCount();
  ResetItemContent(kIdActions);
  for (int a = 0; a < count; ++a) AddItemString(kIdActions, gbk::ToUtf8(MultiFunctionActions[size_t(a)].listText));
  SetItemSel(kIdActions, -1);
}

// Writes a default action into the first record past the current count and into the slot with the
// same index, then adds its row. The defaults (LB0 for bits, LW0 for words, screen 0 for a jump)
// give the record a complete text and target even if the user never opens the modify dialog.
void CMultiFunction::OnAddAction() {
  const int kind = ItemSel(kIdKinds);
  if (kind < 0 || kind > 6) return;
  const int n = ActionCount();
  auto refuse = [](const char* text) { Dialogs().MessageBox(text, kAppTitle, mb::kOk | mb::kIconExclamation); };
  // This limit also protects the arrays, since n is the index written to below.
  if (n >= kMaxActions) return refuse("最大只能添加8项功能!");
  if (kind == kJump && Member(kJumps) >= 1) return refuse("只能添加一项画面跳转功能!");
  if (kind == kInput && Member(kInputs) >= 1) return refuse("只能添加一项用户输入功能!");
  MultiFunctionAction& action = MultiFunctionActions[size_t(n)];
  AddressSlot& slot = g_addressSlots[size_t(n)];
  const std::string name = KindName(kind);
  action.kind = kind;
  action.slotIndex = n;
  if (IsCoil(kind)) {
    action.listText = gbk::FromUtf8(name + " LB0");
    action.target = "LB0";
    slot = AddressSlot{"LB0", 0, 0, 0, "0", "LB"};
  } else if (kind == kJump) {
    action.listText = gbk::FromUtf8(name + " 至0号画面");
    action.target = "0";
    action.value = "0";
    // Mode 2 is the numbered screen in ScreenNumberDialog, matching the value 0 and the text for
    // screen 0.
    action.mode = 2;
    // A jump has no register address, so whatever an earlier action left in this slot is cleared.
    slot = AddressSlot{};
    SetMember(kJumps, Member(kJumps) + 1);
  } else {
    action.listText = gbk::FromUtf8(kind == kSetData ? name + " 地址:LW0,设置值:0" : name + " 地址:LW0");
    action.target = "LW0";
    action.value = kind == kSetData ? "0" : "11";
    slot = AddressSlot{"LW0", 0, 1, 0, "0", "LW"};
    if (kind == kInput) SetMember(kInputs, Member(kInputs) + 1);
  }
  AddItemString(kIdActions, gbk::ToUtf8(action.listText));
}

// Removes the selected action by moving the later records and slots down one index. The jump and
// input counters are lowered first, while the record still tells its kind; otherwise another jump
// or input would be refused after the only one was deleted.
void CMultiFunction::OnDeleteAction() {
  const int i = ItemSel(kIdActions);
  const int n = ActionCount();
  if (i < 0 || i >= n) return;
  if (MultiFunctionActions[size_t(i)].kind == kJump) SetMember(kJumps, Member(kJumps) - 1);
  if (MultiFunctionActions[size_t(i)].kind == kInput) SetMember(kInputs, Member(kInputs) - 1);
  // The actions below move up with their addresses; the last record and slot stay as they were.
  for (int j = i; j < kMaxActions - 1; ++j) {
    MultiFunctionActions[size_t(j)] = MultiFunctionActions[size_t(j + 1)];
    // The slots move as well, so the index has to follow. If action 1 is deleted, the record from
    // position 2 with slot index 2 lands at position 1 and must name slot 1.
    MultiFunctionActions[size_t(j)].slotIndex = MultiFunctionActions[size_t(j + 1)].slotIndex - 1;
    g_addressSlots[size_t(j)] = g_addressSlots[size_t(j + 1)];
  }
  ResetItemContent(kIdActions);
  for (int a = 0; a < n - 1; ++a) AddItemString(kIdActions, gbk::ToUtf8(MultiFunctionActions[size_t(a)].listText));
  // Selection goes to the row above. Deleting row 3 selects row 2, and deleting row 0 leaves
  // nothing selected.
  SetItemSel(kIdActions, i > 0 ? i - 1 : -1);
}

// The dialogs take no arguments. They find the record through g_multiFunctionActionIndex, and the
// address through g_addressSlotIndex and g_expectedAddressKind, so these must be set before
// DoModal. The list text is composed here after OK, from what the dialog left in the record and
// slot.
void CMultiFunction::OnModifyAction() {
  const int i = ItemSel(kIdActions);
  if (i < 0 || i >= ActionCount()) return;
  MultiFunctionAction& action = MultiFunctionActions[size_t(i)];
  g_multiFunctionActionIndex = i;
  // The slot index was read from the image and may be out of range, so it is clamped before it
  // indexes g_addressSlots. With eight slots, 9 becomes 7.
  g_addressSlotIndex = std::clamp(action.slotIndex, 0, kMaxActions - 1);
  const int slot = g_addressSlotIndex;
  const std::string name = KindName(action.kind);
  // The address as the user enters it, link and station included: the dialog shows the
  // target the next time, and a bare register and number would be read back as link 1.
  if (IsCoil(action.kind)) {
    g_expectedAddressKind = kAddressBit;
    CoilAddressDialog dialog;
    if (dialog.DoModal() == ui::kIdOk) {
      const std::string address = SlotText(slot);
      action.listText = gbk::FromUtf8(name + " ") + address;
      action.target = address;
    }
  } else if (action.kind == kJump) {
    ScreenNumberDialog dialog;
    if (dialog.DoModal() == ui::kIdOk) {
      // ScreenNumberDialog has already stored the target in GBK, so only the name is converted.
      // Converting the joined text would encode the target twice.
      action.listText = gbk::FromUtf8(name + " ") + action.target;
      g_addressSlots[size_t(slot)] = AddressSlot{};
    }
  } else if (action.kind == kSetData || action.kind == kInput) {
    g_expectedAddressKind = kAddressWord;
    UserInputDialog dialog;
    if (dialog.DoModal() == ui::kIdOk) {
      const std::string address = SlotText(slot);
      action.listText = gbk::FromUtf8(name + " 地址:") + address;
      // The value is appended as it stands because UserInputDialog stored it in GBK.
      if (action.kind == kSetData) action.listText += gbk::FromUtf8(",设置值:") + action.value;
      action.target = address;
    }
  }
  RefillActions();
}

// Mirrors the reading loop in OnInitDialog, so line offsets have to be changed in both places. The
// base class writes the table lines first, then the count, all records and all slots are added
// from the shared tables.
void CMultiFunction::StoreLines(parts::PartPropertyImage& lines) const {
  SingleStatePage::StoreLines(lines);
  lines[45] = std::to_string(ActionCount());
  for (int a = 0; a < kMaxActions; ++a) {
    const size_t line = size_t(kActionLines + kActionFields * a);
    const MultiFunctionAction& action = MultiFunctionActions[size_t(a)];
    lines[line] = std::to_string(action.kind);
    lines[line + 1] = action.listText;
    lines[line + 2] = action.target;
    lines[line + 3] = action.value;
    lines[line + 4] = std::to_string(action.slotIndex);
    lines[line + 5] = std::to_string(action.mode);
    const size_t slot = size_t(kSlotLines + kSlotFields * a);
    const AddressSlot& s = g_addressSlots[size_t(a)];
    lines[slot] = std::to_string(s.link);
    lines[slot + 1] = std::to_string(s.station);
    lines[slot + 2] = std::to_string(s.plcNo);
    lines[slot + 3] = s.regName;
    lines[slot + 4] = s.number;
  }
  // None of these lines appears in kKeyLines, and they are blanked after the base call so that
  // nothing older remains in them.
  for (size_t line = 21; line <= 25; ++line) lines[line].clear();
}

// The lines of the sheet are gathered first, and a refusal there returns before the part is
// changed. Only then does the part get its id and go to the view.
bool CMultiFunction::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  vx::VxUnit* part = Part();
  if (sheet == nullptr || !Loaded() || part == nullptr) return false;
  if (!ApplySheetLines(*sheet, Image())) return false;
  Unlock(*part);
  part->put_Id(g_currentKind);
  // The view puts the finished part in the key's place once the sheet ends with OK.
  if (g_pSmView != nullptr) g_pSmView->HandBackPart(*part);
  return PartPage::OnApply();
}

}  // namespace kv::pages
