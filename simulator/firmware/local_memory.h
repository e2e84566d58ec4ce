// The panel's own registers: the local bits 'B' (typed LB), the local words 'W' (LW) and the
// recipe words 'Z' (RWI). Parts, alarms, trends, transfers and the system registers address
// them like PLC registers on link 0.
//
// Bits are one byte each (0 or 1). A 32-bit value lies in two consecutive words, low word
// first; a float's four bytes are the low and high byte of the word at the address, then
// of the next word. Recipe word 0 holds the current recipe group, the group's values start
// at recipe word 1.
//
// Bits and words 3000..3999 are retained over a power cut (retained_files.h); bits
// 4010..4025 and words 4000..4094 are system registers, which keep change shadows of
// words and bits 4000..4095 to see what a part wrote.
#pragma once
#include <cstdint>

enum {
  local_bit_count = 4096,
  local_word_count = 4096,
  recipe_word_count = 4096,  // recipe word 0 and 4095 values
  local_retained_first = 3000,
  local_retained_count = 1000,
  sysreg_first = 4000,
  sysreg_shadow_count = 96,  // words and bits 4000..4095
};

// LB4023: 1 keeps the communication-error box from being drawn.
enum { local_bit_no_comm_error_box = 4023 };
// LB4025: 1 sounds the alarm buzzer whether or not an alarm is active.
enum { local_bit_alarm_buzzer = 4025 };

// Register-kind letters of local memory.
enum : uint8_t { local_letter_bit = 'B', local_letter_word = 'W', local_letter_recipe = 'Z' };

// Data type codes of parts, alarms, trends and transfers.
enum : uint8_t {
  data_type_u16 = 0,
  data_type_u32 = 1,
  data_type_s16 = 2,
  data_type_s32 = 3,
  data_type_bcd16 = 4,
  data_type_bcd32 = 5,
  data_type_float = 6,
};

struct LocalMemory {
  uint8_t bits[local_bit_count];
  uint16_t words[local_word_count];
  uint16_t recipe_words[recipe_word_count];
};

extern LocalMemory local_memory;
// What words and bits 4000..4095 held when the system registers last looked.
extern uint16_t sysreg_word_shadow[sysreg_shadow_count];
extern uint8_t sysreg_bit_shadow[sysreg_shadow_count];

// The area of a local word letter ('W' the word area, 'Z' the recipe words) and its size;
// nullptr for any other letter.
uint16_t* local_word_area(uint8_t letter, uint32_t* size);
// The value of `data_type` at local word `address` of the area of `letter` (a 32-bit value
// low word first; BCD digits unchecked, so 0x00AF reads 115). False, leaving *out alone,
// for another letter or type, or when the value's words run past the area.
bool local_value_decode(uint8_t letter, uint32_t address, uint8_t data_type, double* out);
