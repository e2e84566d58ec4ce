// System parameters, system words and macro pointers (see system_params.h).
#include "simulator/firmware/system_params.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/part_table.h"

// Moves the panel's settings between a fixed-layout file of 1024 bytes and the globals below, and
// publishes them to the local memory words and the macro pointer table. system_params_load keeps a
// copy of the file in system_params_image; system_params_save patches the fields into that copy
// and writes it whole, so it relies on an earlier load. project_check reads a few fields without
// touching the copy. system_words_init uses the loaded parameters together with the link settings
// and history counts, so those have to be in place before it runs.
SystemParams system_params;
PlcControlItem plc_control_items[plc_control_item_count];
ControlInput control_inputs[control_input_count];
ClockSyncSettings clock_settings;
// Filled only when file byte 90 is 1; otherwise a load leaves it as it was.
int clock_setting[7];
GlobalMacroList global_macros;
InitMacroList init_macros;
AdminPassword admin_password;
int com1_protocol_flag;
int com2_protocol_flag;
void* macro_pointer_slots[macro_pointer_slot_count];
static void macro_delay(int milliseconds) {
  // Zero and negative times return at once; cast to unsigned, -1 would become a wait of 4294967295
  // ms.
  if (milliseconds > 0) delay_ms(uint32_t(milliseconds));
}
const MacroServices macro_services = {1, nullptr, nullptr, macro_delay};

static const char system_params_name[] = "D:\\systempara.dat";
// The spelling is part of the file format, and so is the length: 11 characters from offset 383 end
// just before the count at 394. A corrected spelling would no longer match existing files.
static const char global_marker[] = "GoableMacro";
static const char init_marker[] = "InitMacro";
static const char admin_marker[] = "APSW";

// File offsets.
enum {
  // Offsets are fixed by the file, and blocks follow each other closely: eight passwords of 4
  // bytes from 120 end right at the level byte, 152.
  at_control_items = 18,
  at_clock = 88,
  at_clock_once = 90,
  at_passwords = 120,
  at_level = 152,
  at_clock_setting = 160,
  at_control_inputs = 170,
  at_saver_mode = 250,
  at_global_marker = 383,
  at_global_count = 394,
  at_global_numbers = 395,
  at_init_marker = 465,
  at_init_count = 474,
  at_init_numbers = 475,
  at_admin = 491,
  at_options = 660,
  at_cursor = 663,
  at_part_option = 666,
  at_language = 667,
  // One enable byte and six bytes of register address; control item 2 therefore starts at 18 + 2 *
  // 7 = 32.
  item_bytes = 7,
};

// The file as last loaded or saved: bytes no field covers are written back as they came.
static uint8_t system_params_image[system_params_file_size];

// Reads the file into the shared buffer; null when it is missing or not 1024 bytes.
static const uint8_t* system_params_read() {
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(system_params_name, &length);
  // Any other size is refused as a whole, which lets the callers read fixed offsets without
  // checking bounds. The pointer returned leads into the shared buffer and holds only until the
  // next file is read there.
  if (file != nullptr && length != system_params_file_size) {
    host_log("%s: %u bytes instead of %d; the system parameters are not read", system_params_name, length,
             int(system_params_file_size));
    return nullptr;
  }
  return file;
}

// Returns 1 only when byte 252 is exactly 1, that is when the start picture is enabled. An
// unreadable file also gives 0 and leaves the parameters unchanged. The image is not filled here,
// so this does not replace system_params_load.
int project_check() {
  const uint8_t* file = system_params_read();
  if (file == nullptr) return 0;
  system_params.panel_type = file[0];
  portrait_mode = file[1];
  system_params.saver_mode = file[250];
  system_params.saver_screen = file[251];
  system_params.start_picture_enabled = file[252];
  system_params.start_picture_screen = file[253];
  system_params.start_picture_seconds = file[254];
  return file[252] == 1 ? 1 : 0;
}

static void item_read(const uint8_t* p, uint8_t* enabled, RegisterAddress* where) {
  *enabled = p[0];
  *where = register_address_read(p + 1);
}

static void item_write(uint8_t* p, uint8_t enabled, const RegisterAddress& where) {
  p[0] = enabled;
  register_address_write(p + 1, where);
}

// Bytes 0..30 of the clock block (file bytes 88..118); byte 2 is the one-time flag.
static void clock_read(const uint8_t* p) {
  ClockExchange& w = clock_settings.write;
  ClockExchange& s = clock_settings.sync;
  w = ClockExchange{};
  s = ClockExchange{};
  w.enabled = p[0];
  s.enabled = p[1];
  // Each exchange takes 14 bytes: six of address, mode, period and six of trigger address. The
  // write exchange fills bytes 3..16 of the block and the sync exchange 17..30.
  w.words = register_address_read(p + 3);
  w.mode = p[9];
  w.period = p[10];
  w.trigger = register_address_read(p + 11);
  s.words = register_address_read(p + 17);
  s.mode = p[23];
  s.period = p[24];
  s.trigger = register_address_read(p + 25);
  // The counts are not stored in the file: a clock exchange has seven words and one trigger word
  // or bit, whatever the file says.
  w.word_count = 7;
  w.trigger_count = 1;
  s.word_count = 7;
  s.trigger_count = 1;
}

static void clock_write(uint8_t* p) {
  const ClockExchange& w = clock_settings.write;
  const ClockExchange& s = clock_settings.sync;
  p[0] = w.enabled;
  p[1] = s.enabled;
  p[2] = 0;  // the clock is set once per download
  register_address_write(p + 3, w.words);
  p[9] = w.mode;
  p[10] = w.period;
  register_address_write(p + 11, w.trigger);
  register_address_write(p + 17, s.words);
  p[23] = s.mode;
  p[24] = s.period;
  register_address_write(p + 25, s.trigger);
}

static bool marker_at(const uint8_t* file, int at, const char* marker) {
  // The length excludes the terminating zero, so the file needs none after the marker.
  return std::memcmp(file + at, marker, std::strlen(marker)) == 0;
}

static void macro_lists_read(const uint8_t* file) {
  GlobalMacroList& g = global_macros;
  // Resetting first means that a file without the marker leaves a default list, not the one of an
  // earlier load.
  g = GlobalMacroList{};
  if (marker_at(file, at_global_marker, global_marker)) {
    g.count = file[at_global_count];
    if (g.count > global_macro_max) {
      host_log("%s: %d global macros, only %d are run", system_params_name, g.count, int(global_macro_max));
      // The limited count is also what the next save puts into the file.
      g.count = global_macro_max;
    }
    // The whole number array is copied whatever the count, so numbers behind the last used one
    // survive a save.
    std::memcpy(g.numbers, file + at_global_numbers, global_macro_max);
    // Three macros give 2; an empty list gives -1.
    g.last_index = int32_t(g.count) - 1;
    // Kept because system_params_save writes the marker from here, and the next load recognises
    // the block by it.
    std::memcpy(g.marker, global_marker, sizeof g.marker);
  }
  InitMacroList& i = init_macros;
  i = InitMacroList{};
  if (marker_at(file, at_init_marker, init_marker)) {
    i.count = file[at_init_count];
    if (i.count > init_macro_max) {
      host_log("%s: %d initial macros, only %d are run", system_params_name, i.count, int(init_macro_max));
      i.count = init_macro_max;
    }
    std::memcpy(i.numbers, file + at_init_numbers, init_macro_max);
    i.last_index = int32_t(i.count) - 1;
    std::memcpy(i.marker, init_marker, sizeof i.marker);
  }
  AdminPassword& a = admin_password;
  a = AdminPassword{};
  if (marker_at(file, at_admin, admin_marker)) {
    std::memcpy(a.marker, admin_marker, sizeof a.marker);
    a.flag_495 = file[at_admin + 4];
    a.carried_496 = file[at_admin + 5];
    a.flag_497 = file[at_admin + 6];
    a.password = int32_t(kv::ReadBe32(file + at_admin + 7));
  }
}

void system_params_load() {
  const uint8_t* file = system_params_read();
  // Without a valid file nothing has been changed yet: parameters, lists and image keep their
  // former contents.
  if (file == nullptr) return;
  std::memcpy(system_params_image, file, system_params_file_size);
  file = system_params_image;  // the shared buffer is gone at the next read

  SystemParams& p = system_params;
  p.panel_type = file[0];
  portrait_mode = file[1];
  p.start_screen = file[2];
  p.saver_minutes = file[3];
  p.blink_period = file[4];
  p.spare_6 = file[6];
  p.alarm_sound_off = file[7];
  p.key_sound_off = file[8];
  // Passwords are stored high byte first: index 2 lies at 128..131, and bytes 0, 0, 4, 210 give 4
  // * 256 + 210 = 1234.
  for (int i = 0; i < level_count; ++i) p.level_passwords[i] = int32_t(kv::ReadBe32(file + at_passwords + 4 * i));
  // The file counts levels from 0, the program from 1: byte 0 becomes level 1. Both the current
  // and the default level start from this one byte.
  p.current_level = uint8_t(file[at_level] + 1);
  p.default_level = uint8_t(file[at_level] + 1);
  p.saver_mode = file[250];
  p.saver_screen = file[251];
  p.start_picture_enabled = file[252];
  p.start_picture_screen = file[253];
  p.start_picture_seconds = file[254];
  std::memcpy(p.options_660, file + at_options, sizeof p.options_660);
  p.cursor_visible = file[at_cursor];
  p.part_option = file[at_part_option];
  p.ui_language = file[at_language];

  for (int i = 0; i < plc_control_item_count; ++i) {
    PlcControlItem& item = plc_control_items[i];
    item = PlcControlItem{};
    item_read(file + at_control_items + item_bytes * i, &item.enabled, &item.where);
    item.word_count = 1;
  }
  clock_read(file + at_clock);

  const bool set_clock_once = file[at_clock_once] == 1;
  if (set_clock_once) {
    const uint8_t* c = file + at_clock_setting;
    // The file holds the year as an offset from 2000: 24 gives 2024.
    clock_setting[0] = c[0] + 2000;
    // The day of the week comes as the file counts it, Monday 1 .. Sunday 7.
    for (int i = 1; i < 7; ++i) clock_setting[i] = c[i];
    hw_status_hook();  // a panel sets its clock chip here
    // Only the image changes here. The file is rewritten at the end of the load straight from the
    // image, so apart from this flag its bytes go back exactly as read.
    system_params_image[at_clock_once] = 0;
  }

  for (int i = 0; i < control_input_count; ++i) {
    ControlInput& input = control_inputs[i];
    input = ControlInput{};
    item_read(file + at_control_inputs + item_bytes * i, &input.enabled, &input.where);
    input.count = 1;
  }
  macro_lists_read(file);

  // The clock is set once per download: the next start must not set it again.
  if (set_clock_once) file_write(system_params_name, system_params_image, system_params_file_size);
}

void system_params_save() {
  // Patching the loaded image keeps bytes without a field, such as 5 and 9..17. The clock setting
  // at 160..166 is not written from clock_setting either and stays as loaded.
  uint8_t* image = system_params_image;
  const SystemParams& p = system_params;
  image[0] = p.panel_type;
  image[1] = portrait_mode;
  image[2] = p.start_screen;
  image[3] = p.saver_minutes;
  image[4] = p.blink_period;
  image[6] = p.spare_6;
  image[7] = p.alarm_sound_off;
  image[8] = p.key_sound_off;
  for (int i = 0; i < plc_control_item_count; ++i) {
    item_write(image + at_control_items + item_bytes * i, plc_control_items[i].enabled, plc_control_items[i].where);
  }
  clock_write(image + at_clock);
  for (int i = 0; i < level_count; ++i) kv::WriteBe32(image + at_passwords + 4 * i, uint32_t(p.level_passwords[i]));
  // The default level is saved, not the current one, so a level change during operation does not
  // outlast a restart. The subtraction undoes the +1 of the load.
  image[at_level] = uint8_t(p.default_level - 1);
  for (int i = 0; i < control_input_count; ++i) {
    item_write(image + at_control_inputs + item_bytes * i, control_inputs[i].enabled, control_inputs[i].where);
  }
  image[250] = p.saver_mode;
  image[251] = p.saver_screen;
  image[252] = p.start_picture_enabled;
  image[253] = p.start_picture_screen;
  image[254] = p.start_picture_seconds;

  const GlobalMacroList& g = global_macros;
  std::memcpy(image + at_global_marker, g.marker, sizeof g.marker);
  image[at_global_count] = g.count;
  std::memcpy(image + at_global_numbers, g.numbers, global_macro_max);
  const InitMacroList& im = init_macros;
  std::memcpy(image + at_init_marker, im.marker, sizeof im.marker);
  image[at_init_count] = im.count;
  std::memcpy(image + at_init_numbers, im.numbers, init_macro_max);
  const AdminPassword& a = admin_password;
  std::memcpy(image + at_admin, a.marker, sizeof a.marker);
  image[at_admin + 4] = a.flag_495;
  image[at_admin + 5] = a.carried_496;
  image[at_admin + 6] = a.flag_497;
  kv::WriteBe32(image + at_admin + 7, uint32_t(a.password));

  std::memcpy(image + at_options, p.options_660, sizeof p.options_660);
  image[at_cursor] = p.cursor_visible;
  image[at_part_option] = p.part_option;
  image[at_language] = p.ui_language;
  // The full size is written because system_params_read refuses a file of any other length.
  file_write(system_params_name, image, system_params_file_size);
}

// Words 4031..4038 (COM1) or 4039..4046 (COM2).
static void link_words_init(uint16_t* words, const LinkParams& s) {
  // Exactly eight words belong to a port: COM1 ends at 4038, COM2 begins at 4039, and the alarm
  // count follows at 4047. A ninth word here would overwrite a neighbour.
  words[0] = s.parity_index;
  words[1] = s.baud_index;
  words[2] = s.stop_bits_index;
  words[3] = s.data_bits_index;
  words[4] = s.slave_request_kind;
  words[5] = s.default_station;
  words[6] = s.protocol_type;
  words[7] = s.protocol_subtype;
}

void system_words_init() {
  uint16_t* w = local_memory.words;
  for (int i = 1000; i <= 1009; ++i) local_memory.bits[i] = 1;

  static const int clock_fields[7] = {6, 5, 4, 3, 2, 1, 7};  // second .. year, day of week
  // The table maps word offset to clock field: word 4000 takes field 6, the second, 4005 field 1,
  // the year, and 4006 field 7, the day of the week.
  for (int i = 0; i < 7; ++i) w[4000 + i] = uint16_t(rtc_get(clock_fields[i]));

  const SystemParams& p = system_params;
  w[4007] = p.current_level;
  // The check guards the array index: a file level byte of 255 wraps to level 0, which has no
  // password. Words 4008 and 4009 then keep what they held.
  if (p.current_level >= 1 && p.current_level <= level_count) {
    uint32_t password = uint32_t(p.level_passwords[p.current_level - 1]);
    // Low word first: password 100000 gives 34464 in word 4008 and 1 in 4009, since 65536 + 34464
    // = 100000.
    w[4008] = uint16_t(password);
    w[4009] = uint16_t(password >> 16);
  }
  for (int i = 0; i < level_count; ++i) {
    // Each level takes two words; the eighth uses 4024 and 4025, just before the saver time at
    // 4026.
    w[4010 + 2 * i] = uint16_t(uint32_t(p.level_passwords[i]));
    w[4011 + 2 * i] = uint16_t(uint32_t(p.level_passwords[i]) >> 16);
  }
  w[4026] = p.saver_minutes;
  w[4027] = p.blink_period;
  w[4028] = w[4029] = w[4030] = 0;
  link_words_init(w + 4031, com1_settings);
  link_words_init(w + 4039, com2_settings);
  w[4047] = alarm_history.count;
  w[4048] = uint16_t(history_collector.record_count);
  w[4049] = 33012;
  w[4050] = p.key_sound_off;
  w[4052] = p.alarm_sound_off;
  w[4053] = w[4054] = w[4055] = w[4056] = 0;

  // The shadows are copied after the stores above so that they start equal to the memory. A system
  // word or bit set after this point would differ from its shadow.
  std::memcpy(sysreg_word_shadow, w + sysreg_first, sizeof sysreg_word_shadow);
  std::memcpy(sysreg_bit_shadow, local_memory.bits + sysreg_first, sizeof sysreg_bit_shadow);

  link_record_clear_request_state(&com1_link);
  link_record_clear_request_state(&com2_link);
  com1_write_count = 0;
  com2_write_count = 0;

  // This only switches multi_station on for type 14 with subtype 2; for other protocols the link
  // settings' own value stands.
  if (com1_settings.protocol_type == 14 && com1_settings.protocol_subtype == 2) com1_settings.multi_station = 1;
  if (com2_settings.protocol_type == 14 && com2_settings.protocol_subtype == 2) com2_settings.multi_station = 1;
}

static int protocol_flag(const LinkParams& s) {
  const uint8_t t = s.protocol_type, sub = s.protocol_subtype;
  // The conditional covers the whole chain: type 19 with subtype 1 or 3 and type 15 with subtype 2
  // give 1, while 19 with 2 gives 0.
  return (t == 19 && sub == 1) || (t == 15 && sub == 2) || (t == 19 && sub == 3) ? 1 : 0;
}

void macro_pointers_init() {
  // The slots hold addresses, not copies, so a macro reading through them sees current values,
  // including the write count.
  macro_pointer_slots[macro_slot_local_bits] = local_memory.bits;
  macro_pointer_slots[macro_slot_local_words] = local_memory.words;
  macro_pointer_slots[macro_slot_recipe_words] = local_memory.recipe_words;
  macro_pointer_slots[macro_slot_part_table] = part_table;
  macro_pointer_slots[macro_slot_com1_write_queue] = com1_write_queue;
  macro_pointer_slots[macro_slot_com1_write_count] = &com1_write_count;
  // The cast is there only to fit the untyped slot. The table stays const, so nothing may write
  // through this pointer.
  macro_pointer_slots[macro_slot_services] = const_cast<MacroServices*>(&macro_services);
  com1_link.frame_count = 0;
  // Both flags are computed once from the settings; after a protocol change they stay old until
  // this function runs again.
  com1_protocol_flag = protocol_flag(com1_settings);
  com2_protocol_flag = protocol_flag(com2_settings);
}
