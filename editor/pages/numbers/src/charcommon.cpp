// The word button's general page.
#include "pages/numbers/charcommon.h"

#include <QComboBox>

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/gallery_look.h"
#include "pages/buttons/mark_word.h"
#include "pages/numbers/numeric_types.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using C = CCharcommon;

namespace {

// Loads a part's lines into the dialog, keeps the fields, spins and preview in step with the
// user's choices and puts the result back into the lines. The chosen operation is held as a
// member, not read from the radios, and decides both which number fields are shown and which are
// checked. Constant and limits go from their edits to the text members only through CheckField, so
// CheckValues has to pass before StoreLines for typed values to count. The handlers of the two
// digit edits do nothing until OnInitDialog has set initialised_.
constexpr PageLine kWordButtonLines[] = {
    {0, LineForm::kText, C::kIdName},
    {41, LineForm::kMember, C::kOperation},
    {42, LineForm::kChoice, C::kIdDataType},
    {43, LineForm::kTextMember, C::kConstantText},
    {44, LineForm::kTextMember, C::kMinText},
    {45, LineForm::kTextMember, C::kMaxText},
    {46, LineForm::kText, C::kIdTotal},
    {47, LineForm::kText, C::kIdDecimals},
    {48, LineForm::kChoice, C::kIdPattern},
    {49, LineForm::kMember, C::kBack},
    {50, LineForm::kMember, C::kBorder},
    {51, LineForm::kMember, C::kFore},
    {52, LineForm::kAddress, C::kIdWriteAddress, C::kWriteSlot},
    {57, LineForm::kFlag, C::kIdUseMacro},
    {58, LineForm::kChoice, C::kIdMacro, -1, C::kIdUseMacro},
    {60, LineForm::kZero, 0, 20},
};

constexpr PageCheck kWordButtonChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, C::kIdWriteAddress, C::kWriteSlot, "写入地址"},
};

constexpr AddressField kWordButtonAddresses[] = {
    {C::kIdWriteAddress, C::kIdWriteKeypad, C::kWriteSlot, kAddressWord},
};

// The border is drawn as the back colour of rc1, while the fore and back colours belong to rc2.
// The constructor's handlers hold references to these entries, which works because the table lives
// as long as the program.
constexpr ColourBinding kWordButtonColours[] = {
    {C::kIdBorderColor, C::kBorder, "SHAPE0.rc1.backColor"},
    {C::kIdForeColor, C::kFore, "SHAPE0.rc2.frontColor"},
    {C::kIdBackColor, C::kBack, "SHAPE0.rc2.backColor"},
};

// The operations' radios and the number fields each shows.
struct OperationFields {
  int radio;
  bool constant, minimum, maximum, total, decimals;
};
constexpr OperationFields kOperations[] = {
    {C::kIdSetConstant, true, false, false, false, false},
    {C::kIdInputValue, false, true, true, true, true},
    {C::kIdInputPassword, false, true, true, true, false},
    {C::kIdAdd, true, false, true, false, false},
    {C::kIdSubtract, true, true, false, false, false},
};

constexpr const char* kWordButtonCaption = "字按钮";

// Text that doesn't begin with a number, empty text included, counts as 0. An empty decimals edit
// therefore doesn't exceed a total of 0 or more.
int WordButtonNumber(const std::string& text) { return std::atoi(text.c_str()); }

// Stricter than WordButtonNumber, which would read "4x" as 4: a sign, a point, a space or an empty
// text fails here.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The number fields start hidden and OnOperation shows those the operation needs. The two spins
// aren't in the template; OnInitDialog adds them beside their edits.
ui::DialogTemplate WordButtonTemplate() {
  constexpr unsigned h = cs::kHidden;
  return {121,
          "一般",
          287,
          236,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Edit, C::kIdName, {155, 6, 60, 12}, "", h},
           {ControlKind::Button, C::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, C::kIdBorderColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, C::kIdForeColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, C::kIdBackColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "样  式："},
           {ControlKind::ComboBox, C::kIdPattern, {162, 74, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 102, 40, 10}, "键盘标题："},
           {ControlKind::Edit, C::kIdTitle, {50, 100, 90, 12}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 116, 130, 52}, "功能"},
           {ControlKind::Radio, C::kIdSetConstant, {12, 128, 55, 10}, "设常数", cs::kGroup},
           {ControlKind::Radio, C::kIdAdd, {72, 128, 55, 10}, "加"},
           {ControlKind::Radio, C::kIdInputValue, {12, 140, 55, 10}, "输入数值"},
           {ControlKind::Radio, C::kIdSubtract, {72, 140, 55, 10}, "减"},
           {ControlKind::Radio, C::kIdInputPassword, {12, 152, 55, 10}, "输入密码"},
           {ControlKind::Static, ui::kIdStatic, {145, 102, 40, 10}, "数据类别："},
           {ControlKind::ComboBox, C::kIdDataType, {188, 100, 92, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {145, 118, 40, 10}, "写入地址："},
           {ControlKind::Edit, C::kIdWriteAddress, {188, 116, 72, 12}, ""},
           {ControlKind::Button, C::kIdWriteKeypad, {262, 114, 16, 16}, "..."},
           {ControlKind::Static, C::kIdConstantLabel, {145, 134, 40, 10}, "常    数：", h},
           {ControlKind::Edit, C::kIdConstant, {188, 132, 72, 12}, "", h},
           {ControlKind::Static, C::kIdMinLabel, {145, 148, 40, 10}, "最 小 值：", h},
           {ControlKind::Edit, C::kIdMin, {188, 146, 72, 12}, "", h},
           {ControlKind::Static, C::kIdMaxLabel, {145, 162, 40, 10}, "最 大 值：", h},
           {ControlKind::Edit, C::kIdMax, {188, 160, 72, 12}, "", h},
           {ControlKind::Static, C::kIdTotalLabel, {145, 176, 40, 10}, "总 位 数：", h},
           {ControlKind::Edit, C::kIdTotal, {188, 174, 30, 12}, "", h},
           {ControlKind::Static, C::kIdDecimalsLabel, {145, 190, 40, 10}, "小数位数：", h},
           {ControlKind::Edit, C::kIdDecimals, {188, 188, 30, 12}, "", h},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 172, 130, 56}, "宏指令"},
           {ControlKind::CheckBox, C::kIdUseMacro, {12, 184, 60, 10}, "使用宏指令"},
           {ControlKind::Static, C::kIdMacroLabel, {12, 198, 60, 10}, "宏指令名称："},
           {ControlKind::ComboBox, C::kIdMacro, {12, 210, 120, 80}, ""}}};
}

}  // namespace

CCharcommon::CCharcommon(parts::PartPropertyImage& image)
    : SingleStatePage(WordButtonTemplate(), image, kWordButtonLines, kWordButtonChecks, kWordButtonAddresses, false) {
  OnCommand(kIdAppearance, [this] { OnSingleStateAppearance(*this, kWordButtonColours, kIdPattern); });
  for (const auto& c : kWordButtonColours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(kIdPattern, ui::Notify::SelChange, [this] {
    if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdPattern)), 0);
  });
  // The handler captures op by value, since the loop variable is gone by the time a radio is
  // clicked.
  for (int op = 0; op < int(std::size(kOperations)); ++op)
    OnCommand(kOperations[op].radio, [this, op] { OnOperation(op); });
  OnNotify(kIdDataType, ui::Notify::SelChange, [this] { OnDataType(); });
  OnNotify(kIdTotal, ui::Notify::Changed, [this] { OnTotalChange(); });
  OnNotify(kIdDecimals, ui::Notify::Changed, [this] { OnDecimalsChange(); });
  OnCommand(kIdUseMacro, [this] { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); });
}

// A total of 0 is accepted. A type without an entry, such as no selection, refuses every count.
bool CCharcommon::IsTotalDigitsValid(int type, int count) {
  const NumericTypeInfo* info = NumericTypeOf(type);
  return info != nullptr && count >= 0 && count <= info->maxDigits;
}

bool CCharcommon::OnInitDialog() {
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  // The range 0 to 5 is only a start; SetSpinRanges replaces it once the data type is loaded. The
  // spins are hidden by hand here because OnOperation isn't called for a part with an unknown
  // operation.
  ui::AddSpinButton(*this, kIdTotalSpin, kIdTotal, 0, 5, {220, 174, 10, 12});
  ui::AddSpinButton(*this, kIdDecimalsSpin, kIdDecimals, 0, 5, {220, 188, 10, 12});
  ShowItem(kIdTotalSpin, false);
  ShowItem(kIdDecimalsSpin, false);
  ResetItemContent(kIdDataType);
  for (const char* name : NumericTypeNames()) AddItemString(kIdDataType, name);
  FillMacroList(kIdUseMacro, kIdMacro);
  GeneralPage::OnInitDialog();
  // Without a loaded part the lists are filled but initialised_ stays false, so the digit handlers
  // remain off.
  if (!Loaded()) return true;

  parts::PartPropertyImage& image = Image();
  LoadLines();
  for (const auto& c : kWordButtonColours) LoadColour(c);
  // An operation of none of the radios checks none and stays as it was read.
  const int operation = Operation();
  // The range test also protects OnOperation, which indexes kOperations without a check of its
  // own.
  if (operation >= kSetConstant && operation <= kSubtract) {
    CheckRadioButton(kIdInputValue, kIdSetConstant, kOperations[operation].radio);
    OnOperation(operation);
  }
  SetSpinRanges(ItemSel(kIdDataType));
  // These three must follow OnOperation, which has just put the data type's own limits into the
  // minimum and maximum edits. Placed earlier, the stored limits would be overwritten on opening
  // the page.
  SetItemText(kIdConstant, gbk::ToUtf8(TextMember(kConstantText)));
  SetItemText(kIdMin, gbk::ToUtf8(TextMember(kMinText)));
  SetItemText(kIdMax, gbk::ToUtf8(TextMember(kMaxText)));
  vx::VxUnit& part = *Part();
  parts::SetPropertyByPath(part, "SHAPE0.visible", true);
  parts::SetPropertyByPath(part, "SHAPE1.visible", false);
  ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel);
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(58));
  // A stored "0" stands for no title. The default goes into the image itself as GBK, then is
  // converted back for the edit like any other title.
  if (image[59] == "0") image[59] = gbk::FromUtf8(kDefaultTitle);
  SetItemText(kIdTitle, gbk::ToUtf8(image[59]));
  // Set only after the edits are filled: total and decimals are loaded one after the other, and
  // their handlers would otherwise compare a new value with one not yet loaded and show a message.
  initialised_ = true;
  Preview().SetRange(0, 0);
  Preview().SetRange(1, 0);
  Preview().SetRange(2, 92);
  Preview().SetRange(3, 74);
  return true;
}

// Expects an operation that has a row in kOperations. Hidden edits keep their text, but the limits
// go back to the type's range, so limits typed before a change of operation are dropped from the
// edits.
void CCharcommon::OnOperation(int operation) {
  SetMember(kOperation, operation);
  const OperationFields& f = kOperations[size_t(operation)];
  const struct {
    bool shown;
    std::initializer_list<int> ids;
  } fields[] = {{f.constant, {kIdConstantLabel, kIdConstant}},
                {f.minimum, {kIdMinLabel, kIdMin}},
                {f.maximum, {kIdMaxLabel, kIdMax}},
                {f.total, {kIdTotalLabel, kIdTotal, kIdTotalSpin}},
                {f.decimals, {kIdDecimalsLabel, kIdDecimals, kIdDecimalsSpin}}};
  for (const auto& field : fields)
    for (int id : field.ids) ShowItem(id, field.shown);
  ResetLimitsToTypeRange();
}

// Changes only the edits; the text members keep their last accepted values until CheckField
// passes. An unknown type leaves both edits empty, which CheckField refuses wherever the limit is
// needed.
void CCharcommon::ResetLimitsToTypeRange() {
  const NumericTypeInfo* info = NumericTypeOf(ItemSel(kIdDataType));
  SetItemText(kIdMin, info != nullptr ? info->low : "");
  SetItemText(kIdMax, info != nullptr ? info->high : "");
}

void CCharcommon::SetSpinRanges(int type) {
  // The BCD types' spins reach further than the counts they take.
  const int total = type == kNumericBcd16 || type == kNumericBcd32 ? 10 : MaxDisplayDigits(type);
  // A float may take 9 decimals at most, whatever its total; the other types use the total's range
  // for both. An unknown type ends up with 0 to 0.
  const int decimals = type == kNumericFloat ? 9 : total;
  if (auto* spin = ItemAs<ui::SpinButton>(kIdTotalSpin)) spin->SetRange(0, total);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdDecimalsSpin)) spin->SetRange(0, decimals);
}

// Switching off the decimals for BCD doesn't clear their text, so it still takes part in the
// comparison at the end of CheckValues.
void CCharcommon::OnDataType() {
  const int type = ItemSel(kIdDataType);
  const bool decimals = type != kNumericBcd16 && type != kNumericBcd32;
  for (int id : {kIdDecimalsLabel, kIdDecimals, kIdDecimalsSpin}) EnableItem(id, decimals);
  ResetLimitsToTypeRange();
  SetSpinRanges(type);
}

// A refused text is replaced by "4", which runs the handler a second time. With decimals of 5 and
// the total cleared, the user first gets the message for the empty total, then the one about 4
// being below 5.
void CCharcommon::OnTotalChange() {
  if (!initialised_) return;
  const std::string text = ItemText(kIdTotal);
  const char* refused = nullptr;
  if (text.empty())
    refused = "请输入总字数!";
  else if (!AllDigits(text) || !IsTotalDigitsValid(ItemSel(kIdDataType), WordButtonNumber(text)))
    refused = "请输入一个正确的总字数!";
  if (refused != nullptr) {
    ShowShellMessage(refused, mb::kOk | mb::kIconExclamation);
    FocusAndSelect(kIdTotal);
    SetItemText(kIdTotal, "4");  // back through this handler
    return;
  }
  // This only warns and leaves the text as typed; CheckValues is what stops a total below the
  // decimals from being applied.
  if (WordButtonNumber(text) < WordButtonNumber(ItemText(kIdDecimals))) {
    Dialogs().MessageBox("总位数不能小于小数位数，请重新输入总位数!!", kProgramTitle, mb::kOk);
    FocusAndSelect(kIdTotal);
  }
}

// Decimals equal to the total pass: with a total of 4, "4" is accepted and "5" is refused and
// becomes "0". The second pass that this causes ends quietly, as 0 isn't above a total of 0 or
// more.
void CCharcommon::OnDecimalsChange() {
  if (!initialised_) return;
  const std::string text = ItemText(kIdDecimals);
  const char* refused = nullptr;
  if (text.empty())
    refused = "请输入小数位数!";
  else if (!AllDigits(text))
    refused = "请输入一个正确的小数位数!";
  else if (WordButtonNumber(ItemText(kIdTotal)) < WordButtonNumber(text))
    refused = "请在总字数输入一个小于总位数的数!";
  if (refused == nullptr) return;
  ShowShellMessage(refused, mb::kOk | mb::kIconExclamation);
  FocusAndSelect(kIdDecimals);
  SetItemText(kIdDecimals, "0");  // back through this handler
}

// An empty message records the code and moves the focus without a box; CheckField uses that after
// CheckNumberEntry has turned the text down.
void CCharcommon::Refuse(int edit, int code, const std::string& message) {
  checkResult_ = code;
  if (!message.empty()) Dialogs().MessageBox(message, kWordButtonCaption, mb::kOk | mb::kIconError);
  FocusAndSelect(edit);
}

// Tests run from the field alone to the pair of limits, and the first failure ends them. The
// member changes only at the end, so a refused entry leaves the last accepted text in place.
bool CCharcommon::CheckField(int edit, int member, int code, const char* label, bool withRange) {
  const int type = ItemSel(kIdDataType);
  const std::string text = gbk::FromUtf8(ItemText(edit));
  if (text.empty()) {
    Refuse(edit, code, std::string("请输入一正确数给下列项目：\n\n") + label);
    return false;
  }
  DialogEditField field(*this, edit);
  if (CheckNumberEntry(type, text, label, &field).empty()) {
    Refuse(edit, code, "");
    return false;
  }
  // Entering a value or a password: the other limit must be a number too, and not cross.
  const int operation = Operation();
  // Adding also calls CheckMaximum with withRange set, but its minimum is hidden and must not
  // block the check; hence the test of the operation.
  if (withRange && (operation == kInputValue || operation == kInputPassword)) {
    const bool minimum = edit == kIdMin;
    const int other = minimum ? kIdMax : kIdMin;
    DialogEditField otherField(*this, other);
    if (CheckNumberEntry(type, gbk::FromUtf8(ItemText(other)), minimum ? "最大值" : "最小值", &otherField).empty()) {
      Refuse(other, code, "");
      return false;
    }
    // Equal limits pass. With 100 and 50 the focus goes to the minimum, even when the maximum was
    // the field being checked.
    if (std::atof(ItemText(kIdMin).c_str()) > std::atof(ItemText(kIdMax).c_str())) {
      Refuse(kIdMin, code, "最小值大于最大值!");
      return false;
    }
  }
  SetTextMember(member, text);
  checkResult_ = kPassed;
  return true;
}

bool CCharcommon::CheckMinimum() { return CheckField(kIdMin, kMinText, kMinRefused, "最小值", true); }
bool CCharcommon::CheckMaximum() { return CheckField(kIdMax, kMaxText, kMaxRefused, "最大值", true); }
// The constant is checked against the data type but not compared with the limits, even when adding
// or subtracting shows one of them.
bool CCharcommon::CheckConstant() { return CheckField(kIdConstant, kConstantText, kConstantRefused, "常数", false); }

// The label page's texts come first, and each step stops at its first refusal, so the user
// corrects one field at a time. If page 1 is absent or of another type, its check is skipped.
bool CCharcommon::CheckValues() {
  if (auto* label = Sheet() != nullptr ? dynamic_cast<CMark_Word*>(Sheet()->Page(1)) : nullptr;
      label != nullptr && !label->CheckTextsNow(Image()))
    return false;
  bool passed = true;
  switch (Operation()) {
    case kSetConstant: passed = CheckConstant(); break;
    case kInputValue:
    // Each call already examines both limits, yet both are needed because each stores only its own
    // text.
    case kInputPassword: passed = CheckMinimum() && CheckMaximum(); break;
    case kAdd: passed = CheckConstant() && CheckMaximum(); break;
    case kSubtract: passed = CheckConstant() && CheckMinimum(); break;
    default: break;
  }
  if (!passed) return false;
  // Whatever the operation, hidden digits included.
  if (WordButtonNumber(ItemText(kIdDecimals)) > WordButtonNumber(ItemText(kIdTotal))) {
    Dialogs().MessageBox("小数位数不能大于总位数，请重新输入总数位数!! \n\n总位数", kWordButtonCaption,
                         mb::kOk | mb::kIconError);
    FocusAndSelect(kIdTotal);
    return false;
  }
  return true;
}

void CCharcommon::StoreLines(parts::PartPropertyImage& lines) const {
  SingleStatePage::StoreLines(lines);
  const std::string title = gbk::FromUtf8(ItemText(kIdTitle));
  lines[59] = title.empty() ? gbk::FromUtf8(kDefaultTitle) : std::string(gbk::CutToBytes(title, kTitleBytes));
}

}  // namespace kv::pages
