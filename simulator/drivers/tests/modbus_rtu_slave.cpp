// A libmodbus RTU slave for the link tests, as a program of its own so a test can stop and
// start the PLC by its pid: it serves one station on a serial device and writes one line
// per request it answers, "<function> <address> <count>", to its standard output.
//
// usage: modbus_rtu_slave [-v <values file>] [-p N|E|O] <device> <baud> <station> [<second station>]
// The line is 8 data bits and 1 stop bit, with no parity unless -p says otherwise. Registers
// 0 to 999 and bits 0 to 199 exist. Holding register r holds 3 r, except 4x100, which holds 1234; input register r holds
// 1000 + r; coil c is on when c is odd; input bit i is on when i % 5 is 1. A second
// station answers from a mapping of its own, whose holding register r holds 7 r and 4x100
// 4321; its lines then begin with the station that answered. A write of several registers
// (function 16) is followed by a line "w <address> <value> ..." with the words written.
// SIGTERM ends it.
//
// A values file sets the first station's values, read at the start and again whenever
// it changes, so a test can move the PLC's values while the slave runs; one value a line:
//   coil <address> <0 or 1>
//   hr <address> <value>
//   refuse <address> <count>   requests touching these registers get an exception answer
#include <modbus.h>
#include <sys/select.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

int read_be16(const uint8_t* p) { return p[0] << 8 | p[1]; }

uint16_t crc16(const uint8_t* p, int n) {
  uint16_t crc = 0xFFFF;
  for (int i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = crc & 1 ? uint16_t(crc >> 1 ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// One frame from the device: the bytes up to a 20 ms silence; 0 on silence or a bad CRC.
int frame_receive(int fd, uint8_t* frame, int size) {
  int n = 0;
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval gap{0, n == 0 ? 100000 : 20000};
    if (select(fd + 1, &set, nullptr, nullptr, &gap) <= 0) break;
    const ssize_t got = read(fd, frame + n, size_t(size - n));
    if (got <= 0) {
      usleep(10000);
      break;
    }
    n += int(got);
    if (n == size) break;
  }
  if (n < 4) return 0;
  const uint16_t crc = crc16(frame, n - 2);
  return frame[n - 2] == (crc & 0xFF) && frame[n - 1] == crc >> 8 ? n : 0;
}

modbus_mapping_t* mapping_make(int factor, uint16_t at_100) {
  modbus_mapping_t* mapping = modbus_mapping_new(200, 200, 1000, 1000);
  for (int i = 0; i < 1000; ++i) {
    mapping->tab_registers[i] = uint16_t(i * factor);
    mapping->tab_input_registers[i] = uint16_t(1000 + i);
  }
  mapping->tab_registers[100] = at_100;
  for (int i = 0; i < 200; ++i) {
    mapping->tab_bits[i] = uint8_t(i % 2 == 1);
    mapping->tab_input_bits[i] = uint8_t(i % 5 == 1);
  }
  return mapping;
}

// The values file's settings, taken when the file changed since `*stamp`.
// The registers the values file refuses, [first, first + count).
struct refused_range {
  int first = 0, count = 0;
};

void values_apply(const char* path, modbus_mapping_t* mapping, timespec* stamp, refused_range* refused) {
  struct stat st {};
  if (path == nullptr || stat(path, &st) != 0) return;
  if (st.st_mtim.tv_sec == stamp->tv_sec && st.st_mtim.tv_nsec == stamp->tv_nsec) return;
  *stamp = st.st_mtim;
  FILE* in = std::fopen(path, "r");
  if (in == nullptr) return;
  char table[8];
  int address = 0, value = 0;
  *refused = refused_range{};
  while (std::fscanf(in, "%7s %d %d", table, &address, &value) == 3) {
    if (std::strcmp(table, "coil") == 0 && address >= 0 && address < mapping->nb_bits)
      mapping->tab_bits[address] = uint8_t(value != 0);
    else if (std::strcmp(table, "hr") == 0 && address >= 0 && address < mapping->nb_registers)
      mapping->tab_registers[address] = uint16_t(value);
    else if (std::strcmp(table, "refuse") == 0)
      *refused = refused_range{address, value};
  }
  std::fclose(in);
}

// Whether the register request `query` (an RTU frame) touches the refused range.
bool touches_refused(const uint8_t* query, const refused_range& refused) {
  const int function = query[1];
  if (refused.count <= 0 || (function != 3 && function != 6 && function != 16)) return false;
  const int first = read_be16(query + 2), count = function == 6 ? 1 : read_be16(query + 4);
  return first < refused.first + refused.count && refused.first < first + count;
}

}  // namespace

int main(int argc, char** argv) {
  const char* values = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "-v") == 0) {
    values = argv[2];
    argc -= 2;
    argv += 2;
  }
  char parity = 'N';
  if (argc > 2 && std::strcmp(argv[1], "-p") == 0) {
    parity = argv[2][0];
    argc -= 2;
    argv += 2;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: modbus_rtu_slave [-v <values file>] [-p N|E|O] <device> <baud> <station> [<second station>]\n");
    return 2;
  }
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  modbus_t* ctx = modbus_new_rtu(argv[1], std::atoi(argv[2]), parity, 8, 1);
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
  modbus_mapping_t* mapping = mapping_make(3, 1234);
  timespec values_stamp{};
  refused_range refused;
  values_apply(values, mapping, &values_stamp, &refused);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
  if (argc == 5) {
    // Two stations: frames are taken whole and answered by the station they name.
    const int second = std::atoi(argv[4]);
    modbus_mapping_t* other = mapping_make(7, 4321);
    while (stop_requested == 0) {
      const int n = frame_receive(modbus_get_socket(ctx), query, int(sizeof query));
      if (n == 0 || (query[0] != station && query[0] != second)) continue;
      std::printf("%d %d %d %d\n", query[0], query[1], read_be16(query + 2), read_be16(query + 4));
      modbus_set_slave(ctx, query[0]);
      modbus_reply(ctx, query, n, query[0] == station ? mapping : other);
    }
    modbus_mapping_free(other);
  }
  while (stop_requested == 0) {
    values_apply(values, mapping, &values_stamp, &refused);
    const int n = modbus_receive(ctx, query);
    if (n < 0 && errno != ETIMEDOUT) usleep(10000);  // a device gone: do not spin
    if (n <= 0) continue;  // silence, or a frame for another station or with a bad CRC
    std::printf("%d %d %d\n", query[1], read_be16(query + 2), read_be16(query + 4));
    if (query[1] == 16 && n >= 9) {
      const int count = read_be16(query + 4);
      std::printf("w %d", read_be16(query + 2));
      for (int i = 0; i < count && 7 + 2 * i + 1 < n - 2; ++i) std::printf(" %d", read_be16(query + 7 + 2 * i));
      std::printf("\n");
    }
    if (touches_refused(query, refused))
      modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    else
      modbus_reply(ctx, query, n, mapping);
  }
  modbus_mapping_free(mapping);
  modbus_close(ctx);
  modbus_free(ctx);
  return 0;
}
