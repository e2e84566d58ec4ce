// The screen button's general page.
#include "pages/buttons/screenbutton.h"

#include <QComboBox>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/gallery_look.h"
#include "pages/buttons/mark_word.h"
#include "parts/property_path.h"
#include "project/tables.h"
#include "view/sm_view.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CScreenbutton;

namespace {

constexpr PageLine kLines[] = {
    {0, LineForm::kText, I::kIdName},
    {41, LineForm::kMember, I::kBorder},
    {42, LineForm::kMember, I::kFore},
    {43, LineForm::kMember, I::kBack},
    {44, LineForm::kChoice, I::kIdPattern},
    {45, LineForm::kMember, I::kFunction},
    {46, LineForm::kChoice, I::kIdScreenNumber},
    {47, LineForm::kChoice, I::kIdScreenName},
    {48, LineForm::kFlag, I::kIdChangeLevel},
    {49, LineForm::kChoice, I::kIdLevel},
    {50, LineForm::kFlag, I::kIdLogin},
    {51, LineForm::kFlag, I::kIdUseMacro},
    {52, LineForm::kChoice, I::kIdMacro, -1, I::kIdUseMacro},
    {53, LineForm::kChoice, I::kIdDelay},
    {54, LineForm::kFlag, I::kIdHidden},
    {62, LineForm::kZero, 0, 8},
};

// The colour buttons: their member and the preview's property of state 0.
constexpr ColourBinding kColours[] = {
    {I::kIdBorderColor, I::kBorder, "SHAPE0.rc1.backColor"},
    {I::kIdForeColor, I::kFore, "SHAPE0.rc2.frontColor"},
    {I::kIdBackColor, I::kBack, "SHAPE0.rc2.backColor"},
};

// The index in this array is the function value: the constructor passes it to OnFunction, and
// OnInitDialog uses the stored value to find the radio to check. Choosing the third radio,
// kIdCloseAndOpen, therefore stores 2. Reordering the entries would change the meaning of stored
// parts.
constexpr int kFunctionRadios[] = {I::kIdOpenScreen, I::kIdOpenPrevious, I::kIdCloseAndOpen, I::kIdCloseScreen};
// The controls that name a target screen. OnFunction shows or hides them as one group.
constexpr int kScreenControls[] = {I::kIdScreenLabel, I::kIdScreenNumber, I::kIdScreenName};

// Labels that code shows or hides need an id of their own, as kIdLevelLabel has; those with the
// shared kIdStatic can't be addressed one by one. The hidden edit kIdName must stay, because the
// first row of kLines is bound to it.
ui::DialogTemplate Template() {
  return {122,
          "一般",
          282,
          237,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {155, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "前景色："},
           {ControlKind::ColorPicker, I::kIdForeColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, I::kIdBackColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "图  样："},
           {ControlKind::ComboBox, I::kIdPattern, {162, 74, 72, 120}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 100, 150, 42}, "功能"},
           {ControlKind::Radio, I::kIdOpenScreen, {12, 112, 65, 10}, "打开画面", cs::kGroup},
           {ControlKind::Radio, I::kIdOpenPrevious, {82, 112, 70, 10}, "打开前一画面"},
           {ControlKind::Radio, I::kIdCloseAndOpen, {12, 126, 70, 10}, "关闭和打开画面"},
           {ControlKind::Radio, I::kIdCloseScreen, {82, 126, 65, 10}, "关闭画面"},
           {ControlKind::Static, I::kIdScreenLabel, {165, 104, 30, 10}, "画面："},
           {ControlKind::ComboBox, I::kIdScreenNumber, {165, 116, 36, 100}, ""},
           {ControlKind::ComboBox, I::kIdScreenName, {205, 116, 70, 100}, ""},
           {ControlKind::CheckBox, I::kIdChangeLevel, {7, 150, 70, 10}, "改变用户等级"},
           {ControlKind::Static, I::kIdLevelLabel, {82, 151, 50, 10}, "新用户等级："},
           {ControlKind::ComboBox, I::kIdLevel, {132, 149, 30, 100}, ""},
           {ControlKind::CheckBox, I::kIdLogin, {7, 166, 120, 10}, "用户等级不足时要求登录"},
           {ControlKind::GroupBox, ui::kIdStatic, {165, 138, 110, 50}, "宏指令"},
           {ControlKind::CheckBox, I::kIdUseMacro, {170, 150, 60, 10}, "使用宏指令"},
           {ControlKind::Static, I::kIdMacroLabel, {170, 162, 60, 10}, "宏指令名称："},
           {ControlKind::ComboBox, I::kIdMacro, {170, 172, 100, 80}, ""},
           {ControlKind::Static, I::kIdDelayLabel, {7, 184, 45, 10}, "按压延时："},
           {ControlKind::ComboBox, I::kIdDelay, {52, 182, 40, 120}, ""},
           {ControlKind::CheckBox, I::kIdHidden, {7, 200, 60, 10}, "按钮隐形"}}};
}

}  // namespace

CScreenbutton::CScreenbutton(parts::PartPropertyImage& image) : SingleStatePage(Template(), image, kLines, {}, {}, false) {
  OnCommand(kIdAppearance, [this] { OnSingleStateAppearance(*this, kColours, kIdPattern); });
  // Capturing c by reference works because kColours has static storage and outlives the page. The
  // loop value f below has no such lifetime and is captured by copy.
  for (const auto& c : kColours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(kIdPattern, ui::Notify::SelChange, [this] { OnPattern(); });
  for (int f = 0; f < 4; ++f) OnCommand(kFunctionRadios[f], [this, f] { OnFunction(f); });
  OnCommand(kIdChangeLevel, [this] { OnChangeLevel(); });
  // The two screen lists name the same sheets: each follows the other.
  OnNotify(kIdScreenNumber, ui::Notify::SelChange, [this] { SetItemSel(kIdScreenName, ItemSel(kIdScreenNumber)); });
  OnNotify(kIdScreenName, ui::Notify::SelChange, [this] { SetItemSel(kIdScreenNumber, ItemSel(kIdScreenName)); });
  OnCommand(kIdUseMacro, [this] { OnUseMacro(); });
  OnCommand(kIdHidden, [this] { OnHidden(); });
}

// The lists are filled before the lines are loaded, since a stored row can only be selected once
// it exists. After loading, the handlers are called directly so that the visible controls match
// the loaded values.
bool CScreenbutton::OnInitDialog() {
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(kIdScreenNumber);
  ResetItemContent(kIdScreenName);
  // Stays 0 without a view or a document. Both screen lists are then empty, and neither branch
  // that selects a target below runs.
  int sheets = 0;
  if (g_pSmView != nullptr) {
    vx::VxDocument* document = g_pSmView->Canvas().Document();
    sheets = document != nullptr ? document->GetSheetCount() : 0;
    for (int i = 0; i < sheets; ++i) {
      AddItemString(kIdScreenNumber, std::to_string(i));
      const vx::VxSheet* sheet = document->GetSheet(i);
      // A missing sheet still adds an empty name, so that row i stands for sheet i in both lists.
      // The handlers that copy the selection from one list to the other depend on this.
      AddItemString(kIdScreenName, sheet != nullptr ? Utf16ToUtf8(sheet->Name()) : "");
    }
  }
  ResetItemContent(kIdLevel);
  // The stored value is the row, one less than the level shown: row 0 is level 1 and row 7 is
  // level 8.
  for (int level = 1; level <= 8; ++level) AddItemString(kIdLevel, std::to_string(level));
  ResetItemContent(kIdDelay);
  // Here the row equals the number shown, from 0 to 30.
  for (int delay = 0; delay <= 30; ++delay) AddItemString(kIdDelay, std::to_string(delay));
  FillMacroList(kIdUseMacro, kIdMacro);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;

  parts::PartPropertyImage& image = Image();
  // No level chosen is level 1, in the image from now on.
  if (image[49] == "-1") image[49] = "0";
  LoadLines();
  for (const auto& c : kColours) LoadColour(c);
  // A stored function outside kOpen to kClose checks no radio and leaves the screen controls as
  // they are. Otherwise OnFunction writes the same value back and sets which controls show.
  const int function = Member(kFunction);
  if (function >= kOpen && function <= kClose) {
    for (int f = kOpen; f <= kClose; ++f) CheckItem(kFunctionRadios[f], f == function ? 1 : 0);
    OnFunction(function);
  }
  // A target beyond the project's sheets leaves both lists on the first sheet.
  const int target = LineNumber(46);
  if (target >= 0 && target < sheets) {
    SetItemSel(kIdScreenNumber, target);
    SetItemSel(kIdScreenName, LineNumber(47));
  } else if (sheets > 0) {
    SetItemSel(kIdScreenNumber, 0);
    SetItemSel(kIdScreenName, 0);
  }
  OnChangeLevel();
  vx::VxUnit& part = *Part();
  // This page edits state 0 alone, as the SHAPE0 paths in kColours show, so the preview hides the
  // shape of state 1.
  parts::SetPropertyByPath(part, "SHAPE0.visible", true);
  parts::SetPropertyByPath(part, "SHAPE1.visible", false);
  OnUseMacro();
  // The stored macro is selected only while the box is ticked, after OnUseMacro has set up the
  // list.
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(52));
  Preview().SetRange(0, 0);
  Preview().SetRange(1, 0);
  Preview().SetRange(2, 92);
  Preview().SetRange(3, 74);
  return true;
}

// Serves the radios and OnInitDialog alike. Only the two functions that open a chosen screen show
// the target controls; going back and closing need no target.
void CScreenbutton::OnFunction(int function) {
  SetMember(kFunction, function);
  const bool screens = function == kOpen || function == kCloseAndOpen;
  for (int id : kScreenControls) ShowItem(id, screens);
}

// Changes visibility only; the row chosen in the level list is not cleared.
void CScreenbutton::OnChangeLevel() {
  const bool on = ItemCheck(kIdChangeLevel) != 0;
  ShowItem(kIdLevelLabel, on);
  ShowItem(kIdLevel, on);
}

void CScreenbutton::OnUseMacro() { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); }

// The list row is not the pattern value: IndexToPattern converts it before it is applied to state
// 0. Without a part nothing happens.
void CScreenbutton::OnPattern() {
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdPattern)), 0);
}

// Ticking the box saves the label text and shows kHiddenText in its place; unticking puts the
// saved text back. labelBeforeHidden_ holds a value only in between. With nothing saved, unticking
// leaves the label alone.
void CScreenbutton::OnHidden() {
  if (ItemCheck(kIdHidden) == 0) {
    if (!labelBeforeHidden_) return;
    // A copy, not a reference: the reset on the next line destroys the saved string.
    const std::string text = *labelBeforeHidden_;
    labelBeforeHidden_.reset();
    ShowLabel(text);
    return;
  }
  // Saves only once. A second call with the box still ticked would otherwise save kHiddenText as
  // the label to restore.
  if (!labelBeforeHidden_) {
    auto* label = Sheet() != nullptr ? dynamic_cast<CMark_Word*>(Sheet()->Page(1)) : nullptr;
    labelBeforeHidden_ = label != nullptr ? label->TextMember(CMark_Word::TextOf(0)) : Image()[CMark_Word::kTextLine];
  }
  ShowLabel(gbk::FromUtf8(kHiddenText));
}

// The label text (GBK) in the line, the label page and the preview.
void CScreenbutton::ShowLabel(const std::string& text) {
  Image()[CMark_Word::kTextLine] = text;
  // With a label page present, the text goes through that page; the preview property is written
  // directly only when there is none. That property takes UTF-16, hence the conversion from GBK.
  if (auto* label = Sheet() != nullptr ? dynamic_cast<CMark_Word*>(Sheet()->Page(1)) : nullptr)
    label->SetStateText(0, text);
  else if (vx::VxUnit* part = Part())
    parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(text));
}

// Checks the function first, then the label text, then the addresses in the base class. The first
// failure returns false and the later checks do not run.
bool CScreenbutton::CheckAddresses() {
  // What the page the button lies on allows: closing only in a window, going back only on
  // a screen.
  const int active = g_pSmView != nullptr ? g_pSmView->Canvas().ActiveSheetIndex() : -1;
  // Without a view the index is -1, and an index past the table has no entry; in both cases the
  // page kind is unknown and this check is skipped.
  if (active >= 0 && active < project::kScreenTableEntries) {
    // Kind 0 refuses the two closing functions and kind 1 refuses going back; any other kind
    // refuses nothing. Kind and function each have one value, so at most one of the three messages
    // applies.
    const int kind = project::Tables().screens[size_t(active)].pageKind;
    const int function = Function();
    const char* refused = nullptr;
    if (kind == 0 && function == kCloseAndOpen) refused = "关闭和打开画面功能只能在窗口中使用";
    if (kind == 0 && function == kClose) refused = "关闭画面功能只能在窗口中使用";
    if (kind == 1 && function == kOpenPrevious) refused = "打开前一画面-功能只能在画面中使用";
    if (refused != nullptr) {
      Dialogs().MessageBox(refused, kProgramTitle, mb::kOk);
      return false;
    }
  }
  // The label text comes before the addresses here.
  if (auto* label = Sheet() != nullptr ? dynamic_cast<CMark_Word*>(Sheet()->Page(1)) : nullptr;
      label != nullptr && !label->CheckTextsNow(Image()))
    return false;
  return GeneralPage::CheckAddresses();
}

}  // namespace kv::pages
