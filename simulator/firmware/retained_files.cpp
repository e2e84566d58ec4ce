// Retained data and the touch calibration file (see retained_files.h).
#include "simulator/firmware/retained_files.h"

#include <atomic>
#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/local_memory.h"

// Moves retained memory to files and back. Each save gathers its data into a fixed byte layout and
// writes the file whole; each load checks the length before it decodes anything, so a load and its
// save must agree on every offset. The history is split over two files, a small one with the count
// and one with the records. A shared flag, set through retained_set_restored, holds back the
// combined save until memory has been filled from the files.
TouchCalibration touch_calibration;
int calibration_required;
const int32_t touch_calibration_defaults[calibration_values] = {2420, -78680, 6900, 48920, 720, -11644600, -22705};

static const char alarm_history_name[] = "C:\\poweroffsavehisalarm.dat";
static const char history_length_name[] = "C:\\poweroffhisdatalength.dat";
static const char history_data_name[] = "C:\\poweroffhisdata.dat";
static const char local_memory_name[] = "C:\\powerofflblw.dat";
static const char calibration_name[] = "D:\\coordinate.dat";

// Set by the firmware thread, read by the host's thread when it saves.
static std::atomic<int> retained_restored{0};

void retained_set_restored(int restored) { retained_restored = restored; }

// Reads a file that must have exactly `size` bytes; null when it is missing or damaged.
static const uint8_t* read_exact(const char* name, uint32_t size) {
  // A missing file gives null silently, while a wrong length is logged as well. Callers may index
  // up to size without further checks.
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(name, &length);
  if (file != nullptr && length != size) {
    host_log("%s: %u bytes instead of %u; not read", name, length, size);
    return nullptr;
  }
  return file;
}

// The alarm history block: count, messages, dates, times.
enum {
  // With the sizes in the header the messages start at byte 2, the dates at 25602 and the times at
  // 30722, ending at 35842.
  at_messages = 2,
  at_dates = at_messages + alarm_history_max * alarm_message_bytes,
  at_times = at_dates + alarm_history_max * alarm_text_bytes,
};
// Changing an entry size or the number of entries without the file size stops the build here.
static_assert(at_times + alarm_history_max * alarm_text_bytes == alarm_history_file_size);

void poweroff_save_alarms() {
  if (bit_alarms.enabled != 1 && analog_alarms.enabled != 1) return;
  // Static because the image of almost 36 KB would be a heavy load on a task's stack. Every slot
  // is written each time, used or not, so nothing of an earlier save remains in it.
  static uint8_t image[alarm_history_file_size];
  kv::WriteLe16(image, alarm_history.count);
  for (int i = 0; i < alarm_history_max; ++i) {
    const AlarmEntry& e = alarm_history.entries[i];
    std::memcpy(image + at_messages + alarm_message_bytes * i, e.message, alarm_message_bytes);
    std::memcpy(image + at_dates + alarm_text_bytes * i, e.date, alarm_text_bytes);
    std::memcpy(image + at_times + alarm_text_bytes * i, e.time, alarm_text_bytes);
  }
  file_write(alarm_history_name, image, sizeof image);
}

void poweroff_load_alarms() {
  // Without a readable file the history starts empty, so a cleared history is not brought
  // back from an earlier run and written out again at the exit.
  alarm_history.count = 0;
  const uint8_t* file = read_exact(alarm_history_name, alarm_history_file_size);
  if (file == nullptr) return;
  const uint16_t count = kv::ReadLe16(file);
  // The count is checked before it is stored, so a bad file leaves the history at 0 entries. 512
  // is still accepted, 513 is not.
  if (count > alarm_history_max) {
    host_log("%s: %u alarms in a history of %d; not read", alarm_history_name, count, int(alarm_history_max));
    return;
  }
  alarm_history.count = count;
  for (int i = 0; i < alarm_history_max; ++i) {
    AlarmEntry& e = alarm_history.entries[i];
    std::memcpy(e.message, file + at_messages + alarm_message_bytes * i, alarm_message_bytes);
    std::memcpy(e.date, file + at_dates + alarm_text_bytes * i, alarm_text_bytes);
    std::memcpy(e.time, file + at_times + alarm_text_bytes * i, alarm_text_bytes);
  }
}

void poweroff_save_history() {
  HistoryCollector& h = history_collector;
  if (h.enabled == 0) return;
  // Whole records only: a record cut at the ring's end would come back with a zero tail.
  const uint32_t record = history_record_size();
  uint32_t records = h.record_count;
  // The integer division drops a partial record: a ring of 1000 bytes with records of 30 saves at
  // most 33 of them, 990 bytes.
  if (records > history_ring_size / record) records = history_ring_size / record;
  const uint32_t length = records * record;
  uint8_t head[history_length_file_size] = {};
  kv::WriteBe32(head, records);
  kv::WriteBe32(head + 4, length);
  file_write(history_length_name, head, sizeof head);
  file_write(history_data_name, history_ring, length);
}

// The collector's record layout must be set up before this call, because the data is counted in
// records of the current size.
void poweroff_load_history() {
  HistoryCollector& h = history_collector;
  // Cleared first so that the ring is zero beyond whatever the file fills.
  std::memset(history_ring, 0, sizeof history_ring);
  const uint8_t* head = read_exact(history_length_name, history_length_file_size);
  if (head == nullptr) {
    // Without a usable count the records cannot be interpreted, so both files go. The save then
    // writes a fresh pair with 0 records if the collector is on, and nothing otherwise.
    file_remove(history_length_name);
    file_remove(history_data_name);
    h.record_count = 0;
    poweroff_save_history();
    return;
  }
  uint32_t count = kv::ReadBe32(head);
  // Starts at 0 so that a read which leaves it untouched yields no records instead of a random
  // count.
  uint32_t length = 0;
  file_read_to(history_data_name, &length, history_ring, sizeof history_ring);
  const uint32_t held = length / history_record_size();
  // The data file's real length decides, not the length stored in the head. A count of 50 over 900
  // bytes with 30-byte records becomes 30; a count below what the data holds is kept.
  if (count > held) {
    if (length != 0) {
      host_log("%s: %u records, the data holds %u; the rest is dropped", history_length_name, count, held);
    }
    count = held;
  }
  h.record_count = count;
}

void poweroff_save_local_memory() {
  // Not zeroed, because the words and the bits together fill all 3000 bytes: words in 0..1999,
  // bits from 2000.
  uint8_t image[local_memory_file_size];
  for (int i = 0; i < local_retained_count; ++i) {
    kv::WriteLe16(image + 2 * i, local_memory.words[local_retained_first + i]);
  }
  std::memcpy(image + 2 * local_retained_count, local_memory.bits + local_retained_first, local_retained_count);
  file_write(local_memory_name, image, sizeof image);
}

void poweroff_load_local_memory() {
  const uint8_t* file = read_exact(local_memory_name, local_memory_file_size);
  // Without a usable file the local memory keeps its present contents.
  if (file == nullptr) return;
  for (int i = 0; i < local_retained_count; ++i) {
    local_memory.words[local_retained_first + i] = kv::ReadLe16(file + 2 * i);
    // Any nonzero byte becomes 1, so the bits hold only 0 or 1 after a load.
    local_memory.bits[local_retained_first + i] = file[2 * local_retained_count + i] != 0 ? 1 : 0;
  }
}

// The 32-bit values lie at odd offsets, so they are read and written bytewise through the kv
// helpers and not through a cast pointer.
enum { at_first_set = 1, at_ok = 29, at_second_set = 31 };

// A missing file or one of the wrong length requests a calibration and leaves the current values
// alone; a file without the OK mark also puts the defaults in both sets. A good file does not
// clear an earlier request.
void touch_calibration_load() {
  const uint8_t* file = read_exact(calibration_name, calibration_file_size);
  if (file == nullptr) {
    calibration_required = 1;
    return;
  }
  TouchCalibration& t = touch_calibration;
  if (file[at_ok] != 'O' || file[at_ok + 1] != 'K') {
    std::memcpy(t.first, touch_calibration_defaults, sizeof t.first);
    std::memcpy(t.second, touch_calibration_defaults, sizeof t.second);
    calibration_required = 1;
    return;
  }
  for (int i = 0; i < calibration_values; ++i) {
    // The cast restores the sign: the bytes FF FE CC A8 give -78680.
    t.first[i] = int32_t(kv::ReadBe32(file + at_first_set + 4 * i));
    t.second[i] = int32_t(kv::ReadBe32(file + at_second_set + 4 * i));
  }
}

void touch_calibration_save() {
  // Zeroed so that the bytes outside the two sets and the mark are 0. The raw reading is not
  // stored.
  uint8_t image[calibration_file_size] = {};
  for (int i = 0; i < calibration_values; ++i) {
    kv::WriteBe32(image + at_first_set + 4 * i, uint32_t(touch_calibration.first[i]));
    kv::WriteBe32(image + at_second_set + 4 * i, uint32_t(touch_calibration.second[i]));
  }
  image[at_ok] = 'O';
  image[at_ok + 1] = 'K';
  file_write(calibration_name, image, sizeof image);
}

void poweroff_save_all() {
  // Local memory is written without a further condition; the alarm and history saves still apply
  // their own enable checks.
  if (!retained_restored) return;
  poweroff_save_local_memory();
  poweroff_save_alarms();
  poweroff_save_history();
}
