// The page base: loading and writing the line table, the checks, the address keypads.
#include "pages/part_page.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "common/gbk.h"
#include "address_dialogs/address_input_dialog.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "pages/general_page.h"
#include "platform/ui/property_sheet.h"
#include "project/tables.h"
#include "project/link_records.h"
#include "view/visibility_page.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

namespace {

// A check of the sheet under way (the apply's or a field's): the focus its message takes
// from a field starts no second check. One sheet is open at a time.
class SheetCheck {
 public:
  // A depth and not a flag, so that the end of a nested check does not end the outer one.
  SheetCheck() { ++depth_; }
  ~SheetCheck() { --depth_; }
  SheetCheck(const SheetCheck&) = delete;
  SheetCheck& operator=(const SheetCheck&) = delete;
  static bool Running() { return depth_ > 0; }

 private:
  static inline int depth_ = 0;
};

}  // namespace

// Text without a leading number gives 0 and "12ab" gives 12. The copy is needed because atoi wants
// a terminated string, which a view does not promise.
int LineValue(std::string_view line) { return std::atoi(std::string(line).c_str()); }

// Checks the whole sheet before changing the image: fields on the pages, then addresses and
// visibility, then checkValues, then the stored texts. The first refusal returns false with the
// image as it was.
bool ApplySheetLines(ui::PropertySheet& sheet, parts::PartPropertyImage& image,
                     const std::function<bool()>& checkValues) {
  const SheetCheck running;
  const int count = sheet.PageCount();
  for (int i = 0; i < count; ++i)
    if (auto* part = dynamic_cast<PartPage*>(sheet.Page(i)); part != nullptr && !part->CheckFields()) return false;
  for (int i = 0; i < count; ++i) {
    ui::PropertyPage* page = sheet.Page(i);
    if (auto* part = dynamic_cast<PartPage*>(page); part != nullptr && !part->CheckAddresses()) return false;
    if (auto* visibility = dynamic_cast<VisibilityPage*>(page); visibility != nullptr && !visibility->Check())
      return false;
  }
  if (checkValues && !checkValues()) return false;
  // The pages write into a copy. It starts from the current image, so a line that no page stores
  // keeps its value.
  auto lines = std::make_unique<parts::PartPropertyImage>(image);
  for (int i = 0; i < count; ++i) {
    ui::PropertyPage* page = sheet.Page(i);
    if (auto* part = dynamic_cast<PartPage*>(page)) part->StoreLines(*lines);
    if (auto* visibility = dynamic_cast<VisibilityPage*>(page)) visibility->Store(*lines);
  }
  // These checks read the stored lines, so they can run only after StoreLines.
  for (int i = 0; i < count; ++i)
    if (auto* part = dynamic_cast<PartPage*>(sheet.Page(i)); part != nullptr && !part->CheckTexts(*lines)) return false;
  image = *lines;
  return true;
}

PartPage::PartPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                   std::span<const PageCheck> checks, std::span<const AddressField> addresses)
    : CPropPageBase(std::move(dialogTemplate)), image_(image), lines_(lines), checks_(checks), addresses_(addresses) {
  // The handler refers into addresses_, whose entries must therefore stay in place while the page
  // lives.
  for (const AddressField& field : addresses_) OnCommand(field.keypad, [this, &field] { OnKeypad(field); });
}

int PartPage::LineNumber(int line) const { return LineValue(image_[size_t(line)]); }

void PartPage::FocusAndSelect(int edit) {
  DialogEditField field(*this, edit);
  field.Focus();
  field.Select(0, -1);
}

// Cuts from the first illegal character on, so ab<cd becomes ab, and returns true when it had to
// cut. The cursor goes to the end, where typing can go on.
bool PartPage::CutIllegalCharacters(int edit) {
  const std::string text = ItemText(edit);
  const size_t cut = text.find_first_of("<\"");
  if (cut == std::string::npos) return false;
  ShowShellMessage("不能输入非法字符:小于号(<)和双引号(\") ", mb::kOk | mb::kIconExclamation);
  SetItemText(edit, text.substr(0, cut));
  FocusItem(edit);
  // The edit may be a single line or a text box; the cast that fits moves the cursor.
  if (auto* line = ItemAs<QLineEdit>(edit)) line->end(false);
  if (auto* box = ItemAs<QPlainTextEdit>(edit)) box->moveCursor(QTextCursor::End);
  return true;
}

// The result is in GBK; LoadLines converts it before showing it.
std::string PartPage::SlotText(int slot) {
  const AddressSlot& s = g_addressSlots[size_t(slot)];
  return FormatAddressText(s.link, s.station, s.plcNo, s.regName, s.number, project::OpenProjectLinkRecords());
}

// Fills controls, members and address slots from the image, by the form of the table entry. For
// the member forms, control holds a member's number instead of a control's id. StoreLines has to
// mirror the layout used here.
void PartPage::LoadLines() {
  for (const PageLine& l : lines_) {
    const std::string& text = image_[size_t(l.line)];
    switch (l.form) {
      case LineForm::kNumber: SetItemInt(l.control, LineValue(text)); break;
      case LineForm::kFlag: CheckItem(l.control, LineValue(text) != 0 ? 1 : 0); break;
      case LineForm::kChoice: SetItemSel(l.control, LineValue(text)); break;
      case LineForm::kText: SetItemText(l.control, gbk::ToUtf8(text)); break;
      case LineForm::kMember: SetMember(l.control, LineValue(text)); break;
      // Kept in the line's own encoding: no conversion here, and none when it is stored.
      case LineForm::kTextMember: SetTextMember(l.control, text); break;
      case LineForm::kAddress: {
        const size_t n = size_t(l.line);
        StoreAddressSlot("", l.slot, LineValue(image_[n]), LineValue(image_[n + 1]), image_[n + 2], image_[n + 3],
                         image_[n + 4]);
        SetItemText(l.control, gbk::ToUtf8(SlotText(l.slot)));
        break;
      }
      case LineForm::kZero: break;
    }
  }
}

void PartPage::StoreLines(parts::PartPropertyImage& lines) const {
  for (const PageLine& l : lines_) {
    // With its box unticked the entry is skipped, so the line keeps what the image already held.
    if (l.keptUnless != 0 && ItemCheck(l.keptUnless) == 0) continue;
    std::string& out = lines[size_t(l.line)];
    switch (l.form) {
      case LineForm::kNumber: out = std::to_string(ItemInt(l.control)); break;
      case LineForm::kFlag: out = ItemCheck(l.control) != 0 ? "1" : "0"; break;
      case LineForm::kChoice: out = std::to_string(ItemSel(l.control)); break;
      case LineForm::kText: out = gbk::FromUtf8(ItemText(l.control)); break;
      case LineForm::kMember: out = std::to_string(Member(l.control)); break;
      case LineForm::kTextMember: out = TextMember(l.control); break;
      case LineForm::kAddress: {
        // The slot is what gets written, not the text in the edit, so the slot has to be up to
        // date before the lines are stored.
        const AddressSlot& s = g_addressSlots[size_t(l.slot)];
        const size_t n = size_t(l.line);
        lines[n] = std::to_string(s.link);
        lines[n + 1] = std::to_string(s.station);
        lines[n + 2] = std::to_string(s.plcNo);
        lines[n + 3] = s.regName;
        lines[n + 4] = s.number;
        break;
      }
      case LineForm::kZero:
        for (int i = 0; i < l.slot; ++i) lines[size_t(l.line + i)] = "0";
        break;
    }
  }
}

// With wordUnless 0 the fixed kind holds. Otherwise that list decides: row 0 asks for a bit
// address, and another row or no selection for a word address.
int32_t PartPage::ExpectedKind(int32_t fixed, int wordUnless) const {
  if (wordUnless == 0) return fixed;
  return ItemSel(wordUnless) == 0 ? kAddressBit : kAddressWord;
}

void PartPage::CheckOnLeaving(int edit, std::function<bool()> check) {
  fieldChecks_.emplace_back(edit, std::move(check));
  // The handler keeps the index and not a reference, because a later call can grow the vector and
  // move its entries.
  const size_t index = fieldChecks_.size() - 1;
  OnNotify(edit, ui::Notify::KillFocus, [this, index] {
    if (FocusLeftWithWindow() || SheetCheck::Running()) return;
    // Left for the sheet's own buttons: OK and Apply check the field themselves, Cancel
    // drops it.
    if (ui::PropertySheet* sheet = Sheet()) {
      QWidget* next = QApplication::focusWidget();
      for (int button : {ui::kIdOk, ui::kIdCancel, ui::kIdApply})
        if (next != nullptr && next == sheet->Item(button)) return;
    }
    // Held during the check, so that a focus change caused by its message does not start a second
    // one.
    const SheetCheck running;
    fieldChecks_[index].second();
  });
}

// Runs the checks in the order they were registered and stops at the first that refuses.
bool PartPage::CheckFields() {
  for (const auto& [edit, check] : fieldChecks_) {
    if (check()) continue;
    // The refused field keeps the focus, on its own page, which the sheet shows.
    if (ui::PropertySheet* sheet = Sheet()) {
      sheet->ShowRefusedPage(this);
      if (sheet->ActivePage() != this) FocusAndSelect(edit);
    }
    return false;
  }
  return true;
}

bool PartPage::CheckAddresses() {
  for (const PageCheck& c : checks_) {
    // Line break entries belong to CheckTexts. A when of 0 means the check always applies;
    // otherwise its box must be ticked.
    if (c.kind == PageCheck::Kind::kLineBreak || (c.when != 0 && ItemCheck(c.when) == 0)) continue;
    const int32_t kind = ExpectedKind(c.kind == PageCheck::Kind::kWordAddress ? kAddressWord : kAddressBit, c.wordUnless);
    DialogEditField field(*this, c.control);
    if (!CheckAddressEntry(gbk::FromUtf8(ItemText(c.control)), c.slot, kind, &field, c.label,
                           project::OpenProjectLinkRecords()))
      return false;
  }
  return true;
}

// Here control is an index into the lines, not a control's id. CheckLineBreak returning true
// counts as a refusal.
bool PartPage::CheckTexts(const parts::PartPropertyImage& lines) {
  for (const PageCheck& c : checks_)
    if (c.kind == PageCheck::Kind::kLineBreak && (c.when == 0 || ItemCheck(c.when) != 0) &&
        CheckLineBreak(lines[size_t(c.control)], c.label))
      return false;
  return true;
}

bool PartPage::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  // A GeneralPage in first place stores the lines for the whole sheet through ApplySheetLines.
  // Only without one does a page check and store its own lines, again in a copy, so that a refusal
  // leaves the image alone.
  if (sheet != nullptr && dynamic_cast<GeneralPage*>(sheet->Page(0)) == nullptr) {
    const SheetCheck running;
    if (!CheckFields() || !CheckAddresses()) return false;
    auto lines = std::make_unique<parts::PartPropertyImage>(image_);
    StoreLines(*lines);
    if (!CheckTexts(*lines)) return false;
    image_ = *lines;
  }
  return CPropPageBase::OnApply();
}

void PartPage::OnKeypad(const AddressField& field) {
  const bool entered = RunAddressKeypad(field.slot, ExpectedKind(field.kind, field.wordUnless));
  // A cancelled keypad leaves the edit's text alone, but OnAddressEntered is told of either
  // outcome.
  if (entered) SetItemText(field.edit, gbk::ToUtf8(g_addressSlots[size_t(field.slot)].text));
  OnAddressEntered(field, entered);
}

}  // namespace kv::pages
