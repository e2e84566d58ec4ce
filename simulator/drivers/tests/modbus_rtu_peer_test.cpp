// The Modbus RTU driver module against real peers on a socat pty pair: a libmodbus RTU
// slave, and a scripted raw peer that answers wrongly. The test plays the COM1 link task:
// the request head, the driver call, each frame out through the serial exchange, the
// answer back with rx_count, the driver call with kind 2, then the value codecs.
#include <gtest/gtest.h>
#include <modbus.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "common/crc16.h"
#include "platform/core/tests/serial_port_pty_support.h"
#include "platform/serial_port.h"
#include "simulator/drivers/modbus_rtu.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"
#include "simulator/firmware/value_codecs.h"

namespace {

// Runs the driver module against a peer on the other end of a pty pair and checks the data image
// and the peer's memory. The fixture loads a project with COM1 set to this family, loads the
// module and opens the line; run then plays one request from head to last answer. The global
// com1_link, com1_transmit and com1_receive are shared by these steps, and image, word_at and
// bit_at read the last of them, so a result must be looked at before the next run. One test talks
// to a libmodbus slave with known register patterns, the other to a peer that sends scripted
// answers.
constexpr uint8_t station = 7;
std::atomic<int> answered{0};

// Bound as the receive callback in SetUp. rx_count is what modbus_answer takes as the answer's
// length, so it is set once the bytes are in com1_receive.
void on_receive(int length) {
  host_serial_read(com1_receive, length);
  com1_link.rx_count = uint16_t(length);
  answered = length;
}

// One labelled line per check, as a protocol test log reads.
bool check(const std::string& label, bool ok) {
  std::printf("  %-52s %s\n", label.c_str(), ok ? "OK" : "FAILED");
  EXPECT_TRUE(ok) << label;
  return ok;
}

// The order in SetUp matters: the module is copied into the project folder before the library is
// loaded, and the callback is bound before the port opens.
class ModbusRtuPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty.start());
    // The project's COM1 link: Modbus RTU master at 19200 8N1, and the simulator's module
    // in the program folder.
    fixture::LinkPara com1;
    com1.family = modbus_family;
    com1.model = 0;
    com1.baud = 4;
    com1.data_bits = 1;
    com1.parity = 0;
    com1.station = station;
    fixture::ProjectArchive project;
    project.set("com1ParaFile.dat", com1.bytes());
    ASSERT_GT(flash.load(project), 0);
    com1_params_load();
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "ModbusRtu.so", flash.dir().path() / "ModbusRtu.so");
    ASSERT_EQ(link_driver_library_load(), 1) << "the family's module from the program folder";

    host_serial_set_device(pty.a);
    host_serial_bind(nullptr, on_receive);
    host_serial_set_answer_timeouts(20, 0, 1000);
    ASSERT_EQ(host_serial_open(), 1);
  }
  // Waits for the line to fall idle first, so no exchange is under way when the port closes and
  // the callback goes. The line settings and COM1 parameters are global and are put back for the
  // next test.
  void TearDown() override {
    host_serial_wait_idle();
    serial_link_close();
    host_serial_set_device("");
    host_serial_bind(nullptr, nullptr);
    host_serial_set_answer_timeouts(20, 20, 20);
    host_serial_default_line();
    link_driver_library_unload();
    com1_settings = LinkParams{};
  }

  // Plays the link task through one request; returns the answer status of its last frame
  // (-1 when the driver made no frame).
  int run(uint8_t kind, uint8_t letter, uint32_t address, uint16_t count, double value = 0) {
    LinkRecord& link = com1_link;
    link.request_kind = kind;
    link.register_letter = letter;
    link.station = station;
    link.address = address;
    link.count = count;
    link.write_value = value;
    host_plc_sim_call(com1_transmit, &link, com1_receive, recipe_transfer_buffer);
    int status = -1;
    for (int k = 0; k < link.frame_count; ++k) {
      // Stays 0 when the peer is silent; modbus_answer then returns modbus_err_length and leaves
      // the status at 0.
      link.rx_count = 0;
      answered = 0;
      // Taken before the start, so an exchange that ends at once is still noticed by the wait
      // below.
      const uint32_t done = host_serial_exchanges_done();
      if (serial_exchange_start(com1_transmit + link.frame_offset[k], link.frame_length[k]) != 1) return -2;
      while (host_serial_exchanges_done() == done) std::this_thread::yield();
      link.frame_index = uint8_t(k + 1);
      link.request_kind = request_answer_check;
      host_plc_sim_call(com1_transmit, &link, com1_receive, recipe_transfer_buffer);
      link.request_kind = kind;
      status = link.answer_status;
      link.answer_status = 0;
      if (status != answer_good) break;
      // Called while this frame's image is still in com1_receive; the next answer overwrites it.
      if (on_frame) on_frame(k);
    }
    return status;
  }

  fixture::FlashProject flash;
  serial_pty_pair pty;
  std::function<void(int)> on_frame;  // after each good answer (recipe reads keep each frame)
};

// A libmodbus RTU slave serving `mapping` on `device` until `stop`.
struct Slave {
  modbus_t* ctx = nullptr;
  modbus_mapping_t* mapping = nullptr;
  std::atomic<bool> stop{false};
  std::thread thread;

  bool start(const std::string& device) {
    ctx = modbus_new_rtu(device.c_str(), 19200, 'N', 8, 1);
    if (ctx == nullptr) return false;
    modbus_set_slave(ctx, station);
    // 100 ms without a request make modbus_receive return, so the loop sees stop; without this the
    // join in the destructor could wait for ever.
    modbus_set_indication_timeout(ctx, 0, 100000);
    if (modbus_connect(ctx) != 0) return false;
    mapping = modbus_mapping_new(200, 200, 300, 300);
    for (int i = 0; i < 300; ++i) {
      // The two tables differ at each address, 300 against 1100 at address 100, so an answer from
      // the wrong table or a shifted address shows up.
      mapping->tab_registers[i] = uint16_t(i * 3);
      mapping->tab_input_registers[i] = uint16_t(1000 + i);
    }
    for (int i = 0; i < 200; ++i) {
      mapping->tab_bits[i] = uint8_t(i % 3 == 0);
      mapping->tab_input_bits[i] = uint8_t(i % 5 == 1);
    }
    thread = std::thread([this] {
      uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
      while (!stop) {
        int n = modbus_receive(ctx, query);
        if (n > 0) modbus_reply(ctx, query, n, mapping);
      }
    });
    return true;
  }
  // The thread uses ctx and mapping, so it is joined before they are freed. The null tests cover a
  // start that failed half way.
  ~Slave() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (mapping != nullptr) modbus_mapping_free(mapping);
    if (ctx != nullptr) {
      modbus_close(ctx);
      modbus_free(ctx);
    }
  }
};

const uint8_t* image() { return com1_receive; }
uint16_t word_at(int i) { return com1_bytes_to_u16(image()[2 * i], image()[2 * i + 1]); }
int bit_at(int n) { return image()[n / 8] >> (n % 8) & 1; }

TEST_F(ModbusRtuPeer, ReadsAndWritesAgainstALibmodbusSlave) {
  Slave slave;
  ASSERT_TRUE(slave.start(pty.b));
  // modbus_reply stores a write in the mapping before it answers, so the mapping can be checked as
  // soon as run returns.
  modbus_mapping_t* m = slave.mapping;

  // Reads.
  bool ok = run(request_read, 'D', 100, 5) == answer_good;
  for (int i = 0; i < 5; ++i) ok = ok && word_at(i) == m->tab_registers[100 + i];
  check("FC03 holding registers D100..D104", ok);
  ok = run(request_read, 'R', 20, 3) == answer_good;
  for (int i = 0; i < 3; ++i) ok = ok && word_at(i) == m->tab_input_registers[20 + i];
  check("FC04 input registers R20..R22", ok);
  m->tab_registers[40] = 0x5678;
  m->tab_registers[41] = 0x1234;
  ok = run(request_read, 'c', 40, 2) == answer_good &&
       com1_bytes_to_u32(image()[0], image()[1], image()[2], image()[3]) == 0x12345678u;
  check("FC03 holding pair c40, low word first", ok);
  ok = run(request_bit_alarms, 'Y', 16, 2) == answer_good;
  for (int n = 0; n < 16; ++n) ok = ok && bit_at(n) == m->tab_bits[16 + n];
  check("FC01 coils Y16..Y31", ok);
  ok = run(request_read, 'X', 8, 1) == answer_good;
  for (int n = 0; n < 8; ++n) ok = ok && bit_at(n) == m->tab_input_bits[8 + n];
  check("FC02 inputs X8..X15", ok);
  m->tab_input_registers[5] = 0x8000;
  m->tab_input_registers[6] = 0x0045;
  // Bit 15 of register 5 becomes bit 0; 0x0045 has bits 0, 2 and 6 set, which become bits 1, 3 and
  // 7: 1 + 2 + 8 + 128 = 0x8B.
  ok = run(request_read, 'K', 95, 1) == answer_good && image()[0] == 0x8B;
  check("FC04 input register bits K5.15..K6.6", ok);
  m->tab_registers[5] = 0x0004;
  ok = run(request_read, 'L', 80, 1) == answer_good && image()[0] == 0x04;
  check("FC03 holding register bits L5.0..L5.7", ok);
  ok = run(request_clock_read, 'D', 0, 7) == answer_good && word_at(6) == m->tab_registers[6];
  check("clock read of seven words", ok);

  // Writes change the slave's mapping.
  check("FC05 coil Y3 off", run(request_write, 'Y', 3, 1, 0) == answer_good && m->tab_bits[3] == 0);
  check("FC05 coil Y4 on", run(request_write, 'Y', 4, 1, 1) == answer_good && m->tab_bits[4] == 1);
  com1_link.write_bytes[0] = 0b10100101;
  com1_link.write_bytes[1] = 0b01;
  ok = run(request_write, 'Y', 50, 10) == answer_good;
  for (int n = 0; n < 10; ++n) ok = ok && m->tab_bits[50 + n] == ((n < 8 ? 0b10100101 >> n : 0b01 >> (n - 8)) & 1);
  check("FC15 coils Y50..Y59", ok);
  check("FC06 register D10 = 4660", run(request_write, 'D', 10, 1, 4660) == answer_good && m->tab_registers[10] == 4660);
  check("FC06 register D11 = -2", run(request_write, 'D', 11, 1, -2) == answer_good && m->tab_registers[11] == 0xFFFE);
  const uint8_t text[6] = {'A', 'B', 'C', 'D', 'E', 'F'};
  std::memcpy(com1_link.write_bytes, text, sizeof text);
  ok = run(request_write, 'D', 60, 3) == answer_good && m->tab_registers[60] == 0x4142 && m->tab_registers[62] == 0x4546;
  check("FC16 registers D60..D62 from the value bytes", ok);
  ok = run(request_read, 'D', 60, 3) == answer_good && std::memcmp(image(), text, sizeof text) == 0;
  check("the text reads back as it was written", ok);
  m->tab_registers[7] = 0x00F0;
  // Address 113 is register 7 bit 1, so 0x00F0 becomes 0x00F2. Clearing bit 4 then gives 0x00E2,
  // with the other bits kept.
  ok = run(request_write, 'L', 7 * 16 + 1, 1, 1) == answer_good && m->tab_registers[7] == 0x00F2;
  ok = ok && run(request_write, 'L', 7 * 16 + 4, 1, 0) == answer_good && m->tab_registers[7] == 0x00E2;
  check("FC22 bits L7.1 set and L7.4 cleared", ok);
  for (int i = 0; i < 7; ++i) {
    // The low byte comes first here, unlike the value bytes above, so register 200 + i becomes 20
    // + i.
    com1_link.write_bytes[2 * i] = uint8_t(20 + i);
    com1_link.write_bytes[2 * i + 1] = 0;
  }
  ok = run(request_clock_write, 'D', 200, 7) == answer_good && m->tab_registers[200] == 20 && m->tab_registers[206] == 26;
  check("clock write of seven words", ok);

  // A recipe of 130 words goes out in two frames and comes back in two.
  uint8_t* r = recipe_transfer_buffer;
  std::memset(r, 0, 9 + 260);
  // Byte 0 stays 0, so the count reads as 0x0082 = 130; byte 8 is likewise the low byte of the
  // address 150.
  r[1] = 130;
  r[2] = 1;
  r[3] = 'D';
  r[4] = station;
  r[8] = 150;
  for (int w = 0; w < 130; ++w) {
    r[9 + 2 * w] = uint8_t(w);
    r[10 + 2 * w] = 0x11;
  }
  ok = run(request_recipe_write, 0, 0, 0) == answer_good && com1_link.frame_count == 2;
  ok = ok && m->tab_registers[150] == 0x1100 && m->tab_registers[279] == 0x1100 + 129;
  check("recipe write of 130 words in frames of 120 and 10", ok);
  std::vector<uint16_t> recipe(130);
  on_frame = [&](int k) {
    // Frame 0 starts at 150 and fills from index 0; frame 1 starts at 270 and fills from index
    // 120.
    for (int i = 0; i < com1_link.frame_words[k]; ++i) recipe[com1_link.frame_address[k] - 150 + i] = word_at(i);
  };
  ok = run(request_recipe_read, 'D', 150, 130) == answer_good && com1_link.frame_count == 2;
  // The lambda refers to the local vector, so it must not stay set for later runs.
  on_frame = nullptr;
  for (int w = 0; w < 130; ++w) ok = ok && recipe[w] == 0x1100 + w;
  check("recipe read of 130 words through frame_address and frame_words", ok);

  // An address the slave does not have: an exception answer, not used.
  check("FC03 beyond the mapping answers an exception", run(request_read, 'D', 299, 2) != answer_good);
}

// A peer that reads each request and answers with bytes the test scripts.
TEST_F(ModbusRtuPeer, CorruptAnswersAreNotUsed) {
  serial_port plc;
  ASSERT_EQ(serial_port_open(&plc, pty.b, serial_settings{19200, 8, serial_parity_none, 1}), 0);
  auto with_crc = [](std::vector<uint8_t> b) {
    const uint16_t crc = kv::Crc16Modbus(b.data(), b.size());
    b.push_back(uint8_t(crc));
    b.push_back(uint8_t(crc >> 8));
    return b;
  };
  struct row { const char* name; std::vector<uint8_t> answer; int status; };
  const std::vector<uint8_t> good = with_crc({station, 3, 2, 0x12, 0x34});
  ASSERT_EQ(good.size(), 7u);
  std::vector<uint8_t> bad_crc = good;
  // Byte 6 is the high byte of the CRC; the data stays correct, so it is the CRC check that must
  // refuse this answer.
  bad_crc[6] ^= 0xFF;
  const std::vector<uint8_t> shorter(good.begin(), good.begin() + 6);
  std::vector<uint8_t> longer = good;
  // A zero added to a frame with a valid CRC still passes the CRC check, so this row reaches the
  // length test.
  longer.push_back(0);
  const row rows[] = {
      {"a good answer", good, answer_good},
      {"bad CRC", bad_crc, 0},
      {"short answer", shorter, 0},
      {"long answer", longer, 0},
      {"no answer", {}, 0},
      {"exception answer", with_crc({station, 0x83, 2}), 0},
      {"answer of another station", with_crc({station + 1, 3, 2, 0x12, 0x34}), 0},
      {"answer to another function", with_crc({station, 4, 2, 0x12, 0x34}), 0},
      {"wrong byte count", with_crc({station, 3, 4, 0x12, 0x34, 0, 0}), 0},
  };
  for (const row& r : rows) {
    std::atomic<bool> served{false};
    std::thread peer([&] {
      uint8_t request[256];
      const int n = serial_port_read(&plc, request, sizeof request, serial_timeouts{20, 0, 2000});
      // The row without an answer still reads the request, so served tells a silent peer from a
      // request that did not arrive.
      if (n == 8 && !r.answer.empty()) serial_port_write(&plc, r.answer.data(), r.answer.size());
      served = n == 8;
    });
    // Overwrites the image of an earlier row, so old bytes cannot pass for the expected 0x1234.
    std::memset(com1_receive, 0xEE, 16);
    const int status = run(request_read, 'D', 10, 1);
    // Joined before served is read and before the next row uses the port again.
    peer.join();
    const bool image_kept = r.status == answer_good ? word_at(0) == 0x1234 : true;
    check(std::string(r.name) + ": answer status " + std::to_string(status),
          served && status == r.status && image_kept);
  }
  serial_port_close(&plc);
}

}  // namespace
