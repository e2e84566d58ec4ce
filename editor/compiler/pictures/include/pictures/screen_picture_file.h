// The screen picture file "%d_Page.ypg": the background and the stacked state pictures of
// every part of one screen behind a directory. The panel decodes picture 0 into the
// screen's background and picture i (i >= 1) into the store of the part whose picture
// number is i - 1.
//
//   offset      size  field (big-endian)
//   0           4     magic AA BB CC DD
//   4           4     picture count C = N + 1 (N part pictures)
//   8 + 8 i     4     offset of picture i from the start of the file
//   12 + 8 i    4     length of picture i (0 allowed: no room, no padding)
//   8 + 8 C     ...   the pictures in directory order, each padded with zero bytes to a
//                     multiple of 4
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kv::compiler {

inline constexpr uint8_t kScreenPictureMagic[4] = {0xAA, 0xBB, 0xCC, 0xDD};
// The directory of a file fits in 10240 bytes: 1279 pictures, 1278 part pictures.
inline constexpr int kMaxScreenPictures = 1279;

// The file name of screen `screen` in the compile folder: "%d_Page.ypg".
std::string ScreenPictureFileName(int screen);

// The file of the pictures (background first); false when there are none or more than
// kMaxScreenPictures, or the file would pass 4 GiB.
bool BuildScreenPictureFile(const std::vector<const std::vector<uint8_t>*>& pictures, std::vector<uint8_t>& file);

}  // namespace kv::compiler
