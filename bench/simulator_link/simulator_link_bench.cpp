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
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/tests/serial_port_pty_support.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/tests/modbus_slave_process.h"

namespace {

constexpr int kBlocks = 10;
constexpr int kWords = 8;
constexpr int kExchangeBytes = 8 + 5 + 2 * kWords;  // 29
constexpr int kCycleTicks = 5;

void BM_PollTenBlocks(benchmark::State& state) {
  const int baud = int(state.range(0));
  serial_pty_pair pty;
  modbus_slave_process slave;
  if (!pty.start() || !slave.start(pty.b, baud, 1, "/dev/null")) {
    state.SkipWithError("socat or the slave program is missing");
    return;
  }
  com1_settings = LinkParams{};
  com1_settings.protocol_type = 19;
  com1_settings.default_station = 1;
  com1_settings.cycle_ticks = kCycleTicks;
  link_driver_library_set_path(std::string(KV_PROGRAM_DIR) + "/ModbusRtu.so");
  host_serial_set_device(pty.a);
  host_serial_set_line(uint32_t(baud), 8, 0, 1);
  host_serial_bind(serial_send_done, com1_receive_chunk);
  host_serial_open();
  poll_lists_reset();
  for (int b = 0; b < kBlocks; ++b) poll_list[b] = PollRequest{'D', 1, uint32_t(10 * b), kWords, 0};
  poll_list_count = kBlocks;
  com1_link = LinkRecord{};
  // Until the slave listens, an unanswered frame holds the line for the short wait only.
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
  if (!ready) state.SkipWithError("the slave does not answer");
  int64_t answered = 0;
  for (auto _ : state) {
    if (!ready) break;
    for (int done = 0, passes = 0; done < kBlocks; ++passes) {
      if (passes > 100 * kBlocks) {
        state.SkipWithError("the slave does not answer");
        break;
      }
      link_activity = 0;
      com1_link_pass();
      host_serial_wait_idle();
      if (link_activity == 1) ++done;
    }
    answered += kBlocks;
  }
  state.counters["requests_per_s"] = benchmark::Counter(double(answered), benchmark::Counter::kIsRate);
  state.counters["registers_per_s"] = benchmark::Counter(double(answered * kWords), benchmark::Counter::kIsRate);
  state.counters["wire_bound"] = double(baud) / 10.0 / kExchangeBytes;
  state.counters["pass_bound"] = 100.0 / (kCycleTicks + 1);
  host_serial_wait_idle();
  serial_link_close();
  host_serial_bind(nullptr, nullptr);
  host_serial_set_device("");
  host_serial_default_line();
  link_driver_library_unload();
  link_driver_library_set_path("");
  slave.stop();
  pty.stop();
}
BENCHMARK(BM_PollTenBlocks)->Arg(9600)->Arg(115200)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
