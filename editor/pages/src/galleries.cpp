// The gallery doors.
#include "pages/galleries.h"

#include "galleries/appearance_gallery_dialog.h"
#include "galleries/gallery_list_dialog.h"
#include "view/part_editing.h"

namespace kv::pages {

namespace {

// Keeps two replaceable gallery functions and runs them for the pages. RegisterGalleries installs
// the dialogs, whose result is true only when closed with OK; a gallery that is not set reports
// false, just like a cancelled one.
GalleryDialog& Appearance() {
  static GalleryDialog gallery;
  return gallery;
}

GalleryDialog& Pictures() {
  static GalleryDialog gallery;
  return gallery;
}

}  // namespace

void SetAppearanceGallery(GalleryDialog gallery) { Appearance() = std::move(gallery); }
void SetPictureGallery(GalleryDialog gallery) { Pictures() = std::move(gallery); }
bool RunAppearanceGallery(QWidget* parent) { return Appearance() && Appearance()(parent); }
bool RunPictureGallery(QWidget* parent) { return Pictures() && Pictures()(parent); }

void RegisterGalleries() {
  SetAppearanceGallery([](QWidget* parent) {
    // g_currentKind is read when the gallery opens, not at registration, so the dialog follows the
    // part being edited then.
    AppearanceGalleryDialog gallery(parent, g_currentKind);
    return gallery.DoModal() == ui::kIdOk;
  });
  SetPictureGallery([](QWidget* parent) {
    GalleryListDialog gallery(parent);
    return gallery.DoModal() == ui::kIdOk;
  });
}

}  // namespace kv::pages
