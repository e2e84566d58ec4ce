// The online serial link against a PLC stand-in on a socat pty pair: frame limits, the
// answer hand-over, no answer, and a device that disappears in the middle of an exchange.
#include "simulator/firmware/host_serial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/tests/serial_port_pty_support.h"
#include "platform/serial_port.h"

namespace {

std::atomic<int> sends_done{0};
std::atomic<int> received_length{0};
void on_send_done() { sends_done.fetch_add(1); }
void on_receive(int length) { received_length = length; }

class HostSerialPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.start());
    host_serial_set_device(pty.a);
    host_serial_bind(on_send_done, on_receive);
    host_serial_set_answer_timeouts(20, 0, 300);  // silence ends after 300 ms, not 20.5 s
    ASSERT_EQ(host_serial_open(), 1);
    ASSERT_EQ(serial_port_open(&plc, pty.b, serial_settings{9600, 7, serial_parity_even, 1}), 0);
    sends_done = 0;
    received_length = 0;
  }
  void TearDown() override {
    host_serial_wait_idle();
    serial_link_close();
    serial_port_close(&plc);
    host_serial_set_device("");
    host_serial_bind(nullptr, nullptr);
    host_serial_set_answer_timeouts(20, 20, 20);
  }
  // Sends a frame and lets the PLC stand-in answer with `answer` (nothing when empty).
  // Returns the bytes the PLC received.
  std::vector<uint8_t> exchange(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& answer) {
    const uint32_t done = host_serial_exchanges_done();
    host_serial_send(frame.data(), int(frame.size()));
    std::vector<uint8_t> got(2048);
    int n = serial_port_read(&plc, got.data(), got.size(), serial_timeouts{50, 0, 500});
    got.resize(size_t(n > 0 ? n : 0));
    if (!answer.empty()) serial_port_write(&plc, answer.data(), answer.size());
    if (frame.size() <= serial_frame_max) {
      while (host_serial_exchanges_done() == done) std::this_thread::yield();
    }
    return got;
  }
  serial_pty_pair pty;
  serial_port plc;
};

std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i + seed) & 0x7F);
  return v;
}

TEST_F(HostSerialPeer, FramesUpTo1024BytesAreExchanged) {
  struct row { const char* name; size_t frame; size_t answer; bool sent; int delivered; int result; };
  const row rows[] = {
      {"short request and answer", 8, 11, true, 11, serial_result_ok},
      {"largest request", 1024, 4, true, 4, serial_result_ok},
      {"1025-byte request is dropped", 1025, 0, false, 0, -1},
      {"no answer", 5, 0, true, 0, serial_result_no_answer},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    received_length = 0;
    const int sends_before = sends_done;
    const std::vector<uint8_t> frame = pattern(r.frame, 3);
    const std::vector<uint8_t> answer = pattern(r.answer, 9);
    std::vector<uint8_t> got = exchange(frame, answer);
    EXPECT_EQ(sends_done - sends_before, 1) << "the send is always reported done";
    EXPECT_EQ(got, r.sent ? frame : std::vector<uint8_t>{});
    EXPECT_EQ(received_length.load(), r.delivered);
    if (r.result >= 0) {
      EXPECT_EQ(host_serial_last_result(), r.result);
    }
    if (r.delivered > 0) {
      std::vector<uint8_t> in(size_t(r.delivered));
      host_serial_read(in.data(), r.delivered);
      EXPECT_EQ(in, answer);
    }
  }
}

TEST_F(HostSerialPeer, OneExchangeAtATime) {
  const std::vector<uint8_t> frame = pattern(4, 1);
  ASSERT_EQ(serial_exchange_start(frame.data(), 4), 1);
  EXPECT_EQ(serial_exchange_start(frame.data(), 4), 0) << "busy";
  host_serial_wait_idle();
  EXPECT_EQ(serial_exchange_start(frame.data(), 4), 1);
  host_serial_wait_idle();
}

TEST_F(HostSerialPeer, AnAnswerLongerThan1024BytesDeliversItsFirst1024) {
  const std::vector<uint8_t> answer = pattern(1500, 5);
  exchange(pattern(6, 0), answer);
  ASSERT_EQ(received_length.load(), 1024);
  std::vector<uint8_t> in(1024);
  host_serial_read(in.data(), 1024);
  EXPECT_EQ(in, std::vector<uint8_t>(answer.begin(), answer.begin() + 1024));
}

TEST_F(HostSerialPeer, DeviceThatDisappearsDeliversNothingAndIsOpenedAgain) {
  const uint32_t done = host_serial_exchanges_done();
  const std::vector<uint8_t> frame = pattern(6, 2);
  host_serial_send(frame.data(), 6);
  pty.stop();  // gone while the exchange waits for its answer
  while (host_serial_exchanges_done() == done) std::this_thread::yield();
  EXPECT_NE(host_serial_last_result(), serial_result_ok);
  EXPECT_EQ(received_length.load(), 0);

  // The next exchange tries to open the device again and fails cleanly.
  const uint32_t again = host_serial_exchanges_done();
  host_serial_send(frame.data(), 6);
  while (host_serial_exchanges_done() == again) std::this_thread::yield();
  EXPECT_EQ(host_serial_last_result(), serial_result_open_failed);
  EXPECT_EQ(serial_link_is_open(), 0);
}

// A link marks its frame as out when the send is reported; an answer delivered before that
// would be wiped by it. The stand-in answers the moment the frame arrives, the report takes
// 200 ms, and still the answer comes second.
std::string order;
void on_send_done_slowly() {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  order += "sent ";
}
void on_receive_in_order(int) { order += "answered "; }

TEST_F(HostSerialPeer, TheSendIsReportedBeforeItsAnswerArrives) {
  host_serial_bind(on_send_done_slowly, on_receive_in_order);
  order.clear();
  std::thread peer([this] {
    std::vector<uint8_t> got(16);
    if (serial_port_read(&plc, got.data(), got.size(), serial_timeouts{5, 0, 1000}) > 0) {
      const uint8_t answer[3] = {1, 2, 3};
      serial_port_write(&plc, answer, sizeof answer);
    }
  });
  const uint32_t done = host_serial_exchanges_done();
  const std::vector<uint8_t> frame = pattern(6, 4);
  host_serial_send(frame.data(), 6);
  peer.join();
  while (host_serial_exchanges_done() == done) std::this_thread::yield();
  EXPECT_EQ(order, "sent answered ");
}

}  // namespace
