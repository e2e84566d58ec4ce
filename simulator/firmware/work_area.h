// Sizes of the firmware's large buffers and of the largest files a panel project carries
// into them. The file limits are worked out from the file layouts, so the flash store and
// the shared file buffer hold every file a project of 100 screens may have.
#pragma once
#include <cstdint>

#include "common/part_record_layout.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/rle.h"

// Screens and windows of a project, and parts of one page.
enum { project_max_screens = 100, page_max_parts = 100 };

enum : uint32_t {
  // The page image: 100 part slots of 256 bytes per screen, screen after screen.
  part_record_size = kv::page_slot::size,
  page_image_screen_size = page_max_parts * part_record_size,                  // 25600
  page_image_max_size = project_max_screens * page_image_screen_size,          // 2560000

  // Buffers the pictures of one page are decoded into.
  background_store_size = 3145728,
  part_picture_store_size = 5242880,  // one for the base screen, one for the window

  // A screen's picture file: a mark, a count and 200 directory entries of offset and
  // size, then the run-length streams of the background and of the part pictures, each
  // padded to a multiple of 4. The longest file whose pictures still fit their stores is
  // all literal packets: per stream its header, a message display's 4-byte length, the
  // word that ends a short last packet and 3 bytes of padding, plus one count word per
  // 32767 cells of the decoded pictures.
  picture_file_max_entries = 200,
  picture_file_directory_size = 8 + 8 * picture_file_max_entries,
  picture_file_max_size = picture_file_directory_size + picture_file_max_entries * (rle_header_size + 4 + 2 + 3) +
                          lcd_cells * 2 + part_picture_store_size +
                          2 * ((lcd_cells + part_picture_store_size / 2) / rle_max_packet_cells + 1),

  // The largest file of a project, and so the largest the flash store and the shared
  // file buffer take.
  project_file_max_size = picture_file_max_size,
};
static_assert(page_image_max_size == 2560000);
static_assert(picture_file_max_size > page_image_max_size, "the picture file is the largest project file");
