// The serial link of online simulation: one synchronous exchange at a time (send a frame,
// wait for the answer) on a worker thread, over a real serial device through termios.
// The panel's COM5 link: 9600 baud, 7 data bits, even parity, 1 stop bit, no flow control,
// unless the project's COM1 parameters give the line's settings (host_serial_set_line);
// frames and answers of at most 1024 bytes.
#pragma once
#include <cstdint>
#include <string>

enum { serial_frame_max = 1024 };

// Results of an exchange, handed to the completion.
enum {
  serial_result_ok = 0,
  serial_result_open_failed = 1,
  serial_result_write_failed = 2,
  serial_result_no_answer = 3,
};

// The device that stands for COM5: the one set here, else QVHMI_SERIAL_DEVICE of the
// environment (tests point it at a pty), else the simulator's setting (serialDevice of
// [simulator] in the settings file, /dev/ttyS4 by default; kv::SimulatorSerialDevice).
std::string host_serial_device();
void host_serial_set_device(const std::string& path);
// Sets the device and reopens the link on it at once (after a running exchange); the
// firmware's next exchange uses it. host_serial_wait_idle waits for the reopening too.
void host_serial_switch_device(const std::string& path);

// The last failure to open or set up the device: the device, the system's text and its
// errno; empty while the last open succeeded (or none was tried). The count grows with
// every change, so the window redraws only then.
struct host_serial_problem {
  std::string device;
  std::string text;
  int error = 0;
};
host_serial_problem host_serial_last_problem();
uint32_t host_serial_problem_changes();

// The answer wait: 20 ms gap after a byte, in all 20 ms + 20 ms per byte of the 1024-byte
// receive area (so silence holds the worker for 20.5 s). Tests shorten it.
void host_serial_set_answer_timeouts(uint32_t interval_ms, uint32_t per_byte_ms, uint32_t constant_ms);

// The link's side of the exchange: `send_done` after every send request, `receive` with
// the answer length once the answer is in the host receive buffer.
void host_serial_bind(void (*send_done)(), void (*receive)(int length));

// The line settings of the next open: those of the project's COM1 parameter file (parity
// 0 none, 1 even, 2 odd), or back to 9600 7E1.
void host_serial_set_line(uint32_t baud, uint8_t data_bits, int parity, uint8_t stop_bits);
void host_serial_default_line();

int host_serial_open();
// Stores the five arguments (they do not change the settings) and (re)opens the device.
int serial_link_open(int a, int b, int c, int d, int e);
int serial_link_is_open();
void serial_link_close();
// Starts an exchange, then always reports the send as done; the exchange's answer is
// delivered only after that report has returned.
void host_serial_send(const uint8_t* frame, int length);
// Returns 0 without doing anything for a frame longer than 1024 bytes or while an
// exchange runs; else starts the worker and returns 1.
int serial_exchange_start(const uint8_t* frame, int length);
// The worker's completion: delivers an answer of 1 .. 1024 bytes when result is 0.
void serial_receive_complete(const uint8_t* data, int length, int result);
// Copies `length` (<= 1024) bytes of the last answer.
void host_serial_read(uint8_t* buffer, int length);
// Result of the last finished exchange, and the count of finished exchanges (tests).
int host_serial_last_result();
uint32_t host_serial_exchanges_done();
// Waits until no worker runs (before the firmware stops).
void host_serial_wait_idle();
