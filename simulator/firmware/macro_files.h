// The project's macros: "D:\macroprogfile.dat" (byte 0 the macro count, at most 100, then
// the 16-bit number of macro i at 1 + 2i; the whole file is the macro code) and
// "D:\macrovarfile.dat" (macro i's block of 1001 bytes at 1001i: byte 0 the variable
// count, at most 50, then variable j's 20 bytes at 1 + 20j: link, station, letter, data
// type, a carried byte, access mode, 32-bit register, 10-byte name). Numbers big-endian.
#pragma once
#include <cstdint>

enum {
  macro_max = 100,
  macro_var_max = 50,
  macro_code_area_size = 524288,
  macro_var_block_bytes = 1001,
  macro_var_bytes = 20,
  macro_var_name_bytes = 10,
};

// Macro states: 0 idle, 4 finished, others the steps between; the table ends in 255.
enum : uint8_t { macro_idle = 0, macro_finished = 4, macro_end_mark = 255 };

struct MacroVar {
  uint8_t link;
  uint8_t station;
  uint8_t letter;
  uint8_t data_type;  // 0 bit, 1 u16, 2 u32, 3 s16, 4 s32, 5 BCD16, 6 BCD32, 7 float
  uint8_t carried;
  uint8_t access_mode;  // 0 read, 1 write, 2 both
  uint32_t address;
  char name[macro_var_name_bytes];
  double value;
};
struct MacroVarBlock {
  uint8_t count;
  MacroVar vars[macro_var_max];
};

extern uint8_t macro_code_area[macro_code_area_size];
extern uint8_t macro_count;
// One state per counted macro, then the end mark.
extern uint8_t runtime_macros[macro_max + 1];
extern uint16_t macro_numbers[macro_max];
extern MacroVarBlock macro_var_blocks[macro_max];
extern uint8_t macros_present;
// The first word of the macro list area: the variable blocks once the macros are loaded.
extern MacroVarBlock* macro_list_head;

// Loads the program file, then the variables; a missing program leaves the macros as
// they were.
void macro_program_load();
void macro_vars_load();
