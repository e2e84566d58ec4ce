// Serial ports against a real pair of pseudo-terminals made by socat.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <vector>

#include "platform/core/tests/serial_port_pty_support.h"
#include "platform/serial_port.h"

namespace {

// Baud rate, data bits, parity and stop bits, in that order.
const serial_settings link_7e1{9600, 7, serial_parity_even, 1};
const serial_timeouts answer_wait{20, 20, 20};

class SerialPortPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pair comes first because its device names exist only once socat has reported them. A
    // failed assertion here skips the test body, but TearDown still runs.
    ASSERT_TRUE(pty.start()) << "socat did not start a pty pair";
    ASSERT_EQ(serial_port_open(&panel, pty.a, link_7e1), 0) << serial_port_error_text(&panel);
    ASSERT_EQ(serial_port_open(&plc, pty.b, link_7e1), 0) << serial_port_error_text(&plc);
  }
  void TearDown() override {
    // Both ports are closed before the destructor of `pty` ends socat and the devices vanish.
    serial_port_close(&panel);
    serial_port_close(&plc);
  }
  serial_pty_pair pty;
  serial_port panel;
  serial_port plc;
};

TEST_F(SerialPortPeer, FramesCrossBothWays) {
  // 7 data bits: the pty carries bytes as they are, so keep to 7-bit values.
  struct exchange { const char* name; size_t length; };
  const exchange cases[] = {{"one byte", 1}, {"short frame", 17}, {"largest frame", 1024}};
  for (const exchange& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> frame(c.length);
    // Gives 1, 8, 15 and so on; at i = 19 the value 134 is masked to 6. Neighbouring bytes always
    // differ, so a lost or swapped byte shows.
    for (size_t i = 0; i < c.length; ++i) frame[i] = uint8_t((i * 7 + 1) & 0x7F);
    ASSERT_EQ(serial_port_write(&panel, frame.data(), frame.size()), int(frame.size()));
    // Larger than the longest frame, so the read has to end because the line falls silent, not
    // because the buffer is full.
    std::vector<uint8_t> got(2048);
    int n = serial_port_read(&plc, got.data(), got.size(), answer_wait);
    ASSERT_EQ(n, int(frame.size()));
    got.resize(size_t(n));
    EXPECT_EQ(got, frame);

    ASSERT_EQ(serial_port_write(&plc, frame.data(), frame.size()), int(frame.size()));
    // Exactly the frame's length this time, so the read can fill its buffer.
    std::vector<uint8_t> answer(c.length);
    EXPECT_EQ(serial_port_read(&panel, answer.data(), answer.size(), answer_wait), int(frame.size()));
    EXPECT_EQ(answer, frame);
  }
}

// Choosing the device again opens it again with its parity: a pseudo-terminal keeps none,
// which must not refuse the second and later opens.
TEST_F(SerialPortPeer, AVirtualLineOpensAgainWithItsParity) {
  // The panel is opened again without a close in between, and the last entry returns to the first
  // settings. The other end keeps 7E1 throughout.
  for (const serial_settings& line : {link_7e1, serial_settings{19200, 8, serial_parity_odd, 2}, link_7e1}) {
    SCOPED_TRACE(line.baud);
    ASSERT_EQ(serial_port_open(&panel, pty.a, line), 0) << serial_port_error_text(&panel);
    // Every byte is below 0x80, so it fits the seven data bits of link_7e1.
    const uint8_t frame[] = {0x01, 0x03, 0x00, 0x10};
    ASSERT_EQ(serial_port_write(&panel, frame, sizeof frame), 4);
    uint8_t got[16];
    ASSERT_EQ(serial_port_read(&plc, got, sizeof got, answer_wait), 4);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(frame, frame + 4));
  }
}

TEST_F(SerialPortPeer, SilenceGivesNothingAndAGoneDeviceGivesAnError) {
  uint8_t buffer[64];
  // Silence is a normal result of 0 bytes, distinct from the negative error codes.
  EXPECT_EQ(serial_port_read(&panel, buffer, sizeof buffer, answer_wait), 0);

  const uint8_t frame[] = {0x05, 0x30, 0x31};
  ASSERT_EQ(serial_port_write(&plc, frame, sizeof frame), 3);
  pty.stop();  // the device disappears after the answer was sent
  int first = serial_port_read(&panel, buffer, sizeof buffer, answer_wait);
  // socat may or may not have passed the three bytes on before it ended, so both results are
  // accepted. By the next read nothing is left to deliver, and only the error is right.
  EXPECT_TRUE(first == 3 || first == serial_err_io) << first;
  EXPECT_EQ(serial_port_read(&panel, buffer, sizeof buffer, answer_wait), serial_err_io);
  EXPECT_LT(serial_port_write(&panel, frame, sizeof frame), 0);
  EXPECT_FALSE(serial_port_error_text(&panel).empty());
}

// Uses no fixture, so these cases run without socat.
TEST(SerialPortOpen, RefusesWhatIsNotASerialDevice) {
  std::string regular = testing::TempDir() + "serial_port_regular_file";
  // The temporary stream closes at the end of the statement, so the file exists before the cases
  // run.
  std::ofstream(regular) << "not a device";
  struct refusal { const char* name; std::string path; serial_settings settings; int code; };
  // The settings cases name /dev/null, which with valid settings gives serial_err_open. Getting
  // serial_err_settings instead shows that bad settings are reported ahead of the unsuitable
  // device.
  const refusal cases[] = {
      {"missing device", "/dev/kv-no-such-serial-device", link_7e1, serial_err_open},
      {"regular file", regular, link_7e1, serial_err_open},
      {"character device that is no terminal", "/dev/null", link_7e1, serial_err_open},
      {"unsupported baud rate", "/dev/null", serial_settings{12345, 8, serial_parity_none, 1}, serial_err_settings},
      {"unsupported data bits", "/dev/null", serial_settings{9600, 9, serial_parity_none, 1}, serial_err_settings},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    serial_port port;
    EXPECT_EQ(serial_port_open(&port, c.path, c.settings), c.code);
    EXPECT_FALSE(serial_port_is_open(&port));
    EXPECT_FALSE(serial_port_error_text(&port).empty());
    uint8_t byte = 0;
    // After a refused open the port must count as closed, so a write reports that instead of
    // reaching a descriptor.
    EXPECT_EQ(serial_port_write(&port, &byte, 1), serial_err_closed);
  }
  std::remove(regular.c_str());
}

}  // namespace
