// The firmware online against a real PLC: the booted firmware on the virtual clock, its
// COM1 link on one end of a socat pty pair through the real serial exchange and the Modbus
// RTU driver module, and the libmodbus RTU slave program on the other end. The clock stands
// still while a frame is on the line, so tick counts are those of a panel whose PLC answers
// at once. The slave is stopped until the link fails and started again until it returns.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/byte_order.h"
#include "platform/core/tests/serial_port_pty_support.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/host_touch.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/local_memory.h"
#include "simulator/firmware/page_loader.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_builder.h"
#include "simulator/firmware/sys_screen.h"
#include "simulator/firmware/tests/fixture/link_project.h"
#include "simulator/firmware/tests/modbus_slave_process.h"
#include "simulator/firmware/tests/runtime_support.h"
#include "tests/support/test_files.h"

namespace {

class ComLinkPeer : public FirmwareTest {
 protected:
  void SetUp() override {
    FirmwareTest::SetUp();
    ASSERT_TRUE(pty.start());
    log = flash.dir() / "slave.log";
    ASSERT_TRUE(slave.start(pty.b, 9600, 1, log));
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "ModbusRtu.so", flash.dir().path() / "ModbusRtu.so");
    host_serial_set_device(pty.a);
    // A silent line holds an exchange 1.5 s: long enough for the slave to answer on a loaded
    // machine (the virtual clock stands still meanwhile, so the tick counts do not change).
    host_serial_set_answer_timeouts(20, 0, 1500);
    fixture::ModbusLinkProject().pack(project);
  }
  void TearDown() override {
    FirmwareTest::TearDown();
    host_serial_set_answer_timeouts(20, 20, 20);
    slave.stop();
    pty.stop();
  }
  // Runs the firmware tick by tick, each tick's exchange to its end, until `done` holds or
  // `ticks` have passed; returns the ticks run (-1 when `done` never held). A real-time
  // bound keeps a hung line from holding the test.
  template <typename F>
  static int run_until(F done, int ticks) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int t = 1; t <= ticks; ++t) {
      rt_kernel_advance_ticks(1);
      host_serial_wait_idle();
      if (done()) return t;
      if (std::chrono::steady_clock::now() > deadline) break;
    }
    return -1;
  }
  static bool values_read() { return part_table[0].value[2] == 1234.0 && part_table[1].value[2] == 1.0; }

  serial_pty_pair pty;
  modbus_slave_process slave;
  std::string log;
};

TEST_F(ComLinkPeer, TheLinkReadsFailsAndReturns) {
  boot();

  // The poll list's two blocks, read and stored over and over.
  ASSERT_GT(run_until(values_read, 1000), 0) << "the display shows 4x100 and the lamp coil 1";
  EXPECT_EQ(com1_driver_present(), 1);
  EXPECT_EQ(com1_link.link_failed, 0);
  EXPECT_EQ(link_ok_any, 1);
  run_until([] { return false; }, 200);
  EXPECT_GE(slave.answered("3 100 1"), 3) << "the block of 4x100";
  EXPECT_GE(slave.answered("1 0 8"), 3) << "the coils' byte from coil 0";
  EXPECT_EQ(com1_comm_error, 0);

  // The PLC goes: four time-outs in a row, each 801 passes of one tick after the first
  // wait of a cycle (10 ticks), and the frame sent again one tick after each.
  slave.stop();
  const int to_failure = run_until([] { return com1_link.link_failed == 1; }, 5000);
  EXPECT_GE(to_failure, 4 * 801);
  EXPECT_LE(to_failure, 4 * 811 + 20);
  EXPECT_EQ(local_memory.words[4091], 1) << "the station of the failed request";
  EXPECT_EQ(sys_requests[sys_request_comm_error], 1);
  EXPECT_EQ(com1_comm_error, 1);
  EXPECT_EQ(link_ok_any, 0);
  EXPECT_EQ(part_table[0].value[2], 1234.0) << "the last values stay";

  // The pause, then the link tries again; the PLC is back and answers.
  const int to_return = run_until([] { return com1_link.link_failed == 0; }, 2000);
  EXPECT_GE(to_return, 1200);
  EXPECT_LE(to_return, 1225);
  ASSERT_TRUE(slave.start(pty.b, 9600, 1, log));
  part_table[0].value[2] = 0;
  part_table[1].value[2] = 0;
  EXPECT_GT(run_until([] { return com1_comm_error == 0 && values_read(); }, 5000), 0);
  EXPECT_EQ(link_ok_any, 1);
  EXPECT_EQ(com1_link.link_failed, 0);
}

// A key that sets a coil and changes the screen while the link waits for an answer: the
// screen change deletes and creates the COM task again, and the write it queued still
// reaches the PLC once the link is free.
TEST_F(ComLinkPeer, AWriteQueuedBeforeAScreenChangeStillGoesOut) {
  boot();
  ASSERT_GT(run_until(values_read, 1000), 0);
  slave.stop();  // the frame out stays unanswered until its time-out
  ASSERT_GT(run_until([] { return com1_link.read_pending == 1; }, 100), 0);
  com1_write_queue[0] = WriteRequest{'Y', 1, 1, 1, 0.0, {}};
  com1_write_count = 1;
  screen_change_request(1);
  ASSERT_GT(run_until([] { return current_screen == 1; }, 100), 0);
  EXPECT_TRUE(rt_kernel_task_exists(3)) << "the COM task runs again";
  EXPECT_EQ(com1_write_count, 1) << "the write waits for the link";
  ASSERT_TRUE(slave.start(pty.b, 9600, 1, log));
  EXPECT_GT(run_until([this] { return slave.answered("5 1 0") == 1; }, 2000), 0) << "coil 1 written off";
  EXPECT_EQ(com1_write_count, 0);
}

TEST_F(ComLinkPeer, ARestartInTheMiddleOfAnExchangeReadsAgain) {
  boot();
  ASSERT_GT(run_until(values_read, 1000), 0);
  // Stop while a frame is on the line (its answer comes after the stop), then boot again.
  for (int t = 0; t < 100 && com1_link.read_pending == 0; ++t) rt_kernel_advance_ticks(1);
  EXPECT_EQ(com1_link.read_pending, 1);
  host_firmware_restart();
  rt_kernel_run_until_idle();
  part_table[0].value[2] = 0;
  EXPECT_GT(run_until(values_read, 1000), 0);
}

TEST_F(ComLinkPeer, ALineLostInTheMiddleOfAFrameEndsInTheFailure) {
  boot();
  ASSERT_GT(run_until(values_read, 1000), 0);
  for (int t = 0; t < 100 && com1_link.read_pending == 0; ++t) rt_kernel_advance_ticks(1);
  ASSERT_EQ(com1_link.read_pending, 1);
  pty.stop();  // the device goes while the exchange waits for its answer
  EXPECT_GT(run_until([] { return com1_link.link_failed == 1; }, 5000), 4 * 801);
  EXPECT_EQ(com1_comm_error, 1);
  EXPECT_EQ(part_table[0].value[2], 1234.0);
}

// Buttons on coil 1 beside the lamp of coil 1: the momentary one writes ON at the press and
// OFF when the finger leaves, the toggle flips the coil that the lamp then shows.
TEST_F(ComLinkPeer, ButtonsOnACoilWriteThePlc) {
  using Project = fixture::ModbusTouchProject;
  Project().pack(project);
  boot();
  ASSERT_GT(run_until(values_read, 1000), 0) << "coil 1 starts on";
  const auto answered = [this](const char* request) { return slave.answered(request); };

  host_touch_down(Project::momentary.centre_x(), Project::momentary.centre_y());
  ASSERT_GT(run_until([&] { return answered("5 1 65280") == 1; }, 1000), 0) << "ON at the press";
  run_until([] { return false; }, 100);
  EXPECT_EQ(answered("5 1 0"), 0) << "held";
  host_touch_up();
  ASSERT_GT(run_until([&] { return answered("5 1 0") == 1; }, 1000), 0) << "OFF after the release";
  ASSERT_GT(run_until([] { return part_table[1].value[2] == 0.0; }, 1000), 0) << "the lamp reads the coil off";

  for (double shown : {1.0, 0.0}) {
    SCOPED_TRACE(shown);
    host_touch_down(Project::toggle.centre_x(), Project::toggle.centre_y());
    run_until([] { return false; }, 30);
    host_touch_up();
    EXPECT_GT(run_until([shown] { return part_table[1].value[2] == shown; }, 1000), 0) << "the lamp follows";
  }
  EXPECT_EQ(answered("5 1 65280"), 2);
  EXPECT_EQ(answered("5 1 0"), 2);
}

}  // namespace

namespace {

// Numeric displays of the 32-bit types on the holding-register pairs 4x_D200 (letter c) of
// a slave that holds all ones there: the unsigned one shows 4294967295, the signed one -1.
class ComLinkPeer32 : public ComLinkPeer {
 protected:
  void SetUp() override {
    values = std::filesystem::path(flash.dir().path()) / "plc_values.txt";
    std::string text;
    for (int r = 200; r < 204; ++r) text += "hr " + std::to_string(r) + " 65535\n";
    kv::test::WriteFile(values, text);
    slave.values_path = values.string();
    ComLinkPeer::SetUp();
    fixture::ModbusLinkProject p;
    for (size_t i = 0; i < 2; ++i) {
      fixture::Bytes r = fixture::part_record(16, uint16_t(20 + 200 * i), 100, 120, 40);
      r[31] = i == 0 ? 1 : 3;  // 32-bit unsigned, 32-bit signed
      r[40] = 1;
      r[41] = 1;
      r[42] = 'c';
      kv::WriteBe24(&r[43], uint32_t(200 + 2 * i));
      fixture::put_part(p.pages, 0, 2 + i, r);
    }
    p.pages.set_part_count(0, 4);
    project = fixture::ProjectArchive();
    p.pack(project);
  }
  std::filesystem::path values;
};

TEST_F(ComLinkPeer32, AllOnesShowAsTheirTypeReadsThem) {
  boot();
  ASSERT_GT(run_until([] { return part_table[2].value[2] != 0.0 && part_table[3].value[2] != 0.0; }, 2000), 0)
      << "the pairs read";
  EXPECT_EQ(part_table[2].value[2], 4294967295.0);
  EXPECT_EQ(part_table[3].value[2], -1.0);
  EXPECT_GE(slave.answered("3 200 4"), 1) << "both pairs in one block";
}

}  // namespace
