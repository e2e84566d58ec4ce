// The recipe file (see recipe_file.h).
#include "simulator/firmware/recipe_file.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/local_memory.h"

// Turns the recipe file into recipe_settings and back, using the same offsets in both directions.
// Loading checks the sizes before it copies names and data words, and recipe_words_init then hands
// the first group to the recipe words, so it must run after the load. Storing a group changes the
// table in memory, and the file is then rewritten whole from it.
RecipeSettings recipe_settings;

static const char recipe_file_name[] = "D:\\recipefile.dat";

uint32_t recipe_group_words() {
  const RecipeSettings& r = recipe_settings;
  switch (r.data_type) {
    case 0:
    case 2: return r.items;
    case 1:
    case 3:
    case 4: return 2u * r.items;
    default: return 0;
  }
}

uint32_t recipe_table_words() { return recipe_group_words() * recipe_settings.group_count; }

// Clearing the group count as well makes recipe_table_words return 0. A null reason switches off
// without a log line, as for a missing or disabled file.
static void recipes_off(const char* why, uint32_t value) {
  recipe_settings.enabled = 0;
  recipe_settings.group_count = 0;
  if (why != nullptr) host_log("%s: %s (%u); recipes are off", recipe_file_name, why, value);
}

void recipe_file_load() {
  RecipeSettings& r = recipe_settings;
  // Cleared before the first return, so a pending transfer does not survive a reload even when
  // recipes end up off.
  r.transfer_state = 0;
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(recipe_file_name, &length);
  if (file == nullptr || file[0] != 1) return recipes_off(nullptr, 0);
  if (length < recipe_header_bytes) return recipes_off("the file is too short, bytes", length);
  if (file[23] > recipe_group_max) return recipes_off("more groups than 200", file[23]);

  // The size helpers below read recipe_settings, so the header goes in before the remaining
  // checks; a failed check turns recipes off again.
  r.enabled = 1;
  std::memcpy(r.name, file + 1, recipe_name_bytes);
  r.items = kv::ReadBe16(file + 21);
  r.group_count = file[23];
  r.data_type = file[24];
  r.transfer_flag = file[25];
  r.carried[0] = file[26];
  r.carried[1] = file[27];
  r.transfer_link = file[28];
  r.transfer_register = kv::ReadBe24(file + 29);
  r.transfer_station = file[32];
  r.transfer_letter = file[33];
  r.byte_34 = file[34];
  r.second_register = kv::ReadBe24(file + 35);
  r.bytes_38[0] = file[38];
  r.bytes_38[1] = file[39];

  // Recipe word 0 is the group number, so a group has recipe words 1..4095.
  if (recipe_group_words() >= recipe_word_count) return recipes_off("a group has more words than 4095", recipe_group_words());
  const uint32_t words = recipe_table_words();
  if (words > recipe_table_max) return recipes_off("more data words than 81920", words);
  const uint32_t names_end = recipe_header_bytes + recipe_name_bytes * r.group_count;
  // Example: 10 items of type 1 in 3 groups make 20 words a group and 60 in all; names end at 40 +
  // 60 = 100, so at least 220 bytes are needed.
  if (length < names_end + 2 * words) return recipes_off("the file is too short for its data words, bytes", length);

  std::memset(r.group_names, 0, sizeof r.group_names);
  std::memcpy(r.group_names, file + recipe_header_bytes, recipe_name_bytes * r.group_count);
  for (uint32_t w = 0; w < words; ++w) r.table[w] = kv::ReadBe16(file + names_end + 2 * w);
}

void recipe_words_init() {
  std::memset(local_memory.recipe_words, 0, sizeof local_memory.recipe_words);
  std::memset(local_memory.bits, 0, sizeof local_memory.bits);
  std::memset(local_memory.words, 0, sizeof local_memory.words);
  if (recipe_settings.enabled != 1 || recipe_settings.group_count == 0) return;
  // The load keeps a group below 4096 words, so the copy starting at word 1 stays inside the
  // recipe words.
  std::memcpy(local_memory.recipe_words + 1, recipe_settings.table, 2 * recipe_group_words());
}

void recipe_file_write() {
  // Static because the largest image takes 168136 bytes, too much for a small task stack.
  static uint8_t image[recipe_header_bytes + recipe_name_bytes * recipe_group_max + 2 * recipe_table_max +
                       recipe_file_tail];
  const RecipeSettings& r = recipe_settings;
  const bool on = r.enabled == 1;
  const uint32_t words = on ? recipe_table_words() : 0;
  const uint32_t names_end = recipe_header_bytes + recipe_name_bytes * r.group_count;
  const uint32_t length = names_end + 2 * words + recipe_file_tail;
  // The buffer keeps the previous image, so the used length is cleared to give a zero tail and,
  // with recipes off, a zero header.
  std::memset(image, 0, length);
  image[0] = r.enabled;
  if (on) {
    std::memcpy(image + 1, r.name, recipe_name_bytes);
    kv::WriteBe16(image + 21, r.items);
    image[23] = r.group_count;
    image[24] = r.data_type;
    image[25] = r.transfer_flag;
    image[26] = r.carried[0];
    image[27] = r.carried[1];
    image[28] = r.transfer_link;
    kv::WriteBe24(image + 29, r.transfer_register);
    image[32] = r.transfer_station;
    image[33] = r.transfer_letter;
    image[34] = r.byte_34;
    kv::WriteBe24(image + 35, r.second_register);
    image[38] = r.bytes_38[0];
    image[39] = r.bytes_38[1];
    std::memcpy(image + recipe_header_bytes, r.group_names, recipe_name_bytes * r.group_count);
    for (uint32_t w = 0; w < words; ++w) kv::WriteBe16(image + names_end + 2 * w, r.table[w]);
  }
  file_write(recipe_file_name, image, length);
}
