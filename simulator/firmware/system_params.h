// The project's system parameters, "D:\systempara.dat": one 1024-byte image that the
// compiler writes and the panel reads at boot and writes back after every settings change.
// One byte per field unless said; multi-byte numbers big-endian; an address record is
// link, station, letter and a 24-bit register.
//
//     0 panel type          1 orientation (1 portrait)   2 start screen
//     3 saver minutes       4 blink period               6 carried
//     7 alarm sound off     8 key sound off
//  18..87 ten PLC control items of 7 bytes: enabled, then an address record
//    88 clock write on     89 clock sync on      90 set the clock once (1)
//  91..96 clock write words    97 write mode   98 write period   99..104 write trigger bit
// 105..110 clock sync words   111 sync mode   112 sync period  113..118 sync trigger bit
// 120..151 passwords of user levels 1..8 (32-bit)   152 start user level - 1
// 160..166 the clock to set once: year - 2000, month, day, hour, minute, second, weekday
//          (Monday 1 .. Sunday 7)
// 170..239 ten control inputs of 7 bytes, as the control items
//   250 saver mode (1 = show the saver screen)  251 saver screen
//   252 start picture on    253 start-picture screen     254 start-picture seconds
// 383..393 "GoableMacro", 394 count, 395..458 64 global macro numbers
// 465..473 "InitMacro", 474 count, 475..490 16 initial macro numbers
// 491..494 "APSW", 495 and 497 flags, 496 carried, 498..501 administrator password
// 660..662 carried   663 show the mouse pointer   666 part display option
//   667 English texts (non-zero)
// Bytes not listed are not read; a save keeps what the loaded file held there.
#pragma once
#include <cstdint>

#include "simulator/firmware/register_address.h"

enum {
  system_params_file_size = 1024,
  plc_control_item_count = 10,
  control_input_count = 10,
  level_count = 8,
  global_macro_max = 64,
  init_macro_max = 16,
};

struct SystemParams {
  uint8_t panel_type;
  uint8_t start_screen;      // a number not below the screen count opens screen 0
  uint8_t saver_minutes;     // 0 = never
  uint8_t blink_period;      // passes of the 300 ms history control task per blink phase
  uint8_t spare_6;
  uint8_t alarm_sound_off;
  uint8_t key_sound_off;
  int32_t level_passwords[level_count];
  uint8_t current_level;     // the user level in force, 1..8
  uint8_t default_level;     // the start level, 1..8
  uint8_t saver_mode;        // 1 = show the saver screen, else the back-light hook
  uint8_t saver_screen;
  uint8_t start_picture_enabled;
  uint8_t start_picture_screen;
  uint8_t start_picture_seconds;
  uint8_t options_660[3];    // carried
  uint8_t cursor_visible;
  uint8_t part_option;
  uint8_t ui_language;       // non-zero = English built-in screens
};
extern SystemParams system_params;
// The orientation (byte 1) lives in portrait_mode of lcd.h, which every drawing path reads.

// Item 0 reports the screen number, 1 the recipe group, 2 the password level.
struct PlcControlItem {
  uint8_t enabled;
  RegisterAddress where;
  uint16_t word_count;  // 1
  double value;
};
extern PlcControlItem plc_control_items[plc_control_item_count];

// Record 0 carries a screen number, 1 a recipe group, 2 a recipe-transfer trigger, 3 a
// password level.
struct ControlInput {
  uint8_t enabled;
  RegisterAddress where;
  uint16_t count;  // 1
  double value;
  double previous;
};
extern ControlInput control_inputs[control_input_count];

// One direction of the clock exchange with the PLC.
struct ClockExchange {
  uint8_t enabled;
  uint8_t mode;           // 0 periodic, 1 on the trigger bit
  uint8_t period;
  RegisterAddress words;  // the seven clock words
  uint16_t word_count;    // 7
  RegisterAddress trigger;
  uint16_t trigger_count; // 1
  double trigger_state;
  double previous_trigger_state;
  uint16_t pass_counter;
  uint8_t pending;
};
struct ClockSyncSettings {
  ClockExchange write;  // the panel clock written to PLC words
  ClockExchange sync;   // the panel clock set from PLC words
};
extern ClockSyncSettings clock_settings;
// The clock the download asked to set once: year, month, day, hour, minute, second,
// day of week (Monday 1 .. Sunday 7, as the file gives it).
extern int clock_setting[7];

struct GlobalMacroList {
  uint8_t count;         // at most 64
  uint8_t numbers[global_macro_max];
  int32_t last_index;    // count - 1
  uint32_t wait_counter;
  char marker[11];       // "GoableMacro" when present, written back
};
struct InitMacroList {
  uint8_t count;         // at most 16
  uint8_t numbers[init_macro_max];
  int32_t last_index;
  uint32_t wait_counter;
  uint8_t done;
  char marker[9];        // "InitMacro"
};
// Entering the password gives level 8 when both flags are 1.
struct AdminPassword {
  char marker[4];        // "APSW"
  uint8_t flag_495;
  uint8_t carried_496;
  uint8_t flag_497;
  int32_t password;
};
extern GlobalMacroList global_macros;
extern InitMacroList init_macros;
extern AdminPassword admin_password;

// 1 when the link's family and sub-type are 19/1, 15/2 or 19/3: its COM task then puts the
// slave request kind into its link record's requests.
extern int com1_protocol_flag;
extern int com2_protocol_flag;

// The pointer slots through which macro programs reach the panel's memories.
enum {
  macro_slot_local_bits = 0,
  macro_slot_local_words = 1,
  macro_slot_recipe_words = 2,
  macro_slot_part_table = 3,
  macro_slot_com1_write_queue = 4,
  macro_slot_com1_write_count = 5,
  macro_slot_services = 6,
  macro_pointer_slot_count = 7,
};
extern void* macro_pointer_slots[macro_pointer_slot_count];
// The panel's services to the macros' built-in functions (GETCHARS, PUTCHARS, DELAY of the
// macro library, which finds the table through slot 6): version 1, one received byte of a
// port (0 COM1, 1 COM2), bytes out of a port, a sleep. A service left empty is one the
// panel does not give: here the link tasks own both ports, so only the sleep is served.
struct MacroServices {
  uint32_t version;
  int (*get_char)(int port, char* byte);
  int (*put_chars)(int port, const void* data, int length);
  void (*delay_ms)(int milliseconds);
};
extern const MacroServices macro_services;

// The first look at the project: takes the panel type, orientation, saver and start-picture
// settings and returns 1 exactly when a start picture is to be shown (0 without the file).
int project_check();
// Reads the file into the tables above; a missing or damaged file changes nothing. The
// one-time clock (byte 90 = 1) is handed to the clock and the file written back with
// byte 90 = 0.
void system_params_load();
// Writes the settings back in the layout they were read in.
void system_params_save();
// Boot values of the system registers (bits 1000..1009, words 4000..4056), their change
// shadows, the request state of both links and the station mode of family 14/2.
void system_words_init();
// Fills the macro pointer slots and the protocol flags.
void macro_pointers_init();
