// The picture file choice and check.
#include "pages/picture_file.h"

#include <vector>

#include "common/file_io.h"
#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/model.h"
#include "platform/dialog_service.h"
#include "platform/imaging/image_codec.h"

namespace kv::pages {

// Lets the user choose a picture file, reads it under a size limit, proves that it decodes and
// hands its raw bytes to a unit. LoadPictureFile does the read and the trial decode and fills a
// PictureFile, which PutPictureFile then moves into the unit. A cancelled dialog gives an empty
// path.
std::string ChoosePictureFile(const char* filter, const char* defaultExtension) {
  FileDialogRequest request;
  request.filter = filter;
  request.defaultExtension = defaultExtension;
  const FileDialogResult chosen = Dialogs().FileDialog(request);
  return chosen.accepted ? chosen.path() : std::string();
}

bool ReadPictureFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (ReadFileBounded(path, bytes, kMaxPictureFileBytes, FileLinks::kRefuse) != FileStatus::kOk) {
    ShowShellMessage(kUnreadablePictureText, mb::kOk | mb::kIconExclamation);
    return false;
  }
  const imaging::ImageFormat format = imaging::DetectFormat(bytes.data(), bytes.size());
  // The format comes from the bytes and not from the extension, so a renamed metafile is refused
  // too.
  if (format == imaging::ImageFormat::Wmf || format == imaging::ImageFormat::Emf) {
    ShowShellMessage(kMetafilePictureText, mb::kOk | mb::kIconExclamation);
    bytes.clear();
    return false;
  }
  return true;
}

bool LoadPictureFile(const std::string& path, PictureFile& picture) {
  picture = {};
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(path, bytes)) return false;
  imaging::RgbImage image;
  // The decoded image is dropped: decoding only proves the file readable, and the original bytes
  // are what the picture keeps.
  if (!imaging::DecodeImage(bytes.data(), bytes.size(), image).ok()) {
    ShowShellMessage(kUnreadablePictureText, mb::kOk | mb::kIconExclamation);
    return false;
  }
  picture.tag = vx::PictureTagForFile(gbk::ToUtf16(gbk::FromUtf8(path)));
  picture.bytes = std::move(bytes);
  return true;
}

bool PutPictureFile(vx::VxUnit& unit, PictureFile picture) {
  // A unit of another kind gives false here without a message.
  auto* filled = dynamic_cast<vx::VxFilledUnit*>(&unit);
  return filled != nullptr && filled->SetPictureFile(picture.tag, std::move(picture.bytes));
}

std::string PictureFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace kv::pages
