// The system registers (see system_registers.h).
#include "simulator/firmware/system_registers.h"

#include <cstdint>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/buzzer.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_helpers.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/ui_task.h"

// Serves the panel's system registers as plain cells of local_memory that parts, transfers and the
// PLC can also write. The bit pass turns command bits into actions and shows link states. The word
// pass first takes over outside writes, found by comparing each writable word with its shadow, and
// then publishes the settings as they now stand. The shadows are the state that carries from one
// pass to the next, so they must be renewed in every pass.
uint8_t backlight_off = 0;

enum {
  bit_recipe_transfer = 4010,
  bit_recipe_read = 4011,
  bit_recipe_store = 4012,
  bit_recipe_writing = 4013,
  bit_recipe_reading = 4014,
  bit_key_click = 4015,
  bit_backlight = 4016,
  bit_no_link_a = 4017,
  bit_no_link_b = 4018,
  bit_save_com1 = 4019,
  bit_save_com2 = 4020,
  bit_save_system = 4021,
  bit_save_system_b = 4022,
  bit_save_retained = 4024,
  word_passwords = 4010,
  word_saver = 4026,
  word_com1 = 4031,
  word_com2 = 4039,
  word_keypad_max = 4053,
  word_keypad_text = 4057,
  keypad_text_max = 20,
};

static uint8_t* bits = local_memory.bits;
static uint16_t* words = local_memory.words;

// Gives a reference, so the same call reads the last published value and stores a new one. The
// index counts from sysreg_first, so a lower word number would fall before the array.
static uint16_t& shadow(int word) { return sysreg_word_shadow[word - int(sysreg_first)]; }

// A command bit: when set, its action runs and the bit reads 0 again.
template <typename Action>
static void command(int bit, Action action) {
  if (bits[bit] != 1) return;
  action();
  // Cleared after the action, so a set made while the action runs is lost, unlike with the recipe
  // commands.
  bits[bit] = 0;
}

void system_bits_service() {
  // The recipe commands read 0 before their action runs, so an action that sets its bit
  // again asks for another run.
  static void (*const recipe_commands[])() = {recipe_transfer_request, recipe_read_from_words, recipe_store_group};
  for (int k = 0; k < 3; ++k) {
    uint8_t& bit = bits[bit_recipe_transfer + k];
    if (bit != 1) continue;
    bit = 0;
    recipe_commands[k]();
  }
  // Read after the recipe commands, so a request they leave in com1_link shows in this same pass.
  bits[bit_recipe_writing] = com1_link.request_kind == request_recipe_write ? 1 : 0;
  bits[bit_recipe_reading] = com1_link.request_kind == request_recipe_read ? 1 : 0;
  if (bits[bit_key_click] == 1) {
    buzzer_beep(1);
    hw_hook();
  }
  // This shadow holds the bit as the last pass left it, which makes the two tests below react to
  // edges. If something else switches the light on while LB4016 stays 1, it stays on until the bit
  // falls and rises again.
  uint8_t& previous = sysreg_bit_shadow[int(bit_backlight) - int(sysreg_first)];
  if (bits[bit_backlight] == 1 && backlight_off == 0 && previous == 0) {
    hw_hook(0);
    backlight_off = 1;
  }
  if (bits[bit_backlight] == 0 && backlight_off == 1 && previous == 1) {
    hw_hook(1);
    saver_idle_seconds = 0;
    backlight_off = 0;
  }
  bits[bit_no_link_a] = bits[bit_no_link_b] = link_activity == 0 ? 1 : 0;
  // Must follow both edge tests; stored earlier, it would equal the bit and neither edge would be
  // seen.
  previous = bits[bit_backlight];
  command(bit_save_com1, [] {
    com1_params_save();
    com1_line_settings();
    host_serial_open();
  });
  command(bit_save_com2, [] { com2_params_save(); });
  command(bit_save_system, [] { system_params_save(); });
  command(bit_save_system_b, [] { system_params_save(); });
  command(bit_save_retained, [] { poweroff_save_local_memory(); });
}

// A writable word: a value that differs from the shadow was written by someone else and
// goes to `take`; then the shadow is the setting as it now stands.
template <typename Take>
static void writable(int word, Take take) {
  // Leaves the shadow alone; the caller must store the resulting setting there, or the same
  // difference would be taken again on the next pass.
  if (words[word] != shadow(word)) take(words[word]);
}

static void passwords_update() {
  for (int n = 1; n <= level_count; ++n) {
    const int low = 4008 + 2 * n, high = 4009 + 2 * n;
    int32_t& password = system_params.level_passwords[n - 1];
    // A change in either half takes both. Low word 0x1234 with high word 1 gives 0x00011234, which
    // is 70196.
    if (words[low] != shadow(low) || words[high] != shadow(high)) {
      password = int32_t(uint32_t(words[high]) << 16 | words[low]);
    }
    shadow(low) = uint16_t(uint32_t(password));
    shadow(high) = uint16_t(uint32_t(password) >> 16);
  }
}

// LW4031..LW4038 or LW4039..LW4046 of one link.
static void link_words_update(int first, LinkParams& s) {
  struct Code {
    uint8_t* setting;
    uint16_t limit;  // codes above it are refused
  };
  // The order fixes the word: for COM1, parity is LW4031, baud LW4032 and so on to the station in
  // LW4036. The pointers lead into `s`, so the table is built anew for each call.
  const Code codes[6] = {{&s.parity_index, 2},      {&s.baud_index, 8},           {&s.stop_bits_index, 1},
                         {&s.data_bits_index, 1},   {&s.slave_request_kind, 255}, {&s.default_station, 255}};
  for (int i = 0; i < 6; ++i) {
    const int word = first + i;
    writable(word, [&](uint16_t v) {
      if (uint8_t(v) <= codes[i].limit) *codes[i].setting = uint8_t(v);
    });
    // Stored for a refused code too: 3 written to LW4031 exceeds the parity limit 2, so the shadow
    // takes the old parity and the publishing loop puts it back in the word.
    shadow(word) = *codes[i].setting;
  }
  // These two have no shadow, so whatever was written there is simply overwritten.
  words[first + 6] = s.protocol_type;
  words[first + 7] = s.protocol_subtype;
}

void system_words_update() {
  static const int clock_fields[7] = {6, 5, 4, 3, 2, 1, 7};  // second .. year, day of week
  for (int i = 0; i < 7; ++i) words[4000 + i] = uint16_t(rtc_get(clock_fields[i]));
  SystemParams& p = system_params;
  words[4007] = p.current_level;
  // A level outside 1..8 would index outside the passwords; the two words then keep their last
  // values.
  if (p.current_level >= 1 && p.current_level <= level_count) {
    const uint32_t password = uint32_t(p.level_passwords[p.current_level - 1]);
    words[4008] = uint16_t(password);
    words[4009] = uint16_t(password >> 16);
  }
  passwords_update();
  writable(word_saver, [&](uint16_t v) { p.saver_minutes = uint8_t(v); });
  shadow(word_saver) = p.saver_minutes;
  words[4027] = p.blink_period;
  words[4030] = touch_pressed == 1 ? 1 : 0;
  words[4029] = uint16_t(touch_point.y);
  words[4028] = uint16_t(touch_point.x);
  link_words_update(word_com1, com1_settings);
  link_words_update(word_com2, com2_settings);
  words[4047] = alarm_history.count;
  words[4048] = uint16_t(history_collector.record_count);
  words[4049] = 33012;
  words[4050] = p.key_sound_off;
  words[4052] = p.alarm_sound_off;
  // Publishing comes after every take-over above. Done earlier, it would wipe outside writes
  // before they were compared.
  for (int w = word_passwords; w <= word_saver; ++w) words[w] = shadow(w);
  for (int w = 0; w < 6; ++w) {
    words[word_com1 + w] = shadow(word_com1 + w);
    words[word_com2 + w] = shadow(word_com2 + w);
  }
  words[4093] = current_screen;
  words[4094] = current_window;
  words[4070] = uint16_t(press_cycles);
  if (p.ui_language == 0) words[4051] = 1;
}

// Cut towards zero to an unsigned 32-bit number; what lies outside reads 0.
static uint32_t unsigned_32(double v) { return v > -1.0 && v < 4294967296.0 ? uint32_t(v < 0 ? 0 : v) : 0; }

void keypad_words_publish(double max, double min, const uint8_t* text, uint32_t length) {
  // A limit of 70000 is published as 4464 and 1, since 70000 - 65536 = 4464; a limit of -5 reads
  // 0.
  const uint32_t high = unsigned_32(max), low = unsigned_32(min);
  words[word_keypad_max] = uint16_t(high);
  words[word_keypad_max + 1] = uint16_t(high >> 16);
  words[word_keypad_max + 2] = uint16_t(low);
  words[word_keypad_max + 3] = uint16_t(low >> 16);
  const uint32_t n = length < keypad_text_max ? length : uint32_t(keypad_text_max);
  for (uint32_t i = 0; i < n; i += 2) {
    // "ABC" gives 0x4241 and then 0x0043; the test keeps the last step of an odd text from reading
    // beyond it.
    const uint8_t second = i + 1 < n ? text[i + 1] : 0;
    words[word_keypad_text + i / 2] = uint16_t(text[i] | second << 8);
  }
}
