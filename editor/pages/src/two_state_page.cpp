// The look of a two-state part in its general page's preview.
#include "pages/two_state_page.h"

#include <charconv>

#include <QComboBox>
#include <QPushButton>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/window.h"
#include "parts/property_path.h"
#include "widgets/style_combos.h"

namespace kv::pages {

// Edits the preview of a part built from the state shapes SHAPE0 and SHAPE1. Colours, pattern,
// label text and the place of an existing picture go to the part through property paths. Adding or
// removing a picture takes a regrouping: the part is split into shapes and the state's shape into
// units, the PICTURE is changed, and the units are merged back in the reverse order. The page's
// members hold the look of both states, and the current state decides which of them the shared
// controls show and write.
PicturePlace PlacePicture(int position, double margin, double left, double top, double width, double height) {
  if (position < 0 || position > 8) return {left, top};
  // Positions run row by row from 0 at the top left to 8 at the bottom right, so 5 gives column 2
  // and row 1.
  const int column = position % 3, row = position / 3;
  PicturePlace p;
  // In the last column the margin counts from the right edge: left 10, width 80, margin 3 and a
  // picture 40 wide give 10 + 80 - 43 = 47. The middle column ignores the margin.
  p.left = column == 0 ? left + margin : column == 1 ? left + (width - kPictureWidth) / 2 : left + width - (margin + kPictureWidth);
  p.top = row == 0 ? top + margin : row == 1 ? top + (height - kPictureHeight) / 2 : top + height - (margin + kPictureHeight);
  return p;
}

// Parses the property's text with from_chars, which does not depend on the locale. A missing
// property or text that does not start with a number gives 0, and anything after the number is
// ignored. The value must be released with Delete, after its text has been copied.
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

struct Box {
  double left = 0, top = 0, width = 0, height = 0;
};

Box BoxOf(vx::VxUnit& unit, const std::string& prefix) {
  return {PathNumber(unit, prefix + "left"), PathNumber(unit, prefix + "top"), PathNumber(unit, prefix + "width"),
          PathNumber(unit, prefix + "height")};
}

// Accepts null so that callers can pass a unit the shape does not have.
void Place(vx::VxUnit* unit, const Box& box) {
  if (unit == nullptr) return;
  unit->put_Left(box.left);
  unit->put_Top(box.top);
  unit->put_Width(box.width);
  unit->put_Height(box.height);
}

// The first match in sheet order wins; except is passed over even when it bears the name.
vx::VxUnit* Named(vx::VxSheet& sheet, std::u16string_view name, const vx::VxUnit* except = nullptr) {
  for (int i = 0; i < sheet.UnitCount(); ++i)
    if (vx::VxUnit* unit = sheet.UnitAt(i); unit != except && unit->Name() == name) return unit;
  return nullptr;
}

// Splitting, merging and deleting take no units as arguments but work on the selection, so each of
// them is preceded by a call like this. Null entries are skipped, which lets callers list optional
// units.
void SelectOnly(vx::VxSheet& sheet, std::initializer_list<vx::VxUnit*> units) {
  sheet.ClearSelection();
  for (vx::VxUnit* unit : units)
    if (unit != nullptr) sheet.Select(unit);
}

// The state shape split into its units, the former PICTURE deleted; the units of the shape
// then stand on the sheet, unlocked.
struct OpenShape {
  vx::VxUnit *rc1 = nullptr, *rc2 = nullptr, *rc3 = nullptr, *txt1 = nullptr, *extern_ = nullptr;
};

// Finds the loose units by name once the shape is split; those it lacks stay null. The pasted
// picture is passed as keep, because it already stands on the sheet and must not be deleted as the
// former PICTURE.
OpenShape SplitShape(vx::VxControl& preview, vx::VxSheet& sheet, vx::VxUnit& shape, const vx::VxUnit* keep) {
  vx::VxDocument& document = *preview.Document();
  SelectOnly(sheet, {&shape});
  Unlock(shape);
  document.SplitElement();
  OpenShape open;
  open.rc1 = Named(sheet, u"rc1");
  open.rc2 = Named(sheet, u"rc2");
  open.rc3 = Named(sheet, u"rc3");
  open.txt1 = Named(sheet, u"txt1");
  open.extern_ = Named(sheet, u"ExternUnit");
  for (vx::VxUnit* unit : {open.rc1, open.rc2, open.rc3, open.txt1, open.extern_})
    if (unit != nullptr) Unlock(*unit);
  if (vx::VxUnit* old = Named(sheet, u"PICTURE", keep)) {
    SelectOnly(sheet, {old});
    Unlock(*old);
    preview.DeleteSelection();
  }
  return open;
}

// The state shapes the builder needs in the part: without them a regrouping would leave the
// part in pieces.
bool HasStateShapes(vx::VxUnit& part, int state, bool both) {
  auto* element = dynamic_cast<vx::VxElement*>(&part);
  if (element == nullptr || element->UnitByName(gbk::ToUtf16(Shape(state))) == nullptr) return false;
  // The other shape has the number 1 - state, and it is required only when both is set.
  return !both || element->UnitByName(gbk::ToUtf16(Shape(1 - state))) != nullptr;
}

// The part split into its state shapes: the state's own and the other one (null when the
// part has none).
bool SplitPart(vx::VxDocument& document, vx::VxSheet& sheet, vx::VxUnit& part, int state, PartIdentity& identity,
               vx::VxUnit** target, vx::VxUnit** other) {
  // The identity has to be taken before the split, because CloseShapes gives it to the new element
  // that the last merge makes.
  identity.Take(part);
  SelectOnly(sheet, {&part});
  Unlock(part);
  document.SplitElement();
  *target = Named(sheet, gbk::ToUtf16(Shape(state)));
  *other = Named(sheet, gbk::ToUtf16(Shape(1 - state)));
  // Only the state's own shape is required; a null other is a valid result for a part with one
  // shape.
  return *target != nullptr;
}

// The units merged back into the state shape, then the shapes into the part: the two of a
// two-state part, or every unit of the split part.
void CloseShapes(vx::VxDocument& document, vx::VxSheet& sheet, const OpenShape& open, vx::VxUnit* picture, int state,
                 vx::VxUnit* other, const Box* shapeBox, const PartIdentity& identity, bool manyShapes) {
  // A null picture is skipped here, which is how a removal closes the shape without one.
  SelectOnly(sheet, {open.rc1, open.rc2, open.rc3, open.txt1, picture, open.extern_});
  vx::VxElement* shape = document.MergeElement();
  if (shape == nullptr) return;
  shape->SetName(gbk::ToUtf16(Shape(state)));
  Unlock(*shape);
  // A rebuild passes rc1's box, while a removal passes null and leaves the bounds that the merge
  // gave.
  if (shapeBox != nullptr) Place(shape, *shapeBox);
  // With manyShapes, everything standing on the sheet goes into the part, so the sheet must hold
  // nothing else at this point.
  if (manyShapes) {
    sheet.ClearSelection();
    for (int i = 0; i < sheet.UnitCount(); ++i) {
      Unlock(*sheet.UnitAt(i));
      sheet.Select(sheet.UnitAt(i));
    }
  } else {
    if (other != nullptr) Unlock(*other);
    if (shapeBox != nullptr) Place(other, *shapeBox);
    // SHAPE0 is selected before SHAPE1 whichever state was edited, so the order of selection does
    // not depend on the state.
    vx::VxUnit* first = state == 0 ? static_cast<vx::VxUnit*>(shape) : other;
    vx::VxUnit* second = state == 0 ? other : static_cast<vx::VxUnit*>(shape);
    SelectOnly(sheet, {first, second});
  }
  if (vx::VxElement* part = document.MergeElement()) {
    identity.Give(*part);
    Lock(*part);
  }
  sheet.ClearSelection();
}

}  // namespace

// Puts the units on the clipboard into the state's shape as its PICTURE, replacing the former one.
// The caller has to fill the clipboard first; the shapes and the clipboard format are checked
// before the sheet is touched.
void RebuildPictureOf(GeneralPage& page, int state, int fit, int position, int margin, const StateShapeLook& look) {
  vx::VxControl& preview = page.Preview();
  vx::VxDocument* document = preview.Document();
  vx::VxSheet* sheet = preview.ActiveSheet();
  vx::VxUnit* part = page.Part();
  if (document == nullptr || sheet == nullptr || part == nullptr || !HasStateShapes(*part, state, look.bothShapes) ||
      !vx::ClipboardHasFormat(vx::kClipUnits))
    return;
  const int before = sheet->UnitCount();
  preview.PasteFromClipboard();
  // A paste that added no unit ends the work while the part is still whole; otherwise the last
  // unit on the sheet is taken as the picture.
  if (sheet->UnitCount() <= before) return;
  vx::VxUnit* picture = sheet->UnitAt(sheet->UnitCount() - 1);
  Unlock(*picture);
  picture->put_Width(kPictureWidth);
  picture->put_Height(kPictureHeight);
  PartIdentity identity;
  vx::VxUnit *target = nullptr, *other = nullptr;
  if (!SplitPart(*document, *sheet, *part, state, identity, &target, &other)) return;
  // The boxes are read while the units can still be reached through the shape's paths; SplitShape
  // then turns them into loose units.
  const Box rc1 = BoxOf(*target, "rc1."), rc2 = BoxOf(*target, "rc2."), txt1 = BoxOf(*target, "txt1.");
  const OpenShape open = SplitShape(preview, *sheet, *target, picture);
  // The name is given only now, after SplitShape has looked for the former PICTURE and deleted it.
  picture->SetName(u"PICTURE");
  picture->BringToFront(true);
  // The text is raised after the picture so that the picture does not cover it.
  if (open.txt1 != nullptr) open.txt1->BringToFront(true);
  Place(open.txt1, txt1);
  Place(open.rc1, rc1);
  Place(open.rc2, rc2);
  // rc3 and extern_ are put on rc2's box and not on their own former places.
  Place(open.rc3, rc2);
  Place(open.extern_, rc2);
  // A fit of 1 stretches the picture over rc2, or over rc1's size from rc2's corner when
  // fitSizeOfRc1 is set. A fit of 0 keeps the fixed size and uses the grid. Any other value leaves
  // the picture where the paste put it.
  if (fit == 1) {
    Place(picture, look.fitSizeOfRc1 ? Box{rc2.left, rc2.top, rc1.width, rc1.height} : rc2);
  } else if (fit == 0) {
    const PicturePlace p = PlacePicture(position, margin, rc2.left, rc2.top, rc2.width, rc2.height);
    picture->put_Left(p.left);
    picture->put_Top(p.top);
  }
  CloseShapes(*document, *sheet, open, picture, state, other, &rc1, identity, look.manyShapes);
}

void RemovePictureOf(GeneralPage& page, int state, const StateShapeLook& look) {
  vx::VxDocument* document = page.Preview().Document();
  vx::VxSheet* sheet = page.Preview().ActiveSheet();
  vx::VxUnit* part = page.Part();
  if (document == nullptr || sheet == nullptr || part == nullptr || !HasStateShapes(*part, state, look.bothShapes)) return;
  PartIdentity identity;
  vx::VxUnit *target = nullptr, *other = nullptr;
  if (!SplitPart(*document, *sheet, *part, state, identity, &target, &other)) return;
  // Nothing was pasted, so there is no unit to keep from the deletion.
  const OpenShape open = SplitShape(page.Preview(), *sheet, *target, nullptr);
  if (open.txt1 != nullptr) open.txt1->BringToFront(true);
  CloseShapes(*document, *sheet, open, nullptr, state, other, nullptr, identity, look.manyShapes);
}

void TwoStatePage::RebuildStatePicture(int tab, int fit, int position, int margin) {
  // Tabs 2 and 3 are the pictures of states 0 and 1, hence tab - 2.
  if (tab == 2 || tab == 3) RebuildPictureOf(*this, tab - 2, fit, position, margin, look_);
}

void TwoStatePage::RemoveStatePicture(int tab) {
  if (tab == 2 || tab == 3) RemovePictureOf(*this, tab - 2, look_);
}

TwoStatePage::TwoStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                           std::span<const PageLine> lines, std::span<const PageCheck> checks,
                           std::span<const AddressField> addresses, LabelLook labelLook)
    : GeneralPage(std::move(dialogTemplate), image, lines, checks, addresses), look_{labelLook} {
  OnCommand(kIdState1, [this] { ShowState(1); });
  OnCommand(kIdState0, [this] { ShowState(0); });
  // b refers to the table's own element and not to a loop copy, so the captured reference outlives
  // the loop.
  for (const LookBinding& b : kStateColours) OnCommand(b.control, [this, &b] { OnColor(b); });
  OnNotify(kIdStyle, ui::Notify::SelChange, [this] { OnStyle(); });
}

bool TwoStatePage::OnInitDialog() {
  if (auto* style = ItemAs<QComboBox>(kIdStyle)) FillPatternCombo(style);
  // Qt ignores setChecked on a button that is not checkable, so this has to come before
  // DrawStateButtons.
  for (int id : {kIdState0, kIdState1})
    if (auto* button = ItemAs<QPushButton>(id)) button->setCheckable(true);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  LoadLines();
  const int state = State();
  DrawStateButtons(state);
  // A stored state other than 0 or 1 leaves both shapes and the look controls as they are.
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
  // The state is stored before the controls are loaded. Loading sets the colour buttons, which
  // calls OnColor, and that writes to the members of the current state; in the other order the new
  // state's colours would overwrite those of the old one.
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
  // The shape is coloured from the members directly, so the preview does not rely on the buttons'
  // notifications.
  for (const LookBinding& b : kStateColours)
    parts::SetPropertyByPath(*part, Shape(state) + "." + b.path, int32_t(Member(LookMember(state, b.field))));
  ApplyShapePattern(*part, IndexToPattern(ItemSel(kIdStyle)), state);
}

void TwoStatePage::OnColor(const LookBinding& binding) {
  const int state = State();
  if (state != 0 && state != 1) return;
  const int32_t color = int32_t(ItemColor(binding.control));
  // The member is written first and without regard to the part, so the choice is kept even when
  // the preview has none.
  SetMember(LookMember(state, binding.field), color);
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, Shape(state) + "." + binding.path, color);
}

void TwoStatePage::OnStyle() {
  const int state = State();
  if (state != 0 && state != 1) return;
  const int index = ItemSel(kIdStyle);
  // The member stores the list index, while the part receives the pattern that IndexToPattern
  // makes of it.
  SetMember(LookMember(state, kLookStyle), index);
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(index), state);
}

void TwoStatePage::ApplyStateLabel(const StateLabel& label) {
  if (vx::VxUnit* part = Part()) ApplyLabelToPart(*part, label, look_);
}

// Tabs 0 and 1 carry the texts of states 0 and 1, so tab 1 writes below "SHAPE1.txt1."; tabs 2 and
// 3 carry their pictures. The textalign property is one more than the label's position, so
// position 0 is written as 1.
void ApplyLabelToPart(vx::VxUnit& part, const StateLabel& label, const StateShapeLook& look) {
  if (label.tab == 0 || label.tab == 1) {
    const std::string text = Shape(label.tab) + ".txt1.";
    auto set = [&](const char* member, const parts::PropertyValue& value) {
      parts::SetPropertyByPath(part, text + member, value);
    };
    set("text", gbk::ToUtf16(label.text));
    set("textalign", int32_t(label.position + 1));
    set("fontname", Utf8ToUtf16(label.fontName));
    set("fontsize", int32_t(label.fontSize));
    set("wordinterval", int32_t(label.wordSpacing));
    set("fontcolor", label.textColor);
    set("border", int32_t(look.label.marginAsBorder ? label.margin : 0));
    // The single flags are written besides fontstyle, which receives the raw bits in either case.
    // For example, styleBits 5 sets bold and underline and clears italic.
    if (look.label.styleAsFontFlags) {
      set("FontBold", (label.styleBits & 1) != 0);
      set("FontItalic", (label.styleBits & 2) != 0);
      set("FontUnderline", (label.styleBits & 4) != 0);
    }
    set("fontstyle", int32_t(label.styleBits));
    return;
  }
  // A state's picture is placed against its own state's rc2, as the picture builder does.
  if (label.tab == 2 || label.tab == 3) PlaceStatePicture(part, label.tab - 2, label.fit, label.position, label.margin);
}

// Moves a picture that is already in the shape, without splitting the part. Values of fit other
// than 0 and 1 change nothing.
void PlaceStatePicture(vx::VxUnit& part, int state, int fit, int position, int margin) {
  const Box rc2 = BoxOf(part, Shape(state) + ".rc2.");
  const std::string picture = Shape(state) + ".PICTURE.";
  if (fit == 1) {
    parts::SetPropertyByPath(part, picture + "left", rc2.left);
    parts::SetPropertyByPath(part, picture + "top", rc2.top);
    parts::SetPropertyByPath(part, picture + "width", rc2.width);
    parts::SetPropertyByPath(part, picture + "height", rc2.height);
  } else if (fit == 0) {
    // The size is written again along with the corner, since an earlier fit of 1 may have
    // stretched the picture.
    const PicturePlace p = PlacePicture(position, margin, rc2.left, rc2.top, rc2.width, rc2.height);
    parts::SetPropertyByPath(part, picture + "left", p.left);
    parts::SetPropertyByPath(part, picture + "top", p.top);
    parts::SetPropertyByPath(part, picture + "width", kPictureWidth);
    parts::SetPropertyByPath(part, picture + "height", kPictureHeight);
  }
}

}  // namespace kv::pages
