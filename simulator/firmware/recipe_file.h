// The recipe, "D:\recipefile.dat", which the panel writes back whenever a group is stored.
//
//    0 enabled (1)   1..20 name   21..22 items per group   23 group count (at most 200)
//   24 data type (0 and 2 one word per item; 1, 3 and 4 two; others none)
//   25 transfer flag   26, 27 carried   28 transfer link   29..31 transfer register
//   32 transfer station   33 transfer letter   34 a byte   35..37 second register
//   38, 39 bytes   40 + 20g group names (20 bytes each)
//   then the data words from 40 + 20 x group count, high byte first (at most 81920)
// Multi-byte numbers are big-endian. The panel writes the same layout with 256 zero bytes
// behind the data.
#pragma once
#include <cstdint>

enum {
  recipe_group_max = 200,
  recipe_name_bytes = 20,
  recipe_table_max = 81920,
  recipe_header_bytes = 40,
  recipe_file_tail = 256,
};

struct RecipeSettings {
  uint8_t enabled;
  char name[recipe_name_bytes];
  uint16_t items;
  uint8_t group_count;
  uint8_t data_type;
  uint8_t transfer_flag;
  uint8_t carried[2];
  uint8_t transfer_link;
  uint32_t transfer_register;
  uint8_t transfer_station;
  uint8_t transfer_letter;
  uint8_t byte_34;
  uint32_t second_register;
  uint8_t bytes_38[2];
  char group_names[recipe_group_max][recipe_name_bytes];
  uint16_t table[recipe_table_max];
  uint8_t transfer_state;    // 1 a write to the PLC pending, 2 a read from the PLC pending
  uint8_t store_after_read;
};
extern RecipeSettings recipe_settings;

// Words of one group by the data type (the items, doubled for the two-word types).
uint32_t recipe_group_words();
// Words of the whole table: the group's words times the group count.
uint32_t recipe_table_words();

// Loads the recipe; a missing, switched-off or damaged file leaves recipes off. A group
// longer than the 4095 recipe words, or a table over 81920 words, switches recipes off.
void recipe_file_load();
// Local bits, local words and recipe words all 0; with recipes on, group 0 into recipe
// words 1 onward (recipe word 0, the current group, stays 0).
void recipe_words_init();
// Writes the recipe back.
void recipe_file_write();
