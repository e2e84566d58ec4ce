// The outline, colours and pattern of a first page's preview.
#include "pages/look_page.h"

#include <QComboBox>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "parts/property_path.h"
#include "widgets/style_combos.h"

namespace kv::pages {

// Adds the outline, colours and pattern to a first page and shows a change of them on the
// preview's part at once. The bindings in look_ tie the controls to members and property paths,
// and the constructor connects the commands from them. ShowLook loads the stored colours into
// controls and preview; OnAppearance replaces the outline by one fetched from the gallery through
// the clipboard.
LookPage::LookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                   std::span<const PageCheck> checks, std::span<const AddressField> addresses, LookBindings look)
    : GeneralPage(std::move(dialogTemplate), image, lines, checks, addresses), look_(look) {
  OnCommand(look_.appearance, [this] { OnAppearance(); });
  // The handler keeps a reference to the binding, so the bindings must stay in place as long as
  // the page lives.
  for (const ColourBinding& c : look_.colours) OnCommand(c.control, [this, &c] { OnColour(c); });
  OnNotify(look_.pattern, ui::Notify::SelChange, [this] { OnPatternChange(); });
}

void LookPage::SetPath(const char* path, int32_t value) {
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, path, value);
}

void LookPage::SetPreviewText(const std::string& text) {
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(text));
}

void LookPage::FillPattern() {
  if (auto* pattern = ItemAs<QComboBox>(look_.pattern)) FillPatternCombo(pattern);
}

void LookPage::ShowLook() {
  for (const ColourBinding& c : look_.colours) LoadColour(c);
  if (vx::VxUnit* part = Part()) {
    parts::SetPropertyByPath(*part, "SHAPE0.visible", true);
    parts::SetPropertyByPath(*part, "SHAPE1.visible", false);
  }
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
}

// Takes the colours from the members but the pattern from the list's selection, and works on the
// part it is given, not on Part().
void LookPage::ApplyLookColours(vx::VxUnit& part) {
  for (const ColourBinding& c : look_.colours) parts::SetPropertyByPath(part, c.path, int32_t(Member(c.member)));
  ApplyShapePattern(part, IndexToPattern(ItemSel(look_.pattern)), 0);
}

void LookPage::OnPatternChange() {
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, IndexToPattern(ItemSel(look_.pattern)), 0);
}

void LookPage::OnAppearance() {
  // Declared first so that its destructor runs on whichever return is taken, after PasteOutline
  // has read the gallery's outline from the clipboard.
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(this)) return;
  vx::VxUnit* part = PasteOutline();
  if (part == nullptr) return;
  parts::SetPropertyByPath(*part, "SHAPE1.Visible", false);
  parts::SetPropertyByPath(*part, "SHAPE0.Visible", true);
  // PasteOutline leaves the part unlocked, so the look is applied first and the part locked after
  // it.
  ApplyAppearance(*part);
  Lock(*part);
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
}

}  // namespace kv::pages
