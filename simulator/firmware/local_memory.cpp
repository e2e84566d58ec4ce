// Storage of the local memory and the system registers' change shadows (see local_memory.h).
#include "simulator/firmware/local_memory.h"

#include "simulator/firmware/value_codecs.h"

// Holds the panel's own registers and gives typed access to them. local_word_area turns a letter
// into an array and its size, and local_value_decode builds on it to read one number from one or
// two words.
LocalMemory local_memory;
uint16_t sysreg_word_shadow[sysreg_shadow_count];
uint8_t sysreg_bit_shadow[sysreg_shadow_count];

uint16_t* local_word_area(uint8_t letter, uint32_t* size) {
  if (letter == local_letter_word) {
    *size = local_word_count;
    return local_memory.words;
  }
  if (letter == local_letter_recipe) {
    *size = recipe_word_count;
    return local_memory.recipe_words;
  }
  *size = 0;
  return nullptr;
}

bool local_value_decode(uint8_t letter, uint32_t address, uint8_t data_type, double* out) {
  uint32_t size = 0;
  const uint16_t* area = local_word_area(letter, &size);
  const uint32_t words = data_type == data_type_u16 || data_type == data_type_s16 || data_type == data_type_bcd16 ? 1 : 2;
  // The order matters: address >= size is ruled out before size - address is formed, so that
  // cannot wrap. A 32-bit value at word 4095 fails because 4096 - 4095 leaves one word.
  if (area == nullptr || data_type > data_type_float || address >= size || size - address < words) return false;
  const uint16_t w0 = area[address];
  const uint16_t w1 = words == 2 ? area[address + 1] : 0;
  const uint8_t l0 = uint8_t(w0), h0 = uint8_t(w0 >> 8), l1 = uint8_t(w1), h1 = uint8_t(w1 >> 8);
  switch (data_type) {
    case data_type_u16: *out = w0; break;
    case data_type_u32: *out = bytes_to_u32(l0, h0, l1, h1); break;
    case data_type_s16: *out = bytes_to_s16(l0, h0); break;
    case data_type_s32: *out = bytes_to_s32(l0, h0, l1, h1); break;
    case data_type_bcd16: *out = bcd16_to_int(h0, l0); break;
    // Each word holds four decimal digits: low word 0x5678 and high word 0x1234 give 1234 * 10000
    // + 5678 = 12345678.
    case data_type_bcd32: *out = double(bcd16_to_int(h1, l1)) * 10000.0 + bcd16_to_int(h0, l0); break;
    default: *out = double(bytes_to_float(l0, h0, l1, h1)); break;
  }
  return true;
}
