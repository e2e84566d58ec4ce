// The recipe, clock and history-sample helpers (see recipe_helpers.h).
#include "simulator/firmware/recipe_helpers.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/clock_requests.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/register_address.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/write_requests.h"

// ---- recipes ----

// The current group's first word in the table, or -1 when recipes are off, the group is
// out of range or its words do not fit the recipe words or the table.
static int32_t current_group_start() {
  const RecipeSettings& r = recipe_settings;
  if (r.enabled != 1) return -1;
  const uint32_t g = local_memory.recipe_words[0];
  if (g >= r.group_count) return -1;
  const uint32_t n = recipe_group_words();
  if (n >= recipe_word_count || (g + 1) * n > recipe_table_max) return -1;
  return int32_t(g * n);
}

void recipe_load_group() {
  const int32_t start = current_group_start();
  if (start < 0) return;
  const uint32_t n = recipe_group_words();
  std::memcpy(&local_memory.recipe_words[1], &recipe_settings.table[start], n * sizeof(uint16_t));
}

void recipe_store_group() {
  const int32_t start = current_group_start();
  if (start < 0) return;
  const uint32_t n = recipe_group_words();
  std::memcpy(&recipe_settings.table[start], &local_memory.recipe_words[1], n * sizeof(uint16_t));
  recipe_file_write();
}

RegisterAddress recipe_read_address() {
  const RecipeSettings& r = recipe_settings;
  if (r.carried[1] == 1) return {r.transfer_link, r.transfer_station, r.transfer_letter, r.transfer_register};
  return {r.byte_34, r.bytes_38[0], r.bytes_38[1], r.second_register};
}

// Local words [address, address + n) all lie in local memory.
static bool local_words_fit(uint32_t address, uint32_t n) {
  return address < local_word_count && n <= local_word_count - address;
}

void recipe_read_from_words() {
  RecipeSettings& r = recipe_settings;
  if (r.enabled != 1 || r.carried[0] != 1) return;
  const RegisterAddress from = recipe_read_address();
  if (from.link == link_com1 || from.link == link_com2) {
    r.transfer_state = 2;
    return;
  }
  if (from.link != link_local) return;
  const uint32_t n = recipe_group_words();
  if (n < recipe_word_count && local_words_fit(from.address, n)) {
    std::memcpy(&local_memory.recipe_words[1], &local_memory.words[from.address], n * sizeof(uint16_t));
    if (r.store_after_read == 1) recipe_store_group();
  }
  r.store_after_read = 0;
}

void recipe_transfer_request() {
  RecipeSettings& r = recipe_settings;
  if (r.enabled != 1 || r.transfer_flag != 1) return;
  const uint32_t n = recipe_group_words();
  if (n >= recipe_word_count) return;
  if (r.transfer_link == link_com1 || r.transfer_link == link_com2) {
    const LinkParams& s = r.transfer_link == link_com1 ? com1_settings : com2_settings;
    uint8_t* b = recipe_transfer_buffer;
    kv::WriteBe16(b, uint16_t(n));
    b[2] = r.transfer_link;
    b[3] = r.transfer_letter;
    b[4] = s.multi_station == 1 ? r.transfer_station : s.default_station;
    kv::WriteBe32(b + 5, r.transfer_register);
    for (uint32_t i = 0; i < n; ++i) {
      const uint16_t w = local_memory.recipe_words[1 + i];
      b[9 + 2 * i] = uint8_t(w & 0xFF);
      b[10 + 2 * i] = uint8_t(w >> 8);
    }
    r.transfer_state = 1;
    return;
  }
  if (r.transfer_link != link_local || r.transfer_letter != local_letter_word) return;
  if (!local_words_fit(r.transfer_register, n)) return;
  std::memcpy(&local_memory.words[r.transfer_register], &local_memory.recipe_words[1], n * sizeof(uint16_t));
}

// ---- clock words ----

// Seven words at `address` of local words ('W') or recipe words, or null when they do not
// all lie in that area.
static uint16_t* clock_local_words(uint8_t letter, uint32_t address) {
  const bool local = letter == local_letter_word;
  const uint32_t size = local ? uint32_t(local_word_count) : uint32_t(recipe_word_count);
  if (address >= size || size - address < clock_word_count) return nullptr;
  return local ? &local_memory.words[address] : &local_memory.recipe_words[address];
}

static void clock_request_fill(ClockRequest& q, const RegisterAddress& where, uint16_t count) {
  q.letter = where.letter;
  q.station = where.station;
  q.address = where.address;
  q.count = count;
  q.link = where.link;
}

void clock_write_to_words() {
  const ClockExchange& e = clock_settings.write;
  int fields[clock_word_count];
  for (int i = 0; i < clock_word_count; ++i) fields[i] = rtc_get(i + 1);
  if (e.words.link == link_com1 || e.words.link == link_com2) {
    ClockRequest& q = clock_write_request;
    clock_request_fill(q, e.words, e.word_count);
    for (int i = 0; i < clock_word_count; ++i) {
      q.bytes[2 * i] = uint8_t(fields[i] & 0xFF);
      q.bytes[2 * i + 1] = 0;
    }
    q.requested = 1;
    q.pending = 1;
    return;
  }
  uint16_t* words = clock_local_words(e.words.letter, e.words.address);
  if (words == nullptr) return;
  for (int i = 0; i < clock_word_count; ++i) words[i] = uint16_t(fields[i] & 0xFF);
}

void clock_sync_from_words() {
  const ClockExchange& e = clock_settings.sync;
  if (e.words.link == link_com1 || e.words.link == link_com2) {
    ClockRequest& q = clock_read_request;
    clock_request_fill(q, e.words, e.word_count);
    q.requested = 1;
    q.pending = 1;
    return;
  }
  const uint16_t* words = clock_local_words(e.words.letter, e.words.address);
  if (words == nullptr) return;
  for (int i = 0; i < clock_word_count; ++i) clock_setting[i] = words[i];
  hw_status_hook();  // a panel sets its clock chip from clock_setting here
}

// ---- history samples ----

// Appends one record of `words` (the record's words, in address order) to the ring: a
// full ring (the capacity reached, or the ring's room) drops its oldest record first.
// Then the count, the sample state, the displays and the fill notification.
static void history_record_append(const uint16_t* words) {
  HistoryCollector& h = history_collector;
  const uint32_t size = history_record_size();
  const uint32_t channels = (size - history_record_head) / 2;
  // A count beyond what the ring holds reads as the records that fit.
  uint32_t used = uint64_t(size) * h.record_count >= history_ring_size ? history_ring_size / size * size
                                                                       : size * h.record_count;
  h.record_count = used / size;
  // A full ring is one without room for the record (a fixed margin would let records of
  // 132 or 140 bytes run past its end).
  if (used + size > history_ring_size || (h.record_count > 0 && h.record_count >= h.capacity)) {
    std::memmove(history_ring, history_ring + size, used - size);
    h.record_count -= 1;
    used -= size;
  }

  uint8_t* record = history_ring + used;
  std::memset(record, 0, size);
  clock_stamp_texts(reinterpret_cast<char*>(record), reinterpret_cast<char*>(record + clock_stamp_bytes));
  for (uint32_t k = 0; k < channels; ++k) kv::WriteLe16(record + history_record_head + 2 * k, words[k]);

  h.record_count += 1;
  if (h.record_count > history_record_count_max) h.record_count = history_record_count_max;
  h.sample_pending = 0;
  history_parts_invalidate();

  if (h.fill_notice != 1) return;
  const uint32_t level = uint32_t(double(h.fill_percentage) / 100.0 * double(h.capacity));
  if (h.record_count != level) return;
  const RegisterAddress& n = h.notice_address;
  if (n.link == link_com1 || n.link == link_com2) {
    write_request_append(n.link, n.letter, n.station, n.address, 1, 1.0, nullptr);
  } else if (n.link == link_local) {
    local_memory_write(write_owner_system, n.letter, int32_t(n.address), 1, 1, 0, 0, 0);
  }
}

enum { history_words_max = 2 * history_item_max };

static void history_sample(int link, const uint8_t* receive) {
  if (link != history_collector.data_address.link) return;
  // The link's data image holds the words high byte first.
  uint16_t words[history_words_max];
  for (uint32_t k = 0; k < history_words_max; ++k) words[k] = kv::ReadBe16(receive + 2 * k);
  history_record_append(words);
}

void history_record_local() {
  const RegisterAddress& a = history_collector.data_address;
  const uint8_t letter = a.letter == local_letter_word ? local_letter_word : local_letter_recipe;
  uint32_t size = 0;
  const uint16_t* area = local_word_area(letter, &size);
  // Words past the end of the area read as 0.
  uint16_t words[history_words_max] = {};
  for (uint32_t k = 0; k < history_words_max && a.address < size && k < size - a.address; ++k) {
    words[k] = area[a.address + k];
  }
  history_record_append(words);
}

void history_sample_com1(int link) { history_sample(link, com1_receive); }
void history_sample_com2(int link) { history_sample(link, com2_receive); }
