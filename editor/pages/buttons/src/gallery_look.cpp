// An outline from the appearance gallery in a two-state part's preview.
#include "pages/buttons/gallery_look.h"

#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/mark.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/two_state_page.h"

namespace kv::pages {

void OnAppearance(TwoStatePage& page) {
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(&page)) return;
  CMark* label = page.Sheet() != nullptr ? dynamic_cast<CMark*>(page.Sheet()->Page(1)) : nullptr;
  ApplyGalleryLook(page, label);
}

void ApplyGalleryLook(TwoStatePage& page, CMark* label) {
  vx::VxControl& preview = page.Preview();
  double top = -4, left = 1;
  // The outline is no part yet: it takes the edited part's name, kind and list.
  PartIdentity identity;
  if (vx::VxUnit* old = page.Part()) {
    old->get_Top(top);
    old->get_Left(left);
    identity.Take(*old);
    preview.Run(u"");
  }
  ResetPreview(preview);
  preview.PasteFromClipboard();
  vx::VxUnit* part = page.Part();
  if (part == nullptr) return;
  Unlock(*part);
  part->put_Top(top);
  part->put_Left(left);
  part->put_Width(kPreviewWidth);
  part->put_Height(kPreviewHeight);
  if (identity.id != 0) identity.Give(*part);
  if (label != nullptr) {
    label->ShowTabQuietly(0);
    for (int state = 0; state < 2; ++state) {
      const StateLabel text = label->GalleryLabel(state);
      if (!text.text.empty()) page.ApplyStateLabel(text);
    }
    for (int state = 0; state < 2; ++state) {
      vx::VxControl& pictures = label->PicturePreview(state);
      vx::VxSheet* sheet = pictures.ActiveSheet();
      if (sheet == nullptr || sheet->UnitCount() == 0) continue;
      vx::VxUnit* picture = sheet->UnitAt(0);
      picture->SetName(u"AN");
      sheet->ClearSelection();
      sheet->Select(picture);
      pictures.CopyToClipboard();
      sheet->ClearSelection();
      const StateLabel place = label->LabelFor(state + 2);
      page.RebuildStatePicture(state + 2, place.fit, place.position, label->GalleryLabel(state).margin);
    }
  }
  // Both states' colours and fills go onto the outline; the shown state last, so the
  // controls show its look.
  const int shown = page.State();
  if (shown == 0 || shown == 1) page.LoadStateControls(1 - shown);
  if (shown == 0)
    page.ShowState0();
  else if (shown == 1)
    page.ShowState1();
  if (label != nullptr) label->ShowTabQuietly(0);
  if (vx::VxUnit* rebuilt = page.Part()) Lock(*rebuilt);
  if (vx::VxSheet* sheet = preview.ActiveSheet()) sheet->ClearSelection();
}

}  // namespace kv::pages
