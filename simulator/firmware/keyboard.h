// The ASCII keyboard of the ASCII entry parts: three pages (upper-case letters, lower-case
// letters, digits and symbols) switched by ALT, an entry line with the end of the typed
// text, and BS, CLR, ESC and ENTER. It shares the keypad state of keypad.h: keypad_id is
// the part, keypad_max its character count, keypad_text and keypad_count the text.
//
// Landscape: 8 x 4 cells of 54 x 43 from (19, 86); indices 30 and 31 are one ENTER key.
//   upper  A B C D E F G BS / H I J K L M N CLR / O P Q R S T ALT ESC / U V W X Y Z ENTER
//   lower  the same in lower case
//   symbol 1 2 3 4 5 6 7 BS / 8 9 0 # $ % & CLR / * - ! ( / . ALT ESC / ? ) < > ; : ENTER
// Portrait: 7 x 5 cells of 54 x 48 from (15, 17), the keys ENTER, ESC, CLR and BS two rows
// high.
//
// Requests (system-screen task): 40, 20, 41 draw the upper, lower and symbol page; 42, 21,
// 44 their pressed key (while keypad_state is 1) and the entry line; 43, 22, 45 the key
// released.
#pragma once
#include <cstdint>

#include "simulator/firmware/keypad.h"

enum : uint8_t {
  popup_upper_keyboard = 5,
  popup_symbol_keyboard = 6,
  popup_lower_keyboard = 12,
};

// The touch routine of all three pages.
void ascii_keyboard_touch();
// Fills keypad_entry_line with the last 24 typed characters (13 in portrait), on black
// when text_present is 1, else on blue, and raises the page's pressed-key request.
void ascii_entry_line_update(int32_t text_present);
void ascii_entry_line_draw(const KeypadEntryLine& line);

void keyboard_frame_draw(int32_t x, int32_t y, int32_t w, int32_t h);
void keyboard_upper_draw();
void keyboard_lower_draw();
void keyboard_symbol_draw();
// mode 0 normal, 1 pressed.
void keyboard_upper_key_draw(int32_t key, int32_t mode);
void keyboard_lower_key_draw(int32_t key, int32_t mode);
void keyboard_symbol_key_draw(int32_t key, int32_t mode);
