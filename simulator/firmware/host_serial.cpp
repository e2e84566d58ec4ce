// The online serial link (see host_serial.h).
#include "simulator/firmware/host_serial.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/serial_port.h"
#include "platform/settings.h"

static std::mutex serial_mutex;  // the port and the stored arguments
static serial_port serial_device;
// The device name and the last open failure have a lock of their own: the window asks for
// them while an exchange may hold serial_mutex for the whole answer wait.
static std::mutex serial_path_mutex;
static std::string serial_device_path;
static host_serial_problem serial_problem;
static uint32_t serial_problem_count = 0;
static int serial_open_args[5];
static uint8_t serial_transmit[serial_frame_max];
static int serial_transmit_length = 0;
static uint8_t serial_host_receive[serial_frame_max];
static uint8_t serial_worker_receive[serial_frame_max];
static std::atomic<int> serial_busy{-1};  // -1 idle, else the running exchange's number
static int serial_exchange_number = 0;
static std::atomic<int> serial_last_result{serial_result_ok};
static std::atomic<uint32_t> serial_done_count{0};
static std::atomic<int> serial_workers{0};
static std::mutex serial_idle_mutex;
static std::condition_variable serial_idle_cv;
static void (*serial_send_done_fn)() = nullptr;
// Held by host_serial_send from the start of an exchange until its send is reported done;
// the worker takes it before it delivers the answer, which thus never meets a link that
// has not yet marked its frame as out.
static std::mutex serial_send_gate;
static void (*serial_receive_fn)(int) = nullptr;

static const serial_settings serial_com5 = {9600, 7, serial_parity_even, 1};
static serial_settings serial_line = serial_com5;  // under serial_mutex
static serial_timeouts serial_answer_timeouts = {20, 20, 20};

std::string host_serial_device() {
  std::lock_guard lk(serial_path_mutex);
  if (!serial_device_path.empty()) return serial_device_path;
  const char* env = std::getenv("QVHMI_SERIAL_DEVICE");
  if (env != nullptr && *env != '\0') return env;
  // Every exchange asks; the settings file is read once.
  static const std::string setting = kv::SimulatorSerialDevice();
  return setting;
}

void host_serial_set_device(const std::string& path) {
  std::lock_guard lk(serial_path_mutex);
  serial_device_path = path;
}

host_serial_problem host_serial_last_problem() {
  std::lock_guard lk(serial_path_mutex);
  return serial_problem;
}

uint32_t host_serial_problem_changes() {
  std::lock_guard lk(serial_path_mutex);
  return serial_problem_count;
}

static void serial_problem_set(const host_serial_problem& problem) {
  std::lock_guard lk(serial_path_mutex);
  if (problem.text == serial_problem.text && problem.device == serial_problem.device) return;
  serial_problem = problem;
  ++serial_problem_count;
}

void host_serial_set_answer_timeouts(uint32_t interval_ms, uint32_t per_byte_ms, uint32_t constant_ms) {
  std::lock_guard lk(serial_mutex);
  serial_answer_timeouts = serial_timeouts{interval_ms, per_byte_ms, constant_ms};
}

void host_serial_bind(void (*send_done)(), void (*receive)(int)) {
  serial_send_done_fn = send_done;
  serial_receive_fn = receive;
}

// Logs a failure once, not again while the same failure repeats (every exchange tries to
// open a missing device again).
static void serial_log(const std::string& text) {
  static std::string last;
  if (text == last) return;
  last = text;
  std::fprintf(stderr, "QVHMI serial: %s\n", text.c_str());
}

static int serial_open_locked(const std::string& path) {
  if (serial_port_open(&serial_device, path, serial_line) != 0) {
    serial_log(serial_port_error_text(&serial_device));
    serial_problem_set({path, serial_port_error_text(&serial_device), serial_device.last_errno});
    return 0;
  }
  serial_problem_set({});
  return 1;
}

int serial_link_open(int a, int b, int c, int d, int e) {
  std::string path = host_serial_device();
  std::lock_guard lk(serial_mutex);
  const int args[5] = {a, b, c, d, e};
  std::memcpy(serial_open_args, args, sizeof args);
  return serial_open_locked(path);
}

void host_serial_set_line(uint32_t baud, uint8_t data_bits, int parity, uint8_t stop_bits) {
  std::lock_guard lk(serial_mutex);
  serial_line = serial_settings{baud, data_bits,
                                parity == 1   ? serial_parity_even
                                : parity == 2 ? serial_parity_odd
                                              : serial_parity_none,
                                stop_bits};
}

void host_serial_default_line() {
  std::lock_guard lk(serial_mutex);
  serial_line = serial_com5;
}

int host_serial_open() { return serial_link_open(1, 1, 1, 1, 1); }

int serial_link_is_open() {
  std::lock_guard lk(serial_mutex);
  return serial_port_is_open(&serial_device) ? 1 : 0;
}

void serial_link_close() {
  std::lock_guard lk(serial_mutex);
  serial_port_close(&serial_device);
}

// One exchange; returns the result and the answer length.
static int serial_exchange_run(int* count) {
  *count = 0;
  std::string path = host_serial_device();
  std::lock_guard lk(serial_mutex);
  // A device chosen since the port was opened takes its place.
  if (serial_port_is_open(&serial_device) && serial_device.path != path) serial_port_close(&serial_device);
  if (!serial_port_is_open(&serial_device) && !serial_open_locked(path)) return serial_result_open_failed;
  serial_port_discard_input(&serial_device);
  if (serial_port_write(&serial_device, serial_transmit, size_t(serial_transmit_length)) <= 0) {
    serial_log(serial_port_error_text(&serial_device));
    serial_port_close(&serial_device);  // the next exchange opens the device again
    return serial_result_write_failed;
  }
  std::memset(serial_worker_receive, 0, sizeof serial_worker_receive);
  int n = serial_port_read(&serial_device, serial_worker_receive, sizeof serial_worker_receive, serial_answer_timeouts);
  if (n < 0) {
    serial_log(serial_port_error_text(&serial_device));
    serial_port_close(&serial_device);
    return serial_result_no_answer;
  }
  if (n == 0) return serial_result_no_answer;
  *count = n;
  return serial_result_ok;
}

static void serial_exchange_thread() {
  int count = 0;
  int result = serial_result_ok;
  if (serial_transmit_length != 0) result = serial_exchange_run(&count);
  serial_last_result = result;
  if (serial_transmit_length != 0) {
    std::lock_guard gate(serial_send_gate);
    serial_busy = -1;  // before the completion, so it may start the next exchange
    serial_receive_complete(serial_worker_receive, result == serial_result_ok ? count : 0, result);
  } else {
    serial_busy = -1;
  }
  serial_done_count.fetch_add(1);
  std::lock_guard lk(serial_idle_mutex);
  serial_workers.fetch_sub(1);
  serial_idle_cv.notify_all();
}

void host_serial_switch_device(const std::string& path) {
  host_serial_set_device(path);
  {
    std::lock_guard lk(serial_idle_mutex);
    serial_workers.fetch_add(1);
  }
  // On a thread of its own: a running exchange keeps the port until its answer wait ends.
  std::thread([] {
    const std::string device = host_serial_device();
    {
      std::lock_guard lk(serial_mutex);
      serial_port_close(&serial_device);
      serial_open_locked(device);
    }
    std::lock_guard lk(serial_idle_mutex);
    serial_workers.fetch_sub(1);
    serial_idle_cv.notify_all();
  }).detach();
}

int serial_exchange_start(const uint8_t* frame, int length) {
  if (length < 0 || length > serial_frame_max) return 0;
  int idle = -1;
  if (!serial_busy.compare_exchange_strong(idle, ++serial_exchange_number)) return 0;
  if (length > 0) std::memcpy(serial_transmit, frame, size_t(length));
  serial_transmit_length = length;
  {
    std::lock_guard lk(serial_idle_mutex);
    serial_workers.fetch_add(1);
  }
  std::thread(serial_exchange_thread).detach();
  return 1;
}

void host_serial_send(const uint8_t* frame, int length) {
  std::lock_guard gate(serial_send_gate);
  serial_exchange_start(frame, length);
  if (serial_send_done_fn != nullptr) serial_send_done_fn();
}

void serial_receive_complete(const uint8_t* data, int length, int result) {
  if (result != serial_result_ok || length < 1 || length > serial_frame_max) return;
  std::memset(serial_host_receive, 0, sizeof serial_host_receive);
  std::memcpy(serial_host_receive, data, size_t(length));
  if (serial_receive_fn != nullptr) serial_receive_fn(length);
}

void host_serial_read(uint8_t* buffer, int length) {
  assert(length >= 0 && length <= serial_frame_max);
  std::memcpy(buffer, serial_host_receive, size_t(length));
}

int host_serial_last_result() { return serial_last_result; }
uint32_t host_serial_exchanges_done() { return serial_done_count; }

void host_serial_wait_idle() {
  std::unique_lock lk(serial_idle_mutex);
  serial_idle_cv.wait(lk, [] { return serial_workers.load() == 0; });
}
