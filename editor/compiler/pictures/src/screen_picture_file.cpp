// Assembly of the screen picture file.
#include "pictures/screen_picture_file.h"

#include <algorithm>
#include <cstddef>

#include "common/byte_order.h"
#include "common/format.h"

namespace kv::compiler {

// Lays out one screen's picture file in memory: a magic, a big-endian count, a table of offset and
// unpadded length pairs, then the pictures, each padded to a multiple of four bytes. The build
// checks every input and sums the sizes first, so a refusal leaves the caller's buffer unchanged.
std::string ScreenPictureFileName(int screen) { return Format("%d_Page.ypg", screen); }

namespace {

// The outer modulo turns 4 into 0: length 5 gets 3 bytes, length 8 none.
uint64_t Padding(uint64_t length) { return (4 - length % 4) % 4; }

}  // namespace

bool BuildScreenPictureFile(const std::vector<const std::vector<uint8_t>*>& pictures, std::vector<uint8_t>& file) {
  const size_t count = pictures.size();
  if (count == 0 || count > size_t(kMaxScreenPictures)) return false;
  const uint64_t headerSize = 8 + 8 * uint64_t(count);
  uint64_t total = headerSize;
  for (const auto* p : pictures) {
    if (p == nullptr) return false;
    total += p->size() + Padding(p->size());
  }
  if (total > UINT32_MAX) return false;
  // The zero fill also supplies the padding, which the copies below skip.
  file.assign(size_t(total), 0);
  std::copy_n(kScreenPictureMagic, 4, file.data());
  WriteBe32(file.data() + 4, uint32_t(count));
  uint64_t offset = headerSize;
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t>& p = *pictures[i];
    WriteBe32(file.data() + 8 + 8 * i, uint32_t(offset));
    WriteBe32(file.data() + 12 + 8 * i, uint32_t(p.size()));
    std::copy(p.begin(), p.end(), file.begin() + ptrdiff_t(offset));
    offset += p.size() + Padding(p.size());
  }
  return true;
}

}  // namespace kv::compiler
