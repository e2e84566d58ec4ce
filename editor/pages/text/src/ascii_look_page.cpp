// The look, font, alignment and words of the ASCII parts' first page.
#include "pages/text/ascii_look_page.h"

#include <algorithm>

#include <QComboBox>
#include <QLineEdit>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/font_kind.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using I = AsciiLookPage;

namespace {

// The half of the page that both ASCII parts share keeps colours, pattern, font size, alignment
// and word count as page state and mirrors changes to the preview part. A derived page calls
// LoadAsciiPage from its OnInitDialog and, when that returns true, finishes its own fields and
// calls SetReady; until then word count edits are ignored. A valid word count becomes a sample
// text of letters, held in a member and shown on the preview. ApplyAppearance builds the preview's
// whole style again from those members, so each handler must update its member as well as the
// preview.
constexpr const char* kAsciiFontName = "宋体";

// The colour buttons: their member and the preview's property.
constexpr ColourBinding kAsciiColours[] = {
    {I::kIdBorderColor, I::kBorder, "SHAPE0.rc1.backColor"},
    {I::kIdBackColor, I::kBack, "SHAPE0.rc2.backColor"},
    {I::kIdTextColor, I::kText, "SHAPE0.txt1.fontcolor"},
    {I::kIdForeColor, I::kFore, "SHAPE0.rc2.frontColor"},
};

// The page's 0, 1, 2 (left, centre, right) become 4, 5, 6 on the preview; a value outside that
// range, such as 7, gives 5 like the centre.
int TextAlignOf(int alignment) { return alignment == 0 ? 4 : alignment == 2 ? 6 : 5; }

}  // namespace

AsciiLookPage::AsciiLookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                             std::span<const PageLine> lines, std::span<const PageCheck> checks,
                             std::span<const AddressField> addresses, bool emptyIcon)
    : LookPage(std::move(dialogTemplate), image, lines, checks, addresses, {kIdAppearance, kIdPattern, kAsciiColours}),
      emptyIcon_(emptyIcon) {
  OnCommand(kIdAlignLeft, [this] { OnAlign(0); });
  OnCommand(kIdAlignCenter, [this] { OnAlign(1); });
  OnCommand(kIdAlignRight, [this] { OnAlign(2); });
  OnNotify(kIdFontSize, ui::Notify::SelChange, [this] { OnFontSizeChange(); });
  OnNotify(kIdWords, ui::Notify::Changed, [this] { OnWordsChange(); });
}

std::vector<ui::ControlSpec> AsciiLookPage::LookControls() {
  using ui::ControlKind;
  namespace cs = ui::cs;
  return {
      {ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
      {ControlKind::Static, ui::kIdStatic, {125, 6, 30, 10}, "编号：", cs::kHidden},
      {ControlKind::Edit, kIdName, {155, 6, 60, 12}, "", cs::kHidden | cs::kReadOnly},
      {ControlKind::Button, kIdAppearance, {125, 8, 50, 14}, "外形"},
      {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "边框色："},
      {ControlKind::ColorPicker, kIdBorderColor, {162, 26, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "背景色："},
      {ControlKind::ColorPicker, kIdBackColor, {162, 42, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "文本色："},
      {ControlKind::ColorPicker, kIdTextColor, {162, 58, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "前景色："},
      {ControlKind::ColorPicker, kIdForeColor, {162, 74, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {125, 92, 35, 10}, "样  式："},
      {ControlKind::ComboBox, kIdPattern, {162, 90, 72, 120}, ""},
  };
}

std::string AsciiLookPage::LettersFor(int words) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Three words give "ABC" and 40 give all 26 letters, since the count is clamped to the alphabet;
  // zero or less gives an empty text.
  return std::string(kLetters.substr(0, size_t(std::clamp(words, 0, int(kLetters.size())))));
}

void AsciiLookPage::SetWordsText(const std::string& text) {
  // Member and preview change together, because ApplyAppearance later takes the text from the
  // member.
  SetTextMember(kPreviewText, text);
  SetPreviewText(text);
}

bool AsciiLookPage::LoadAsciiPage(int byteSwapLine) {
  FillPattern();
  AddCustomControl(kIdWordsSpin, new ui::SpinButton(), {});
  auto* spin = ItemAs<ui::SpinButton>(kIdWordsSpin);
  // The spin is not in the template but made here beside the word count field; without that field
  // it would get no buddy, range or position.
  if (auto* edit = ItemAs<QLineEdit>(kIdWords); spin != nullptr && edit != nullptr) {
    spin->SetBuddy(edit);
    spin->SetRange(1, kMaxWords);
    spin->setGeometry(edit->geometry().right() + 1, edit->geometry().top(), 12, edit->geometry().height());
  }
  ResetItemContent(kIdFontSize);
  // The sizes must be listed before LoadLines, which selects the stored index in this list. The
  // order is that of kTextFontSizes, as OnFontSizeChange uses the index to look the size up.
  for (int size : kTextFontSizes) AddItemString(kIdFontSize, std::to_string(size));
  GeneralPage::OnInitDialog();
  if (!Loaded()) return false;
  // A byte swap other than on or off is taken as off.
  std::string& swap = Image()[size_t(byteSwapLine)];
  // The image itself is corrected before LoadLines reads it, so the check box never meets a value
  // such as "2" or an empty line.
  if (swap != "0" && swap != "1") swap = "0";
  LoadLines();
  const int alignment = Member(kAlignment);
  CheckRadioButton(kIdAlignLeft, kIdAlignRight,
                   alignment == 0   ? kIdAlignLeft
                   : alignment == 2 ? kIdAlignRight
                   : alignment == 1 ? kIdAlignCenter
                                    : 0);
  // A stored alignment outside 0 to 2 checks none of the buttons and stays in its member as loaded
  // until the user picks one.
  if (alignment >= 0 && alignment <= 2) OnAlign(alignment);
  ShowLook();
  return true;
}

void AsciiLookPage::OnAlign(int alignment) {
  SetMember(kAlignment, alignment);
  SetPath("SHAPE0.txt1.TextAlign", TextAlignOf(alignment));
}

void AsciiLookPage::OnFontSizeChange() {
  const int index = ItemSel(kIdFontSize);
  // No selection (a negative index) or an index past the table falls back to 16.
  SetMember(kFontPoints, index >= 0 && index < int(std::size(kTextFontSizes)) ? kTextFontSizes[index] : 16);
  SetPath("SHAPE0.txt1.FontSize", Member(kFontPoints));
}

void AsciiLookPage::OnWordsChange() {
  if (!ready_) return;
  const std::string text = ItemText(kIdWords);
  // The order of the tests matters: std::stoi would throw on an empty text or one without digits,
  // and more than four digits count as too large without being converted, so a long number cannot
  // overflow.
  const char* refusal = nullptr;
  unsigned icon = mb::kIconExclamation;
  if (text.empty()) {
    refusal = "请输入总字数!";
    // Only a page built with emptyIcon_ false, the ASCII input, shows this message without an
    // icon.
    if (!emptyIcon_) icon = 0;
  } else if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    refusal = "请输入一个正确的总字数!";
  } else if (const int words = text.size() > 4 ? kMaxWords + 1 : std::stoi(text); words < 1 || words > kMaxWords) {
    refusal = "请在总字数输入一个1 - 64之间的数!";
  } else {
    SetWordsText(LettersFor(words));
    return;
  }
  ShowShellMessage(refusal, mb::kOk | icon);
  FocusAndSelect(kIdWords);
  SetItemText(kIdWords, "1");
}

void AsciiLookPage::ApplyAppearance(vx::VxUnit&) {
  SetPreviewText(TextMember(kPreviewText));
  // The font size comes from the member in points, not from the list's index.
  ApplyPartStyle(Preview(), Member(kBorder), Member(kBack), Member(kText), Member(kFore),
                 IndexToPattern(ItemSel(kIdPattern)), Member(kFontPoints), kAsciiFontName);
  // ApplyPartStyle is not given the alignment, so it is set separately.
  SetPath("SHAPE0.txt1.TextAlign", TextAlignOf(Member(kAlignment)));
}

}  // namespace kv::pages
