// The picture files the part pages take: the open dialog that chooses one, and the check a
// chosen file passes before a preview loads it. A file the editor cannot make a picture of
// (a link, FIFO or device in its place, one too large, unreadable or of a format it does not
// decode, WMF and EMF among them) is refused with a message, so no half-loaded picture
// reaches a part.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/galleries.h"  // kPictureFileFilter

namespace kv::pages {

// A picture file larger than this is refused.
inline constexpr size_t kMaxPictureFileBytes = size_t(64) << 20;
// Shown for a file refused by CheckPictureFile; the second for a metafile.
inline constexpr const char* kUnreadablePictureText = "图片文件无法读取，请选择其他图片!";
inline constexpr const char* kMetafilePictureText = "不支持WMF/EMF格式的图片，请选择其他图片!";

// The file the user chose in an open dialog with the filter (and the default extension when
// given); empty when the dialog was cancelled.
std::string ChoosePictureFile(const char* filter = kPictureFileFilter, const char* defaultExtension = "");
// The file's bytes when it is one the editor may decode: a regular file of at most
// kMaxPictureFileBytes, no metafile; otherwise false after its refusal was shown.
bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes);
// True when the file can become a picture; otherwise its refusal was shown.
bool CheckPictureFile(const std::string& path);
// The file's name without its folder.
std::string PictureFileName(const std::string& path);

}  // namespace kv::pages
