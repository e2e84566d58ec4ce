// Link parameter files and link programs: block-limit codes both ways, both twins, the
// cycle floor, program_present and the file the panel writes back.
#include "simulator/firmware/link_params.h"

#include <gtest/gtest.h>

#include <functional>

#include "simulator/firmware/link_record.h"
#include "simulator/firmware/tests/fixture/project_test.h"

namespace {

using fixture::Bytes;

// Checks how a link's parameter and program files become com1_settings and com2_settings, and how
// a save turns the settings back into a file. The block-limit codes are tested as plain functions.
// The other tests put files into a project, load it into flash and then call the parameter load
// followed by the program load. Settings, programs and gap counts are globals that outlive a load,
// so a refused file shows as an old value that is still there.
TEST(LinkCodes, BlockLimitsBothWays) {
  struct row { uint8_t code, limit; };
  const row table[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 24}, {6, 32}, {7, 40}, {8, 48}, {9, 56}, {10, 64}};
  for (const row& r : table) {
    EXPECT_EQ(link_code_to_block_limit(r.code), r.limit) << "code " << int(r.code);
    EXPECT_EQ(block_limit_to_link_code(r.limit), r.code) << "limit " << int(r.limit);
  }
  // Codes above 10 read as a limit of 8, the same limit that code 3 stands for.
  for (uint8_t code : {11, 12, 200, 255}) EXPECT_EQ(link_code_to_block_limit(code), 8) << "code " << int(code);
  // A limit without an entry of its own is not rounded to a neighbour: 12 lies between 8 (code 3)
  // and 16 (code 4), yet it becomes code 11 and so reads back as 8.
  for (uint8_t limit : {0, 3, 12, 65, 255}) {
    EXPECT_EQ(block_limit_to_link_code(limit), 11) << "limit " << int(limit);
    EXPECT_EQ(link_code_to_block_limit(block_limit_to_link_code(limit)), 8) << "limit " << int(limit) << " reads back";
  }
}

class LinkParamsFiles : public fixture::ProjectTest {};

TEST_F(LinkParamsFiles, BothTwinsLoadTheirOwnFiles) {
  fixture::LinkPara com1;
  com1.baud = 7;
  com1.stop_bits = 1;
  com1.parity = 2;
  com1.data_bits = 1;
  com1.block_code = 6;
  com1.slave_kind = 4;
  com1.station = 17;
  com1.cycle = 2;  // below the floor
  com1.retries = 5;
  com1.family = 19;
  com1.station_mode = 1;
  com1.model = 0;
  fixture::LinkPara com2;
  com2.com = 2;
  com2.block_code = 12;
  com2.cycle = 50;
  com2.family = 4;
  com2.model = 1;
  project.set("com1ParaFile.dat", com1.bytes());
  project.set("com2ParaFile.dat", com2.bytes());
  // The program is 100 bytes long, so com1_program[99] below is its last byte. COM2 gets no
  // program, which must clear only its program_present.
  project.set("com1Prog.bin", Bytes(100, 0xAB));
  load(project);
  com1_params_load();
  com2_params_load();
  com1_program_load();
  com2_program_load();

  const LinkParams& a = com1_settings;
  EXPECT_EQ(a.baud_index, 7);
  EXPECT_EQ(a.stop_bits_index, 1);
  EXPECT_EQ(a.parity_index, 2);
  EXPECT_EQ(a.data_bits_index, 1);
  EXPECT_EQ(a.block_limit, 32);
  EXPECT_EQ(a.slave_request_kind, 4);
  EXPECT_EQ(a.default_station, 17);
  EXPECT_EQ(a.cycle_ticks, 5) << "2 ticks count as 5";
  EXPECT_EQ(a.fail_limit, 5);
  EXPECT_EQ(a.protocol_type, 19);
  EXPECT_EQ(a.multi_station, 1);
  EXPECT_EQ(a.protocol_subtype, 0);
  EXPECT_EQ(a.program_present, 1);
  EXPECT_EQ(com1_program[99], 0xAB);
  EXPECT_EQ(com1_gap_count, 3);

  const LinkParams& b = com2_settings;
  EXPECT_EQ(b.block_limit, 8) << "code 12 is not in the table";
  EXPECT_EQ(b.cycle_ticks, 50);
  EXPECT_EQ(b.protocol_type, 4);
  EXPECT_EQ(b.protocol_subtype, 1);
  EXPECT_EQ(b.program_present, 0) << "no com2prog.bin";
  EXPECT_EQ(b.baud_index, 3) << "its settings stay loaded";
  EXPECT_EQ(com2_gap_count, 3);
}

TEST_F(LinkParamsFiles, MissingOrDamagedFilesKeepTheSettings) {
  // baud tells whether the parameter file was taken: 3 comes from the file, 99 is the value set
  // before the load.
  struct row {
    const char* name;
    std::function<void(fixture::ProjectArchive&)> make;
    int present;
    uint8_t baud;
    bool logged;
  };
  const Bytes good = fixture::LinkPara{}.bytes();
  // The returned lambda holds its own copy of the file, so it does not depend on the parameter of
  // with.
  auto with = [&](Bytes file) { return [file](fixture::ProjectArchive& p) { p.set("com1ParaFile.dat", file); }; };
  // The length must match exactly: one byte less or more is refused and logged, while an empty
  // file is treated like a missing one, without a log line.
  Bytes shorter = good;
  shorter.pop_back();
  Bytes longer = good;
  longer.push_back(0);
  Bytes no_y = good;
  // A save writes byte 20 from program_present, but a load takes that flag from the program file
  // alone.
  no_y[20] = 0;
  // Exactly link_program_size bytes is the longest program accepted; one byte more is refused.
  const Bytes program(link_program_size, 1);
  const Bytes too_long(link_program_size + 1, 1);
  const row rows[] = {
      {"both files", [&](auto& p) { with(good)(p); p.set("com1Prog.bin", program); }, 1, 3, false},
      {"byte 20 is not consulted", [&](auto& p) { with(no_y)(p); p.set("com1Prog.bin", program); }, 1, 3, false},
      {"no parameter file", [&](auto& p) { p.set("com1Prog.bin", program); }, 0, 99, false},
      {"empty parameter file", [&](auto& p) { with(Bytes{})(p); p.set("com1Prog.bin", program); }, 0, 99, false},
      {"one byte short", [&](auto& p) { with(shorter)(p); p.set("com1Prog.bin", program); }, 0, 99, true},
      {"one byte long", [&](auto& p) { with(longer)(p); p.set("com1Prog.bin", program); }, 0, 99, true},
      {"no program", [&](auto& p) { with(good)(p); }, 0, 3, false},
      {"program over 51200 bytes", [&](auto& p) { with(good)(p); p.set("com1Prog.bin", too_long); }, 0, 3, true},
  };
  for (const row& r : rows) {
    fixture::reset_project_tables();
    // Both fields start with values the loads must replace or keep, so a 0 in program_present
    // comes from the loads and not from the reset.
    com1_settings.baud_index = 99;
    com1_settings.program_present = 1;
    fixture::ProjectArchive archive;
    r.make(archive);
    ASSERT_GT(flash.load(archive), 0) << r.name;
    const std::string log = log_of([] {
      com1_params_load();
      com1_program_load();
    });
    EXPECT_EQ(com1_settings.program_present, r.present) << r.name;
    EXPECT_EQ(com1_settings.baud_index, r.baud) << r.name;
    EXPECT_EQ(!log.empty(), r.logged) << r.name << ": " << log;
  }
}

TEST_F(LinkParamsFiles, SaveWritesTheFieldsAndKeepsTheRest) {
  fixture::LinkPara com2;
  com2.com = 2;
  const Bytes compiled = com2.bytes();
  project.set("com2ParaFile.dat", compiled);
  project.set("com2Prog.bin", Bytes(10, 1));
  load(project);
  com2_params_load();
  com2_program_load();
  com2_settings.baud_index = 4;
  com2_settings.block_limit = 12;  // no code of its own
  com2_settings.default_station = 31;
  com2_settings.protocol_subtype = 3;
  EXPECT_EQ(com2_params_save(), 1);

  const std::string file = flash_file("com2parafile.dat");
  ASSERT_EQ(file.size(), 128u);
  // Starting from the loaded file makes the comparison cover all 128 bytes. Byte 13 becomes 11
  // because limit 12 has no code, and byte 20 is 'Y' because a COM2 program was loaded.
  Bytes expected = compiled;
  expected[9] = 4;
  expected[13] = 11;
  expected[15] = 31;
  expected[20] = 'Y';
  expected[21] = 3;
  EXPECT_EQ(file, std::string(expected.begin(), expected.end())) << "bytes 0..8 and 22..127 as loaded";

  // The next start reads 11 back as 8; without a program the panel writes byte 20 as 0.
  ASSERT_GT(flash.reload(), 0);
  com2_params_load();
  EXPECT_EQ(com2_settings.block_limit, 8);
  com2_settings.program_present = 0;
  com2_params_save();
  EXPECT_EQ(flash_file("com2parafile.dat")[20], 0);
  EXPECT_EQ(flash_file("com1parafile.dat"), "") << "the twins write their own file";
}

}  // namespace
