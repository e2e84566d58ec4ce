// The page image "WriteControlPara.dat": 100 slots of 256 bytes per screen, screens one
// after another. Numbers are big-endian.
//
//   slot bytes  field
//   0           slot 0: number of screens of the project (low 8 bits)
//   1           slot 0: slots used on this screen (0..100)
//   8..10       offset of the part's state pictures: the screen's part-picture bytes before it
//   11..13      size of the part's state pictures
//   16..23      left, top, width, height of the part (16 bits each)
//   30..229     bytes 0..199 of the part's record
//   230..233    slot 0: part-picture bytes of all screens before this one
//   234..237    slot 0: part-picture bytes of this screen
//   238..241    slot 0: offset of the screen's background: the backgrounds before it
//   242..245    slot 0: size of the background, width x height x 2
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/part_record_layout.h"

namespace kv::compiler {

inline constexpr int kSlotsPerScreen = 100;
inline constexpr size_t kSlotSize = page_slot::size;
inline constexpr size_t kScreenImageSize = kSlotsPerScreen * kSlotSize;  // 25600
// The page image has room for this many screens.
inline constexpr int kPageImageScreens = 120;
inline constexpr const char* kPageImageFileName = "WriteControlPara.dat";
inline constexpr const char* kPageImageFailedText = "[81006] 数据文件打开失败!";

// Slot fields; the part's own are those the panel's loader reads too.
inline constexpr size_t kSlotScreenCount = page_slot::screen_count, kSlotUsed = page_slot::parts_used,
                        kSlotPictureOffset = page_slot::picture_offset, kSlotPictureSize = page_slot::picture_size,
                        kSlotRect = page_slot::left,
                        kSlotRecord = page_slot::record, kSlotPicturesBefore = 230, kSlotScreenPictures = 234,
                        kSlotBackgroundOffset = 238, kSlotBackgroundSize = 242;

// A view of the page image over the compile's buffer (at least kPageImageScreens screens).
class PageImage {
 public:
  PageImage(uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  // Slot i of screen s; null outside the buffer.
  uint8_t* Slot(int screen, int slot) const;
  // Writes the first `screens` screens to "WriteControlPara.dat" of the compile folder,
  // made when missing; "" or kPageImageFailedText (with `detail` saying why).
  std::string Write(const std::string& compileFolder, int screens, std::string* detail = nullptr) const;

 private:
  uint8_t* bytes_;
  size_t size_;
};

}  // namespace kv::compiler
