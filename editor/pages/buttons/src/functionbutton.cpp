// The function button's general page.
#include "pages/buttons/functionbutton.h"

#include <QComboBox>

#include "engine/api/control.h"
#include "engine/api/window.h"
#include "engine/api/model.h"
#include "pages/buttons/gallery_look.h"
#include "parts/property_path.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using F = CFunctionButton;

namespace {

constexpr F::PanelFunction kFunctionTable[] = {
    {0, "关背景灯"},
    {1, "确认警报"},
    {2, "重新启动"},
    {3, "设置屏保时间"},
    {4, "写出配方到PLC"},
    {5, "从PLC读取配方"},
    {6, "设置时间日期"},
    {7, "清除警报"},
    {8, "前一个配方"},
    {9, "后一个配方"},
    {10, "当前配方保存"},
    {11, "报警控件警报上移"},
    {12, "报警控件警报下移"},
    {13, "报警控件警报下翻页"},
    {14, "报警控件警报上翻页"},
    {15, "坐标调校"},
    {16, "系统参数"},
    {17, "更改用户等级"},
    {18, "注销用户等级"},
    {19, "触摸声音ON/OFF"},
    {20, "报警声音ON/OFF"},
    {21, "清除全部历史数据"},
    {22, "清空历史警报"},
    {24, "配方读取&保存"},
    {26, "历史报警控件警报上移"},
    {27, "历史报警控件警报下移"},
    {28, "历史报警控件警报下翻页"},
    {29, "历史报警控件警报上翻页"},
    {30, "历史数据上移"},
    {31, "历史数据下移"},
    {32, "历史数据下翻页"},
    {33, "历史数据上翻页"},
};

// The function is bound as a member and not as a list choice, since a choice would store the row
// instead of the code. The last entry fills 22 lines from 48 on, that is 48 to 69.
constexpr PageLine kFunctionLines[] = {
    {0, LineForm::kText, F::kIdName},
    {41, LineForm::kMember, F::kBorder},
    {42, LineForm::kMember, F::kPatternColour},
    {43, LineForm::kMember, F::kBack},
    {44, LineForm::kChoice, F::kIdPattern},
    {45, LineForm::kMember, F::kFunction},
    {46, LineForm::kFlag, F::kIdUseMacro},
    {47, LineForm::kChoice, F::kIdMacro, -1, F::kIdUseMacro},
    {48, LineForm::kZero, 0, 22},
};

// Each row joins a colour control, its member and the property it paints. The border colour is the
// background of rc1, while the pattern and background colours are the front and back of rc2.
constexpr ColourBinding kFunctionColours[] = {
    {F::kIdBorderColor, F::kBorder, "SHAPE0.rc1.backColor"},
    {F::kIdPatternColor, F::kPatternColour, "SHAPE0.rc2.frontColor"},
    {F::kIdBackColor, F::kBack, "SHAPE0.rc2.backColor"},
};

// The part is 82 wide in this page's preview.
constexpr double kFunctionPreviewWidth = 82;

ui::DialogTemplate FunctionTemplate() {
  return {244,
          "一般",
          287,
          186,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, F::kIdName, {155, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, F::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, ui::kIdStatic, {125, 28, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, F::kIdBorderColor, {162, 26, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 35, 10}, "图样色："},
           {ControlKind::ColorPicker, F::kIdPatternColor, {162, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 60, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, F::kIdBackColor, {162, 58, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 76, 35, 10}, "样  式："},
           {ControlKind::ComboBox, F::kIdPattern, {162, 74, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 106, 30, 10}, "功能："},
           {ControlKind::ComboBox, F::kIdFunction, {40, 104, 120, 160}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 124, 200, 54}, "宏指令"},
           {ControlKind::CheckBox, F::kIdUseMacro, {12, 136, 60, 10}, "使用宏指令"},
           {ControlKind::Static, F::kIdMacroLabel, {12, 150, 60, 10}, "使用宏指令："},
           {ControlKind::ComboBox, F::kIdMacro, {74, 148, 120, 80}, ""}}};
}

}  // namespace

// The span owns nothing; it points at the table above, which lives as long as the program.
const std::span<const F::PanelFunction> CFunctionButton::kPanelFunctions = kFunctionTable;

CFunctionButton::CFunctionButton(parts::PartPropertyImage& image)
    : SingleStatePage(FunctionTemplate(), image, kFunctionLines, {}, {}, true) {
  OnCommand(kIdAppearance, [this] { OnSingleStateAppearance(*this, kFunctionColours, kIdPattern); });
  // The reference to c stays valid after the loop because it refers to an element of the static
  // table, not to a loop copy.
  for (const auto& c : kFunctionColours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(kIdPattern, ui::Notify::SelChange, [this] {
    if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdPattern)), 0);
  });
  // A change of function changes nothing in the preview.
  OnNotify(kIdFunction, ui::Notify::SelChange, [this] { OnFunction(); });
  OnCommand(kIdUseMacro, [this] { OnUseMacro(); });
}

bool CFunctionButton::OnInitDialog() {
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(kIdFunction);
  for (const PanelFunction& f : kPanelFunctions) AddItemString(kIdFunction, f.entry);
  FillMacroList(kIdUseMacro, kIdMacro);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  Part()->put_Width(kFunctionPreviewWidth);

  // This has to come before LoadColour and Function(), which work from the members the lines fill.
  LoadLines();
  for (const auto& c : kFunctionColours) LoadColour(c);
  // The entry whose code the line holds; none (and -1 on OK) for a code of no entry.
  int row = -1;
  for (size_t i = 0; i < kPanelFunctions.size(); ++i)
    if (kPanelFunctions[i].code == Function()) row = int(i);
  SetItemSel(kIdFunction, row);
  // Called directly so that the member agrees with the selected row: code 24 selects row 23 and is
  // stored as 24 again.
  OnFunction();
  vx::VxUnit& part = *Part();
  // The colour bindings all lead into SHAPE0, so that shape must be the visible one for a change
  // to be seen.
  parts::SetPropertyByPath(part, "SHAPE0.visible", true);
  parts::SetPropertyByPath(part, "SHAPE1.visible", false);
  OnUseMacro();
  if (ItemCheck(kIdUseMacro) != 0) SetItemSel(kIdMacro, LineNumber(47));
  Preview().SetRange(0, 0);
  Preview().SetRange(1, 0);
  Preview().SetRange(2, 92);
  Preview().SetRange(3, 74);
  return true;
}

// Without a selection the row is negative and the member becomes -1, as it does for a row past the
// table's end.
void CFunctionButton::OnFunction() {
  const int row = ItemSel(kIdFunction);
  SetMember(kFunction, row >= 0 && size_t(row) < kPanelFunctions.size() ? kPanelFunctions[size_t(row)].code : -1);
}

void CFunctionButton::OnUseMacro() { ShowMacroList(kIdUseMacro, kIdMacro, kIdMacroLabel); }

}  // namespace kv::pages
