// The look of a two-state part in its general page's preview.
#include "pages/two_state_page.h"

#include <charconv>

#include <QComboBox>
#include <QPushButton>

#include "common/gbk.h"
#include "editor/shell/frame/style_combos.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "parts/property_path.h"

namespace kv::pages {

PicturePlace PlacePicture(int position, double margin, double left, double top, double width, double height) {
  if (position < 0 || position > 8) return {left, top};
  const int column = position % 3, row = position / 3;
  PicturePlace p;
  p.left = column == 0 ? left + margin : column == 1 ? left + (width - kPictureWidth) / 2 : left + width - (margin + kPictureWidth);
  p.top = row == 0 ? top + margin : row == 1 ? top + (height - kPictureHeight) / 2 : top + height - (margin + kPictureHeight);
  return p;
}

double PathNumber(vx::VxUnit& unit, std::string_view path) {
  vx::VxScriptValue* value = unit.GetPropertyValue(gbk::ToUtf16(path));
  if (value == nullptr) return 0;
  const std::string text = gbk::FromUtf16(value->Text());
  vx::VxScriptValue::Delete(value);
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

namespace {

std::string Shape(int state) { return "SHAPE" + std::to_string(state); }

}  // namespace

TwoStatePage::TwoStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                           std::span<const PageLine> lines, std::span<const PageCheck> checks,
                           std::span<const AddressField> addresses, LabelLook labelLook)
    : GeneralPage(std::move(dialogTemplate), image, lines, checks, addresses), labelLook_(labelLook) {
  OnCommand(kIdState1, [this] { ShowState(1); });
  OnCommand(kIdState0, [this] { ShowState(0); });
  for (const LookBinding& b : kStateColours) OnCommand(b.control, [this, &b] { OnColor(b); });
  OnNotify(kIdStyle, ui::Notify::SelChange, [this] { OnStyle(); });
}

bool TwoStatePage::OnInitDialog() {
  if (auto* style = ItemAs<QComboBox>(kIdStyle)) FillPatternCombo(style);
  for (int id : {kIdState0, kIdState1})
    if (auto* button = ItemAs<QPushButton>(id)) button->setCheckable(true);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  LoadLines();
  const int state = State();
  DrawStateButtons(state);
  if (state == 0 || state == 1) {
    vx::VxUnit& part = *Part();
    parts::SetPropertyByPath(part, Shape(1 - state) + ".Visible", false);
    parts::SetPropertyByPath(part, Shape(state) + ".Visible", true);
    LoadStateControls(state);
  }
  return true;
}

void TwoStatePage::DrawStateButtons(int state) {
  if (state != 0 && state != 1) return;
  CheckItem(kIdState0, state == 0 ? 1 : 0);
  CheckItem(kIdState1, state == 1 ? 1 : 0);
  if (auto* b = ItemAs<QPushButton>(kIdState0)) b->setChecked(state == 0);
  if (auto* b = ItemAs<QPushButton>(kIdState1)) b->setChecked(state == 1);
}

void TwoStatePage::ShowState(int state) {
  DrawStateButtons(state);
  if (vx::VxUnit* part = Part()) {
    parts::SetPropertyByPath(*part, Shape(state) + ".Visible", true);
    parts::SetPropertyByPath(*part, Shape(1 - state) + ".Visible", false);
  }
  SetMember(kMemberState, state);
  LoadStateControls(state);
}

void TwoStatePage::LoadStateControls(int state) {
  if (state != 0 && state != 1) return;
  // Each colour button tells the page once more; the handler then applies the same colour.
  SetItemColor(kIdBackColor, draw::Color(Member(LookMember(state, kLookBack))));
  SetItemColor(kIdBorderColor, draw::Color(Member(LookMember(state, kLookBorder))));
  SetItemColor(kIdForeColor, draw::Color(Member(LookMember(state, kLookFore))));
  SetItemSel(kIdStyle, Member(LookMember(state, kLookStyle)));
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  for (const LookBinding& b : kStateColours)
    parts::SetPropertyByPath(*part, Shape(state) + "." + b.path, int32_t(Member(LookMember(state, b.field))));
  ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdStyle)), state);
}

void TwoStatePage::OnColor(const LookBinding& binding) {
  const int state = State();
  if (state != 0 && state != 1) return;
  const int32_t color = int32_t(ItemColor(binding.control));
  SetMember(LookMember(state, binding.field), color);
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, Shape(state) + "." + binding.path, color);
}

void TwoStatePage::OnStyle() {
  const int state = State();
  if (state != 0 && state != 1) return;
  const int index = ItemSel(kIdStyle);
  SetMember(LookMember(state, kLookStyle), index);
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(index), state);
}

void TwoStatePage::ApplyStateLabel(const StateLabel& label) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  const double left = PathNumber(*part, "SHAPE0.rc2.left"), top = PathNumber(*part, "SHAPE0.rc2.top");
  const double width = PathNumber(*part, "SHAPE0.rc2.width"), height = PathNumber(*part, "SHAPE0.rc2.height");
  if (label.tab == 0 || label.tab == 1) {
    const std::string text = Shape(label.tab) + ".txt1.";
    auto set = [&](const char* member, const parts::PropertyValue& value) {
      parts::SetPropertyByPath(*part, text + member, value);
    };
    set("text", gbk::ToUtf16(label.text));
    set("textalign", int32_t(label.position + 1));
    set("fontname", Utf8ToUtf16(label.fontName));
    set("fontsize", int32_t(label.fontSize));
    set("wordinterval", int32_t(label.wordSpacing));
    set("fontcolor", label.textColor);
    set("border", int32_t(labelLook_.marginAsBorder ? label.margin : 0));
    if (labelLook_.styleAsFontFlags) {
      set("FontBold", (label.styleBits & 1) != 0);
      set("FontItalic", (label.styleBits & 2) != 0);
      set("FontUnderline", (label.styleBits & 4) != 0);
    }
    set("fontstyle", int32_t(label.styleBits));
    return;
  }
  if (label.tab != 2 && label.tab != 3) return;
  const std::string picture = Shape(label.tab - 2) + ".PICTURE.";
  if (label.fit == 1) {
    parts::SetPropertyByPath(*part, picture + "left", left);
    parts::SetPropertyByPath(*part, picture + "top", top);
    parts::SetPropertyByPath(*part, picture + "width", width);
    parts::SetPropertyByPath(*part, picture + "height", height);
  } else if (label.fit == 0) {
    const PicturePlace p = PlacePicture(label.position, label.margin, left, top, width, height);
    parts::SetPropertyByPath(*part, picture + "left", p.left);
    parts::SetPropertyByPath(*part, picture + "top", p.top);
    parts::SetPropertyByPath(*part, picture + "width", kPictureWidth);
    parts::SetPropertyByPath(*part, picture + "height", kPictureHeight);
  }
}

}  // namespace kv::pages
