// Page pictures and backgrounds (see screen_draw.h).
#include "simulator/firmware/screen_draw.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/byte_order.h"
#include "common/gbk.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/rle.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/status_screens.h"

// Decodes a page's picture file into fixed stores and paints backgrounds and window decoration
// from them. A load fills background_picture and one of the two part stores, and notes in
// part_table where each part's pictures lie. The part table must already describe the page,
// because a part's kind and dimensions decide how its picture is unpacked. The background store is
// shared, so loading a window replaces the base screen's background cells. Drawing a page loads it
// first and leaves the touch rectangles for the hit test, while the start and no-project screens
// go straight to the front buffer.
uint16_t background_picture[background_store_cells];
uint16_t screen_part_pictures[part_picture_store_cells];
uint16_t window_part_pictures[part_picture_store_cells];
uint32_t screen_pictures_filled = 0;
uint32_t window_pictures_filled = 0;
WindowRect window_rect = {0, 0, 0, 0};
CloseBoxRect close_box_rect = {0, 0, 0, 0};

enum { message_length_bytes = 4 };

// Decodes the stream of `length` bytes to `out`, which has room for `room` bytes; returns
// the bytes written, 0 when the decoded picture would not fit.
static uint32_t decode_into(const uint8_t* stream, uint32_t length, uint16_t* out, uint32_t room) {
  // This is the upper bound taken from the stream header, so the room check is done before any
  // cell is written. The decoder may still return less when the stream ends early.
  const uint32_t size = rle_decoded_size(stream, length);
  if (size == 0 || size > room) return 0;
  return rle_picture_decode(stream, out, length);
}

// Packs the part pictures end to end in the chosen store, with `position` as the running byte
// count. A picture that fails to decode takes no room, so the next one starts at the same offset.
int32_t screen_picture_load(int32_t n, int32_t window_flag) {
  char name[32];
  // Thirty screens share a folder: screen 65 is folder 2, file 65_page.ypg.
  std::snprintf(name, sizeof name, "D:\\%d\\%d_page.ypg", int(n / 30), int(n));
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(name, &length);
  if (file == nullptr || length < 8) return 0;
  uint32_t count = kv::ReadBe32(file + 4);
  if (count > picture_file_max_entries) count = picture_file_max_entries;
  // Only entries whose directory lies inside the file are handled.
  if (count > (length - 8) / 8) count = (length - 8) / 8;

  uint16_t* store = window_flag == 0 ? screen_part_pictures : window_part_pictures;
  const int32_t base = window_flag == 0 ? 0 : window_first_part();
  uint32_t position = 0;  // bytes of the store in use
  uint32_t i = 0;
  for (; i < count; ++i) {
    // A picture that starts past the file is empty; one that runs past it is cut there.
    const uint32_t offset = kv::ReadBe32(file + 8 + 8 * i);
    uint32_t size = kv::ReadBe32(file + 12 + 8 * i);
    if (offset >= length) {
      size = 0;
    } else if (size > length - offset) {
      // In a 1000-byte file, an entry at offset 900 with size 300 is cut to 100. Comparing against
      // length - offset avoids the 32-bit wrap that offset + size could have.
      size = length - offset;
    }
    // An empty entry points at the file start to keep the pointer inside the buffer; its zero
    // length then makes the decoder return 0.
    const uint8_t* picture = file + (size > 0 ? offset : 0);
    if (i == 0) {
      decode_into(picture, size, background_picture, background_store_size);
      continue;
    }
    const int32_t part = base + int32_t(i) - 1;
    // Part numbers rise with i, so the first one outside the table ends the walk. With base 95,
    // entry 6 would be part 100.
    if (part >= page_max_parts) break;
    PartEntry& p = part_table[part];
    const uint32_t room = part_picture_store_size - position;
    uint16_t* at = store + position / 2;
    p.picture_offset = position;
    p.picture_size = 0;
    if (p.kind == part_kind_message_display) {
      if (size < message_length_bytes) continue;
      uint32_t stream = kv::ReadBe32(picture);
      if (stream > size - message_length_bytes) stream = size - message_length_bytes;
      const uint32_t d = decode_into(picture + message_length_bytes, stream, at, room);
      // The message data follows the decoded frame picture, as far as the store holds it.
      uint32_t data = size - message_length_bytes - stream;
      if (data > room - d) data = room - d;
      std::memcpy(reinterpret_cast<uint8_t*>(at) + d, picture + message_length_bytes + stream, data);
      // The part is given twice its frame's decoded bytes, the message data starting in the second
      // half: a 2000-byte frame takes 4000, or whatever is left of the store if that is less.
      p.picture_size = 2 * d <= room ? 2 * d : room;
    } else if (p.kind == part_kind_trend_graph || p.kind == part_kind_xy_graph ||
               p.kind == part_kind_history_trend) {
      // The size comes from the part's width and height through the split, not from the decoder's
      // count, so that both images are covered.
      if (decode_into(picture, size, at, room) > 0) p.picture_size = part_picture_split(store, position / 2, part);
    } else {
      p.picture_size = decode_into(picture, size, at, room);
    }
    position += p.picture_size;
  }
  (window_flag == 0 ? screen_pictures_filled : window_pictures_filled) = position;
  return int32_t(i);
}

// The plot area is the bottom-left block of the second image, cfg_int[68] wide and cfg_int[69]
// high, both limited to the part. For a 100 x 60 part with an 80 x 50 plot, row 0 moves from cell
// 1000 of the second image to cell 0, row 1 from 1100 to 80, and the result is 24000 bytes.
uint32_t part_picture_split(uint16_t* store, uint32_t position, int32_t part) {
  const PartEntry& p = part_table[part];
  const uint64_t w = p.width, h = p.height;
  // `position` counts cells, not bytes. The 64-bit sum cannot wrap for large part dimensions.
  if (uint64_t(position) + 2 * w * h > part_picture_store_cells) return 0;
  int64_t pw = p.cfg_int[68], ph = p.cfg_int[69];
  if (pw < 0) pw = 0;
  if (ph < 0) ph = 0;
  if (uint64_t(pw) > w) pw = int64_t(w);
  if (uint64_t(ph) > h) ph = int64_t(h);
  uint16_t* second = store + position + w * h;
  for (int64_t r = 0; r < ph; ++r) {
    // Rows must be moved in rising order: a destination row ends at or before the start of the
    // next source row, so no unread row is overwritten. Source and destination of one row may
    // overlap, hence memmove.
    std::memmove(second + r * pw, second + (int64_t(h) - ph + r) * int64_t(w), size_t(pw) * 2);
  }
  return uint32_t(w * h * 4);
}

void screen_origin(int32_t n, int32_t* x, int32_t* y) {
  *x = 0;
  *y = 0;
  if (n < 0 || n >= project_max_screens) return;
  const ScreenRecord& r = screen_table[n];
  if (r.kind != 1) return;
  // Portrait swaps the two display sides before centring. A window 300 wide on a side of 480
  // starts at 90; one wider than the side gets a negative origin.
  if (r.placement == 0) {
    const int32_t across = portrait_mode == 1 ? lcd_rows : lcd_columns;
    const int32_t down = portrait_mode == 1 ? lcd_columns : lcd_rows;
    *x = (across - int32_t(r.width)) / 2;
    *y = (down - int32_t(r.height)) / 2;
  } else if (r.placement == 1) {
    *x = r.x;
    *y = r.y;
  }
}

static int32_t clamp(int32_t v, int32_t limit) { return v < 0 ? 0 : v > limit ? limit : v; }

void screen_draw_background(int32_t n) {
  if (n < 0 || n >= project_max_screens) return;
  // The lock spans the load, the drawing and the touch rectangles, so no other task runs while
  // they are half updated.
  OSSchedLock();
  const ScreenRecord& r = screen_table[n];
  screen_picture_load(n, r.kind != 0 ? 1 : 0);
  const int32_t across = portrait_mode == 1 ? lcd_rows : lcd_columns;
  const int32_t down = portrait_mode == 1 ? lcd_columns : lcd_rows;
  int32_t x = 0, y = 0;
  screen_origin(n, &x, &y);
  // Keeps the record's own position and size for the touch area, before the drawing values below
  // are limited to the display.
  const WindowRect placed = {x, y, r.width, r.height};
  int32_t width = r.width > across ? across : r.width;
  int32_t height = r.height > down ? down : r.height;
  if (x < 0 || x > across) x = 0;
  if (y < 0 || y > down) y = 0;

  for (int32_t i = 0; i < height; ++i) {
    lcd_put_row(x, uint32_t(y + i), background_picture + size_t(i) * size_t(width), uint32_t(width),
                lcd_owner_background);
  }

  if (r.kind == 1) {
    const int32_t e = x + width, f = y + height;
    // Left, right and bottom bands, two pixels wide. The top edge is either the title bar or the
    // band drawn in its place.
    lcd_fill_rect(x, y, x + 2, f, colour_pure_blue, lcd_owner_background);
    lcd_fill_rect(e - 2, y, e, f, colour_pure_blue, lcd_owner_background);
    lcd_fill_rect(x, f - 2, e, f, colour_pure_blue, lcd_owner_background);
    window_rect = placed;
    if (r.title_bar == 1) {
      lcd_fill_rect(x, y - 26, e, y, colour_pure_blue, lcd_owner_background);
      // The record's 40 title bytes may all be text, so the copy has one byte more for the
      // terminator.
      char title[screen_title_bytes + 1];
      std::memcpy(title, r.title, screen_title_bytes);
      title[screen_title_bytes] = 0;
      lcd_draw_text(x + 5, y - 20, 1, 1, colour_white, reinterpret_cast<const uint8_t*>(title),
                    lcd_owner_background);
    } else {
      lcd_fill_rect(x, y, e, y + 2, colour_pure_blue, lcd_owner_background);
    }
    if (r.close_box == 1) {
      lcd_draw_rect(e - 27, y - 25, e - 3, y - 1, colour_white, lcd_owner_background);
      lcd_fill_rect(e - 26, y - 24, e - 4, y - 2, colour_pure_red, lcd_owner_background);
      lcd_draw_line(e - 24, y - 22, e - 6, y - 4, colour_white, lcd_owner_background);
      lcd_draw_line(e - 6, y - 22, e - 24, y - 4, colour_white, lcd_owner_background);
      close_box_rect = {uint16_t(e - 27), uint16_t(y - 26), 24, 24};
    }
    // The touch area takes in the title bar or the close box above the picture, once.
    if (r.title_bar == 1 || r.close_box == 1) {
      // A window at y 100 and 200 high becomes y 74 and 226 high, even when it has both title bar
      // and close box.
      window_rect.y -= 26;
      window_rect.height += 26;
    }
    if (portrait_mode == 1) {
      const int32_t t = window_rect.x;
      window_rect.x = window_rect.y;
      window_rect.y = t;
    }
    window_rect.x = clamp(window_rect.x, across);
    window_rect.width = clamp(window_rect.width, across);
    window_rect.y = clamp(window_rect.y, down);
    window_rect.height = clamp(window_rect.height, down);
  }
  OSSchedUnlock();
}

void start_picture_show(int32_t n) {
  screen_picture_load(n, 0);
  if (portrait_mode == 1) {
    // Turns the picture a quarter clockwise: it has lcd_columns rows of lcd_rows cells, and its
    // top row lands in the panel's last column.
    for (uint32_t b = 0; b < lcd_columns; ++b) {
      for (uint32_t i = 0; i < lcd_rows; ++i) {
        lcd_put_pixel_front(lcd_columns - 1 - b, i, background_picture[b * lcd_rows + i], lcd_owner_overlay);
      }
    }
    return;
  }
  for (uint32_t i = 0; i < lcd_rows; ++i) {
    lcd_put_row_front(0, i, background_picture + i * lcd_columns, lcd_columns, lcd_owner_overlay);
  }
}

void no_project_screen() {
  // Static, so the conversion to GBK runs on the first call only and the c_str() pointers in
  // `lines` stay valid.
  static const std::string chinese = kv::gbk::FromUtf8("工程损坏或无工程，请重新下载工程!");
  static const std::string help = kv::gbk::FromUtf8("更多帮助：");
  lcd_fill_rect_front(0, 0, lcd_columns, lcd_rows, colour_pure_red, lcd_owner_cursor);
  struct Line {
    int32_t x, y;
    const char* text;
  };
  const Line lines[] = {
      {32, 132, "The current project is bad or project is not exist."},
      {148, 152, "Please download project!"},
      {148, 192, chinese.c_str()},
      {148, 212, help.c_str()},
  };
  for (const Line& l : lines) {
    lcd_draw_text_front(l.x, l.y, 1, 1, colour_white, reinterpret_cast<const uint8_t*>(l.text), lcd_owner_overlay);
  }
  firmware_version_draw(device_text);
}
