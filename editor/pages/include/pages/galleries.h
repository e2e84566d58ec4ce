// The galleries the part pages open: the appearance gallery (dialog 316 "外形"), whose OK
// leaves the chosen outline (one part with its state shapes) on the engine's clipboard, and
// the system picture gallery (dialog 183), whose OK leaves the chosen picture there. Each
// answers true on OK; a cancelled gallery leaves the clipboard alone. Until a gallery is
// set, it answers as cancelled.
#pragma once
#include <functional>

class QWidget;

namespace kv::pages {

using GalleryDialog = std::function<bool(QWidget* parent)>;
void SetAppearanceGallery(GalleryDialog gallery);
void SetPictureGallery(GalleryDialog gallery);
bool RunAppearanceGallery(QWidget* parent);
bool RunPictureGallery(QWidget* parent);
// Sets both to the editor's own galleries: the appearance gallery for the kind being edited
// (g_currentKind) and the gallery list. The program does it at its start.
void RegisterGalleries();

}  // namespace kv::pages
