// The base of every part property page: a page is its dialog template, its line table (which
// line of the part's list each control or member holds, in which form), its ordered checks
// and, for the pages that own a preview, its look bindings (general_page.h). The framework
// loads the lines into the controls when the page opens and writes them back when the
// sheet's first page applies the sheet; a page's own code holds only the rules no table can
// state.
//
// Lines are the editor's GBK texts; numbers are decimal ("%d" on writing; a text that is no
// number reads as 0).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parts/property_list.h"
#include "widgets/new_wizard.h"

namespace kv::pages {

enum class LineForm : uint8_t {
  kNumber,   // an edit's decimal number
  kFlag,     // a check box, "0" or "1"
  kChoice,   // a list's selection index, -1 without a selection
  kText,     // an edit's text as it stands
  kMember,   // one of the page's numbers (Member), written back as it is
  kTextMember,  // one of the page's texts (TextMember), written back as it is
  kAddress,  // five lines (link, station, register-kind index, register kind, number)
             // through an address slot; the control shows its text
  kZero,     // `count` lines, "0" on every write, never read
};

struct PageLine {
  int line;
  LineForm form;
  int control = 0;  // the control; kMember, kTextMember: the member's index
  int slot = -1;    // kAddress: the address slot; kZero: the number of lines
  int keptUnless = 0;  // a check box: while it is clear the line keeps the value it had
};

// A check of the sheet's apply. Address checks of all pages run first, in page order; then
// every page's lines are written into one image, and the text checks run on it, in page
// order. The first refusal shows its message (the label in front), focuses the field and
// stops the apply with nothing written. Before them all run the pages' field checks
// (PartPage::CheckOnLeaving), in page order.
struct PageCheck {
  enum class Kind : uint8_t { kBitAddress, kWordAddress, kLineBreak };
  Kind kind;
  int when = 0;      // a check box that must be ticked, 0 for always
  int control = 0;   // the address edit; kLineBreak: the line whose text is checked
  int slot = -1;     // the address slot
  const char* label = "";
  int wordUnless = 0;  // a list: an address check asks for a word unless its selection is 0
};

// The button pages' address keypad: bitmap resources 333 and 478 on a 16 x 16 button.
struct AddressField {
  int edit;
  int keypad;
  int slot;
  int32_t kind;      // kAddressBit or kAddressWord (shell/address_text.h)
  int wordUnless = 0;  // as in PageCheck
};

class PartPage : public CPropPageBase {
 public:
  PartPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
           std::span<const PageCheck> checks = {}, std::span<const AddressField> addresses = {});

  // The apply's steps (see PageCheck); false after the refusal was shown. The field checks
  // (CheckOnLeaving) come first.
  bool CheckFields();
  virtual bool CheckAddresses();
  virtual void StoreLines(parts::PartPropertyImage& lines) const;
  virtual bool CheckTexts(const parts::PartPropertyImage& lines);
  // In a sheet whose first page is no general page (one not yet built), the page applies
  // itself: its checks, then its lines into the image.
  bool OnApply() override;

  int Member(int index) const { return members_[size_t(index)]; }
  void SetMember(int index, int value) { members_[size_t(index)] = value; }
  const std::string& TextMember(int index) const { return texts_[size_t(index)]; }
  void SetTextMember(int index, std::string text) { texts_[size_t(index)] = std::move(text); }
  parts::PartPropertyImage& Image() const { return image_; }

 protected:
  // The controls and members from the image, in table order.
  void LoadLines();
  // The line's number, 0 for a text that is none.
  int LineNumber(int line) const;
  // The edit focused with all its text selected, as a refused entry leaves it.
  void FocusAndSelect(int edit);
  // A text edit holding "<" or a double quote: the message (caption "Kestrun"), the text cut
  // before the first of them, the edit focused with the caret at its end; true when cut.
  bool CutIllegalCharacters(int edit);
  // A field's own check, which shows its one message and returns false on a refusal. It
  // runs when the user leaves the field for another control of the sheet, and at OK, before
  // any other check of the sheet, whether the field was left or not. Leaving with the
  // window (to a message box, or as the sheet closes) checks nothing, nor does leaving
  // while a check of the sheet is under way: one refusal, one message.
  void CheckOnLeaving(int edit, std::function<bool()> check);
  // An address field's keypad: on OK the edit shows the slot's text; then OnAddressEntered, in
  // every case (entered: the keypad ended with OK).
  void OnKeypad(const AddressField& field);
  virtual void OnAddressEntered(const AddressField& field, bool entered) {
    (void)field;
    (void)entered;
  }
  // The expected kind of an address check or field.
  int32_t ExpectedKind(int32_t fixed, int wordUnless) const;
  // The display text of an address slot's five fields.
  static std::string SlotText(int slot);

 private:
  parts::PartPropertyImage& image_;
  std::span<const PageLine> lines_;
  std::span<const PageCheck> checks_;
  std::span<const AddressField> addresses_;
  std::vector<std::pair<int, std::function<bool()>>> fieldChecks_;
  std::array<int, 32> members_{};
  std::array<std::string, 4> texts_;
};

// Page-wide helpers over the sheet's pages.
// The number a line holds, 0 for a text that is none ("%d" read back).
int LineValue(std::string_view line);

// The apply of a whole sheet into the image (see PageCheck): the address checks of every
// page and the visibility page's, `checkValues` when given, every page's lines into a
// copy, the text checks on it, then the copy is the image. False after a refusal, with
// the image untouched.
bool ApplySheetLines(ui::PropertySheet& sheet, parts::PartPropertyImage& image,
                     const std::function<bool()>& checkValues = {});

}  // namespace kv::pages
