// Feeds arbitrary chunks and answers to COM1's receive handler, its gap timer and the answer
// stores. The input is a list of steps; each step's first byte picks what happens, the
// bytes after it are its arguments: the link's family and mode, a frame marked as sent
// with its frame tables, a received chunk, gap timer ticks, or an answer stored with an
// arbitrary request head over a page of arbitrary parts.
#include <cstdint>
#include <cstring>

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/com_answers.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_timer.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"

namespace {

// Drives the COM1 receive path from a byte string that serves as a small program. Input hands out
// the bytes in sequence and returns 0 once they run out, so a step cut short still completes. Each
// run first clears the link, its settings, the part table and the timers, then performs steps
// until the input is used up. Steps build on each other through these globals: a family chosen in
// one step governs the chunks, ticks and answers after it.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return uint16_t(byte() | byte() << 8); }
  uint32_t dword() { return uint32_t(word()) | uint32_t(word()) << 16; }
  bool more() const { return at < size; }
};

void page_of_parts(Input& in) {
  // The modulus is one above the table size, so both an empty and a completely full page can
  // occur.
  part_count = uint8_t(in.byte() % (page_max_parts + 1));
  for (int i = 0; i < part_count; ++i) {
    PartEntry& p = part_table[i];
    p.kind = in.byte() % 32;
    p.cfg_byte[0] = in.byte() % 9;
    p.cfg_byte[1] = in.byte();
    p.cfg_byte[15] = in.byte();
    const int s = in.byte() % part_slot_count;
    p.slot_link[s] = in.byte() % 3;
    // The string has seven letters, so the index never reaches its terminating zero.
    p.slot_letter[s] = "MYDRct\x42"[in.byte() % 7];
    p.slot_address[s] = in.dword() % 4096;
    p.slot_write_only[s] = 0;
  }
}

// Fills the request head directly instead of sending a frame first, so the answer store meets
// combinations of kind, part, slot and frame that need not agree with each other.
void answer(Input& in) {
  LinkRecord& l = com1_link;
  l.register_letter = "MYXDRN"[in.byte() % 6];
  l.address = in.dword() % 100000;
  l.count = in.word();
  static const uint8_t kinds[] = {0, 4, 6, 10, 11, 12, 13};
  l.request_kind = kinds[in.byte() % sizeof kinds];
  // These indexes keep the full range of a byte and may lie beyond the parts on the page.
  l.part_index = in.byte();
  l.slot_index = in.byte();
  l.frame_index = in.byte();
  l.frame_count = in.byte();
  // Only the index used for the writes here is wrapped; l.frame_index stays as drawn.
  const unsigned k = in.byte() % link_max_recipe_frames;
  l.frame_address[k] = in.dword();
  l.frame_words[k] = in.byte();
  com1_settings.multi_station = in.byte() & 1;
  bit_alarms.count = in.word();
  bit_alarms.first.address = in.dword() % 100000;
  analog_alarms.count = in.byte();
  trend_group_count = in.byte() % 12;
  trend_groups[0].channel_count = in.byte();
  trend_groups[0].data_type = in.byte() % 8;
  trend_groups[0].kind = in.byte() & 1 ? trend_kind_xy : trend_kind_trend;
  // The trend group gets the request's own letter and address, so the two match.
  trend_groups[0].data_address = RegisterAddress{1, 1, l.register_letter, l.address};
  recipe_settings.transfer_register = in.dword();
  recipe_settings.store_after_read = in.byte() & 1;
  // At most 64 bytes are replaced; the rest of the buffer keeps its contents.
  for (size_t i = 0; i < 64 && in.more(); ++i) com1_receive[i] = in.byte();
  com1_answer_store();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer calls this function many times in one process, so the handler is bound only on the
  // first call.
  static bool bound = false;
  if (!bound) {
    host_serial_bind(nullptr, com1_receive_chunk);
    bound = true;
  }
  // Clearing the state keeps one input from influencing the next, which helps a failure replay
  // from its own input.
  std::memset(&com1_link, 0, sizeof com1_link);
  std::memset(&com1_settings, 0, sizeof com1_settings);
  std::memset(part_table, 0, sizeof part_table);
  part_count = 0;
  com1_busy = 0;
  com1_protocol_flag = 0;
  com_serial_reset();
  host_timer_clear();

  Input in{data, size};
  // The longest chunk is serial_frame_max + 7 bytes, which fits here and still exceeds the frame
  // limit the handler has to deal with.
  static uint8_t chunk[serial_frame_max + 16];
  while (in.more()) {
    switch (in.byte() % 6) {
      case 0: {
        static const uint8_t families[][2] = {{19, 0}, {0, 0}, {0, 4}, {4, 1}, {10, 0}, {21, 0}, {24, 0}, {24, 1}};
        const auto& f = families[in.byte() % 8];
        com1_settings.protocol_type = f[0];
        com1_settings.protocol_subtype = f[1];
        com1_protocol_flag = in.byte() % 4 == 0 ? 1 : 0;
        break;
      }
      case 1: {  // a frame handed out
        LinkRecord& l = com1_link;
        l.frame_index = in.byte();
        // The tables are written at the wrapped index, while the link keeps the raw one.
        const unsigned k = l.frame_index % link_max_frames;
        l.frame_length[k] = in.word();
        l.answer_length[k] = in.word() % 1100;
        // The busy mark becomes 1 or 2, never 0, as for a frame under way.
        com1_busy = uint8_t(1 + (in.byte() & 1));
        serial_send_done();
        break;
      }
      case 2: {  // a chunk received
        const int n = in.word() % (serial_frame_max + 8);
        for (int i = 0; i < n; ++i) chunk[i] = in.byte();
        serial_receive_complete(chunk, n, serial_result_ok);
        break;
      }
      case 3:
        // One step gives up to 255 ticks, so a gap can run out between two chunks.
        for (int t = in.byte(); t > 0; --t) host_timer_tick();
        break;
      case 4: page_of_parts(in); break;
      default: answer(in); break;
    }
  }
  return 0;
}
