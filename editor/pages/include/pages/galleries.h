// The galleries the part pages open: the appearance gallery (dialog 316 "外形"), whose OK
// leaves the chosen outline (one part with its state shapes) on the engine's clipboard, and
// the system picture gallery (dialog 183), whose OK leaves the chosen picture there. Each
// answers true on OK; a cancelled gallery leaves the clipboard alone. Until a gallery is
// set, it answers as cancelled.
#pragma once
#include <functional>

class QWidget;

namespace kv::pages {

// The filter of the open-file dialogs that choose a picture file.
inline constexpr const char* kPictureFileFilter =
    "图片文件(*.JPG,*.BMP,*.JIF,*.WMF,*.EMF,*.GIF)|*.JPG;*.BMP;*.JIF;*.WMF;*.EMF;*.GIF|图片文件(*.GIF)|*.GIF|"
    "图片文件(*.JPG)|*.JPG|图片文件(*.BMP)|*.BMP|图片文件(*.JIF)|*.JIF|图片文件(*.WMF)|*.WMF|图片文件(*.EMF)|*.EMF||";

using GalleryDialog = std::function<bool(QWidget* parent)>;
void SetAppearanceGallery(GalleryDialog gallery);
void SetPictureGallery(GalleryDialog gallery);
bool RunAppearanceGallery(QWidget* parent);
bool RunPictureGallery(QWidget* parent);
// Sets both to the editor's own galleries: the appearance gallery for the kind being edited
// (g_currentKind) and the gallery list. The program does it at its start.
void RegisterGalleries();

}  // namespace kv::pages
