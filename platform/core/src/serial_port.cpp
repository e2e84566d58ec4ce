// Serial ports through termios (see serial_port.h).
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>

static int fail(serial_port* port, int code, const std::string& what) {
  port->last_errno = errno;
  port->error = what + " (" + port->path + "): " + std::strerror(errno);
  return code;
}

static bool baud_constant(uint32_t baud, speed_t* out) {
  static const struct { uint32_t baud; speed_t value; } table[] = {
      {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
      {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
      {230400, B230400}, {460800, B460800}, {921600, B921600},
  };
  for (const auto& row : table) {
    if (row.baud == baud) {
      *out = row.value;
      return true;
    }
  }
  return false;
}

// A pseudo-terminal (a virtual serial pair such as socat's) carries bytes, not a line: Linux
// keeps neither parity nor a character size below 8 on it, and a request for parity that
// changes nothing else is then refused (EINVAL), so every open after the first failed.
// Such a device is taken with the frame it kept when its speed and stop bits are the ones
// asked: the bytes cross unchanged, which is all a virtual line can do. Unix98 pty slaves
// have the majors 136 to 143.
static bool pty_kept_all_but_parity(int fd, const struct stat& st, const termios& asked) {
  if (major(st.st_rdev) < 136 || major(st.st_rdev) > 143) return false;
  termios kept{};
  if (tcgetattr(fd, &kept) != 0) return false;
  const tcflag_t frame = CSTOPB | CREAD | CLOCAL;
  return (kept.c_cflag & frame) == (asked.c_cflag & frame) && cfgetospeed(&kept) == cfgetospeed(&asked);
}

int serial_port_open(serial_port* port, const std::string& path, const serial_settings& settings) {
  assert(port != nullptr);
  serial_port_close(port);
  port->path = path;
  port->error.clear();
  speed_t speed;
  if (!baud_constant(settings.baud, &speed) || settings.data_bits < 5 || settings.data_bits > 8 ||
      (settings.stop_bits != 1 && settings.stop_bits != 2)) {
    errno = EINVAL;
    return fail(port, serial_err_settings, "unsupported serial settings");
  }
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(port, serial_err_open, "cannot open the serial device");
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
    close(fd);
    errno = ENOTTY;
    return fail(port, serial_err_open, "not a serial device");
  }
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return fail(port, serial_err_open, "cannot read the serial settings");
  }
  cfmakeraw(&tio);
  tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  tio.c_cflag |= sizes[settings.data_bits - 5] | CLOCAL | CREAD;
  if (settings.parity != serial_parity_none) tio.c_cflag |= PARENB;
  if (settings.parity == serial_parity_odd) tio.c_cflag |= PARODD;
  if (settings.stop_bits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0 &&
      !(errno == EINVAL && settings.parity != serial_parity_none && pty_kept_all_but_parity(fd, st, tio))) {
    int saved = errno;
    close(fd);
    errno = saved;
    return fail(port, serial_err_settings, "cannot apply the serial settings");
  }
  tcflush(fd, TCIOFLUSH);
  port->fd = fd;
  return 0;
}

void serial_port_close(serial_port* port) {
  if (port->fd >= 0) close(port->fd);
  port->fd = -1;
}

bool serial_port_is_open(const serial_port* port) { return port->fd >= 0; }

// Waits for the descriptor; returns >0 ready, 0 time-out, <0 failure or hang-up.
static int wait_for(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r;
    if (p.revents & events) return 1;
    errno = EIO;  // POLLHUP, POLLERR, POLLNVAL: the device went away
    return -1;
  }
}

int serial_port_write(serial_port* port, const uint8_t* data, size_t length) {
  if (port->fd < 0) {
    errno = EBADF;
    return fail(port, serial_err_closed, "serial port not open");
  }
  size_t done = 0;
  while (done < length) {
    ssize_t n = write(port->fd, data + done, length - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (wait_for(port->fd, POLLOUT, 1000) > 0) continue;
      if (errno == 0) errno = ETIMEDOUT;
    }
    return fail(port, serial_err_io, "serial write failed");
  }
  tcdrain(port->fd);
  return int(done);
}

void serial_port_discard_input(serial_port* port) {
  if (port->fd >= 0) tcflush(port->fd, TCIFLUSH);
}

int serial_port_read(serial_port* port, uint8_t* buffer, size_t capacity, const serial_timeouts& timeouts) {
  using clock = std::chrono::steady_clock;
  if (port->fd < 0) {
    errno = EBADF;
    return fail(port, serial_err_closed, "serial port not open");
  }
  const auto deadline = clock::now() + std::chrono::milliseconds(uint64_t(timeouts.total_constant_ms) +
                                                                 uint64_t(timeouts.total_multiplier_ms) * capacity);
  size_t done = 0;
  while (done < capacity) {
    auto now = clock::now();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0) break;
    if (done > 0 && timeouts.interval_ms != 0 && left > timeouts.interval_ms) left = timeouts.interval_ms;
    int r = wait_for(port->fd, POLLIN, int(left));
    if (r == 0) {
      if (done > 0 && timeouts.interval_ms != 0) break;  // the gap after the last byte
      continue;
    }
    if (r < 0) {
      if (done > 0) break;  // deliver what arrived before the device went away
      return fail(port, serial_err_io, "serial device went away");
    }
    ssize_t n = read(port->fd, buffer + done, capacity - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      if (done > 0) break;
      if (n == 0) errno = EIO;
      return fail(port, serial_err_io, "serial read failed");
    }
  }
  return int(done);
}

const std::string& serial_port_error_text(const serial_port* port) { return port->error; }
