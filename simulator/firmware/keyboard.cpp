// The ASCII keyboard (see keyboard.h).
#include "simulator/firmware/keyboard.h"

#include <cstring>

#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_draw.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/lcd_text.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"

namespace {

// Key codes of the page strings: characters enter themselves.
enum : char { key_bs = 1, key_clr = 2, key_alt = 3, key_esc = 4, key_enter = 5 };

// The landscape grid spans x 19 to 451 (8 * 54) and y 86 to 258 (4 * 43). The frame drawn around
// it and the limits in touched_key are written as plain numbers, so a change here must be carried
// over to them.
constexpr int32_t columns = 8, rows = 4, cell_w = 54, cell_h = 43, x0 = 19, y0 = 86, enter_w = 108;
// At 16 pixels a character, 24 characters take 384 pixels and start at x 41 when they end at 425.
constexpr int32_t visible_chars = 24;
// Colours carry blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr uint32_t colour_black = 0x000000, colour_white = 0xFFFFFF, colour_red = 0x0000FF, colour_blue = 0xFF0000,
                   colour_cyan = 0xFFFF00, colour_dark_cyan = 0x808000, colour_yellow = 0x00FFFF;
constexpr int32_t owner = lcd_owner_overlay;

// Portrait: 7 x 5 cells of 54 x 48 from (15, 17); ENTER, ESC, CLR and BS (21..24) are two
// cells high and answer to the indices of the row below (28..31) too.
constexpr int32_t portrait_columns = 7, portrait_rows = 5, portrait_cell_w = 54, portrait_cell_h = 48,
                  portrait_x0 = 15, portrait_y0 = 17, portrait_tall_first = 21, portrait_tall_last = 24;
// 13 characters take 208 pixels, from x 27 to 235.
constexpr int32_t portrait_visible_chars = 13;

// One keyboard page: the popup it belongs to, its indices into sys_requests, and the code of each
// cell, row by row, for both orientations. Drawing and touch look up the same tables, so a label
// and its effect cannot drift apart.
struct Page {
  uint8_t popup;
  uint8_t draw_request, pressed_request, released_request;
  char keys[columns * rows + 1];
  bool big_letters;  // lcd_draw_big_text labels; false: the small font, always black
  char portrait_keys[portrait_columns * portrait_rows + 1];
};

// The order matters: the drawing functions pick pages by index and ALT steps through them. ENTER
// fills cells 30 and 31 in landscape. The portrait tables are laid out for a turned panel: read
// each column downwards, starting with the rightmost, and the letters run A to E, F to J, K to O.
// The control keys stand twice there, once for each half of a tall key.
const Page pages[] = {
    {popup_upper_keyboard, sys_request_upper_keyboard, sys_request_upper_key, sys_request_upper_key_up,
     {'A', 'B', 'C', 'D', 'E', 'F', 'G', key_bs, 'H', 'I', 'J', 'K', 'L', 'M', 'N', key_clr,
      'O', 'P', 'Q', 'R', 'S', 'T', key_alt, key_esc, 'U', 'V', 'W', 'X', 'Y', 'Z', key_enter, key_enter, 0},
     true,
     {'Y', 'V', 'S', 'P', 'K', 'F', 'A', 'Z', 'W', 'T', 'Q', 'L', 'G', 'B', key_alt, 'X', 'U', 'R', 'M', 'H', 'C',
      key_enter, key_esc, key_clr, key_bs, 'N', 'I', 'D', key_enter, key_esc, key_clr, key_bs, 'O', 'J', 'E', 0}},
    {popup_lower_keyboard, sys_request_lower_keyboard, sys_request_lower_key, sys_request_lower_key_up,
     {'a', 'b', 'c', 'd', 'e', 'f', 'g', key_bs, 'h', 'i', 'j', 'k', 'l', 'm', 'n', key_clr,
      'o', 'p', 'q', 'r', 's', 't', key_alt, key_esc, 'u', 'v', 'w', 'x', 'y', 'z', key_enter, key_enter, 0},
     false,
     {'y', 'v', 's', 'p', 'k', 'f', 'a', 'z', 'w', 't', 'q', 'l', 'g', 'b', key_alt, 'x', 'u', 'r', 'm', 'h', 'c',
      key_enter, key_esc, key_clr, key_bs, 'n', 'i', 'd', key_enter, key_esc, key_clr, key_bs, 'o', 'j', 'e', 0}},
    {popup_symbol_keyboard, sys_request_symbol_keyboard, sys_request_symbol_key, sys_request_symbol_key_up,
     {'1', '2', '3', '4', '5', '6', '7', key_bs, '8', '9', '0', '#', '$', '%', '&', key_clr,
      '*', '-', '!', '(', '/', '.', key_alt, key_esc, '?', ')', '<', '>', ';', ':', key_enter, key_enter, 0},
     true,
     {'>', ')', '/', '-', '#', '6', '1', ':', '<', '.', '!', '$', '7', '2', key_alt, ';', '?', '(', '%', '8', '3',
      key_enter, key_esc, key_clr, key_bs, '&', '9', '4', key_enter, key_esc, key_clr, key_bs, '*', '0', '5', 0}},
};

// An unknown popup value falls back to the upper-case page, so callers get a valid page in every
// case.
const Page& page_of(uint8_t popup) {
  for (const Page& p : pages) {
    if (p.popup == popup) return p;
  }
  return pages[0];
}

// Compares addresses, not contents: the argument must be an element of pages itself. A copy would
// lead back to the upper-case page.
const Page& next_page(const Page& p) {
  return &p == &pages[0] ? pages[1] : &p == &pages[1] ? pages[2] : pages[0];
}

// Labels for control keys in landscape. Every code not listed gets the ENTER label, so characters
// and backspace must be handled before calling this.
const uint8_t* key_text(char code) {
  const bool zh = local_memory.words[4051] == 1;
  switch (code) {
    case key_clr: return gbk_text(zh ? "清空" : "Clr");
    case key_alt: return gbk_text(zh ? "切换" : "ALT");
    case key_esc: return gbk_text(zh ? "取消" : "Esc");
    default: return gbk_text(zh ? "输入" : "ENTER");
  }
}

// Draws one key of the turned layout; mode 1 is the pressed look, any other value the normal face.
// Faces use the grid position directly, while labels are placed around the centre that
// keypad_turned_point returns and are drawn with a different owner.
void portrait_key_draw(const Page& page, int32_t key, int32_t mode) {
  if (key < 0 || key >= portrait_columns * portrait_rows) return;
  // Index 30 becomes 23, for example, so either half redraws the whole CLR key.
  if (key >= portrait_tall_first + portrait_columns && key <= portrait_tall_last + portrait_columns) {
    key -= portrait_columns;  // the lower half of a tall key
  }
  const char code = page.portrait_keys[key];
  const bool tall = key >= portrait_tall_first && key <= portrait_tall_last;
  const int32_t x = portrait_x0 + portrait_cell_w * (key % portrait_columns);
  const int32_t y = portrait_y0 + portrait_cell_h * (key / portrait_columns);
  const int32_t h = tall ? 2 * portrait_cell_h : portrait_cell_h;
  if (mode == 1) {
    lcd_fill_rect(x + 1, y + 1, x + portrait_cell_w, y + h, colour_dark_cyan, owner);
  } else {
    keypad_key_face_draw(x, y, portrait_cell_w, h);
    // ENTER sits in the lower left corner of the grid, so the outer frame is drawn again after its
    // face.
    if (key == portrait_tall_first) lcd_draw_rect(14, 16, 393, 257, colour_black, owner);
  }
  int32_t u = 0, v = 0;
  keypad_turned_point(x + portrait_cell_w / 2, y + h / 2, &u, &v);
  const int32_t turned = lcd_owner_background;
  const bool zh = local_memory.words[4051] == 1;
  const char* text = nullptr;
  switch (code) {
    case key_clr: text = zh ? "清空" : "Clr"; break;
    case key_alt: text = zh ? "切换" : "ALT"; break;
    case key_esc: text = zh ? "取消" : "ESC"; break;
    case key_enter: text = zh ? "输入" : "ENTER"; break;
    case key_bs:
      // Fourteen lines from a vertical edge to one point fill the arrow head; the rectangle after
      // them is the shaft.
      for (int32_t i = 0; i <= 13; ++i) {
        lcd_move_to(u - 8, v - 7 + i);
        lcd_line_to(u - 20, v, lcd_style_solid, 1, colour_red, turned);
      }
      lcd_fill_rect(u - 7, v - 2, u + 13, v + 2, colour_red, turned);
      return;
    default:
      if (page.big_letters) {
        lcd_draw_big_text(u + 8, v - 16, mode == 1 ? colour_cyan : colour_black, 0, 32, &code, 1, turned, 0, 0);
      } else {
        const uint8_t letter[2] = {uint8_t(code), 0};
        lcd_draw_text(u - 4, v - 16, 1, 2, colour_black, letter, turned);
      }
      return;
  }
  const uint8_t* label = gbk_text(text);
  // 8 pixels per byte centres both languages: ENTER is 40 pixels wide and starts 20 left of the
  // centre, two Chinese characters in GBK are four bytes and start 16 left.
  const int32_t width = 8 * int32_t(std::strlen(reinterpret_cast<const char*>(label)));
  lcd_draw_text(u - width / 2, v - 16, 1, 2, colour_red, label, turned);
}

// Draws one landscape key, or hands over to portrait_key_draw when the panel is turned. The
// pressed look and the face share the label code below, so a label is drawn again after either
// background.
void key_draw(const Page& page, int32_t key, int32_t mode) {
  if (portrait_mode == 1) {
    portrait_key_draw(page, key, mode);
    return;
  }
  if (key < 0 || key >= columns * rows) return;  // 32 and above: nothing
  const char code = page.keys[key];
  // Cell 31 is the right half of ENTER; both halves draw from cell 30, x 343, at double width.
  if (code == key_enter) key = 30;
  const int32_t x = x0 + cell_w * (key % columns), y = y0 + cell_h * (key / columns);
  const int32_t w = code == key_enter ? enter_w : cell_w;
  if (mode == 1) {
    lcd_fill_rect(x + 1, y + 1, x + (code == key_enter ? 106 : 53), y + 42, colour_dark_cyan, owner);
  } else {
    keypad_key_face_draw(x, y, w, cell_h);
    if (code == key_enter) lcd_draw_rect(18, 85, 451, 258, colour_black, owner);
  }
  // Reversed against the zh flags elsewhere: here 0 means Chinese. It only selects the x that
  // centres the label.
  const int zh = local_memory.words[4051] == 1 ? 0 : 1;
  switch (code) {
    case key_bs:
      for (int32_t i = 0; i <= 13; ++i) {
        lcd_move_to(417, 101 + i);
        lcd_line_to(402, 108, lcd_style_solid, 1, colour_red, owner);
      }
      lcd_fill_rect(407, 107, 446, 109, colour_red, owner);
      break;
    case key_clr: lcd_draw_text(zh == 0 ? 408 : 411, 136, 1, 2, colour_red, key_text(code), owner); break;
    case key_alt: lcd_draw_text(zh == 0 ? 354 : 357, 179, 1, 2, colour_red, key_text(code), owner); break;
    case key_esc: lcd_draw_text(zh == 0 ? 408 : 411, 179, 1, 2, colour_red, key_text(code), owner); break;
    case key_enter: lcd_draw_text(zh == 0 ? 380 : 373, 222, 1, 2, colour_red, key_text(code), owner); break;
    default:
      if (page.big_letters) {
        lcd_draw_big_text(x + 35, y + 7, mode == 1 ? colour_cyan : colour_black, 0, 32, &code, 1, owner, 0, 0);
      } else {
        const uint8_t text[2] = {uint8_t(code), 0};
        lcd_draw_text(x + 23, y + 2, 1, 2, colour_black, text, owner);
      }
      break;
  }
}

// Draws the whole page from back to front: the frame fills the background, so it must come before
// the keys and the limits.
void page_draw(const Page& page) {
  keyboard_frame_draw(10, 10, 450, 252);
  // 35 covers the portrait grid; in landscape key_draw ignores 32 to 34.
  for (int32_t k = 0; k < 35; ++k) key_draw(page, k, 0);
  const bool portrait = portrait_mode == 1;
  const int32_t limit_owner = portrait ? lcd_owner_portrait_keypad : owner;
  // draw_number_value takes its number from the global number_value, so it has to be set before
  // each call.
  number_value = keypad_max;
  draw_number_value(portrait ? 120 : 192, portrait ? 20 : 12, colour_red, 0, 0, limit_owner, 16, number_pad_none, 0,
                    0, 0);
  number_value = keypad_min;
  draw_number_value(portrait ? 230 : 380, portrait ? 20 : 12, colour_red, 0, 0, limit_owner, 16, number_pad_none, 0,
                    0, 0);
}

// The key under touch_point, or -1 outside the keys. In portrait the point is mirrored
// first (and kept so).
int32_t touched_key() {
  if (portrait_mode == 1) {
    // Turns the point by 180 degrees in place. A second call for the same touch would turn it
    // back, so call this once per touch.
    touch_point = {int32_t(lcd_columns) - touch_point.x, int32_t(lcd_rows) - touch_point.y};
    const int32_t x = touch_point.x, y = touch_point.y;
    // The strict limits keep the index in 0..34: x at most 392 gives column 6, y at most 256 gives
    // row 4.
    if (!(x > portrait_x0 && x < 393 && y > portrait_y0 && y < 257)) return -1;
    return portrait_columns * ((y - portrait_y0) / portrait_cell_h) + (x - portrait_x0) / portrait_cell_w;
  }
  const int32_t x = touch_point.x, y = touch_point.y;
  // x at most 451 gives column 7 and y at most 256 gives row 3, so the index stays within 0..31.
  if (!(x > 20 && x < 452 && y > 85 && y < 257)) return -1;
  return columns * ((y - 85) / cell_h) + (x - 20) / cell_w;
}

// The upper limit of the entry doubles as its character count. Clamping it to the size of
// keypad_text is what keeps typing and the zero fill inside that buffer.
int32_t char_limit() {
  return keypad_max < 0 ? 0 : keypad_max > double(keypad_text_size) ? int32_t(keypad_text_size) : int32_t(keypad_max);
}

// ENTER with text: the typed text, zero-filled to the character count, into the part's
// entry text (pairs swapped for a part that stores its words so), then written.
void text_commit() {
  keypad_state = 0;
  const int32_t limit = char_limit();
  // Also wipes characters that backspace left behind, since that key only lowers the count.
  if (keypad_count < limit) std::memset(keypad_text + keypad_count, 0, size_t(limit - keypad_count));
  if (keypad_id < page_max_parts) {
    PartEntry& p = part_table[keypad_id];
    // Rounded up to whole pairs, 7 becomes 8, because the swap below works on two bytes at a time.
    const int32_t n = (limit + 1) / 2 * 2;
    for (int32_t i = 0; i < n && i < part_text_bytes; ++i) {
      // With a limit of 4, "ABC" is stored as A B C 0, or swapped as B A 0 C.
      const int32_t from = p.cfg_byte[16] == 1 ? (i % 2 == 0 ? i + 1 : i - 1) : i;
      p.ascii_entry[i] = from < keypad_text_size ? keypad_text[from] : 0;
    }
  }
  keypad_close(true);
  ascii_entry_write(keypad_id);
}

}  // namespace

// The arguments are ignored; position and size are fixed in the body for each orientation.
void keyboard_frame_draw(int32_t /*x*/, int32_t /*y*/, int32_t /*w*/, int32_t /*h*/) {
  lcd_fill_rect(10, 10, 460, 262, 0xC0C000, owner);
  if (portrait_mode == 1) {
    lcd_fill_rect(400, 15, 440, 260, colour_black, owner);
    lcd_draw_rect(399, 14, 441, 261, colour_white, owner);
    lcd_draw_text(20, 20, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MAX:"), lcd_owner_background);
    lcd_draw_text(150, 20, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MIN:"), lcd_owner_background);
    lcd_draw_shaded_frame(10, 10, 450, 252, 8, 8, 0xF0F000, owner);
    return;
  }
  lcd_fill_rect(20, 29, 450, 78, colour_black, owner);
  lcd_draw_rect(19, 28, 452, 80, colour_white, owner);
  lcd_draw_text(70, 11, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MAX:"), owner);
  lcd_draw_text(265, 11, 1, 1, colour_yellow, reinterpret_cast<const uint8_t*>("MIN:"), owner);
  lcd_draw_shaded_frame(10, 10, 450, 252, 8, 8, 0xF0F000, owner);
}

void keyboard_upper_draw() { page_draw(pages[0]); }
void keyboard_lower_draw() { page_draw(pages[1]); }
void keyboard_symbol_draw() { page_draw(pages[2]); }
void keyboard_upper_key_draw(int32_t key, int32_t mode) { key_draw(pages[0], key, mode); }
void keyboard_lower_key_draw(int32_t key, int32_t mode) { key_draw(pages[1], key, mode); }
void keyboard_symbol_key_draw(int32_t key, int32_t mode) { key_draw(pages[2], key, mode); }

// Fills the shared entry line record and raises the page's key request instead of drawing. Long
// text shows its end: with 30 characters typed, landscape starts at the seventh. A text_present
// other than 1 selects the blue box that marks an empty entry.
void ascii_entry_line_update(int32_t text_present) {
  KeypadEntryLine& e = keypad_entry_line;
  const int32_t count = keypad_count < 0 ? 0 : keypad_count > keypad_text_size ? int32_t(keypad_text_size) : keypad_count;
  const bool portrait = portrait_mode == 1;
  const int32_t visible = portrait ? portrait_visible_chars : visible_chars;
  const int32_t start = count > visible ? count - visible : 0;
  const int32_t shown = count < visible ? count : visible;
  e.x = portrait ? 235 : 425;
  e.y = portrait ? 42 : 39;
  e.text_colour = colour_white;
  e.box_colour = text_present == 1 ? colour_black : colour_blue;
  e.owner = portrait ? lcd_owner_background : lcd_owner_overlay;
  e.glyph_background = 0;
  std::memcpy(e.text, keypad_text + start, size_t(shown));
  e.length = uint8_t(shown);
  // After ALT popup_kind already names the new page, so the request goes to that page.
  sys_requests[page_of(popup_kind).pressed_request] = 1;
}

// Works from the record it is given, not from the live keypad text. The box is filled first, which
// erases the previous text.
void ascii_entry_line_draw(const KeypadEntryLine& line) {
  if (portrait_mode == 1) {
    lcd_fill_rect(16, 39, 260, 78, line.box_colour, line.owner);
  } else {
    lcd_fill_rect(20, 29, 450, 78, line.box_colour, line.owner);
  }
  uint8_t text[keypad_text_size + 1];
  const int32_t n = line.length > keypad_text_size ? int32_t(keypad_text_size) : int32_t(line.length);
  std::memcpy(text, line.text, size_t(n));
  text[n] = 0;
  // Right-aligned: line.x is where the text ends, and each character moves its start 16 pixels
  // left.
  lcd_draw_text(line.x - 16 * n, line.y, 2, 2, line.text_colour, text, line.owner);
}

void ascii_keyboard_touch() {
  const int32_t key = touched_key();
  if (key < 0) return;
  buzzer_beep();  // the keyboard clicks even with the key sound off
  keypad_key = uint8_t(key);
  // touch_poll turns this 1 into 2 when the finger lifts. ESC, ALT and a committed ENTER set it
  // back to 0, so no key release follows for a page that is gone.
  keypad_state = 1;
  const Page& page = page_of(popup_kind);
  const char code = portrait_mode == 1 ? page.portrait_keys[key] : page.keys[key];
  switch (code) {
    case key_enter:
      // ENTER on an empty entry writes nothing and keeps the keyboard open; only the blue line is
      // requested.
      if (keypad_count == 0) {
        ascii_entry_line_update(0);
      } else {
        text_commit();
      }
      return;
    case key_esc:
      keypad_state = 0;
      keypad_close(false);
      return;
    case key_clr:
      keypad_count = 0;
      std::memset(keypad_text, 0, sizeof keypad_text);
      break;
    case key_bs:
      // The byte itself stays in keypad_text; the count alone decides what is shown.
      if (keypad_count > 0) --keypad_count;
      break;
    case key_alt: {
      keypad_state = 0;
      const Page& next = next_page(page);
      // Must change before the update at the end, which looks up the page through popup_kind. The
      // typed text is kept across pages.
      popup_kind = next.popup;
      sys_requests[next.draw_request] = 1;
      break;
    }
    default:
      // At the limit the key still clicks and shows as pressed, but its character is dropped.
      if (keypad_count < char_limit()) keypad_text[keypad_count++] = uint8_t(code);
      break;
  }
  ascii_entry_line_update(keypad_count != 0 ? 1 : 0);
}
