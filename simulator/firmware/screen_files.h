// The screen files of the project: the page image "D:\writecontrolpara.dat" (byte 0 the
// number of screens and windows, 255 none; screen s's 25600 bytes of part records from
// s x 25600, its part count at s x 25600 + 1), the screen table "D:\sheetpara.dat" (one
// 69-byte record per screen or window) and the font image "D:\ziku.xbin", whose presence
// is the sign that a project is loaded.
//
// Screen record (multi-byte numbers big-endian):
//   0 kind (0 screen, 1 window)   1..2 width   3..4 height
//   5 placement (0 centred, 1 at x, y)   6 spare   7..8 x   9..10 y
//   11 title bar (1)   12 close box (1)   13..28 four 32-bit values, kept   29..68 title
#pragma once
#include <cstdint>

#include "simulator/firmware/work_area.h"

enum {
  page_image_size = 3145728,  // the page image buffer; a project's image takes at most 2560000
  screen_record_bytes = 69,
  screen_title_bytes = 40,
};

struct ScreenRecord {
  uint8_t kind;       // 0 screen, 1 window
  uint16_t width;
  uint16_t height;
  uint8_t placement;  // 0 centred, 1 at x, y
  uint8_t spare;
  uint16_t x;
  uint16_t y;
  uint8_t title_bar;
  uint8_t close_box;
  char title[screen_title_bytes];
  uint32_t carried[4];
};

extern uint8_t screen_count;  // screens and windows of the project, at most screen_limit
extern uint8_t screen_limit;  // 100
extern uint8_t page_part_count[project_max_screens];
extern uint8_t page_image[page_image_size];
extern uint32_t page_image_length;  // bytes of the page image loaded
extern ScreenRecord screen_table[project_max_screens];

// The screen count from byte 0 of the page image (255 means none, above the limit means
// the limit); a missing file leaves it unchanged.
void page_count_load();
// The page image into its buffer and the part count of each screen (at most 100; a screen
// beyond the file has none).
void page_image_load();
// The records of the screen_count screens; a screen beyond the file keeps a zero record.
void screen_table_load();
// The font image into gbk_font; a missing file leaves the image unchanged.
void font_load();
// 1 when the font image can be read.
int font_present();
