// The numeric keypads: the number parser, the limits, the password levels, the keys of
// the part and system keypads and what ENTER and ESC write, and the keypad as a booted
// project draws it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simulator/firmware/boot.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/keypad.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_refresh.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/tests/png_support.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "simulator/firmware/touch_actions.h"
#include "simulator/firmware/ui_task.h"

namespace {

TEST(KeypadNumbers, ParseByBase) {
  struct Row {
    const char* text;
    int32_t base;
    int32_t status;
    double value;
  };
  const Row rows[] = {
      {"12.5", keypad_base_decimal, 0, 12.5},   {"1.2.3", keypad_base_decimal, -3, -3},
      {"A1", keypad_base_decimal, -2, -2},      {"1A", keypad_base_decimal, -4, -4},
      {"1A", keypad_base_hex, 0, 26},           {"FFFF", keypad_base_hex, 0, 65535},
      {"1:", keypad_base_hex, -4, -4},          {"-7", keypad_base_octal, 0, -7},
      {"8", keypad_base_octal, -2, -2},         {"5.", keypad_base_decimal, 0, 5},
      {"-0.25", keypad_base_decimal, 0, -0.25}, {"-", keypad_base_decimal, -2, -2},
      {"-.", keypad_base_decimal, -2, -2},      {".", keypad_base_decimal, -2, -2},
      {"", keypad_base_decimal, -2, -2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " base " + std::to_string(r.base));
    int32_t status = 0;
    const double v =
        keypad_parse_number(reinterpret_cast<const uint8_t*>(r.text), int32_t(std::strlen(r.text)), &status, r.base);
    EXPECT_EQ(status, r.status);
    EXPECT_DOUBLE_EQ(v, r.value);
  }
  int32_t status = 0;
  EXPECT_EQ(keypad_parse_number(nullptr, 3, &status, 0), -1);
  EXPECT_EQ(status, -1);
}

class KeypadTest : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    system_params.key_sound_off = 1;  // the click holds the caller for its time
  }
  // A numeric entry of LW3000 as part 0: type, decimals, own limits low .. high.
  static PartEntry& entry(uint8_t type, uint8_t decimals, int32_t low, int32_t high) {
    PartEntry& p = add_part(0, part_kind_numeric_entry, 200, 200, 160, 50, 1);
    p.cfg_byte[0] = type;
    p.cfg_byte[16] = decimals;
    p.cfg_byte[8] = 1;  // shows what it writes
    p.cfg_byte[20] = 1;
    p.visible = 1;
    p.cfg_int[5] = low;
    p.cfg_int[6] = high;
    for (int k = 0; k < part_slot_count; ++k) p.slot_link[k] = part_no_link;
    p.slot_link[part_slot_write] = 0;
    p.slot_letter[part_slot_write] = 'W';
    p.slot_address[part_slot_write] = 3000;
    return p;
  }
  // A touch on the key of `code` of the decimal keypad ("12345b67890cz.-enn", b BS, c
  // CLR, z 00, e ESC, n ENTER), handed to the touch routine of the open keypad.
  static void key(char code, const char* keys = "12345b67890cz.-enn", int columns = 6, int width = 60) {
    const int i = int(std::strchr(keys, code) - keys);
    touch_point = {55 + width * (i % columns) + width / 2, 81 + 58 * (i / columns) + 29};
    keypad_state = 0;
    popup_touch();
  }
  static void type(const char* text) {
    for (const char* c = text; *c != 0; ++c) key(*c);
  }
  static std::string typed() { return std::string(reinterpret_cast<const char*>(keypad_text), size_t(keypad_count)); }
  static std::string shown() {
    return std::string(reinterpret_cast<const char*>(keypad_entry_line.text), keypad_entry_line.length);
  }
};

TEST_F(KeypadTest, LimitsOfTheDataTypes) {
  struct Row {
    const char* name;
    uint8_t mode;
    double low, high;
    uint8_t decimals, type;
    double min, max;
  };
  const Row rows[] = {
      {"u16 full range, 1 decimal", 0, 0, 0, 1, data_type_u16, 0, 6553.5},
      {"s16 full range, 1 decimal", 0, 0, 0, 1, data_type_s16, -3276.8, 3276.7},
      {"u32 full range", 0, 0, 0, 0, data_type_u32, 0, 4294967295.0},
      {"s32 full range", 0, 0, 0, 0, data_type_s32, -2147483648.0, 2147483647.0},
      {"own limits put in order", 1, 100, 50, 0, data_type_u16, 50, 100},
      {"own limits kept within u16", 1, -5, 70000, 0, data_type_u16, 0, 65535},
      {"own limits kept within s16", 1, -40000, 40000, 0, data_type_s16, -32768, 32767},
      {"floats are not divided", 1, 0, 1000, 2, data_type_float, 0, 1000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    keypad_set_limits(r.mode, r.low, r.high, r.decimals, r.type, 99);
    EXPECT_DOUBLE_EQ(keypad_min, r.min);
    EXPECT_DOUBLE_EQ(keypad_max, r.max);
  }
  keypad_set_limits(7, 1, 2, 0, 0, 99);
  EXPECT_DOUBLE_EQ(keypad_max, 1000) << "another mode keeps the limits";

  // The part's limit of 10000 at 2 decimals accepts up to 100.00.
  entry(data_type_u16, 2, 0, 10000);
  numeric_entry_action(0);
  EXPECT_DOUBLE_EQ(keypad_max, 100.0);
  EXPECT_DOUBLE_EQ(keypad_min, 0.0);
}

TEST_F(KeypadTest, PasswordLevels) {
  for (int n = 0; n < 8; ++n) system_params.level_passwords[n] = 1000 + n;
  system_params.level_passwords[5] = 4321;
  EXPECT_EQ(password_level_of(1000), 1);
  EXPECT_EQ(password_level_of(1007), 8);
  EXPECT_EQ(password_level_of(4321), 6);
  EXPECT_EQ(password_level_of(1005), 0);
  std::memcpy(admin_password.marker, "APSW", 4);
  admin_password.password = 4321;
  admin_password.flag_495 = 1;
  EXPECT_EQ(password_level_of(4321), 6) << "one flag is not enough";
  admin_password.flag_497 = 1;
  EXPECT_EQ(password_level_of(4321), 8) << "the administrator password wins over an equal level password";
}

// A touch on the entry opens the decimal keypad; its keys edit the text within eleven
// characters and ask for the pressed key and the entry line.
TEST_F(KeypadTest, KeysEditTheText) {
  entry(data_type_u16, 2, 0, 10000);
  sys_requests[sys_request_refresh_screen] = 1;
  part_action_dispatch(0);
  ASSERT_EQ(popup_kind, popup_decimal_keypad);
  EXPECT_EQ(sys_requests[sys_request_decimal_keypad], 1);
  EXPECT_EQ(sys_requests[sys_request_refresh_screen], 0) << "every request cleared";
  EXPECT_EQ(keypad_id, 0);

  type("123456789012");
  EXPECT_EQ(typed(), "12345678901") << "eleven characters at most";
  EXPECT_EQ(sys_requests[sys_request_decimal_key], 1);
  EXPECT_EQ(shown(), "12345678901");
  EXPECT_EQ(keypad_entry_line.box_colour, 0u);
  EXPECT_EQ(keypad_entry_line.text_colour, 0xFFFFFFu);
  key('b');
  EXPECT_EQ(typed(), "1234567890");
  key('z');
  EXPECT_EQ(typed(), "1234567890") << "00 needs two places";
  key('b');
  key('z');
  EXPECT_EQ(typed(), "12345678900");
  key('c');
  EXPECT_EQ(typed(), "");
  key('b');
  EXPECT_EQ(typed(), "") << "BS on nothing";
  type("-1.5");
  EXPECT_EQ(typed(), "-1.5");
  EXPECT_EQ(keypad_key, 4) << "the key of 5";

  const std::string before = typed();
  touch_point = {55, 100};  // on the edge: outside the keys
  keypad_state = 0;
  popup_touch();
  EXPECT_EQ(keypad_state, 0) << "no key taken";
  EXPECT_EQ(typed(), before);
}

TEST_F(KeypadTest, PasswordEntryShowsStars) {
  entry(data_type_u16, 0, 0, 10000).cfg_byte[22] = 1;
  numeric_entry_action(0);
  type("42");
  EXPECT_EQ(shown(), "**");
  key('n');
  EXPECT_EQ(local_memory.words[3000], 42) << "the typed value is written";
}

// ENTER: a value within the limits is written and closes the keypad; anything else is
// shown refused and keeps it open with its text; ESC writes nothing.
TEST_F(KeypadTest, EnterWritesOrRefuses) {
  struct Row {
    const char* name;
    const char* text;
    int32_t gain;  // with scaling on; 0: scaling off
    bool written;
    uint16_t word;
  };
  const Row rows[] = {
      {"two decimals", "12.34", 0, true, 1234},
      {"gain 2", "12.34", 2, true, 617},
      {"the maximum", "100", 0, true, 10000},
      {"above the maximum", "150", 0, false, 0},
      {"nothing typed", "", 0, false, 0},
      {"a lone minus", "-", 0, false, 0},
      {"minus and point", "-.", 0, false, 0},
      {"a lone point", ".", 0, false, 0},
      {"two points", "1.2.3", 0, false, 0},
      {"gain 0", "12", -1, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    runtime_tables_reset();
    system_params.key_sound_off = 1;
    PartEntry& p = entry(data_type_u16, 2, 0, 10000);
    if (r.gain != 0) {
      p.cfg_byte[19] = 1;
      p.cfg_int[9] = r.gain < 0 ? 0 : r.gain;
    }
    local_memory.words[3000] = 7;
    numeric_entry_action(0);
    type(r.text);
    std::memset(sys_requests, 0, sizeof sys_requests);
    key('n');
    if (r.written) {
      EXPECT_EQ(popup_kind, 0);
      EXPECT_EQ(local_memory.words[3000], r.word);
      EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
      EXPECT_EQ(sys_requests[sys_request_redraw_window], 0);
      EXPECT_EQ(part_table[0].value[2], r.word) << "the entry shows what was written at once";
    } else {
      EXPECT_EQ(popup_kind, popup_decimal_keypad);
      EXPECT_EQ(local_memory.words[3000], 7);
      EXPECT_EQ(keypad_entry_line.box_colour, 0x0000FFu) << "red";
      EXPECT_EQ(keypad_entry_line.text_colour, 0u) << "black";
      EXPECT_EQ(shown(), r.text);
      EXPECT_EQ(sys_requests[sys_request_decimal_key], 1);
      EXPECT_EQ(sys_requests[sys_request_redraw_screen], 0);
    }
  }
  runtime_tables_reset();
  entry(data_type_u16, 2, 0, 10000);
  local_memory.words[3000] = 7;
  numeric_entry_action(0);
  type("12");
  key('e');
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(local_memory.words[3000], 7) << "ESC writes nothing";
}

TEST_F(KeypadTest, ClosingRedrawsAndRestartsTheTasks) {
  struct Row {
    const char* name;
    uint8_t window, comm_error;
  } rows[] = {{"screen", 0, 0}, {"window", 1, 0}, {"communication error", 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    runtime_tables_reset();
    system_params.key_sound_off = 1;
    entry(data_type_u16, 0, 0, 100);
    numeric_entry_action(0);
    window_open = r.window;
    comm_error_active = r.comm_error;
    com1_link.link_failed = com2_link.link_failed = 1;
    std::memset(sys_requests, 0, sizeof sys_requests);
    key('e');
    EXPECT_EQ(sys_requests[sys_request_redraw_screen], 1);
    EXPECT_EQ(sys_requests[sys_request_redraw_window], r.window);
    EXPECT_EQ(sys_requests[sys_request_comm_error], r.comm_error);
    EXPECT_EQ(com1_link.link_failed, r.comm_error == 1 ? 0 : 1) << "the failure pause ends under the box";
    EXPECT_EQ(com2_link.link_failed, r.comm_error == 1 ? 0 : 1);
    EXPECT_EQ(keypad_state, 0);
  }
  com1_link.link_failed = com2_link.link_failed = 0;
}

// A numeric entry of type 0 or 1 in base 16 or 8 takes the hexadecimal or octal keypad,
// whose refused entries show black on blue.
TEST_F(KeypadTest, HexadecimalAndOctalKeypads) {
  struct Row {
    const char* name;
    uint8_t type, base;
    uint8_t request, popup;
  } rows[] = {
      {"u16 hexadecimal", data_type_u16, 1, sys_request_hex_keypad, popup_hex_keypad},
      {"u32 octal", data_type_u32, 2, sys_request_octal_keypad, popup_octal_keypad},
      {"s16 hexadecimal is decimal", data_type_s16, 1, sys_request_decimal_keypad, popup_decimal_keypad},
      {"u16 decimal", data_type_u16, 0, sys_request_decimal_keypad, popup_decimal_keypad},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    runtime_tables_reset();
    system_params.key_sound_off = 1;
    entry(r.type, 0, 0, 0).cfg_byte[1] = r.base;
    part_table[0].cfg_byte[20] = 0;
    numeric_entry_action(0);
    EXPECT_EQ(popup_kind, r.popup);
    EXPECT_EQ(sys_requests[r.request], 1);
  }

  // A u16 entry of the full range in base 1 (hexadecimal) or 2 (octal), its keypad open.
  auto open_in_base = [](uint8_t base) {
    runtime_tables_reset();
    system_params.key_sound_off = 1;
    entry(data_type_u16, 0, 0, 0).cfg_byte[1] = base;
    part_table[0].cfg_byte[20] = 0;
    numeric_entry_action(0);
  };
  const char* hex = "123456b7890ABcCDEFenn";
  open_in_base(1);
  for (char c : std::string("10000")) key(c, hex, 7, 52);
  key('n', hex, 7, 52);
  EXPECT_EQ(popup_kind, popup_hex_keypad) << "65536 is refused";
  EXPECT_EQ(keypad_entry_line.box_colour, 0xFF0000u) << "blue";
  EXPECT_EQ(keypad_entry_line.text_colour, 0u);
  EXPECT_EQ(sys_requests[sys_request_hex_key], 1);
  key('c', hex, 7, 52);
  for (char c : std::string("FFFF")) key(c, hex, 7, 52);
  key('n', hex, 7, 52);
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(local_memory.words[3000], 0xFFFF);

  const char* octal = "123b456c70en";
  open_in_base(2);
  for (char c : std::string("777")) key(c, octal, 4, 90);
  key('n', octal, 4, 90);
  EXPECT_EQ(local_memory.words[3000], 511);
}

// The portrait keypads: a key is found in the turned touch point on a grid counted from
// the last key, and acts as its label says; the keys are drawn at their portrait cells,
// each label inside its key.
TEST_F(KeypadTest, PortraitKeysActAsTheirLabels) {
  struct Grid {
    const char* name;
    uint8_t base;  // of the numeric entry; the system keypad: 9
    const char* labels;  // by index; b BS, c CLR, e ESC, n ENTER
    int columns, left, top, width, height;
    int cell_x, cell_y, cell_w, cell_h;
  } grids[] = {
      {"decimal", 0, "0741.852-963necb", 4, 115, 21, 75, 57, 55, 25, 75, 57},
      {"hexadecimal", 1, "DA851EB962FC073necb4", 5, 115, 23, 60, 57, 54, 23, 60, 57},
      {"octal", 2, "75310642necb", 4, 125, 23, 75, 75, 54, 23, 75, 75},
      {"system", 9, "0741.852-963necb", 4, 115, 21, 75, 57, 55, 25, 75, 57},
  };
  for (const Grid& g : grids) {
    SCOPED_TRACE(g.name);
    const int count = int(std::strlen(g.labels));
    auto open = [&] {
      runtime_tables_reset();
      system_params.key_sound_off = 1;
      portrait_mode = 1;
      if (g.base == 9) {
        keypad_id = keypad_id_level_change;
        keypad_min = 0;
        keypad_max = 99999999;
        popup_tasks_stop();
        popup_kind = popup_system_keypad;
        return;
      }
      entry(data_type_u16, 0, 0, 0).cfg_byte[1] = g.base;
      part_table[0].cfg_byte[20] = 0;
      numeric_entry_action(0);
    };
    auto press = [&](int key) {
      const int t = count - 1 - key;
      touch_point = {g.left + g.width * (t % g.columns) + g.width / 2, g.top + g.height * (t / g.columns) + g.height / 2};
      keypad_state = 0;
      popup_touch();
    };
    auto index_of = [&](char code) { return int(std::strchr(g.labels, code) - g.labels); };
    open();
    for (int k = 0; k < count; ++k) {
      const char code = g.labels[k];
      if (std::strchr("bcen", code) != nullptr) continue;
      press(index_of('c'));
      press(k);
      const bool taken = g.base != 9 || (code >= '0' && code <= '9');
      EXPECT_EQ(typed(), taken ? std::string(1, code) : std::string()) << "key " << k;
    }
    press(index_of('c'));
    press(index_of('7'));
    press(index_of('b'));
    EXPECT_EQ(typed(), "");
    EXPECT_EQ(keypad_entry_line.x, 235);
    EXPECT_EQ(keypad_entry_line.y, g.base == 9 ? 80 : 90);
    EXPECT_EQ(keypad_entry_line.owner, 0);
    touch_point = {g.left, g.top + 5};  // on the grid's edge: no key
    keypad_state = 0;
    popup_touch();
    EXPECT_EQ(keypad_state, 0) << "no key taken";

    // Drawn: every key's face at its portrait cell with a label inside, a pressed key
    // filled from its corner.
    std::memset(lcd_back_buffer, 0, sizeof lcd_back_buffer);
    if (g.base == 1) keypad_hex_draw(0);
    else if (g.base == 2) keypad_octal_draw(0);
    else keypad_decimal_draw(keypad_id);
    portrait_mode = 0;  // the cells are read as drawn, not turned
    const uint16_t face = colour_to_rgb565(0xFFFF00);
    for (int k = 0; k < count; ++k) {
      const int x = g.cell_x + g.cell_w * (k % g.columns), y = g.cell_y + g.cell_h * (k / g.columns);
      EXPECT_EQ(lcd_get_pixel(uint32_t(x + 7), uint32_t(y + 7)), face) << "key " << k;
      int ink = 0;
      for (int py = y + 7; py < y + g.cell_h - 7; ++py)
        for (int px = x + 7; px < x + g.cell_w - 7; ++px) ink += lcd_get_pixel(uint32_t(px), uint32_t(py)) != face;
      EXPECT_GT(ink, 0) << "the label of key " << k;
    }
    portrait_mode = 1;
    if (g.base == 0) {
      keypad_decimal_key_draw(5, 1);
      portrait_mode = 0;
      EXPECT_EQ(lcd_get_pixel(55 + 75 + 2, 25 + 57 + 2), colour_to_rgb565(0x808000));
      portrait_mode = 1;
    }

    // ENTER writes the typed value; the system keypad takes it as the password prompt.
    press(index_of('5'));
    press(index_of('n'));
    if (g.base == 9) {
      EXPECT_EQ(popup_kind, popup_system_keypad) << "5 opens no level";
      EXPECT_EQ(keypad_entry_line.box_colour, 0x0000FFu) << "a refused password: black on red";
      portrait_mode = 0;
      popup_tasks_start();
      continue;
    }
    EXPECT_EQ(popup_kind, 0);
    EXPECT_EQ(local_memory.words[3000], 5);
    portrait_mode = 0;
  }
}

// A field of the system keypad refuses out of range white on blue in portrait.
TEST_F(KeypadTest, PortraitSystemFieldRefusedOnBlue) {
  portrait_mode = 1;
  keypad_id = keypad_id_year;
  keypad_min = 2000;
  keypad_max = 2100;
  popup_tasks_stop();
  popup_kind = popup_system_keypad;
  for (int key : {3, 3}) {  // "1", "1" (key 3 of the decimal grid counted from the last)
    const int t = 15 - key;
    touch_point = {115 + 75 * (t % 4) + 37, 21 + 57 * (t / 4) + 28};
    keypad_state = 0;
    popup_touch();
  }
  touch_point = {115 + 75 * 3 + 37, 21 + 57 * 0 + 28};  // ENTER, index 12
  keypad_state = 0;
  popup_touch();
  EXPECT_EQ(typed(), "11");
  EXPECT_EQ(keypad_entry_line.box_colour, 0xFF0000u);
  EXPECT_EQ(keypad_entry_line.text_colour, 0xFFFFFFu);
  portrait_mode = 0;
  popup_tasks_start();
}

// The keypad of a booted project: a touch on the entry draws it over the screen, a value
// above the limit is shown refused, ESC brings the screen back.
class KeypadProject : public FirmwareTest {
 protected:
  static void tap(int x, int y) {
    host_touch_down(x, y);
    run_ms(300);
    host_touch_up();
    run_ms(300);
  }
  static void tap_key(char code) {
    const char* keys = "12345b67890cz.-enn";
    const int i = int(std::strchr(keys, code) - keys);
    tap(55 + 60 * (i % 6) + 30, 81 + 58 * (i / 6) + 29);
  }
  static size_t frame_differences(const std::string& golden) {
    std::string kept;
    const size_t n = golden_differences(golden, host_picture(), {}, &kept);
    if (n != 0) ADD_FAILURE() << "frame kept in " << kept;
    return n;
  }
  fixture::EntryProject entries;
};

TEST_F(KeypadProject, TypesAValueIntoTheEntry) {
  entries.pack(project);
  project.set("ziku.xbin", fixture::panel_font());  // the keypad's Chinese texts
  boot();
  run_ms(3000 + 320 + 50 + 600);  // the system words' first cycle and the refresh after it
  EXPECT_EQ(frame_differences("entry_first_screen.png"), 0u) << "the entry shows 0.00, LW4051 1";
  const auto& n = fixture::EntryProject::numeric;
  tap(n.centre_x(), n.centre_y());
  ASSERT_EQ(popup_kind, popup_decimal_keypad);
  EXPECT_EQ(tasks_running().count(task_local_memory), 0u) << "the pop-up tasks stop";
  for (char c : std::string("150")) tap_key(c);
  tap_key('n');
  EXPECT_EQ(popup_kind, popup_decimal_keypad);
  EXPECT_EQ(frame_differences("keypad_refused.png"), 0u);
  tap_key('e');
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(tasks_running().count(task_local_memory), 1u);
  tap(n.centre_x(), n.centre_y());
  for (char c : std::string("12.34")) tap_key(c);
  tap_key('n');
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(local_memory.words[3000], 1234);
  run_ms(300);
  EXPECT_EQ(frame_differences("keypad_entered.png"), 0u);
}

// A display without a fill of its own over the screen's picture: when its value changes
// from 0 to 1 its picture puts the screen back under the new digit, so the refreshed
// display is pixel for pixel a fresh drawing of 1 on the screen.
TEST_F(KeypadProject, ANewValueOfADisplayOverThePictureHidesTheOldOne) {
  entries.pack(project);
  boot();
  run_ms(3000 + 320 + 50 + 600);
  ASSERT_EQ(local_memory.words[4051], 1) << "the system words set it after 0 was shown";
  const auto& k = fixture::EntryProject::key_language;
  const int32_t part = 4;
  ASSERT_EQ(part_table[part].x, k.x);
  auto pixels = [&] {
    std::vector<uint16_t> px;
    for (int y = k.y; y < k.y + k.height; ++y)
      for (int x = k.x; x < k.x + k.width; ++x) px.push_back(lcd_get_pixel(uint32_t(x), uint32_t(y)));
    return px;
  };
  const std::vector<uint16_t> refreshed = pixels();
  part_erase(k.x, k.y, k.width, k.height, part);
  render_numeric(part);
  const std::vector<uint16_t> fresh = pixels();
  size_t differ = 0;
  for (size_t n = 0; n < fresh.size(); ++n) differ += refreshed[n] != fresh[n];
  EXPECT_EQ(differ, 0u) << "pixels of the old digit left under the new one";
}

// The keyboard of the ASCII entry over the screen: A B ENTER writes "AB".
TEST_F(KeypadProject, TypesATextIntoTheAsciiEntry) {
  entries.pack(project);
  project.set("ziku.xbin", fixture::panel_font());
  boot();
  run_ms(3000 + 320 + 50 + 600);
  const auto& a = fixture::EntryProject::ascii;
  tap(a.centre_x(), a.centre_y());
  ASSERT_EQ(popup_kind, 5);
  auto tap_letter = [](int i) { tap(19 + 54 * (i % 8) + 27, 86 + 43 * (i / 8) + 21); };
  tap_letter(0);  // A
  tap_letter(1);  // B
  EXPECT_EQ(frame_differences("keyboard_upper.png"), 0u);
  tap_letter(30);  // ENTER
  EXPECT_EQ(popup_kind, 0);
  EXPECT_EQ(local_memory.words[3001], 0x4241);
}

}  // namespace

