// An outline from the appearance gallery in a button's or lamp's preview.
#include "pages/buttons/gallery_look.h"

#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/state_label_page.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/single_state_page.h"
#include "pages/two_state_page.h"

namespace kv::pages {

namespace {

// Puts an outline chosen in the appearance gallery into a page's preview and lays the part's own
// texts, pictures, colours and fills over it again. The label page is looked up as page 1 of the
// sheet; when it is null, the label steps are skipped. Two-state pages restore labels before
// colours, single-state pages the other way round, and both end by locking the part and clearing
// the selection.
StateLabelPage* StateLabelPageOf(ui::PropertyPage& page) {
  return page.Sheet() != nullptr ? dynamic_cast<StateLabelPage*>(page.Sheet()->Page(1)) : nullptr;
}

}  // namespace

void OnAppearance(TwoStatePage& page) {
  // Declared first so that it lives through the gallery and the picture copies made on the
  // clipboard below.
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(&page)) return;
  ApplyGalleryLook(page, StateLabelPageOf(page));
}

void ApplyLabelLook(LabelLookOwner& page, StateLabelPage& label, int states) {
  label.ShowTabQuietly(0);
  for (int state = 0; state < states; ++state) {
    const StateLabel text = label.GalleryLabel(state);
    if (!text.text.empty()) page.ApplyStateLabel(text);
  }
  for (int state = 0; state < states; ++state) {
    vx::VxControl& pictures = label.PicturePreview(state);
    vx::VxSheet* sheet = pictures.ActiveSheet();
    if (sheet == nullptr || sheet->UnitCount() == 0) continue;
    vx::VxUnit* picture = sheet->UnitAt(0);
    picture->SetName(u"AN");
    sheet->ClearSelection();
    sheet->Select(picture);
    // RebuildStatePicture gets no picture as an argument; it travels over the clipboard, so the
    // copy must come directly before that call.
    pictures.CopyToClipboard();
    sheet->ClearSelection();
    // Picture tabs follow the two text tabs, so state 1 has tab 3. Fit and position come from that
    // tab, the margin from GalleryLabel.
    const StateLabel place = label.LabelFor(state + 2);
    page.RebuildStatePicture(state + 2, place.fit, place.position, label.GalleryLabel(state).margin);
  }
  label.ShowTabQuietly(0);
}

void ApplyGalleryLook(TwoStatePage& page, StateLabelPage* label) {
  vx::VxControl& preview = page.Preview();
  if (page.PasteOutline() == nullptr) return;
  if (label != nullptr) ApplyLabelLook(page, *label, 2);
  // Both states' colours and fills go onto the outline; the shown state last, so the
  // controls show its look.
  const int shown = page.State();
  if (shown == 0 || shown == 1) page.LoadStateControls(1 - shown);
  if (shown == 0)
    page.ShowState0();
  else if (shown == 1)
    page.ShowState1();
  if (vx::VxUnit* rebuilt = page.Part()) Lock(*rebuilt);
  if (vx::VxSheet* sheet = preview.ActiveSheet()) sheet->ClearSelection();
}

void OnSingleStateAppearance(SingleStatePage& page, std::span<const ColourBinding> colours, int patternList) {
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(&page)) return;
  if (page.PasteOutline() == nullptr) return;
  page.ShowStateLook(colours, patternList);
  if (StateLabelPage* label = StateLabelPageOf(page)) ApplyLabelLook(page, *label, 1);
  if (vx::VxUnit* rebuilt = page.Part()) Lock(*rebuilt);
  if (vx::VxSheet* sheet = page.Preview().ActiveSheet()) sheet->ClearSelection();
}

}  // namespace kv::pages
