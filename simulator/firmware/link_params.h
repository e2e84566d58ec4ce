// The settings of the two serial links and their link programs: "D:\com1parafile.dat" and
// "D:\com2parafile.dat" (128 bytes each, written by the compiler and written back by the
// panel when the operator changes a link setting), "D:\com1prog.bin" and "D:\com2prog.bin"
// (the PLC driver programs, at most 51200 bytes). The operations come in twins that differ
// only in the file names and the record they fill.
//
// Parameter file, one byte per field:
//   9 baud index (0..8 = 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 187500)
//  10 stop bits (0 = 1, 1 = 2)     11 parity (0 none, 1 even, 2 odd)
//  12 data bits (0 = 7, 1 = 8)     13 block-limit code (link_code_to_block_limit)
//  14 request kind of slave mode   15 default station
//  16 task cycle in 10 ms ticks (at least 5)      17 retry limit
//  18 protocol type (PLC family)   19 station mode (1: every address carries its station)
//  20 'Y' when the panel wrote it with a link program present (not read)
//  21 protocol sub-type (the model within the family)
// The panel writes only bytes 9..21; the rest of the file it wrote keeps what was loaded.
#pragma once
#include <cstdint>

enum {
  link_params_file_size = 128,
  link_program_size = 51200,
  link_min_cycle_ticks = 5,
};

struct LinkParams {
  uint8_t baud_index;
  uint8_t stop_bits_index;
  uint8_t parity_index;
  uint8_t data_bits_index;
  uint8_t block_limit;         // registers per read: 1, 2, 4, 8, 16, 24, ... 64
  uint8_t slave_request_kind;
  uint8_t default_station;
  uint8_t cycle_ticks;
  uint8_t fail_limit;
  uint8_t protocol_type;
  uint8_t multi_station;
  uint8_t protocol_subtype;
  int program_present;         // 1: the parameter file and the link program were found
};

extern LinkParams com1_settings;
extern LinkParams com2_settings;
extern uint8_t com1_program[link_program_size];
extern uint8_t com2_program[link_program_size];

// 0 -> 1, 1 -> 2, 2 -> 4, 4 -> 16, 5 -> 24, 6 -> 32, 7 -> 40, 8 -> 48, 9 -> 56, 10 -> 64,
// any other code -> 8.
uint8_t link_code_to_block_limit(uint8_t code);
// The inverse for the counts of the table (8 -> 3); any other count -> 11, which reads
// back as 8.
uint8_t block_limit_to_link_code(uint8_t count);

// Loads the settings; a missing or damaged file keeps the fields and clears
// program_present. A present file sets program_present, the link's receive-gap count to 3
// and a cycle below 5 ticks to 5. COM1's file also gives the simulator's serial line its
// baud rate and frame (9600 7E1 without one).
void com1_params_load();
void com2_params_load();
// Writes bytes 9..21 of the settings into the file; returns 1.
int com1_params_save();
int com2_params_save();
// Reads the link program into its buffer; a missing program, or one longer than the
// buffer, clears program_present.
void com1_program_load();
// The serial line of online simulation set from COM1's settings as they stand (9600 7E1
// without a parameter file); the next open uses it.
void com1_line_settings();
void com2_program_load();

// The simulator's COM1 driver module for the link's family: "ModbusRtu.so" for the Modbus
// RTU master (family 19, sub-type 0), "MelsecFx.so" for the others.
const char* com1_driver_module();
// 1 when COM1 has a driver: its link program was loaded, or the simulator brings a module
// of its own for the family (panel link programs do not run on the PC).
int com1_driver_present();
