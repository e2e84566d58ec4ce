// Renderers of the clock displays and the picture parts (see part_renderers.h).
#include <cstdio>
#include <cstring>

#include "platform/rt_kernel.h"
#include "simulator/firmware/history_control.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"

// Shows the time and date as characters, and the weekday, animations and picture parts as a
// picture chosen by number. The time and date renderers format into the shared number_text, which
// clock_draw then reads, so they hold the scheduler lock from clearing the buffer until it is
// drawn. The animated parts keep their pass counts and current picture in value[] of the part
// table between calls.
enum {
  rtc_year = 1,
  rtc_month = 2,
  rtc_day = 3,
  rtc_hour = 4,
  rtc_minute = 5,
  rtc_second = 6,
  rtc_weekday = 7,
  date_characters = 8,
};

// Draws picture 0 and the `count` characters of number_text at the part's text place.
static void clock_draw(int32_t i, int32_t count) {
  const PartEntry& p = part_table[i];
  const int32_t x = part_text_x(i);
  const int32_t y = part_text_y(i);
  part_draw_state(i, 0);
  lcd_draw_number_string(x, y, uint32_t(p.cfg_int[0]), 255, p.cfg_byte[2], number_text, count, i, 0, 0);
}

void render_time(int32_t i) {
  const PartEntry& p = part_table[i];
  OSSchedLock();
  // A format other than 0 or 1 leaves the text empty and the count 0.
  std::memset(number_text, 0, sizeof number_text);
  int32_t count = 0;
  if (p.cfg_byte[0] == 0) {
    std::snprintf(number_text, sizeof number_text, "%02d:%02d", rtc_get(rtc_hour) % 100, rtc_get(rtc_minute) % 100);
    count = 5;
  } else if (p.cfg_byte[0] == 1) {
    std::snprintf(number_text, sizeof number_text, "%02d:%02d:%02d", rtc_get(rtc_hour) % 100,
                  rtc_get(rtc_minute) % 100, rtc_get(rtc_second) % 100);
    count = 8;
  }
  clock_draw(i, count);
  OSSchedUnlock();
}

void render_date(int32_t i) {
  const PartEntry& p = part_table[i];
  OSSchedLock();
  std::memset(number_text, 0, sizeof number_text);
  const int32_t y = rtc_get(rtc_year) % 100, m = rtc_get(rtc_month) % 100, d = rtc_get(rtc_day) % 100;
  const uint8_t format = p.cfg_byte[0];
  if (format <= 8) {
    static const char* const separators = "/.-";
    // The format holds two choices: format / 3 picks the separator and format % 3 the order.
    // Format 5 gives '.' and year first, so 7 March 2024 reads 24.03.07.
    const char s = separators[format / 3];
    int32_t a = d, b = m, c = y;  // day, month, year
    if (format % 3 == 1) {
      a = m;
      b = d;
    } else if (format % 3 == 2) {
      a = y;
      c = d;
    }
    std::snprintf(number_text, sizeof number_text, "%02d%c%02d%c%02d", a, s, b, s, c);
    clock_draw(i, date_characters);
  } else {
    part_draw_state(i, 0);  // a format without a layout shows no characters
  }
  OSSchedUnlock();
}

void render_weekday(int32_t i) {
  const PartEntry& p = part_table[i];
  const int32_t d = rtc_get(rtc_weekday);
  int32_t picture;
  // Each day has two neighbouring pictures, the second for the blink phase: day 3 uses 6 and 7,
  // Sunday 0 and 1.
  if (d >= 1 && d <= 6) {
    picture = 2 * d + (p.cfg_byte[d] == 1 && blink_phase == 1 ? 1 : 0);
  } else {  // Sunday, 0 on the host clock (7 on one that counts it last)
    picture = p.cfg_byte[7] == 1 && blink_phase == 1 ? 1 : 0;
  }
  part_draw_state(i, picture);
}

void render_gif(int32_t i) {
  PartEntry& p = part_table[i];
  const int32_t frames = p.cfg_byte[1];
  if (!(p.value[1] < frames)) p.value[1] = 0;  // also a lost count
  int32_t f = value_whole(p.value[1], 0);
  // cfg_byte[10] picks the level of value[2] that holds frame 0. The count below runs on
  // meanwhile, so the animation resumes at a later frame.
  if (p.cfg_byte[13] == 1 && p.cfg_byte[9] == 1) {
    if ((p.cfg_byte[10] == 0 && p.value[2] == 1) || (p.cfg_byte[10] == 1 && p.value[2] == 0)) f = 0;
  }
  part_draw_state(i, f >= 0 && f < frames ? f : 0);
  p.value[1] += 1;
}

void render_picture(int32_t i) {
  PartEntry& p = part_table[i];
  const int32_t pictures = p.cfg_byte[7];
  switch (p.cfg_byte[1]) {
    case 2:
      p.value[1] += 1;
      // With cfg_byte[8] = 4 the picture changes on every fifth pass. A redraw request also moves
      // on to the next picture.
      if (p.value[1] > p.cfg_byte[8] || p.redraw == 1) {
        p.value[1] = 0;
        p.value[2] += 1;
        if (!(p.value[2] <= pictures - 1)) p.value[2] = 0;
        part_draw_state(i, value_whole(p.value[2], 0));
        p.redraw = 0;
      }
      break;
    case 1:
      if (p.value[2] != p.last[2] || p.redraw == 1) {
        int32_t s = 0;
        if (pictures != 1) {
          s = value_whole(p.value[2], 0);
          // The upper limit comes first: with no pictures it gives -1, which the lower limit then
          // turns into 0.
          if (s > pictures - 1) s = pictures - 1;
          if (s < 0) s = 0;
        }
        p.last[2] = p.value[2];
        p.redraw = 0;
        part_draw_state(i, s);
      }
      break;
    case 0:
      if (p.value[2] != p.last[2] || p.redraw == 1) {
        // Two states: a value other than 0 shows picture 1, unless the part has just one picture.
        part_draw_state(i, pictures != 1 && p.value[2] != 0 ? 1 : 0);
        p.redraw = 0;
      }
      p.last[2] = p.value[2];
      break;
    default: break;
  }
}
