// The gallery doors.
#include "pages/galleries.h"

namespace kv::pages {

namespace {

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

}  // namespace kv::pages
