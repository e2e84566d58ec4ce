// The Modbus RTU driver: frames against published examples, the request of every kind
// as frame tables, and the answer check with its data image.
#include "simulator/drivers/modbus_rtu.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/crc16.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "tests/support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string hex(const uint8_t* p, size_t n) { return kv::test::Hex(p, n); }

// Each builder returns the length of the whole frame, CRC included, so one call both fills `f` and
// says how much of it to print. The expected strings therefore end in the two CRC bytes.
TEST(ModbusFrames, PublishedExamples) {
  uint8_t f[300];
  EXPECT_EQ(hex(f, modbus_frame_read(f, 1, 3, 0, 10)), "01030000000ac5cd");
  EXPECT_EQ(hex(f, modbus_frame_read(f, 0x11, 3, 0x6B, 3)), "1103006b00037687");
  EXPECT_EQ(hex(f, modbus_frame_write_single(f, 0x11, 5, 0xAC, 0xFF00)), "110500acff004e8b");
  EXPECT_EQ(hex(f, modbus_frame_write_single(f, 0x11, 6, 1, 3)), "1106000100039a9b");
  // Ten coils need two bytes, filled from bit 0: 0xCD carries the first eight and 0x01 the last
  // two, with the unused upper bits zero.
  const uint8_t coils[2] = {0xCD, 0x01};
  EXPECT_EQ(hex(f, modbus_frame_write_coils(f, 0x11, 0x13, 10, coils)), "110f0013000a02cd01bf0b");
  const uint8_t registers[4] = {0x00, 0x0A, 0x01, 0x02};
  EXPECT_EQ(hex(f, modbus_frame_write_registers(f, 0x11, 1, 2, registers)), "11100001000204000a0102c6f0");
  // The last two of the `n` bytes are the CRC. It is compared with the shared CRC routine instead
  // of a literal, so the hex string covers only the eight bytes before it.
  const size_t n = modbus_frame_mask_write(f, 0x11, 4, 0x00F2, 0x0025);
  EXPECT_EQ(hex(f, n - 2), "1116000400f20025");
  EXPECT_EQ(kv::GetCrcLowFirst(f + n - 2), kv::Crc16Modbus(f, n - 2)) << "CRC low byte first";
}

// One driver call's record and its three buffers, all starting at zero. A test calls `request`
// first. The record then holds the frame table that `frame` and `frame_hex` read, and `answer`
// checks bytes against that same request, so it has no meaning before a request has succeeded.
struct Link {
  LinkRecord record{};
  uint8_t transmit[link_buffer_size] = {};
  uint8_t receive[link_buffer_size] = {};
  uint8_t recipe[recipe_transfer_buffer_size] = {};

  // The station is fixed at 7, which is why most expected frames begin with 07. Bytes to be
  // written do not pass through here: a test puts them in `record.write_bytes` or `recipe` before
  // the call, because the driver builds the frame during it.
  int request(uint8_t kind, uint8_t letter, uint32_t address, uint16_t count, double value = 0) {
    record.request_kind = kind;
    record.register_letter = letter;
    record.station = 7;
    record.address = address;
    record.count = count;
    record.write_value = value;
    return modbus_driver_call(transmit, &record, receive, recipe);
  }
  const uint8_t* frame(int k) const { return transmit + record.frame_offset[k]; }
  // Leaves off the two CRC bytes. `k` counts from 0 and must name a frame the last request built,
  // as an unfilled length of 0 less 2 would not be a usable size.
  std::string frame_hex(int k) const { return hex(frame(k), record.frame_length[k] - 2); }
  // Puts `answer` (CRC added) into the receive buffer as the answer to frame k and checks it.
  int answer(int k, Bytes answer) {
    const uint16_t crc = kv::Crc16Modbus(answer.data(), answer.size());
    answer.push_back(uint8_t(crc));
    answer.push_back(uint8_t(crc >> 8));
    std::memcpy(receive, answer.data(), answer.size());
    // The count includes the two CRC bytes, as the driver compares it with the whole answer's
    // length.
    record.rx_count = uint16_t(answer.size());
    // The record counts frames from 1, with 0 meaning that no frame waits, so frame 0 is checked
    // under index 1.
    record.frame_index = uint8_t(k + 1);
    // The check travels through the same `request_kind` field as the request. The original kind is
    // put back afterwards, so the record still describes the request that was made.
    const uint8_t kind = record.request_kind;
    record.request_kind = request_answer_check;
    const int r = modbus_driver_call(transmit, &record, receive, recipe);
    record.request_kind = kind;
    return r;
  }
};

// For bit letters `count` is in bytes, so 2 asks for 16 coils. The answer length is 3 bytes of
// header, the data and 2 of CRC: 5 registers give 3 + 10 + 2 = 15. Register bits are read as whole
// registers: K 95 is bit 15 of register 5 (5 * 16 + 15), and its eight bits run into register 6,
// so two registers are asked for.
TEST(ModbusRequests, ReadsOfEveryLetter) {
  struct row {
    const char* name;
    uint8_t kind, letter;
    uint32_t address;
    uint16_t count;
    const char* frame;  // without the CRC; "" = refused
    uint16_t answer_length;
  };
  const row rows[] = {
      {"holding D", request_read, 'D', 100, 5, "070300640005", 15},
      {"holding pairs c", request_read, 'c', 10, 4, "0703000a0004", 13},
      {"input registers R", request_clock_read, 'R', 7, 7, "070400070007", 19},
      {"input pairs N", request_trend_group, 'N', 0, 2, "070400000002", 9},
      {"coils Y: two bytes of bits", request_bit_alarms, 'Y', 16, 2, "070100100010", 7},
      {"inputs X", request_control_input, 'X', 0, 1, "070200000008", 6},
      {"input register bits K from 5.15", request_read, 'K', 95, 1, "070400050002", 9},
      {"holding register bits L", request_analog_alarms, 'L', 80, 2, "070300050001", 7},
      {"125 registers", request_read, 'D', 0, 125, "07030000007d", 255},
      {"126 registers", request_read, 'D', 0, 126, "", 0},
      {"count 0", request_read, 'D', 0, 0, "", 0},
      {"past address 65535", request_read, 'D', 65535, 2, "", 0},
      {"address 65535", request_read, 'D', 65535, 1, "0703ffff0001", 7},
      {"2000 coils", request_read, 'Y', 0, 250, "0701000007d0", 255},
      {"2008 coils", request_read, 'Y', 0, 251, "", 0},
      {"local word letter", request_read, 'W', 0, 1, "", 0},
      {"letter of no Modbus register", request_read, 'M', 0, 1, "", 0},
      {"link init has no frame", request_link_init, 'D', 0, 1, "", 0},
      {"unknown kind", 8, 'D', 0, 1, "", 0},
  };
  for (const row& r : rows) {
    Link link;
    // A leftover count from an earlier request. A refused request must set it to 0, or the caller
    // would send old frames.
    link.record.frame_count = 9;
    const int result = link.request(r.kind, r.letter, r.address, r.count);
    const std::string expected = r.frame;
    if (expected.empty()) {
      EXPECT_EQ(link.record.frame_count, 0) << r.name;
      // Link init is the one row that succeeds without a frame; the other rows with an empty
      // string must return an error as well.
      EXPECT_EQ(result == modbus_ok, r.kind == request_link_init) << r.name;
      continue;
    }
    EXPECT_EQ(result, modbus_ok) << r.name;
    ASSERT_EQ(link.record.frame_count, 1) << r.name;
    EXPECT_EQ(link.record.frame_offset[0], 0) << r.name;
    EXPECT_EQ(link.frame_hex(0), expected) << r.name;
    EXPECT_EQ(link.record.answer_length[0], r.answer_length) << r.name;
  }
}

// Here a coil `count` is in single coils, unlike the reads, where it is in bytes. One register bit
// goes out as a mask write, an AND mask then an OR mask: setting bit 15 sends 7fff and 8000, so
// the other fifteen bits keep their values in the PLC. The value 70000 must stop at ffff and not
// wrap to 1170.
TEST(ModbusRequests, Writes) {
  struct row {
    const char* name;
    uint8_t letter;
    uint32_t address;
    uint16_t count;
    double value;
    const char* frame;
  };
  const row rows[] = {
      {"coil on", 'Y', 5, 1, 1, "07050005ff00"},
      {"coil off", 'Y', 5, 1, 0, "070500050000"},
      {"ten coils from the value bytes", 'Y', 0x13, 10, 0, "070f0013000a02cd01"},
      {"input is read-only", 'X', 0, 1, 1, ""},
      {"input register bit is read-only", 'K', 0, 1, 1, ""},
      {"bit 15 of holding register 5 set", 'L', 95, 1, 1, "071600057fff8000"},
      {"bit 0 of holding register 5 cleared", 'L', 80, 1, 0, "07160005fffe0000"},
      {"two register bits at once", 'L', 80, 2, 1, ""},
      {"one register", 'D', 7, 1, 1234, "0706000704d2"},
      {"a negative value", 'D', 7, 1, -2, "07060007fffe"},
      {"a value beyond 16 bits is limited", 'D', 7, 1, 70000, "07060007ffff"},
      {"two registers as the bytes stand", 'c', 8, 2, 0, "07100008000204cd010000"},
      {"32 registers", 'D', 0, 32, 0, "."},
      {"33 registers", 'D', 0, 33, 0, ""},
      {"input registers are read-only", 'R', 0, 1, 1, ""},
  };
  for (const row& r : rows) {
    Link link;
    // Set before the request, since the driver copies them while building the frame. Only the rows
    // with several coils or registers show them; single writes take `value`.
    link.record.write_bytes[0] = 0xCD;
    link.record.write_bytes[1] = 0x01;
    const int result = link.request(request_write, r.letter, r.address, r.count, r.value);
    const std::string expected = r.frame;
    if (expected.empty()) {
      EXPECT_NE(result, modbus_ok) << r.name;
      EXPECT_EQ(link.record.frame_count, 0) << r.name;
      continue;
    }
    ASSERT_EQ(link.record.frame_count, 1) << r.name;
    // A dot marks a row where only acceptance and the answer length matter, not the frame's
    // content.
    if (expected != ".") {
      EXPECT_EQ(link.frame_hex(0), expected) << r.name;
    }
    // The answer to a mask write repeats both masks, 8 bytes and the CRC; the other writes are
    // answered with 6 bytes and the CRC.
    EXPECT_EQ(link.record.answer_length[0], r.letter == 'L' ? 10 : 8) << r.name;
  }
}

TEST(ModbusRequests, ClockAndRecipes) {
  Link clock;
  for (uint8_t i = 0; i < 7; ++i) {
    clock.record.write_bytes[2 * i] = uint8_t(20 + i);  // each word low byte first
    clock.record.write_bytes[2 * i + 1] = 0;
  }
  ASSERT_EQ(clock.request(request_clock_write, 'D', 200, 7), modbus_ok);
  EXPECT_EQ(clock.frame_hex(0), "071000c800070e" "0014001500160017" "00180019001a") << "registers high byte first";

  // A recipe write of 250 words: frames of 120, 120 and 10 words, placed one after another.
  Link write;
  // A recipe write takes its header from this buffer and not from the record: the word count 250
  // in bytes 0 and 1, the letter in byte 3, the station in byte 4, and the address ending in byte
  // 8. Data starts at byte 9. That is why the frames begin with 03 although `request` sets station
  // 7.
  uint8_t* r = write.recipe;
  r[0] = 0;
  r[1] = 250;
  r[2] = 1;
  r[3] = 'D';
  r[4] = 3;
  r[8] = 100;
  for (int w = 0; w < 250; ++w) {
    // Low byte first, so word 0 is 00 A0 here and must appear as a000 in the frame. The word's
    // number in its low byte shows where a frame starts: the third begins with a0f0, word 240.
    r[9 + 2 * w] = uint8_t(w);
    r[10 + 2 * w] = 0xA0;
  }
  ASSERT_EQ(write.request(request_recipe_write, 0, 0, 0), modbus_ok);
  ASSERT_EQ(write.record.frame_count, 3);
  EXPECT_EQ(hex(write.frame(0), 9), "031000640078f0a000");
  EXPECT_EQ(hex(write.frame(1), 7), "031000dc0078f0");
  EXPECT_EQ(hex(write.frame(2), 9), "03100154000a14a0f0");
  // The first frame takes 7 bytes of header, 240 of data and 2 of CRC, so the second starts at 249
  // with no gap.
  EXPECT_EQ(write.record.frame_offset[1], 7 + 240 + 2);
  EXPECT_EQ(write.record.frame_length[2], 7 + 20 + 2);
  r[3] = 'R';
  EXPECT_NE(write.request(request_recipe_write, 0, 0, 0), modbus_ok) << "input registers take no recipe";

  // A recipe read of 250 words: the frames name their first register and word count.
  Link read;
  // The words split as 1000 to 1119, 1120 to 1239 and 1240 to 1249; 1240 is 04d8 in the last
  // frame.
  ASSERT_EQ(read.request(request_recipe_read, 'D', 1000, 250), modbus_ok);
  ASSERT_EQ(read.record.frame_count, 3);
  EXPECT_EQ(read.frame_hex(2), "070304d8000a");
  EXPECT_EQ(read.record.frame_address[1], 1120u);
  EXPECT_EQ(read.record.frame_words[1], 120);
  EXPECT_EQ(read.record.frame_words[2], 10);
  // 2400 words are exactly 20 frames of 120, and one word more would need a 21st.
  EXPECT_EQ(read.request(request_recipe_read, 'D', 0, 2400), modbus_ok) << "20 frames";
  EXPECT_NE(read.request(request_recipe_read, 'D', 0, 2401), modbus_ok) << "more than the 20 frame addresses";
  EXPECT_NE(read.request(request_recipe_read, 'Y', 0, 10), modbus_ok) << "a recipe is words";
}

// A good answer is rewritten in place: the driver moves the data to the start of `receive`,
// without station, function, byte count or CRC. The tests therefore read from byte 0 after the
// check.
TEST(ModbusAnswers, DataImages) {
  Link words;
  ASSERT_EQ(words.request(request_read, 'D', 100, 2), modbus_ok);
  EXPECT_EQ(words.answer(0, {7, 3, 4, 0x12, 0x34, 0xAB, 0xCD}), modbus_ok);
  EXPECT_EQ(words.record.answer_status, answer_good);
  EXPECT_EQ(hex(words.receive, 4), "1234abcd") << "registers high byte first";

  Link coils;
  ASSERT_EQ(coils.request(request_read, 'Y', 16, 2), modbus_ok);
  EXPECT_EQ(coils.answer(0, {7, 1, 2, 0x81, 0x02}), modbus_ok);
  EXPECT_EQ(hex(coils.receive, 2), "8102") << "bits from bit 0";

  // Register bits 95..102: bit 15 of register 5, then bits 0..6 of register 6.
  Link bits;
  ASSERT_EQ(bits.request(request_read, 'K', 95, 1), modbus_ok);
  EXPECT_EQ(bits.answer(0, {7, 4, 4, 0x80, 0x00, 0x00, 0x45}), modbus_ok);
  // Register 6 holds 0x45. Its low seven bits move up by one to make room for bit 15 of register
  // 5: 0x45 << 1 | 1 is 0x8B.
  EXPECT_EQ(bits.receive[0], 0x8B) << "5.15 in bit 0, 6.0 in bit 1, 6.2 in bit 3, 6.6 in bit 7";

  Link write;
  ASSERT_EQ(write.request(request_write, 'L', 95, 1, 1), modbus_ok);
  // A mask write is answered by a repeat of the request. The copy stops before the CRC because
  // `answer` adds its own.
  Bytes echo(write.frame(0), write.frame(0) + 8);
  EXPECT_EQ(write.answer(0, echo), modbus_ok);
  EXPECT_EQ(write.record.answer_status, answer_good);
}

// Each row runs once as written and once with a bit flipped, which also fixes the order of the
// checks. An exception or a wrong byte count is reported as such although those answers are
// shorter than the 9 bytes expected, so both are looked at before the length.
TEST(ModbusAnswers, BadAnswers) {
  struct row {
    const char* name;
    Bytes answer;     // the CRC is added
    uint8_t frame_index;
    int rx;           // -1: the answer's length
    int expected;
  };
  const Bytes good = {7, 3, 4, 0x12, 0x34, 0xAB, 0xCD};
  const row rows[] = {
      {"good", good, 1, -1, modbus_ok},
      {"short", {7, 3, 4, 0x12, 0x34, 0xAB}, 1, -1, modbus_err_length},
      {"long", {7, 3, 4, 0x12, 0x34, 0xAB, 0xCD, 0x00}, 1, -1, modbus_err_length},
      {"four bytes", {7, 3}, 1, -1, modbus_err_length},
      {"byte count of another request", {7, 3, 2, 0x12, 0x34}, 1, -1, modbus_err_count},
      {"exception", {7, 0x83, 2}, 1, -1, modbus_err_exception},
      {"other station", {8, 3, 4, 0x12, 0x34, 0xAB, 0xCD}, 1, -1, modbus_err_station},
      {"other function", {7, 4, 4, 0x12, 0x34, 0xAB, 0xCD}, 1, -1, modbus_err_function},
      {"missing: rx_count 0", good, 1, 0, modbus_err_length},
      {"rx_count over 1024", good, 1, 1025, modbus_err_length},
      {"no frame waits", good, 0, -1, modbus_err_no_frame},
      {"past the frames", good, 2, -1, modbus_err_no_frame},
  };
  for (const row& r : rows) {
    for (const bool corrupt : {false, true}) {
      Link link;
      ASSERT_EQ(link.request(request_read, 'D', 100, 2), modbus_ok);
      Bytes answer = r.answer;
      const uint16_t crc = kv::Crc16Modbus(answer.data(), answer.size());
      answer.push_back(uint8_t(crc));
      answer.push_back(uint8_t(crc >> 8));
      if (corrupt) answer[answer.size() / 2] ^= 0x40;  // one bit off on the line
      std::memcpy(link.receive, answer.data(), answer.size());
      link.record.rx_count = uint16_t(r.rx < 0 ? int(answer.size()) : r.rx);
      link.record.frame_index = r.frame_index;
      link.record.request_kind = request_answer_check;
      const int result = modbus_driver_call(link.transmit, &link.record, link.receive, link.recipe);
      // The frame index, an impossible `rx_count` and an answer under 5 bytes are rejected before
      // the CRC is computed, so a flipped bit does not change those results. In the remaining rows
      // the CRC error comes first: the corrupted "short" row gives a CRC error and not a length
      // error.
      const bool crc_checked = r.expected != modbus_err_no_frame && r.rx < 0 && answer.size() >= 5;
      const int expected = corrupt && crc_checked ? modbus_err_crc : r.expected;
      EXPECT_EQ(result, expected) << r.name << (corrupt ? ", corrupted" : "") << ": " << modbus_error_text(result);
      // The status starts at 0 in a fresh `Link` and must stay there after any failed check.
      EXPECT_EQ(link.record.answer_status, expected == modbus_ok ? answer_good : 0) << r.name;
    }
  }
}

}  // namespace

namespace {

TEST(ModbusRtuModule, ChosenByCom1sFamily) {
  const kv::test::TempDir folder("modbus_module");
  // Only the Modbus module is put in the folder, so a load that wants MelsecFx.so has to fail and
  // the fallback can be seen.
  std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "ModbusRtu.so", folder.path() / "ModbusRtu.so");
  host_set_program_folder(folder.path().string());
  struct row { const char* name; uint8_t family, model; int program_present, loads, present; bool logged; };
  const row rows[] = {
      {"Modbus RTU master", 19, 0, 0, 1, 1, false},
      {"Modbus RTU slave has no module", 19, 1, 0, 0, 0, true},
      {"FX without MelsecFx.so, logged once", 0, 0, 1, 0, 1, false},
      {"FX without a link program", 0, 0, 0, 0, 0, false},
      {"back to Modbus", 19, 0, 1, 1, 1, false},
  };
  // The rows share the host's state and depend on their order. The second row logs the missing
  // MelsecFx.so, so the third must stay silent. The third also shows that a driver counts as
  // present without a loaded module when `program_present` is 1. The last row leaves the Modbus
  // module loaded for the call below.
  for (const row& r : rows) {
    com1_settings.protocol_type = r.family;
    com1_settings.protocol_subtype = r.model;
    com1_settings.program_present = r.program_present;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(link_driver_library_load(), r.loads) << r.name;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(com1_driver_present(), r.present) << r.name;
    EXPECT_EQ(log.find("MelsecFx.so") != std::string::npos, r.logged) << r.name << ": " << log;
  }

  // The module answers through its entry and exports nothing else.
  LinkRecord link{};
  static uint8_t transmit[link_buffer_size], receive[link_buffer_size], recipe[recipe_transfer_buffer_size];
  link.request_kind = request_read;
  link.register_letter = 'D';
  link.station = 1;
  link.count = 10;
  // The address stays 0 from the initialiser, so station 1 reading ten registers must give the
  // same bytes as the first published example, this time through the loaded module.
  host_plc_sim_call(transmit, &link, receive, recipe);
  EXPECT_EQ(link.frame_count, 1);
  EXPECT_EQ(kv::test::Hex(transmit, 8), "01030000000ac5cd");
  // RTLD_NOLOAD returns a handle only if the library is already in the process, so this proves
  // that the host loaded this very file. It still adds a reference, which the `dlclose` below
  // gives back before the host unloads the module.
  void* module = dlopen((folder.path() / "ModbusRtu.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(dlsym(module, "SerialPort_main"), nullptr);
  // The builder must be hidden under its plain C name and under its mangled C++ name, whichever
  // linkage it has.
  EXPECT_EQ(dlsym(module, "modbus_request"), nullptr);
  EXPECT_EQ(dlsym(module, "_Z14modbus_requestP10LinkRecordPhPKh"), nullptr);
  dlclose(module);
  link_driver_library_unload();
  // The folder and the COM1 settings are global to the process, so they are put back for the tests
  // that run after this one.
  host_set_program_folder("");
  com1_settings = LinkParams{};
}

}  // namespace
