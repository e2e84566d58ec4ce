// The address replace.
#include "view/address_replace.h"

#include <algorithm>

#include "address/notations.h"
#include "common/gbk.h"
#include "address_dialogs/address_input_dialog.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/part_layout.h"
#include "parts/property_list.h"
#include "platform/ui/keys.h"
#include "project/link_records.h"
#include "view/sm_view.h"
#include "widgets/dialog_edit_field.h"

namespace kv {

using kv::ui::ControlKind;
namespace cs = kv::ui::cs;

namespace {

// These index g_addressSlots, which the keypad, the entry check and the replacement share: slot 0
// holds the address to look for, slot 1 the one to put in its place.
constexpr int kOldSlot = 0;
constexpr int kNewSlot = 1;

// Only the bit radio carries kGroup, so the word radio after it joins the same group and the two
// exclude each other. The ids tie each control to the handlers bound in the constructor.
kv::ui::DialogTemplate Template() {
  using D = ReplaceAddressDialog;
  return {kDlgReplaceAddress,
          "替换元件地址",
          220,
          110,
          {{ControlKind::Radio, D::kIdBit, {20, 10, 60, 10}, "位地址", cs::kGroup},
           {ControlKind::Radio, D::kIdWord, {100, 10, 60, 10}, "字地址"},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 32, 60, 10}, "输入原始地址:"},
           {ControlKind::Edit, D::kIdOld, {72, 30, 110, 13}, ""},
           {ControlKind::Button, D::kIdOldKeypad, {186, 29, 20, 15}, "..."},
           {ControlKind::Static, kv::ui::kIdStatic, {10, 54, 60, 10}, "替换后新地址:"},
           {ControlKind::Edit, D::kIdNew, {72, 52, 110, 13}, ""},
           {ControlKind::Button, D::kIdNewKeypad, {186, 51, 20, 15}, "..."},
           {ControlKind::Button, D::kIdThisScreen, {30, 82, 70, 16}, "替换本画面"},
           {ControlKind::Button, D::kIdAllScreens, {120, 82, 70, 16}, "替换全部画面"}}};
}

int32_t IdOf(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

}  // namespace

// Kinds 1 to 4, 6 to 34 and 77 to 81 pass; kind 5 and the range 35 to 76 do not. The screen pass
// uses this to skip a unit before its properties are read.
bool HasAddressFields(int32_t kind) { return (kind >= 1 && kind <= 4) || (kind >= 6 && kind <= 34) || (kind >= 77 && kind <= 81); }

// Returns the first line of each five-line address block a part of this kind can have, gathered
// from the layout's fixed blocks, its actions, its touch section and its visibility block. Kind 29
// borrows the layout of kind 28. The lines are needed because whether an action has an address
// depends on the type stored in them.
std::vector<int> ReplaceableBlocks(int32_t kind, std::span<const std::string> lines) {
  std::vector<int> blocks;
  const parts::PartLayout* layout = parts::FindPartLayout(kind == 29 ? 28 : kind);
  if (layout == nullptr || !HasAddressFields(kind)) return blocks;
  for (const parts::LayoutBlock& b : layout->blocks) blocks.push_back(b.first);
  if (const parts::ActionLayout* a = layout->actions) {
    for (int k = 0; k < a->maxActions; ++k) {
      const size_t typeLine = size_t(a->recordFirst + a->recordLines * k);
      const int32_t type = typeLine < lines.size() ? address::ReadDecimal(lines[typeLine]) : 0;
      if (type != parts::kActionScreenJump) blocks.push_back(a->blockFirst + 5 * k);
    }
  }
  if (layout->touchFirst >= 0) {
    blocks.push_back(layout->touchFirst + parts::kTouchControlBlock);
    blocks.push_back(layout->touchFirst + parts::kTouchNotifyBlock);
  }
  if (layout->visibility) blocks.push_back(parts::kVisibilityBlock);
  return blocks;
}

// Edits the lines in place and returns how many blocks changed. Register type and number must both
// match exactly, so replacing number 10 leaves 100 alone.
int ReplaceAddressInLines(int32_t kind, std::span<std::string> lines, const AddressSlot& from, const AddressSlot& to) {
  int count = 0;
  for (int first : ReplaceableBlocks(kind, lines)) {
    const size_t type = size_t(first + 3), number = size_t(first + 4);
    if (number >= lines.size()) continue;
    if (lines[type] != from.regName || lines[number] != from.number) continue;
    lines[type] = to.regName;
    lines[number] = to.number;
    ++count;
  }
  return count;
}

int ReplaceAddressInScreen(CSmView& view, vx::VxSheet& sheet, const AddressSlot& from, const AddressSlot& to) {
  int count = 0;
  const int units = sheet.UnitCount();
  for (int i = 0; i < units; ++i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    if (unit == nullptr) continue;
    const int32_t kind = IdOf(*unit);
    // ReadPartProperties and WritePartProperties take no unit argument; they work on
    // g_currentUnit, so it has to be set before either call.
    g_currentUnit = unit;
    if (!HasAddressFields(kind)) continue;
    // The damage flag is cleared first so that the test after the read speaks of this unit and not
    // of an earlier one.
    view.ClearDamagedPart();
    view.ReadPartProperties();
    if (view.DamagedPart()) {
      view.ClearDamagedPart();
      continue;
    }
    parts::PartPropertyImage& image = parts::PropertyImage();
    const size_t n = std::min(size_t(parts::PropertyLineCount(kind)), image.size());
    // The span lies over the shared property image itself, so the changed lines are already in
    // place when WritePartProperties stores them. Reading another part in between would lose them.
    const int changed = ReplaceAddressInLines(kind, std::span<std::string>(image.data(), n), from, to);
    if (changed == 0) continue;
    // Blocks count only once the part was written; a failed write adds nothing to the total.
    if (view.WritePartProperties()) count += changed;
  }
  return count;
}

// Zero in allScreens means the active sheet alone, any other value every sheet of the document.
// The texts serve only as a guard against an empty entry; the comparison itself uses the register
// name and number. The project is marked modified only when something was replaced.
int ReplaceAddressInProject(CSmView& view, const AddressSlot& from, const AddressSlot& to, int allScreens) {
  if (from.text.empty() || to.text.empty()) return 0;
  vx::VxControl& canvas = view.Canvas();
  int count = 0;
  if (allScreens == 0) {
    if (vx::VxSheet* sheet = canvas.ActiveSheet()) count = ReplaceAddressInScreen(view, *sheet, from, to);
  } else {
    for (int i = 0; i < canvas.SheetCount(); ++i)
      if (vx::VxSheet* sheet = canvas.Document()->GetSheet(i)) count += ReplaceAddressInScreen(view, *sheet, from, to);
  }
  if (count > 0) view.SetModified(true);
  return count;
}

ReplaceAddressDialog::ReplaceAddressDialog(CSmView& view) : Dialog(Template(), &view), view_(view) {
  OnCommand(kIdOldKeypad, [this] { OnKeypad(kOldSlot, kIdOld); });
  OnCommand(kIdNewKeypad, [this] { OnKeypad(kNewSlot, kIdNew); });
  OnCommand(kIdThisScreen, [this] { OnReplace(0); });
  OnCommand(kIdAllScreens, [this] { OnReplace(1); });
}

bool ReplaceAddressDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The slots are global and outlive the dialog, so an address from an earlier use is wiped before
  // the fields open empty.
  for (AddressSlot& slot : g_addressSlots) {
    slot.text.clear();
    slot.number.clear();
    slot.regName.clear();
  }
  CheckRadioButton(kIdBit, kIdWord, kIdBit);
  return true;
}

// Claims Return and Escape whatever the modifiers, so neither key reaches the dialog's default
// handling.
bool ReplaceAddressDialog::PreTranslateKey(int virtualKey, unsigned modifiers) {
  (void)modifiers;
  return virtualKey == kv::ui::vk::kReturn || virtualKey == kv::ui::vk::kEscape;
}

int32_t ReplaceAddressDialog::ExpectedKind() const { return ItemCheck(kIdWord) ? kAddressWord : kAddressBit; }

// The slot text is GBK while the field takes UTF-8, hence the conversion. When the keypad returns
// false the field keeps its text.
void ReplaceAddressDialog::OnKeypad(int slot, int edit) {
  if (RunAddressKeypad(slot, ExpectedKind())) SetItemText(edit, gbk::ToUtf8(g_addressSlots[size_t(slot)].text));
}

// Asks for confirmation, checks the old address and then the new one, and stops at the first that
// fails with the focus on its field. Both are checked against the same bit or word choice, read
// once after the confirmation.
void ReplaceAddressDialog::OnReplace(int allScreens) {
  if (Dialogs().MessageBox("一旦替换将无法撤销返回，是否继续？", "提示", mb::kYesNo | mb::kIconInformation) !=
      DialogButton::Yes)
    return;
  const int32_t kind = ExpectedKind();
  DialogEditField oldField(*this, kIdOld), newField(*this, kIdNew);
  if (!CheckAddressEntry(gbk::FromUtf8(ItemText(kIdOld)), kOldSlot, kind, &oldField, "替换旧地址", project::OpenProjectLinkRecords())) {
    FocusItem(kIdOld);
    return;
  }
  if (!CheckAddressEntry(gbk::FromUtf8(ItemText(kIdNew)), kNewSlot, kind, &newField, "替换新地址", project::OpenProjectLinkRecords())) {
    FocusItem(kIdNew);
    return;
  }
  // Taken only after both checks have passed, and copied, so the pass and the closing message use
  // the same pair whatever happens to the shared slots meanwhile.
  const AddressSlot from = g_addressSlots[kOldSlot], to = g_addressSlots[kNewSlot];
  const int count = ReplaceAddressInProject(view_, from, to, allScreens);
  ShowShellMessage("将地址 [" + gbk::ToUtf8(from.text) + "] 替换为 [" + gbk::ToUtf8(to.text) + "] 完毕，共有" +
                   std::to_string(count) + "被替换！");
}

}  // namespace kv

namespace kv {

void CSmView::OnReplaceAddress() {
  ReplaceAddressDialog dialog(*this);
  dialog.DoModal();
}

}  // namespace kv
