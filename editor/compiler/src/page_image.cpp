// The page image.
#include "compiler/page_image.h"

#include <filesystem>

#include "common/file_io.h"

namespace kv::compiler {

// Negative numbers are refused before the casts to size_t, which would turn them into huge
// offsets. The whole slot must fit: one that ends exactly at size_ is accepted, one byte more
// gives null.
uint8_t* PageImage::Slot(int screen, int slot) const {
  if (screen < 0 || slot < 0 || slot >= kSlotsPerScreen) return nullptr;
  const size_t at = size_t(screen) * kScreenImageSize + size_t(slot) * kSlotSize;
  return at + kSlotSize <= size_ ? bytes_ + at : nullptr;
}

std::string PageImage::Write(const std::string& compileFolder, int screens, std::string* detail) const {
  const std::string path = compileFolder + "/" + kPageImageFileName;
  const size_t size = size_t(screens > 0 ? screens : 0) * kScreenImageSize;
  std::error_code ec;
  std::filesystem::create_directories(compileFolder, ec);
  // An error from creating the folder is not examined, as the write then fails and reports it. An
  // empty string means success.
  if (size > size_ || !WriteFileAtomically(path, bytes_, size, FileSync::kCached)) {
    if (detail) *detail = path;
    return kPageImageFailedText;
  }
  return {};
}

}  // namespace kv::compiler
