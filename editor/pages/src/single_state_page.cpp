// The look of a single-state part in its general page's preview.
#include "pages/single_state_page.h"

#include "parts/property_path.h"
#include "widgets/style_combos.h"

namespace kv::pages {

// Keeps the preview of a part with one state in step with its page by passing each label, picture
// or colour change to the shared helpers with the settings in look_. Tab 0 stands for the text and
// tab 2 for the picture; calls for other tabs do nothing. The state passed on is 0 throughout, so
// SHAPE0 is edited and SHAPE1 stays hidden.
SingleStatePage::SingleStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                                 std::span<const PageLine> lines, std::span<const PageCheck> checks,
                                 std::span<const AddressField> addresses, bool fitSizeOfRc1)
    : GeneralPage(std::move(dialogTemplate), image, lines, checks, addresses),
      look_{{.marginAsBorder = true, .styleAsFontFlags = false}, false, fitSizeOfRc1} {}

void SingleStatePage::ApplyStateLabel(const StateLabel& label) {
  if (label.tab != 0 && label.tab != 2) return;
  if (vx::VxUnit* part = Part()) ApplyLabelToPart(*part, label, look_);
}

void SingleStatePage::RebuildStatePicture(int tab, int fit, int position, int margin) {
  if (tab == 2) RebuildPictureOf(*this, 0, fit, position, margin, look_);
}

void SingleStatePage::RemoveStatePicture(int tab) {
  if (tab == 2) RemovePictureOf(*this, 0, look_);
}

void SingleStatePage::ShowStateLook(std::span<const ColourBinding> colours, int patternList) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  parts::SetPropertyByPath(*part, "SHAPE0.visible", true);
  parts::SetPropertyByPath(*part, "SHAPE1.visible", false);
  // The colours and the pattern are read from the controls, so these must hold their values before
  // the call.
  for (const auto& c : colours) parts::SetPropertyByPath(*part, c.path, int32_t(ItemColor(c.control)));
  ApplyShapePattern(*part, IndexToPattern(ItemSel(patternList)), 0);
}

}  // namespace kv::pages
