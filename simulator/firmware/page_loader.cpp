// The page loader and the screen changes (see page_loader.h).
#include "simulator/firmware/page_loader.h"

#include "simulator/firmware/lcd.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/part_loader.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/screen_draw.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

uint8_t screen_change_pending = 0;
uint8_t screen_change_target = 0;
uint8_t previous_screen = 0;
uint8_t saver_return_screen = 0;
uint8_t saver_return_window = 0;
uint8_t saver_return_window_open = 0;

// Fills entries first .. first + count - 1 (at most up to the table's end) from the records
// of screen n, moved by (dx, dy). Returns the entries loaded: records beyond the page
// image are not read.
static int32_t load_records(int32_t n, int32_t first, int32_t count, int32_t dx, int32_t dy) {
  const uint64_t page = uint64_t(n) * page_image_screen_size;
  int32_t loaded = 0;
  for (int32_t i = 0; i < count && first + i < page_max_parts; ++i) {
    const uint64_t at = page + uint64_t(i) * part_record_size;
    if (at + part_record_size > page_image_length) break;
    part_record_load(part_table[first + i], page_image + at, dx, dy, first + i);
    ++loaded;
  }
  return loaded;
}

void screen_page_load(int32_t n, int32_t as_window) {
  page_loaded = 1;
  const bool window = as_window != 0;
  const bool known = n >= 0 && n < screen_count && n < project_max_screens;
  const int32_t first = window ? window_first_part() : 0;
  const int32_t count = known ? page_part_count[n] : 0;
  int32_t dx = 0, dy = 0;
  if (window && known) screen_origin(n, &dx, &dy);
  part_entries_reset(first);
  const int32_t loaded = load_records(n, first, count, dx, dy);
  // Base and window together never pass the table.
  part_count = uint8_t(first + loaded);
  ui_requests_reset();

  if (!window) {
    poll_lists_reset();
    if (com1_settings.multi_station == 1 && com2_settings.multi_station == 1) {
      // Both links walk the parts' slots themselves: the lists stay empty.
      poll_list_count = poll_list_max;
    } else {
      poll_collect_addresses(0);
      poll_sort_merge();
    }
    comm_error_active = 0;
  } else {
    poll_collect_addresses(0);
    poll_sort_merge();
  }

  if (known) screen_draw_background(n);
  if (!window) {
    sys_requests[sys_request_refresh_screen] = 1;
    parts_refresh_screen();
  } else {
    sys_requests[sys_request_refresh_window] = 1;
    sys_requests[sys_request_refresh_screen] = 0;
    sys_requests[sys_request_redraw_screen] = 0;
    parts_refresh_window();
  }
  lcd_direct_mode = 0;
  screen_frame_complete(0);
}

void screen_change_request(int32_t n) {
  if (n < 0 || n >= screen_count) return;
  if (window_open != 1 && n == current_screen) return;
  if (window_open == 1 && n == current_window) return;
  screen_change_target = uint8_t(n);
  previous_screen = uint8_t(n);
  screen_change_pending = 1;
}

void screen_open_pending() {
  const uint8_t saver = system_params.saver_screen;
  if (saver >= screen_count) return;
  saver_return_screen = current_screen;
  saver_return_window_open = window_open;
  if (window_open == 1) saver_return_window = current_window;
  current_screen = saver;
  window_open = 0;
  screen_page_load(saver, 0);
  sys_requests[sys_request_refresh_window] = 0;
  screen_draw_background(saver);
}

// Clears the drawing-state flags of entries first .. end - 1 and marks them for redraw.
static void mark_for_redraw(int32_t first, int32_t end) {
  for (int32_t i = first; i < end && i < page_max_parts; ++i) {
    PartEntry& p = part_table[i];
    p.enabled = 0;
    p.visible = 0;
    p.enabled_shown = 0;
    p.shown = 0;
    p.redraw = 1;
  }
}

void screen_redraw_all() {
  screen_draw_background(current_screen);
  mark_for_redraw(0, window_first_part());
  sys_requests[sys_request_refresh_screen] = 1;
}

void window_redraw_all() {
  sys_requests[sys_request_refresh_window] = 1;
  screen_draw_background(current_window);
  mark_for_redraw(window_first_part(), part_count);
}
