// Feeds arbitrary compiled part records to the page loader and the refresh pass with its
// renderers. The input's first byte chooses a base screen (bit 0 clear) or a base screen
// with a window over it (bit 0 set) and the window's placement (bit 1); the rest is the
// page image, screen 0 then screen 1 (25600 bytes each, cut or padded with zeros). The
// part picture stores count as filled, so every picture offset and size the records carry
// is tried.
#include <cstdint>
#include <cstring>

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const size_t page = size - 1 < 2 * page_image_screen_size ? size - 1 : 2 * page_image_screen_size;
  std::memset(page_image, 0, 2 * page_image_screen_size);
  std::memcpy(page_image, data + 1, page);
  page_image_length = 2 * page_image_screen_size;
  screen_count = 2;
  page_part_count[0] = page_image[1] > page_max_parts ? uint8_t(page_max_parts) : page_image[1];
  page_part_count[1] = page_image[page_image_screen_size + 1] > page_max_parts ? uint8_t(page_max_parts)
                                                                              : page_image[page_image_screen_size + 1];
  screen_table[0] = ScreenRecord{};
  screen_table[0].width = 480;
  screen_table[0].height = 320;
  screen_table[1] = ScreenRecord{};
  screen_table[1].kind = 1;
  screen_table[1].width = 200;
  screen_table[1].height = 100;
  screen_table[1].placement = (mode & 2) != 0 ? 1 : 0;
  screen_table[1].x = page_image[2];
  screen_table[1].y = page_image[3];
  screen_pictures_filled = part_picture_store_size;
  window_pictures_filled = part_picture_store_size;

  lcd_reset();
  part_lookup_install();  // as the boot does: the renderers' texts and numbers know the parts
  current_screen = 0;
  window_open = 0;
  screen_page_load(0, 0);
  if ((mode & 1) != 0) {
    window_open = 1;
    current_window = 1;
    part_count = uint8_t(page_part_count[0] + page_part_count[1] > page_max_parts ? page_max_parts
                                                                                  : page_part_count[0] + page_part_count[1]);
    screen_page_load(1, 1);
    parts_refresh_window();
  }
  parts_refresh_screen();
  return 0;
}
