// The ASCII keyboard: its pages and keys, the entry line, and the text ENTER writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keyboard.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"

namespace {

// The keys of the three pages by index; B BS, C CLR, L ALT, E ESC, N ENTER.
const char upper_keys[] = "ABCDEFG\x01HIJKLMN\x02OPQRST\x03\x04UVWXYZ\x05\x05";
// Eight keys to a row, four rows. ENTER fills the last two cells, and a search for its code finds
// the first of them, index 30.
const char lower_keys[] = "abcdefg\x01hijklmn\x02opqrst\x03\x04uvwxyz\x05\x05";
// The literal is split after \x01 because a hexadecimal escape takes in every hex digit that
// follows, and 890 would become part of it.
const char symbol_keys[] = "1234567\x01" "890#$%&\x02*-!(/.\x03\x04?)<>;:\x05\x05";
enum : char { bs = 1, clr = 2, alt = 3, esc = 4, enter = 5 };

// Drives the keyboard through its global state: open() makes the part and touches it, key() turns
// a label into a touch point, and typed() and shown() read back the whole text and the part of it
// on the entry line.
class Keyboard : public PartTableTest {
 protected:
  // An ASCII entry of `chars` characters on LW3001 as part 0, its keyboard open.
  static PartEntry& open(uint8_t chars, uint8_t link = 0) {
    PartEntry& p = add_part(0, part_kind_ascii_entry, 20, 20, 200, 40, 1);
    p.visible = 1;
    p.cfg_byte[15] = chars;
    // All slots are unlinked first, so the write slot set next is the only one with an address.
    for (int k = 0; k < part_slot_count; ++k) p.slot_link[k] = part_no_link;
    p.slot_link[part_slot_write] = link;
    // Link 0 writes to the local word W3001, another link to D200 of that link.
    p.slot_letter[part_slot_write] = link == 0 ? 'W' : 'D';
    p.slot_address[part_slot_write] = link == 0 ? 3001 : 200;
    system_params.key_sound_off = 1;
    part_action_dispatch(0);
    return p;
  }
  // A touch on the key of `code` of the open page.
  static void key(char code) {
    // The table follows the page that is open now, so a code must exist on that page; strchr would
    // return null for any other.
    const char* keys = popup_kind == popup_lower_keyboard  ? lower_keys
                       : popup_kind == popup_symbol_keyboard ? symbol_keys
                                                             : upper_keys;
    const int i = int(std::strchr(keys, code) - keys);
    // Aims at the middle of a cell of 54 x 43 with the grid's corner at (19, 86): B, index 1,
    // gives (100, 107), and ENTER, index 30, gives (370, 236).
    touch_point = {19 + 54 * (i % 8) + 27, 86 + 43 * (i / 8) + 21};
    // No release is simulated between keys, so the state left by the previous key is cleared by
    // hand.
    keypad_state = 0;
    popup_touch();
  }
  // `text` as typed so far, without its keys.
  static void preset(const std::string& text) {
    // The entry line is not updated here; it shows the preset text only after the next key. The
    // text must fit the buffer, as nothing checks its length.
    std::memcpy(keypad_text, text.data(), text.size());
    keypad_count = int32_t(text.size());
  }
  static std::string typed() { return std::string(reinterpret_cast<const char*>(keypad_text), size_t(keypad_count)); }
  static std::string shown() {
    return std::string(reinterpret_cast<const char*>(keypad_entry_line.text), keypad_entry_line.length);
  }
};

TEST_F(Keyboard, OpensOnTheUpperPageAndWritesTheText) {
  // A request left pending beforehand shows that opening the keyboard clears it.
  sys_requests[sys_request_refresh_screen] = 1;
  open(4);
  EXPECT_EQ(popup_kind, popup_upper_keyboard);
  EXPECT_EQ(sys_requests[sys_request_upper_keyboard], 1);
  EXPECT_EQ(sys_requests[sys_request_refresh_screen], 0);
  EXPECT_EQ(keypad_max, 4);
  EXPECT_EQ(keypad_count, 0);
  buzzer_beep_count = 0;
  key('A');
  key('B');
  EXPECT_EQ(buzzer_beep_count, 2u) << "the keyboard clicks even with the key sound off";
  EXPECT_EQ(sys_requests[sys_request_upper_key], 1);
  EXPECT_EQ(shown(), "AB");
  EXPECT_EQ(keypad_entry_line.box_colour, 0u);
  touch_point = {20, 100};  // on the edge: outside the keys
  popup_touch();
  EXPECT_EQ(buzzer_beep_count, 2u) << "no click outside the keys";
  // A marker in the second word, so that the zero found there later must have been written by
  // ENTER.
  local_memory.words[3002] = 0x7777;
  key(enter);
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
  // The first character goes into the low byte: A is 0x41 and B is 0x42, hence 0x4241.
  EXPECT_EQ(local_memory.words[3001], 0x4241);
  EXPECT_EQ(local_memory.words[3002], 0) << "zeros up to the character count";
}

TEST_F(Keyboard, KeysWithinTheCharacterCount) {
  open(8);
  preset("ABCDEFG");
  key('H');
  key('I');
  EXPECT_EQ(typed(), "ABCDEFGH") << "the ninth character is not taken";
  EXPECT_EQ(sys_requests[sys_request_upper_key], 1) << "the entry line is drawn again";
  key(bs);
  EXPECT_EQ(typed(), "ABCDEFG");
  key(clr);
  EXPECT_EQ(typed(), "");
  // Backspace on an empty text must leave the count at 0 and not take it below.
  key(bs);
  EXPECT_EQ(typed(), "");
  // Cleared so that the request seen below can only come from ENTER.
  std::memset(sys_requests, 0, sizeof sys_requests);
  key(enter);
  EXPECT_EQ(popup_kind, popup_upper_keyboard) << "nothing typed: the keyboard stays";
  // Colours carry blue in the high byte, so 0xFF0000 is blue and not red.
  EXPECT_EQ(keypad_entry_line.box_colour, 0xFF0000u) << "on blue";
  EXPECT_EQ(sys_requests[sys_request_upper_key], 1);
  key(esc);
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(local_memory.words[3001], 0) << "ESC writes nothing";
}

// Each ALT must lead to the next page and leave the text alone, so it grows from Q to Qq, Qq% and
// Qq%Z. The last step is back on the upper page, which closes the circle.
TEST_F(Keyboard, AltCyclesThePagesKeepingTheText) {
  open(10);
  key('Q');
  struct Step {
    uint8_t popup, request;
    char key;
  } steps[] = {{popup_lower_keyboard, sys_request_lower_keyboard, 'q'},
               {popup_symbol_keyboard, sys_request_symbol_keyboard, '%'},
               {popup_upper_keyboard, sys_request_upper_keyboard, 'Z'}};
  std::string text = "Q";
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    key(alt);
    EXPECT_EQ(popup_kind, s.popup);
    EXPECT_EQ(sys_requests[s.request], 1);
    EXPECT_EQ(keypad_state, 0) << "the page is drawn whole";
    key(s.key);
    text += s.key;
    EXPECT_EQ(typed(), text);
  }
}

TEST_F(Keyboard, LongTextsShowTheirEndAndFillTheCount) {
  open(40);
  const std::string start = "ABCDEFGHIJKLMNOPQRSTUVWXYZABC";
  // 29 characters are preset and D makes 30, so the first 6 drop out of a line that shows 24.
  preset(start);
  key('D');
  EXPECT_EQ(keypad_count, 30);
  EXPECT_EQ(shown(), (start + "D").substr(6)) << "the last 24";
  // Marks 21 words: the 20 that 40 characters take, and one beyond them that has to survive.
  for (int w = 0; w < 21; ++w) local_memory.words[3001 + w] = 0x7777;
  key(enter);
  const std::string text = start + "D";
  // 30 characters fill 15 words, the earlier character of each pair in the low byte; the remaining
  // 5 words of the entry are zeroed.
  for (int w = 0; w < 15; ++w) {
    EXPECT_EQ(local_memory.words[3001 + w], uint16_t(uint8_t(text[2 * w]) | uint8_t(text[2 * w + 1]) << 8)) << w;
  }
  for (int w = 15; w < 20; ++w) EXPECT_EQ(local_memory.words[3001 + w], 0) << w;
  EXPECT_EQ(local_memory.words[3021], 0x7777) << "nothing past the 40 characters";
}

TEST_F(Keyboard, SwappedBytesAndTheLinkRequest) {
  PartEntry& p = open(5, link_com1);
  // Set only after the keyboard is open, and still effective because the bytes are arranged when
  // ENTER writes.
  p.cfg_byte[16] = 1;
  preset("ABCD");
  key('E');
  com1_write_count = 0;
  key(enter);
  ASSERT_EQ(com1_write_count, 1);
  const WriteRequest& w = com1_write_queue[0];
  EXPECT_EQ(w.address, 200u);
  EXPECT_EQ(w.count, 3) << "5 characters take 3 words";
  // The odd fifth character shares its word with a zero, and swapping puts the zero first. The
  // expected string is therefore given with its length, as it contains a zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.bytes), 6), std::string("BADC\0E", 6));
  com1_write_count = 0;
}

// In portrait the point is mirrored onto a 7 x 5 grid whose keys act as their labels:
// every key of the lower-case page, a key of each row of the other pages; ENTER, ESC,
// CLR and BS are two rows high.
TEST_F(Keyboard, PortraitKeysActAsTheirLabels) {
  // A press that the keyboard mirrors (480 - x, 320 - y) onto the cell of index i.
  auto press = [](int i) {
    // Index 0 has its centre at (42, 41) on the mirrored grid, so the touch is made at (438, 279).
    touch_point = {480 - (15 + 54 * (i % 7) + 27), 320 - (17 + 48 * (i / 7) + 24)};
    keypad_state = 0;
    popup_touch();
  };
  open(40);
  portrait_mode = 1;
  // The page is set directly, without going through ALT, so the letters are tested independently
  // of the page change.
  popup_kind = popup_lower_keyboard;
  // Seven keys to a row. The two-row keys stand in both of the last rows: ENTER at 21 and 28, ESC
  // at 22 and 29, CLR at 23 and 30, BS at 24 and 31.
  const char lower[] = "yvspkfazwtqlgb\x03xurmhc\x05\x04\x02\x01nid\x05\x04\x02\x01oje";
  std::string expected;
  for (int i = 0; i < 35; ++i) {
    // Codes below the space are the function keys; pressing them here would erase the text, change
    // the page or close the keyboard.
    if (lower[i] >= ' ') {
      press(i);
      expected += lower[i];
    }
  }
  EXPECT_EQ(typed(), expected);
  EXPECT_EQ(shown(), expected.substr(expected.size() - 13)) << "the last 13 characters in portrait";
  EXPECT_EQ(keypad_entry_line.x, 235);
  EXPECT_EQ(keypad_entry_line.owner, 0);
  press(31);  // the lower half of BS
  EXPECT_EQ(typed(), expected.substr(0, expected.size() - 1));
  press(23);  // CLR
  EXPECT_EQ(typed(), "");
  press(14);  // ALT
  EXPECT_EQ(popup_kind, popup_symbol_keyboard);

  struct Key {
    uint8_t page;
    int index;
    char label;
  } keys[] = {
      {popup_symbol_keyboard, 0, '>'}, {popup_symbol_keyboard, 15, ';'}, {popup_symbol_keyboard, 26, '9'},
      {popup_symbol_keyboard, 34, '5'}, {popup_upper_keyboard, 6, 'A'},   {popup_upper_keyboard, 32, 'O'},
  };
  for (const Key& k : keys) {
    popup_kind = k.page;
    press(k.index);
    expected = std::string(1, k.label);
    // The text keeps growing over the pages, so only its last character is compared.
    EXPECT_EQ(typed().substr(typed().size() - 1), expected) << k.index;
  }
  press(28);  // the lower half of ENTER
  EXPECT_EQ(popup_kind, 0);
  // The first two labels typed since CLR are > (0x3E) in the low byte and ; (0x3B) in the high
  // byte.
  EXPECT_EQ(local_memory.words[3001], 0x3B3E) << "> ; written";
  portrait_mode = 0;
}

}  // namespace
