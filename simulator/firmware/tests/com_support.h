// The link tests' ground: COM1 on a family without a driver, so the test plays the driver
// (it fills the frame tables and the answer status) and hands answers to the serial
// exchange's completion as the worker would. The exchange itself points at a device that
// does not exist, so every frame handed out fails to open quietly and nothing comes back
// but what the test delivers.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "simulator/firmware/com_link.h"
#include "simulator/firmware/com_serial.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_timer.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/poll_list.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"

class ComLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::reset_project_tables();
    part_entries_reset(0);
    part_count = 0;
    poll_lists_reset();
    host_timer_clear();
    host_serial_set_device("/nonexistent/com-link-test");
    host_serial_bind(serial_send_done, com1_receive_chunk);
    plc_links(7, 0);
  }
  // Both links on a Modbus ASCII master: no driver module, and answers end by their
  // expected length; a cycle of 10 ticks.
  static void plc_links(uint8_t station, uint8_t retry_limit) {
    com1_settings.protocol_type = 19;
    com1_settings.protocol_subtype = 2;
    com1_settings.cycle_ticks = 10;
    com1_settings.default_station = station;
    com1_settings.fail_limit = retry_limit;
    com2_settings = com1_settings;
  }
  void TearDown() override {
    host_serial_wait_idle();
    host_serial_bind(nullptr, nullptr);
    host_serial_set_device("");
    host_timer_clear();
    fixture::reset_project_tables();
  }
  // What a driver leaves for every request: `frames` frames of `length` bytes, `answer`
  // expected of each. The frame index stands past them, as after a finished request.
  static void driver_frames(LinkRecord& l, uint16_t length, uint16_t answer, uint16_t frames = 1) {
    l.frame_count = frames;
    l.frame_index = uint8_t(frames);
    for (uint16_t k = 0; k < frames; ++k) {
      l.frame_length[k] = length;
      l.frame_offset[k] = uint16_t(k * length);
      l.answer_length[k] = answer;
    }
  }
  // The worker's completion with `bytes` as the answer.
  static void deliver(const std::vector<uint8_t>& bytes) {
    serial_receive_complete(bytes.data(), int(bytes.size()), serial_result_ok);
  }
  // One poll record of link `link`.
  static void poll_one(uint8_t letter, uint32_t start, uint16_t count, uint8_t link = 1) {
    poll_list[poll_list_count++] = PollRequest{letter, link, start, count, 0};
  }
  // Passes of COM1 until a frame is out (at most `limit`); returns the passes run.
  static int passes_until_frame_out(int limit = 20) {
    for (int n = 1; n <= limit; ++n) {
      com1_link_pass();
      if (com1_link.read_pending == 1 || com1_link.write_pending == 1) return n;
    }
    return -1;
  }
};
