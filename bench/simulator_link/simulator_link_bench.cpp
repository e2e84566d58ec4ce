// COM1 polling against a real PLC: the link's passes, the Modbus RTU driver module and the
// serial exchange on one end of a socat pty pair, the libmodbus RTU slave program on the
// other, the poll list ten blocks of 8 holding registers. One iteration reads the ten
// blocks once; the passes run back to back, without the task's waits.
//
// Counters: "requests_per_s" and "registers_per_s" as measured; "wire_bound" the requests a
// second the line itself allows, baud / 10 bytes a second over the 29 bytes of an exchange
// (an 8-byte request, a 21-byte answer); "pass_bound" the requests a second the COM task's
// own pace allows, 100 / (cycle ticks + 1) (the sending pass waits its cycle, the answer
// is taken one tick later), for the shortest cycle of 5 ticks. The serial exchange ends an
// answer after 20 ms of silence, which bounds both speeds well below the wire at 115200;
// a pty carries its bytes at once whatever the baud, so a real line at 9600 adds its
// 30 ms of wire time to every exchange.
//
// A screen of 50 numeric parts on D0..D49, the even ones at station 1 and the odd ones at
// station 2, beside it: "station cycle" reads it in station mode, one request per slot
// (50 a cycle, the peer answering both stations); "block poll" reads the same screen in
// block mode from the poll list the builder makes of it, at the one station of the link.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/tests/serial_port_pty_support.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/tests/modbus_slave_process.h"

namespace {

constexpr int kBlocks = 10;
constexpr int kWords = 8;
constexpr int kExchangeBytes = 8 + 5 + 2 * kWords;  // 29
constexpr int kCycleTicks = 5;
constexpr int kScreenParts = 50;

// COM1 a Modbus RTU master at station 1, in station mode or not.
void link_settings(uint8_t station_mode) {
  com1_settings = LinkParams{};
  com1_settings.protocol_type = 19;
  com1_settings.default_station = 1;
  com1_settings.cycle_ticks = kCycleTicks;
  com1_settings.block_limit = kWords;
  com1_settings.multi_station = station_mode;
}

// The driver and the line for a bench at `baud`; false when the peer never answers
// within 50 tries.
bool link_ready(int baud, const std::string& device) {
  link_driver_library_set_path(std::string(KV_PROGRAM_DIR) + "/ModbusRtu.so");
  host_serial_set_device(device);
  host_serial_set_line(uint32_t(baud), 8, 0, 1);
  host_serial_bind(serial_send_done, com1_receive_chunk);
  host_serial_open();
  com1_link = LinkRecord{};
  com_link_reset();
  // Until the peer listens, an unanswered frame holds the line for the short wait only.
  host_serial_set_answer_timeouts(20, 0, 300);
  bool ready = false;
  for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
    link_activity = 0;
    com1_link_pass();
    host_serial_wait_idle();
    com1_link_pass();  // takes the answer, if one came
    ready = link_activity == 1;
    if (!ready) {
      link_request_end(&com1_link);  // the frame went unheard: send it again
      com1_busy = 0;
    }
  }
  host_serial_set_answer_timeouts(20, 20, 20);
  return ready;
}

void link_close() {
  host_serial_wait_idle();
  serial_link_close();
  host_serial_bind(nullptr, nullptr);
  host_serial_set_device("");
  host_serial_default_line();
  link_driver_library_unload();
  link_driver_library_set_path("");
}

// Passes until `requests` answers came; false when the peer stops answering.
bool answers(int requests) {
  for (int done = 0, passes = 0; done < requests; ++passes) {
    if (passes > 100 * requests) return false;
    link_activity = 0;
    com1_link_pass();
    host_serial_wait_idle();
    if (link_activity == 1) ++done;
  }
  return true;
}

void screen_of_fifty() {
  part_entries_reset(0);
  part_count = kScreenParts;
  for (int i = 0; i < kScreenParts; ++i) {
    PartEntry& p = part_table[i];
    p.kind = 12;
    p.slot_link[part_slot_monitor] = 1;
    p.slot_station[part_slot_monitor] = uint8_t(1 + i % 2);
    p.slot_letter[part_slot_monitor] = 'D';
    p.slot_address[part_slot_monitor] = uint32_t(i);
  }
}

// One read of the whole screen per iteration, in station mode or from the block poll.
void BM_ScreenOfFifty(benchmark::State& state) {
  const bool stations = state.range(0) == 1;
  serial_pty_pair pty;
  modbus_slave_process peer;
  if (!pty.start() || !peer.start(pty.b, 9600, 1, "/dev/null", 2)) {
    state.SkipWithError("socat or the slave program is missing");
    return;
  }
  screen_of_fifty();
  link_settings(stations ? 1 : 0);
  poll_lists_reset();
  if (!stations) {
    poll_collect_addresses(0);
    poll_sort_merge();  // ends in poll_list_build
  }
  const bool ready = link_ready(9600, pty.a);
  if (!ready) state.SkipWithError("the peer does not answer");
  const int requests = stations ? kScreenParts : int(poll_list_count);
  int64_t answered = 0;
  for (auto _ : state) {
    if (!ready) break;
    if (!answers(requests)) {
      state.SkipWithError("the peer does not answer");
      break;
    }
    if (stations) com1_link_pass();  // the cycle's last call issues nothing
    answered += kScreenParts;
  }
  state.SetLabel(stations ? "station cycle" : "block poll");
  state.counters["requests_per_cycle"] = requests;
  state.counters["slots_per_s"] = benchmark::Counter(double(answered), benchmark::Counter::kIsRate);
  link_close();
  part_count = 0;
  poll_lists_reset();
  com1_settings.multi_station = 0;
  peer.stop();
  pty.stop();
}
BENCHMARK(BM_ScreenOfFifty)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PollTenBlocks(benchmark::State& state) {
  const int baud = int(state.range(0));
  serial_pty_pair pty;
  modbus_slave_process slave;
  if (!pty.start() || !slave.start(pty.b, baud, 1, "/dev/null")) {
    state.SkipWithError("socat or the slave program is missing");
    return;
  }
  link_settings(0);
  poll_lists_reset();
  for (int b = 0; b < kBlocks; ++b) poll_list[b] = PollRequest{'D', 1, uint32_t(10 * b), kWords, 0};
  poll_list_count = kBlocks;
  const bool ready = link_ready(baud, pty.a);
  if (!ready) state.SkipWithError("the slave does not answer");
  int64_t answered = 0;
  for (auto _ : state) {
    if (!ready) break;
    if (!answers(kBlocks)) {
      state.SkipWithError("the slave does not answer");
      break;
    }
    answered += kBlocks;
  }
  state.counters["requests_per_s"] = benchmark::Counter(double(answered), benchmark::Counter::kIsRate);
  state.counters["registers_per_s"] = benchmark::Counter(double(answered * kWords), benchmark::Counter::kIsRate);
  state.counters["wire_bound"] = double(baud) / 10.0 / kExchangeBytes;
  state.counters["pass_bound"] = 100.0 / (kCycleTicks + 1);
  link_close();
  slave.stop();
  pty.stop();
}
BENCHMARK(BM_PollTenBlocks)->Arg(9600)->Arg(115200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
