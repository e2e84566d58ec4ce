// The history file (see history_file.h).
#include "simulator/firmware/history_file.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/retained_files.h"

// Turns the project's history file into the collector settings that the sampling, saving and
// display code share, and derives the record size from the item types. Loading switches the
// collector off first and on again only after every check has passed, then restores the retained
// records and marks the history parts for redraw. A missing or unusable file therefore leaves
// recording off with an empty ring.
HistoryCollector history_collector;
uint8_t history_ring[history_ring_size];

static const char history_file_name[] = "D:\\historyfile.dat";

enum { history_head_bytes = 32, history_items_at = 40, history_item_stride = 45 };

// Items of types 0, 1 and 2 give 1 + 2 + 1 = 4 words, hence a record of 28 bytes. The limit of 32
// items keeps the sum at 64 or below, which fits the byte returned.
uint8_t history_record_words() {
  const HistoryCollector& h = history_collector;
  unsigned words = 0;
  for (int j = 0; j < h.item_count && j < history_item_max; ++j) {
    const uint8_t type = h.items[j].data_type;
    words += type == 0 || type == 2 ? 1 : 2;
  }
  return uint8_t(words);
}

uint32_t history_record_size() { return 2u * history_record_words() + history_record_head; }

static void item_read(HistoryItem* item, const uint8_t* p) {
  // Copies all 20 bytes and adds no terminator, so a name may fill the whole field.
  std::memcpy(item->name, p, history_name_bytes);
  item->data_type = p[20];
  item->carried = p[21];
  item->decimals = p[22];
  item->scaling = p[23];
  item->gain = scaled_from_int(kv::ReadBe32(p + 24), kv::ReadBe24(p + 28), p[31]);
  item->offset = scaled_from_int(kv::ReadBe32(p + 32), kv::ReadBe24(p + 36), p[39]);
  item->gain_decimals = kv::ReadBe24(p + 28);
  item->offset_decimals = kv::ReadBe24(p + 36);
}

void history_file_load() {
  HistoryCollector& h = history_collector;
  std::memset(history_ring, 0, sizeof history_ring);
  h.enabled = 0;
  // Each start samples afresh, as after a power cycle; only the records come back.
  h.pass_counter = 0;
  h.sample_pending = 0;
  h.trigger_state = h.previous_trigger_state = 0;
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(history_file_name, &length);
  if (file == nullptr) return;
  // The head check makes every fixed offset up to 31 readable before any of them is used.
  if (length < history_head_bytes) {
    host_log("%s: %u bytes, too short; history recording is off", history_file_name, length);
    return;
  }
  if (file[30] == 0) return;
  uint32_t items = file[0];
  if (items > history_item_max) {
    host_log("%s: %u data items, only %d are recorded", history_file_name, items, int(history_item_max));
    items = history_item_max;
  }
  // Two items need 40 + 2 x 45 = 130 bytes. The count is already limited here, so a file stating
  // 40 items needs room for 32.
  if (length < history_items_at + history_item_stride * items) {
    host_log("%s: %u data items do not fit the file of %u bytes; history recording is off", history_file_name, items,
             length);
    return;
  }
  h.item_count = uint8_t(items);
  h.capacity = kv::ReadBe32(file + 1);
  h.sampling_mode = file[5];
  h.period = kv::ReadBe16(file + 6);
  h.minute = kv::ReadBe16(file + 8);
  h.stop_when_full = file[10];
  h.fill_notice = file[11];
  h.data_address = register_address_read(file + 12);
  h.trigger_address = register_address_read(file + 18);
  h.notice_address = register_address_read(file + 24);
  h.fill_percentage = file[31];
  for (uint32_t j = 0; j < history_item_max; ++j) {
    if (j < items) {
      item_read(&h.items[j], file + history_items_at + history_item_stride * j);
    } else {
      // Slots past the count are reset, so no item of an earlier load stays behind.
      h.items[j] = HistoryItem{};
    }
  }
  h.enabled = file[30];
  // Comes after the items are set, because the restore counts in history_record_size, which is
  // worked out from them.
  poweroff_load_history();
  history_parts_invalidate();
}

int history_parts_invalidate() {
  for (PartEntry& p : part_table) {
    if (p.kind == part_kind_history_data || p.kind == part_kind_history_trend) p.redraw = 1;
  }
  return 0;
}

void history_words_recount() {
  // Does nothing unless at least one of the two links is in station mode.
  if (com1_settings.multi_station != 1 && com2_settings.multi_station != 1) return;
  if (history_collector.enabled == 0) return;
  history_collector.words_per_record = history_record_words();
}
