// The ASCII input's general page.
#include "pages/text/ascinput.h"

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "project/tables.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CASCInput;

namespace {

constexpr PageLine kInputLines[] = {
    {0, LineForm::kText, I::kIdName},
    {26, LineForm::kChoice, I::kIdPattern},
    {27, LineForm::kMember, I::kBorder},
    {28, LineForm::kMember, I::kBack},
    {29, LineForm::kMember, I::kText},
    {30, LineForm::kMember, I::kFore},
    {31, LineForm::kTextMember, I::kPreviewText},
    {32, LineForm::kMember, I::kCarried},
    {33, LineForm::kMember, I::kFontPoints},
    {34, LineForm::kAddress, I::kIdWriteAddress, I::kWriteSlot},
    {39, LineForm::kAddress, I::kIdMonitorAddress, I::kMonitorSlot},
    {44, LineForm::kText, I::kIdWords},
    {45, LineForm::kFlag, I::kIdMonitor},
    {46, LineForm::kFlag, I::kIdSameAddress},
    {47, LineForm::kChoice, I::kIdFontSize},
    {48, LineForm::kMember, I::kAlignment},
    {49, LineForm::kFlag, I::kIdUseMacro},
    {50, LineForm::kChoice, I::kIdMacro, -1, I::kIdUseMacro},
    {51, LineForm::kFlag, I::kIdByteSwap},
    {53, LineForm::kZero, 0, 17},
};

// The second value names the check box a check depends on: 0 makes the write address always
// checked, while the monitor address is checked only with kIdMonitor ticked.
constexpr PageCheck kInputChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, I::kIdWriteAddress, I::kWriteSlot, "写入地址"},
    {PageCheck::Kind::kWordAddress, I::kIdMonitor, I::kIdMonitorAddress, I::kMonitorSlot, "监视地址"},
};

constexpr AddressField kInputAddresses[] = {
    {I::kIdWriteAddress, I::kIdWriteKeypad, I::kWriteSlot, kAddressWord},
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressWord},
};

ui::DialogTemplate InputTemplate() {
  ui::DialogTemplate page{445, "一般", 241, 262, AsciiLookPage::LookControls()};
  // The page's own rows begin at y 102, below the shared preview frame, which ends at 4 + 92 = 96.
  // The spin of the word count is missing here because LoadAsciiPage adds it.
  page.controls.insert(page.controls.end(),
                       {{ControlKind::Static, ui::kIdStatic, {7, 104, 45, 10}, "写入地址："},
                        {ControlKind::Edit, I::kIdWriteAddress, {52, 102, 90, 12}, ""},
                        {ControlKind::Button, I::kIdWriteKeypad, {145, 102, 16, 12}, "..."},
                        {ControlKind::CheckBox, I::kIdMonitor, {7, 120, 40, 10}, "监视"},
                        {ControlKind::CheckBox, I::kIdSameAddress, {60, 120, 120, 10}, "监视地址与写入地址相同"},
                        {ControlKind::Static, I::kIdMonitorLabel, {7, 136, 45, 10}, "监视地址："},
                        {ControlKind::Edit, I::kIdMonitorAddress, {52, 134, 90, 12}, ""},
                        {ControlKind::Button, I::kIdMonitorKeypad, {145, 132, 16, 16}, "..."},
                        {ControlKind::Static, ui::kIdStatic, {7, 152, 45, 10}, "总 字 数："},
                        {ControlKind::Edit, I::kIdWords, {52, 150, 40, 12}, "", cs::kNumber},
                        {ControlKind::CheckBox, I::kIdByteSwap, {125, 152, 90, 10}, "高/低字节互换"},
                        {ControlKind::Static, ui::kIdStatic, {7, 168, 45, 10}, "字体大小："},
                        {ControlKind::ComboBox, I::kIdFontSize, {52, 166, 64, 120}, ""},
                        {ControlKind::Static, ui::kIdStatic, {125, 168, 45, 10}, "键盘标题："},
                        {ControlKind::Edit, I::kIdTitle, {170, 166, 64, 12}, ""},
                        {ControlKind::GroupBox, ui::kIdStatic, {7, 182, 227, 28}, "排列"},
                        {ControlKind::Radio, I::kIdAlignLeft, {14, 194, 40, 10}, "居左", cs::kGroup},
                        {ControlKind::Radio, I::kIdAlignCenter, {84, 194, 40, 10}, "居中"},
                        {ControlKind::Radio, I::kIdAlignRight, {154, 194, 40, 10}, "居右"},
                        {ControlKind::GroupBox, ui::kIdStatic, {7, 214, 227, 28}, "宏指令"},
                        {ControlKind::CheckBox, I::kIdUseMacro, {14, 226, 60, 10}, "使用宏指令"},
                        {ControlKind::Static, I::kIdMacroLabel, {80, 226, 50, 10}, "宏指令名称：", cs::kHidden},
                        {ControlKind::ComboBox, I::kIdMacro, {130, 224, 100, 80}, "", cs::kHidden}});
  return page;
}

}  // namespace

CASCInput::CASCInput(parts::PartPropertyImage& image)
    : AsciiLookPage(InputTemplate(), image, kInputLines, kInputChecks, kInputAddresses, false) {
  OnCommand(kIdMonitor, [this] { OnMonitorClicked(); });
  OnCommand(kIdSameAddress, [this] { OnSameAddressClicked(); });
  OnNotify(kIdWriteAddress, ui::Notify::Changed, [this] { OnWriteAddressChange(); });
  OnCommand(kIdUseMacro, [this] { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); });
}

bool CASCInput::OnInitDialog() {
  FillMacroList(kIdUseMacro, kIdMacro);
  // The 51 is the byte swap's line in kInputLines; the two must change together. When nothing was
  // loaded, the page opens without SetReady and ignores word count edits.
  if (!LoadAsciiPage(51)) return true;
  OnMonitorClicked();
  OnSameAddressClicked();
  ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel);
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(50));
  const std::string& title = Image()[52];
  // A line of "0" means that no title was stored, so the default is shown; other titles are GBK
  // and are converted for the field.
  SetItemText(kIdTitle, title == "0" ? std::string(kDefaultTitle) : gbk::ToUtf8(title));
  // This comes last, so texts set during loading cannot raise the word count messages or replace
  // the loaded sample text.
  SetReady();
  return true;
}

void CASCInput::OnMonitorClicked() {
  const bool on = ItemCheck(kIdMonitor) != 0;
  // Hiding the "same" box leaves its tick in place, which is why StoreLines tests both boxes
  // before it copies.
  for (int id : {int(kIdMonitorLabel), int(kIdMonitorKeypad), int(kIdSameAddress), int(kIdMonitorAddress)})
    ShowItem(id, on);
}

void CASCInput::OnSameAddressClicked() {
  const bool same = ItemCheck(kIdSameAddress) != 0;
  // While the addresses are tied, the field and its keypad are locked so that the copy cannot be
  // edited apart from its source.
  EnableItem(kIdMonitorAddress, !same);
  EnableItem(kIdMonitorKeypad, !same);
  // Clearing the box keeps the last copied address as the starting point for the user's own.
  if (!same) {
    FocusAndSelect(kIdMonitorAddress);
    return;
  }
  SetItemText(kIdMonitorAddress, ItemText(kIdWriteAddress));
  // The slot must follow the text, or the monitor line would be stored from the slot's earlier
  // address.
  CopyAddressFields(kWriteSlot, kMonitorSlot);
}

void CASCInput::OnWriteAddressChange() {
  // Only the text follows each keystroke, as an unfinished address has no valid parts yet; the
  // slot follows in OnAddressEntered.
  if (ItemCheck(kIdSameAddress) != 0) SetItemText(kIdMonitorAddress, ItemText(kIdWriteAddress));
}

void CASCInput::OnAddressEntered(const AddressField& field, bool entered) {
  // Only an accepted write address is passed on. With the "same" box clear, the handler copies
  // nothing and moves the focus to the monitor address.
  if (field.slot == kWriteSlot && entered) OnSameAddressClicked();
}

void CASCInput::StoreLines(parts::PartPropertyImage& lines) const {
  // The monitor address is the write address again, whatever its slot was given since.
  if (ItemCheck(kIdMonitor) != 0 && ItemCheck(kIdSameAddress) != 0) CopyAddressFields(kWriteSlot, kMonitorSlot);
  AsciiLookPage::StoreLines(lines);
  const std::string title = gbk::FromUtf8(ItemText(kIdTitle));
  // The limit counts GBK bytes, so a Chinese character uses two of them. An empty field stores the
  // default title, not an empty line.
  lines[52] = title.empty() ? gbk::FromUtf8(kDefaultTitle) : std::string(gbk::CutToBytes(title, kTitleBytes));
}

}  // namespace kv::pages
