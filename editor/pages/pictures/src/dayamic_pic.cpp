// The picture display's general page.
#include "pages/pictures/dayamic_pic.h"

#include <algorithm>
#include <string>

#include "address_dialogs/address_input_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/pictures/dayamic_mk.h"
#include "pages/two_state_page.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CDayamic_Pic;

namespace {

// Where the part sits in the preview, whose range is 0, 0 to 84, 84.
constexpr double kPartTop = 10, kPartLeft = 15, kPartSide = 76;
// Left and top of the part after each change to its units, used by PlaceInPreview. 8 + 76 = 84, so
// the part ends exactly at the edge of the preview's range.
constexpr double kPlacedAt = 8;

// Ties the general page's lines to its controls. The lines of the single states are not listed,
// because the picture page reads and writes those itself.
constexpr PageLine kPictureDisplayLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kMember, I::kMemberStateType},
    {11, LineForm::kChoice, I::kIdDataType},
    {12, LineForm::kText, I::kIdTotal},
    {13, LineForm::kText, I::kIdPeriod},
    {14, LineForm::kText, I::kIdState},
    {15, LineForm::kAddress, I::kIdAddress, I::kWatchSlot},
    {244, LineForm::kZero, 0, 16},
};

// The period controls start hidden; OnStateType swaps them with the address and data type controls
// when the type is automatic switching.
ui::DialogTemplate PictureDisplayTemplate() {
  return {449,
          "一般",
          236,
          190,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 7, 100, 100}, "预览"},
           {ControlKind::Static, ui::kIdStatic, {7, 112, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {40, 110, 60, 12}, "", cs::kHidden},
           {ControlKind::GroupBox, ui::kIdStatic, {114, 7, 115, 30}, "状态类别"},
           {ControlKind::Radio, I::kIdByBit, {120, 20, 28, 10}, "位", cs::kGroup},
           {ControlKind::Radio, I::kIdByValue, {150, 20, 32, 10}, "数值"},
           {ControlKind::Radio, I::kIdAutoSwitch, {184, 20, 42, 10}, "自动切换"},
           {ControlKind::Static, I::kIdDataTypeLabel, {114, 46, 40, 10}, "数据类别："},
           {ControlKind::ComboBox, I::kIdDataType, {156, 44, 73, 60}, ""},
           {ControlKind::Static, I::kIdAddressLabel, {114, 64, 40, 10}, "监视地址："},
           {ControlKind::Edit, I::kIdAddress, {156, 62, 55, 12}, ""},
           {ControlKind::Button, I::kIdKeypad, {213, 60, 16, 16}, "..."},
           {ControlKind::Static, ui::kIdStatic, {114, 82, 40, 10}, "总状态数："},
           {ControlKind::Edit, I::kIdTotal, {156, 80, 30, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {114, 100, 40, 10}, "状  态："},
           {ControlKind::Edit, I::kIdState, {156, 98, 30, 12}, ""},
           {ControlKind::Static, I::kIdPeriodLabel, {114, 118, 50, 10}, "自动变换频率：", cs::kHidden},
           {ControlKind::Edit, I::kIdPeriod, {166, 116, 30, 12}, "", cs::kHidden},
           {ControlKind::Static, I::kIdPeriodUnit, {210, 118, 20, 10}, "x0.1s", cs::kHidden}}};
}

// True for empty text too, so callers test for that first.
bool AllDigits(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number of at most four digits, so that no entry overflows; -1 for any other text.
int SmallNumber(const std::string& text) {
  // Longer text becomes 9999, which lies above the limits tested on this page, so the range checks
  // refuse it: "12" gives 12, "12345" gives 9999 and "-1" gives -1. Length counts, not value, so
  // "00012" is 9999 as well.
  if (text.empty() || !AllDigits(text)) return -1;
  return text.size() > 4 ? 9999 : std::stoi(text);
}

// Takes the unit's number, which is one more than the state's: state 0 is "rect1".
std::u16string StateName(int n) { return u"rect" + gbk::ToUtf16(std::to_string(n)); }

// The engine may keep a name's case apart from the one asked for ("Rect3" for a pasted
// "rect3"); paths find sub-units without regard to case, and so does this.
vx::VxUnit* NamedOnSheet(vx::VxSheet& sheet, std::u16string_view name) {
  // Folding the letters A to Z is enough, as the names looked for are "rect" and digits.
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    const std::u16string& own = unit->Name();
    if (own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin(),
                                                [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
      return unit;
  }
  return nullptr;
}

// The spin buttons exist only after OnInitDialog has added them, so callers test the result for
// null.
ui::SpinButton* Spin(ui::Dialog& page, int id) { return page.ItemAs<ui::SpinButton>(id); }

}  // namespace

CDayamic_Pic::CDayamic_Pic(parts::PartPropertyImage& image)
    : GeneralPage(PictureDisplayTemplate(), image, kPictureDisplayLines) {
  // A bit for the state type by bit, a word for the one by value.
  OnCommand(kIdKeypad, [this] {
    // The type decides at each click what the keypad accepts. The chosen address arrives in the
    // shared slot, in GBK, and is copied from there to the field.
    if (RunAddressKeypad(kWatchSlot, StateType() == 0 ? kAddressBit : kAddressWord))
      SetItemText(kIdAddress, gbk::ToUtf8(g_addressSlots[size_t(kWatchSlot)].text));
  });
  OnCommand(kIdByBit, [this] { OnStateType(0); });
  OnCommand(kIdByValue, [this] { OnStateType(1); });
  OnCommand(kIdAutoSwitch, [this] { OnStateType(2); });
  OnNotify(kIdState, ui::Notify::Changed, [this] { OnStateChange(); });
  OnNotify(kIdTotal, ui::Notify::Changed, [this] { OnStateCountChange(); });
  OnNotify(kIdPeriod, ui::Notify::Changed, [this] { OnPeriodChange(); });
  // The picture page follows the state field only when the field is left, whereas the preview here
  // follows each change.
  OnNotify(kIdState, ui::Notify::KillFocus, [this] { OnStateKillFocus(); });
}

CDayamic_Mk* CDayamic_Pic::PicturePage() const {
  return Sheet() != nullptr ? dynamic_cast<CDayamic_Mk*>(Sheet()->Page(1)) : nullptr;
}

// Returns the part to one fixed place and locks it, whatever its units went through while it was
// open.
void CDayamic_Pic::PlaceInPreview() {
  PlaceLockedPart(Preview(), 84, 84, kPlacedAt, kPlacedAt, kPartSide, kPartSide);
}

bool CDayamic_Pic::OnInitDialog() {
  GeneralPage::OnInitDialog();
  ui::AddSpinButton(*this, kIdTotalSpin, kIdTotal, 1, 2, {186, 80, 10, 12});
  ui::AddSpinButton(*this, kIdStateSpin, kIdState, 0, 1, {186, 98, 10, 12});
  ui::AddSpinButton(*this, kIdPeriodSpin, kIdPeriod, 1, 500, {196, 116, 10, 12});
  ShowItem(kIdPeriodSpin, false);
  // Without a loaded part ready_ stays false, and the handlers for state, total and period do
  // nothing.
  if (!Loaded()) return true;
  PlaceLockedPart(Preview(), 84, 84, kPartLeft, kPartTop, kPartSide, kPartSide);
  // Has to come before LoadLines: it refills the data type list and clears the address, which
  // would wipe out what the lines had put there.
  OnStateType(std::clamp(LineNumber(10), 0, 2));
  LoadLines();
  // At least 1, so that total - 1 is a valid last state for the spin button and the clamp below.
  const int total = std::clamp(LineNumber(12), 1, kPictureStates);
  if (auto* spin = Spin(*this, kIdTotalSpin)) spin->SetRange(1, StateType() == 0 ? 2 : kPictureStates);
  if (auto* spin = Spin(*this, kIdStateSpin)) spin->SetRange(0, total - 1);
  // A state saved at the total (or beyond it) opens as the last state.
  const int shown = std::clamp(LineNumber(14), 0, total - 1);
  SetItemText(kIdState, std::to_string(shown));
  ShowState(shown);
  // From here on a changed field is checked and acted on; the texts set above were not the user's
  // entries.
  ready_ = true;
  return true;
}

// Switches the page to by bit (0), by value (1) or automatic (2), both for a click on a radio and
// when the page opens. The data type list is rebuilt because each type has its own choices, and
// the first one is selected.
void CDayamic_Pic::OnStateType(int type) {
  SetMember(kMemberStateType, type);
  CheckRadioButton(kIdByBit, kIdAutoSwitch, type == 0 ? kIdByBit : type == 1 ? kIdByValue : kIdAutoSwitch);
  ResetItemContent(kIdDataType);
  if (type == 0) {
    AddItemString(kIdDataType, "位");
  } else if (type == 1) {
    AddItemString(kIdDataType, "16位整数(无符号)");
    AddItemString(kIdDataType, "32位整数(无符号)");
  } else {
    AddItemString(kIdDataType, "16位正整数");
    AddItemString(kIdDataType, "32位正整数");
  }
  SetItemSel(kIdDataType, 0);
  EnableItem(kIdDataType, type != 0);
  EnableItem(kIdDataTypeLabel, type != 0);
  const int most = type == 0 ? 2 : kPictureStates;
  // An empty total counts as -1 and so becomes "2", as happens on opening before the lines are
  // loaded. Going from 8 states by value to by bit also gives "2", because 8 exceeds the limit of
  // 2.
  const int total = SmallNumber(ItemText(kIdTotal));
  if (total < 1 || total > most) SetItemText(kIdTotal, "2");
  if (auto* spin = Spin(*this, kIdTotalSpin)) spin->SetRange(1, most);
  for (int id : {kIdPeriodLabel, kIdPeriod, kIdPeriodSpin, kIdPeriodUnit}) ShowItem(id, type == 2);
  for (int id : {kIdAddressLabel, kIdDataTypeLabel, kIdAddress, kIdKeypad, kIdDataType}) ShowItem(id, type != 2);
  // An address picked as a bit does not serve as a word, so slot and field are emptied together.
  // Automatic switching watches no address; it hides the controls and leaves the slot alone.
  if (type != 2) {
    ClearAddressSlot(kWatchSlot);
    SetItemText(kIdAddress, "");
  }
}

// The reset text must itself pass the field's check, since setting it can raise the change handler
// again.
void CDayamic_Pic::RefuseEntry(int edit, const char* text, const char* reset) {
  ShowShellMessage(text, mb::kOk | mb::kIconExclamation);
  SetItemText(edit, reset);
  FocusAndSelect(edit);
}

// Returns the number, or -1 after the refusal has already been shown, so the caller just stops.
// Emptiness is tested first because AllDigits accepts empty text. "7" gives 7, while "1a" is
// refused as not a number. The range is left to the caller.
int CDayamic_Pic::CheckedNumber(int edit, const char* empty, const char* notNumber, const char* reset) {
  const std::string text = ItemText(edit);
  const char* refusal = text.empty() ? empty : !AllDigits(text) ? notNumber : nullptr;
  if (refusal == nullptr) return SmallNumber(text);
  RefuseEntry(edit, refusal, reset);
  return -1;
}

void CDayamic_Pic::OnStateChange() {
  if (!ready_) return;
  const int state = CheckedNumber(kIdState, "请给状态输入一个数值!,否则为0状态", "请给状态输入一个正确的数值!,否则为0状态!", "0");
  if (state < 0) return;
  // States count from 0, so the total itself is already too high: with a total of 4, the states 0
  // to 3 pass and 4 is refused.
  if (state >= SmallNumber(ItemText(kIdTotal)))
    return RefuseEntry(kIdState, "请给状态输入一个小于总状态数的数值!,否则为0状态!", "0");
  ShowState(state);
}

void CDayamic_Pic::OnPeriodChange() {
  if (!ready_) return;
  const int period =
      CheckedNumber(kIdPeriod, "请给变换频率输入一个数值!,否则为 10", "请给变换频率输入一个正确的数值!,否则为:10", "10");
  // The unit is 0.1 s, so the fallback of 10 means one second. A negative period was already
  // refused by CheckedNumber and must not raise a second message.
  if (period >= 0 && (period < 1 || period > 500))
    RefuseEntry(kIdPeriod, "请给变换频率输入一个1-500之间的数值!,否则为:10", "10");
}

void CDayamic_Pic::OnStateCountChange() {
  if (!ready_) return;
  const int total = CheckedNumber(kIdTotal, "请给状态输入一个数值!,否则为总状态数为:2!",
                                  "请给状态输入一个正确的数值!,否则为总状态数为:2!", "2");
  if (total < 0) return;
  // The limit depends on the state type: a bit has two states at most, the other types up to
  // kPictureStates.
  if (StateType() != 0 && (total < 1 || total > kPictureStates))
    return RefuseEntry(kIdTotal, "请给状态输入一个1-32之间的数值!,否则为总状态数为:2!", "2");
  if (StateType() == 0 && (total < 1 || total > 2))
    return RefuseEntry(kIdTotal, "请给状态输入一个1-2之间的数值!,否则为总状态数为:2!", "2");
  ApplyTotal(total);
}

// Brings the picture page in line with a new total, taking its row count as the old one. From 8 to
// 3, the entries of states 3 to 7 are reset and the units "rect4" to "rect8" emptied, so those
// pictures are gone even if the total is raised again. Raising it only adds rows.
void CDayamic_Pic::ApplyTotal(int n) {
  if (auto* spin = Spin(*this, kIdStateSpin)) spin->SetRange(0, n - 1);
  CDayamic_Mk* pictures = PicturePage();
  if (pictures == nullptr) return;
  const int old = pictures->RowCount();
  if (n < old) {
    for (int s = n; s < old; ++s) {
      pictures->Entries()[size_t(s)] = StatePictureEntry{};
      ClearStatePicture(s + 1);
    }
    pictures->FillRows(n);
    if (n < SmallNumber(ItemText(kIdState))) SetItemText(kIdState, "1");
    // Runs after FillRows so that the row to highlight belongs to the rebuilt list. With 3 states
    // left, a current state of 5 becomes 2.
    if (pictures->CurrentState() > n - 1) pictures->SelectState(n - 1);
  } else if (n > old) {
    pictures->FillRows(n);
  }
}

// Hides the units of all states before showing one, so it needs no record of which was visible:
// state 0 shows "rect1". The units are found by path inside the part, so the part must be joined,
// not split by OpenPart.
void CDayamic_Pic::ShowState(int s) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  for (int n = 1; n <= kPictureStates; ++n)
    parts::SetPropertyByPath(*part, gbk::FromUtf16(StateName(n)) + ".visible", false);
  parts::SetPropertyByPath(*part, gbk::FromUtf16(StateName(s + 1)) + ".visible", true);
  Preview().ActiveSheet()->ClearSelection();
}

void CDayamic_Pic::SetShownState(int s) { SetItemText(kIdState, std::to_string(s)); }

void CDayamic_Pic::OnStateKillFocus() {
  const int s = SmallNumber(ItemText(kIdState));
  CDayamic_Mk* pictures = PicturePage();
  // Empty or non-numeric text gives -1 and is ignored, as is a state beyond the list.
  if (pictures != nullptr && s >= 0 && s < pictures->RowCount()) pictures->SelectState(s);
}

// Finds a state's unit only while the part is whole. Between OpenPart and ClosePart the units lie
// directly on the sheet, and NamedOnSheet is the one to use.
vx::VxUnit* CDayamic_Pic::StateUnit(int n) {
  vx::VxUnit* part = Part();
  return part != nullptr ? parts::FindUnitByPath(*part, gbk::FromUtf16(StateName(n))) : nullptr;
}

// Splits the part into its units so that a single one can be replaced or moved. When it returns
// false nothing has been split; after true, ClosePart must follow, or the preview is left with
// loose units instead of a part.
bool CDayamic_Pic::OpenPart(OpenedPart& open) {
  vx::VxDocument* document = Preview().Document();
  vx::VxSheet* sheet = Preview().ActiveSheet();
  vx::VxUnit* part = Part();
  if (document == nullptr || sheet == nullptr || part == nullptr) return false;
  Unlock(*part);
  // Frame and identity are taken before the split, since the part no longer exists as one unit
  // afterwards. ClosePart gives the identity to the joined part, and the frame is used to place
  // the units.
  part->get_Left(open.left), part->get_Top(open.top), part->get_Width(open.width), part->get_Height(open.height);
  open.identity.Take(*part);
  sheet->ClearSelection();
  sheet->Select(part);
  document->SplitElement();
  return true;
}

void CDayamic_Pic::ClosePart(const OpenedPart& open) {
  vx::VxSheet& sheet = *Preview().ActiveSheet();
  sheet.ClearSelection();
  // Every unit on the sheet is selected, including one just pasted or created, because the merge
  // works on the selection and a unit left out would not become part of the whole.
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    Unlock(*sheet.UnitAt(i));
    sheet.Select(sheet.UnitAt(i));
  }
  if (vx::VxElement* joined = Preview().Document()->MergeElement()) open.identity.Give(*joined);
  PlaceInPreview();
}

// Meant for a part that is split by OpenPart. The selection is cleared first so that only this
// unit is deleted; a missing unit is no error.
void CDayamic_Pic::DeleteStateUnit(int n) {
  vx::VxSheet& sheet = *Preview().ActiveSheet();
  if (vx::VxUnit* old = NamedOnSheet(sheet, StateName(n))) {
    Unlock(*old);
    sheet.ClearSelection();
    sheet.Select(old);
    Preview().DeleteSelection();
  }
}

// Places the picture of unit n, counted from 1. Mode 0 first swaps the unit for the one on the
// clipboard; other modes keep it and change only size and place. The conditions are tested before
// the part is opened, so a call with nothing to do does not split it.
void CDayamic_Pic::PlaceStatePicture(int n, int margin, int position, int fit, int mode) {
  if (StateUnit(n) == nullptr || (mode == 0 && !vx::ClipboardHasFormat(vx::kClipUnits))) return;
  OpenedPart open;
  if (!OpenPart(open)) return;
  vx::VxSheet& sheet = *Preview().ActiveSheet();
  vx::VxUnit* picture = NamedOnSheet(sheet, StateName(n));
  if (mode == 0 && picture != nullptr) {
    DeleteStateUnit(n);
    const int before = sheet.UnitCount();
    Preview().PasteFromClipboard();
    // The pasted unit does not bear the state's name yet, so it is recognised by its place: if the
    // count grew, it is the last one. With 31 units before the paste and 32 after, it is
    // UnitAt(31).
    picture = sheet.UnitCount() > before ? sheet.UnitAt(sheet.UnitCount() - 1) : nullptr;
  }
  if (picture != nullptr) {
    Unlock(*picture);
    // A fitted picture takes the part's whole frame, and margin and position are ignored.
    // Otherwise it gets a fixed size and one of nine places, which PlacePicture counts from 0:
    // position 5 is passed as 4.
    if (fit == 1) {
      picture->put_Left(open.left), picture->put_Top(open.top);
      picture->put_Width(open.width), picture->put_Height(open.height);
    } else {
      picture->put_Width(kPictureWidth);
      picture->put_Height(kPictureHeight);
      const PicturePlace p = PlacePicture(position - 1, margin, open.left, open.top, open.width, open.height);
      picture->put_Left(p.left);
      picture->put_Top(p.top);
    }
    // A pasted unit may be named "Rect3" already, which the engine holds for the same name.
    picture->SetName(u"~" + StateName(n));
    picture->SetName(StateName(n));
  }
  // The part is joined before ShowState runs, because that looks the units up inside the part.
  ClosePart(open);
  SetShownState(n - 1);
  ShowState(n - 1);
}

void CDayamic_Pic::ClearStatePicture(int n) {
  OpenedPart open;
  if (!OpenPart(open)) return;
  DeleteStateUnit(n);
  // An empty rectangle takes the deleted unit's place and name. Without it StateUnit would find
  // nothing for this state, and PlaceStatePicture would refuse to give it a picture again.
  if (vx::VxUnit* empty =
          vx::VxCreateUnit(*Preview().Document(), Preview().ActiveSheet(), u"Rect", open.left, open.top, open.width, open.height)) {
    parts::SetPropertyByPath(*empty, "LineType", int32_t{0});
    parts::SetPropertyByPath(*empty, "Pattern", int32_t{0});
    empty->SetName(StateName(n));
  }
  ClosePart(open);
  // Shows the state in the field, not the one just cleared; an empty field gives -1 and falls back
  // to state 0.
  ShowState(std::max(0, SmallNumber(ItemText(kIdState))));
}

bool CDayamic_Pic::CheckAddresses() {
  // Automatic switching watches no address, so a hidden, empty field must not block OK.
  if (StateType() == 2) return true;
  DialogEditField field(*this, kIdAddress);
  return CheckAddressEntry(gbk::FromUtf8(ItemText(kIdAddress)), kWatchSlot, StateType() == 0 ? kAddressBit : kAddressWord,
                           &field, "监视地址", project::OpenProjectLinkRecords());
}

bool CDayamic_Pic::OnApply() {
  CDayamic_Mk* pictures = PicturePage();
  if (pictures == nullptr || !Loaded()) return false;
  const auto& entries = pictures->Entries();
  // One state with a picture name is enough; the others may stay empty. The test comes before the
  // base class applies anything, so a refusal changes nothing.
  if (std::none_of(entries.begin(), entries.end(), [](const StatePictureEntry& e) { return !e.name.empty(); })) {
    ShowShellMessage("没有选择图片，请重新选择图片后再确定!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  return GeneralPage::OnApply();
}

}  // namespace kv::pages
