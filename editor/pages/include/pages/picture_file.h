// The picture files the part pages take: the open dialog that chooses one, and the check a
// chosen file passes before a preview loads it. A file the editor cannot make a picture of
// (a link, FIFO or device in its place, one too large, unreadable or of a format it does not
// decode, WMF and EMF among them) is refused with a message, so no half-loaded picture
// reaches a part. A chosen file's picture goes into its unit as the bytes read here: the
// engine loads by name only files in the places it trusts (the program's and the
// document's folders), so a picture the user took from anywhere else would not load, and a
// name outside those places would not load again when the project is opened.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/galleries.h"  // kPictureFileFilter

namespace vx {
class VxUnit;
}  // namespace vx

namespace kv::pages {

// A picture file larger than this is refused.
inline constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;
// Shown for a file refused by ReadPictureFile or LoadPictureFile; the second for a metafile.
inline constexpr const char* kUnreadablePictureText = "图片文件无法读取，请选择其他图片!";
inline constexpr const char* kMetafilePictureText = "不支持WMF/EMF格式的图片，请选择其他图片!";

// The file the user chose in an open dialog with the filter (and the default extension when
// given); empty when the dialog was cancelled.
std::string ChoosePictureFile(const char* filter = kPictureFileFilter, const char* defaultExtension = "");
// The file's bytes when it is one the editor may decode: a regular file of at most
// kMaxPictureFileBytes, no metafile; otherwise false after its refusal was shown.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes);
// A picture file as a unit takes it: its class tag (by its extension) and its bytes.
struct PictureFile {
  std::u16string tag;
  std::vector<uint8_t> bytes;
};
// The file's picture when it can become one; otherwise false after its refusal was shown.
bool LoadPictureFile(const std::string& path, PictureFile& picture);
// Puts the picture into the unit (a filled shape), embedded; false for a unit that holds no
// picture.
bool PutPictureFile(vx::VxUnit& unit, PictureFile picture);
// The file's name without its folder.
std::string PictureFileName(const std::string& path);

}  // namespace kv::pages
