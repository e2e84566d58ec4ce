// Serial ports through termios: raw, synchronous exchanges with the read time-outs of the
// system's serial API (a gap time between bytes and a total time of a constant plus so
// much per requested byte). Used by the simulator's online link to a real PLC.
// No exceptions: failures return negative codes, and serial_port_error_text says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum serial_parity { serial_parity_none, serial_parity_even, serial_parity_odd };

struct serial_settings {
  uint32_t baud = 9600;
  uint8_t data_bits = 8;   // 5 .. 8
  serial_parity parity = serial_parity_none;
  uint8_t stop_bits = 1;   // 1 or 2
};

struct serial_timeouts {
  uint32_t interval_ms = 0;         // longest gap between two bytes once one arrived (0: none)
  uint32_t total_multiplier_ms = 0; // per requested byte
  uint32_t total_constant_ms = 0;
};

enum {
  serial_err_open = -1,      // the device could not be opened or is not a terminal
  serial_err_settings = -2,  // the baud rate or frame format is not supported
  serial_err_io = -3,        // a read or write failed, or the device went away
  serial_err_closed = -4,    // the port is not open
};

struct serial_port {
  int fd = -1;
  std::string path;
  int last_errno = 0;
  std::string error;  // text of the last failure
};

// Opens `path` (a character device, never a regular file or a link to one), raw, no flow
// control, with the settings. Returns 0 or a negative code.
int serial_port_open(serial_port* port, const std::string& path, const serial_settings& settings);
void serial_port_close(serial_port* port);
bool serial_port_is_open(const serial_port* port);
// Writes all bytes and waits until they left; returns the count written or a code.
int serial_port_write(serial_port* port, const uint8_t* data, size_t length);
// Discards input not read yet.
void serial_port_discard_input(serial_port* port);
// Reads up to `capacity` bytes under the time-outs; returns the count (0 when nothing came
// in time) or a code (serial_err_io when the device went away).
int serial_port_read(serial_port* port, uint8_t* buffer, size_t capacity, const serial_timeouts& timeouts);
const std::string& serial_port_error_text(const serial_port* port);
