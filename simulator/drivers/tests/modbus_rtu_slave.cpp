// A libmodbus RTU slave for the link tests, as a program of its own so a test can stop and
// start the PLC by its pid: it serves one station on a serial device and writes one line
// per request it answers, "<function> <address> <count>", to its standard output.
//
// usage: modbus_rtu_slave <device> <baud> <station>
// Holding register r holds 3 r, except 4x100, which holds 1234; input register r holds
// 1000 + r; coil c is on when c is odd; input bit i is on when i % 5 is 1. SIGTERM ends it.
#include <modbus.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

int read_be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: modbus_rtu_slave <device> <baud> <station>\n");
    return 2;
  }
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  modbus_t* ctx = modbus_new_rtu(argv[1], std::atoi(argv[2]), 'N', 8, 1);
  if (ctx == nullptr) return 1;
  const int station = std::atoi(argv[3]);
  modbus_set_slave(ctx, station);
  modbus_set_indication_timeout(ctx, 0, 100000);
  if (modbus_connect(ctx) != 0) {
    std::fprintf(stderr, "modbus_rtu_slave: %s: %s\n", argv[1], modbus_strerror(errno));
    modbus_free(ctx);
    return 1;
  }
  modbus_flush(ctx);  // requests sent while no slave listened are not answered
  modbus_mapping_t* mapping = modbus_mapping_new(200, 200, 300, 300);
  for (int i = 0; i < 300; ++i) {
    mapping->tab_registers[i] = uint16_t(i * 3);
    mapping->tab_input_registers[i] = uint16_t(1000 + i);
  }
  mapping->tab_registers[100] = 1234;
  for (int i = 0; i < 200; ++i) {
    mapping->tab_bits[i] = uint8_t(i % 2 == 1);
    mapping->tab_input_bits[i] = uint8_t(i % 5 == 1);
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
  while (stop_requested == 0) {
    const int n = modbus_receive(ctx, query);
    if (n < 0 && errno != ETIMEDOUT) usleep(10000);  // a device gone: do not spin
    if (n <= 0) continue;  // silence, or a frame for another station or with a bad CRC
    std::printf("%d %d %d\n", query[1], read_be16(query + 2), read_be16(query + 4));
    modbus_reply(ctx, query, n, mapping);
  }
  modbus_mapping_free(mapping);
  modbus_close(ctx);
  modbus_free(ctx);
  return 0;
}
