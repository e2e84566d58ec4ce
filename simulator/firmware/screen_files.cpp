// Loaders of the screen files (see screen_files.h).
#include "simulator/firmware/screen_files.h"

#include <cstring>

#include "common/byte_order.h"
#include "common/part_record_layout.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd_text.h"

// Loads the project's page image, screen table and font from the flash drive into global buffers.
// page_count_load has to run first, because screen_count bounds the loops that fill
// page_part_count and screen_table. The other firmware code then reads these tables directly.
uint8_t screen_count;
uint8_t screen_limit = project_max_screens;
uint8_t page_part_count[project_max_screens];
uint8_t page_image[page_image_size];
uint32_t page_image_length;
ScreenRecord screen_table[project_max_screens];

static const char page_image_name[] = "D:\\writecontrolpara.dat";
static const char screen_table_name[] = "D:\\sheetpara.dat";
static const char font_name[] = "D:\\ziku.xbin";

enum { no_screens = 255 };

// The "none" mark is tested before the limit, otherwise 255 would be cut to 100 screens instead of
// giving 0.
static uint8_t screens_in(uint8_t count) {
  if (count == no_screens) return 0;
  return count > screen_limit ? screen_limit : count;
}

void page_count_load() {
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(page_image_name, &length);
  if (file == nullptr) return;
  screen_count = screens_in(file[kv::page_slot::screen_count]);
}

void page_image_load() {
  uint32_t length = 0;
  file_read_to(page_image_name, &length, page_image, sizeof page_image);
  // Nothing read leaves the previous length and part counts as they were.
  if (length == 0) return;
  page_image_length = length;
  for (uint32_t s = 0; s < screen_count && s < project_max_screens; ++s) {
    // For screen 3 the count lies at 3 x 25600 + 1 = 76801. A file that ends before that byte
    // gives the screen no parts.
    const uint32_t at = s * page_image_screen_size + kv::page_slot::parts_used;
    const uint8_t parts = at < length ? page_image[at] : 0;
    page_part_count[s] = parts > page_max_parts ? uint8_t(page_max_parts) : parts;
  }
}

void screen_table_load() {
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(screen_table_name, &length);
  if (file == nullptr) return;
  // Whole records only: 700 bytes hold 10, and the last 10 bytes are ignored.
  const uint32_t held = length / screen_record_bytes;
  if (held < screen_count) {
    host_log("%s: %u bytes hold %u of %u screen records; the others stay empty", screen_table_name, length, held,
             unsigned(screen_count));
  }
  for (uint32_t s = 0; s < screen_count && s < project_max_screens; ++s) {
    ScreenRecord& r = screen_table[s];
    // Cleared before the check against `held`, so a record missing from a shorter file does not
    // keep values of an earlier load.
    r = ScreenRecord{};
    if (s >= held) continue;
    const uint32_t at = s * screen_record_bytes;
    const uint8_t* p = file + at;
    r.kind = p[0];
    // The file record is packed and big-endian, and ScreenRecord has another field order, so the
    // fields are read one by one instead of copied as a block.
    r.width = kv::ReadBe16(p + 1);
    r.height = kv::ReadBe16(p + 3);
    r.placement = p[5];
    r.spare = p[6];
    r.x = kv::ReadBe16(p + 7);
    r.y = kv::ReadBe16(p + 9);
    r.title_bar = p[11];
    r.close_box = p[12];
    for (int i = 0; i < 4; ++i) r.carried[i] = kv::ReadBe32(p + 13 + 4 * i);
    // The title is copied without adding a terminator; users of r.title must bound it by
    // screen_title_bytes.
    std::memcpy(r.title, p + 29, screen_title_bytes);
  }
}

void font_load() {
  uint32_t length = 0;
  file_read_to(font_name, &length, gbk_font, sizeof gbk_font);
}

// Looks the file up without copying it, so gbk_font is not touched.
int font_present() {
  uint32_t length = 0;
  return file_read_shared(font_name, &length) != nullptr ? 1 : 0;
}
