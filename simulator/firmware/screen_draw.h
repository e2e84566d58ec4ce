// The pictures of the open page and the drawing of its background: a screen's picture file
// "D:\<n / 30>\<n>_page.ypg" decoded into the background and the part picture stores, the
// background drawn with a window's frame, title bar and close box, the start picture, and
// the screen shown when the project is missing or damaged.
//
// Picture file (big-endian): bytes 4..7 the directory count C; entry i at 8 + 8i holds the
// offset of picture i in the file and its size. Picture 0 is the background; picture
// i >= 1 belongs to the part base + i - 1 of the page (base 0 for a screen, the base
// screen's part count for a window). Every picture is a run-length stream (rle.h); a
// message display's entry is a 32-bit stream length, the stream, then its message data.
// At most 200 entries are handled; offsets, sizes and decoded sizes are checked against
// the file and the stores, and a picture that does not fit is left out (size 0).
#pragma once
#include <cstdint>

#include "simulator/firmware/work_area.h"

enum {
  background_store_cells = background_store_size / 2,
  part_picture_store_cells = part_picture_store_size / 2,
};

// Decoded cells of the background loaded last (row length: the page's width).
extern uint16_t background_picture[background_store_cells];
// Decoded part pictures of the base screen and of the window, one part after another;
// each PartEntry's picture_offset and picture_size (bytes) say where its pictures are.
extern uint16_t screen_part_pictures[part_picture_store_cells];
extern uint16_t window_part_pictures[part_picture_store_cells];
// Bytes of each store the last picture load filled; pictures are read only from there.
extern uint32_t screen_pictures_filled;
extern uint32_t window_pictures_filled;

// Touch areas of the window drawn last, for the hit test.
struct WindowRect {
  int32_t x, y, width, height;
};
struct CloseBoxRect {
  uint16_t x, y, width, height;
};
extern WindowRect window_rect;
extern CloseBoxRect close_box_rect;

// Colours of the frames (24-bit, red in the low byte).
enum : uint32_t { colour_pure_red = 0x0000FF, colour_pure_blue = 0xFF0000, colour_white = 0xFFFFFF };

// Loads the picture file of screen n into the background and the base screen's store
// (window_flag 0) or the window's store (1), setting each part's picture offset and size.
// Returns the number of directory entries handled (entries for parts beyond the table's
// 100 end it); 0 when the file is missing or shorter than its count, and then nothing
// changes.
int32_t screen_picture_load(int32_t n, int32_t window_flag);
// For a trend, XY or history-trend part whose two stacked images (the part, then the
// empty plot) were decoded at cell `position` of `store`: moves the plot-area block of
// the second image to the second image's start, packed. Returns the bytes both images
// occupy (width x height x 4), 0 when they do not fit the store.
uint32_t part_picture_split(uint16_t* store, uint32_t position, int32_t part);
// The window origin of screen n: centred, or the record's x, y for placement 1, (0, 0) for
// a screen or another placement.
void screen_origin(int32_t n, int32_t* x, int32_t* y);
// Draws screen or window n: its background picture, and for a window the blue frame, the
// title bar with its title and the close box; sets window_rect and close_box_rect. Under
// the scheduler lock.
void screen_draw_background(int32_t n);
// Screen n's background over the whole display, straight into the front buffer.
void start_picture_show(int32_t n);
// The red screen of a missing or damaged project, with the version block, straight into
// the front buffer.
void no_project_screen();
