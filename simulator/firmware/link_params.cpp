// Link parameter files and link programs (see link_params.h).
#include "simulator/firmware/link_params.h"

#include <cstring>

#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_record.h"

// Keeps the settings of two serial links in step with their parameter files and loads their link
// programs. Loading copies the whole file into an image and its fields into the settings; saving
// puts the fields back into that image and writes it out. Load the parameters before the program:
// a good parameter file sets program_present to 1, and a program load that yields no bytes clears
// it again. COM1's settings also configure the host serial line and select the driver module.
LinkParams com1_settings;
LinkParams com2_settings;
uint8_t com1_program[link_program_size];
uint8_t com2_program[link_program_size];

// The last file each link loaded or saved: the bytes the panel does not write keep it.
static uint8_t com1_params_image[link_params_file_size];
// Zero until a load succeeds, so a save before that writes zeros outside bytes 9..21.
static uint8_t com2_params_image[link_params_file_size];

// One link's files and state, so each twin is one call of the shared body.
struct LinkFiles {
  const char* params_name;
  const char* program_name;
  LinkParams* settings;
  uint8_t* image;
  uint8_t* program;
  uint8_t* gap_count;
};

static const LinkFiles com1_files = {"D:\\com1parafile.dat", "D:\\com1prog.bin", &com1_settings,
                                     com1_params_image,      com1_program,       &com1_gap_count};
static const LinkFiles com2_files = {"D:\\com2parafile.dat", "D:\\com2prog.bin", &com2_settings,
                                     com2_params_image,      com2_program,       &com2_gap_count};

// The position in the table is the code stored in byte 13 of the parameter file.
static const uint8_t block_limits[11] = {1, 2, 4, 8, 16, 24, 32, 40, 48, 56, 64};

uint8_t link_code_to_block_limit(uint8_t code) {
  // Code 3 is 8 in the table and the default for every code beyond it.
  return code < sizeof block_limits ? block_limits[code] : 8;
}

uint8_t block_limit_to_link_code(uint8_t count) {
  for (uint8_t code = 0; code < sizeof block_limits; ++code) {
    if (block_limits[code] == count) return code;
  }
  // A count outside the table does not survive a save and reload: 10 is written as code 11 and
  // comes back as 8.
  return 11;
}

static void params_load(const LinkFiles& link) {
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(link.params_name, &length);
  LinkParams* s = link.settings;
  // Only the exact size is accepted. On failure the settings and the image both keep their earlier
  // contents, so a later save still writes a consistent file.
  if (file == nullptr || length != link_params_file_size) {
    if (file != nullptr) host_log("%s: %u bytes instead of %d; the link keeps its settings", link.params_name, length,
                                  int(link_params_file_size));
    s->program_present = 0;
    return;
  }
  std::memcpy(link.image, file, link_params_file_size);
  s->baud_index = file[9];
  s->stop_bits_index = file[10];
  s->parity_index = file[11];
  s->data_bits_index = file[12];
  s->block_limit = link_code_to_block_limit(file[13]);
  s->slave_request_kind = file[14];
  s->default_station = file[15];
  s->cycle_ticks = file[16];
  s->fail_limit = file[17];
  s->protocol_type = file[18];
  s->multi_station = file[19];
  s->protocol_subtype = file[21];
  // Provisional: it says only that the parameter file was good, until the program load confirms or
  // clears it.
  s->program_present = 1;
  *link.gap_count = 3;
  // Raises the setting but not the image, so the file keeps its lower value until the next save.
  if (s->cycle_ticks < link_min_cycle_ticks) s->cycle_ticks = link_min_cycle_ticks;
}

// The image is updated before the write, so it matches the settings even when file_write fails.
static int params_save(const LinkFiles& link) {
  const LinkParams* s = link.settings;
  uint8_t* image = link.image;
  image[9] = s->baud_index;
  image[10] = s->stop_bits_index;
  image[11] = s->parity_index;
  image[12] = s->data_bits_index;
  image[13] = block_limit_to_link_code(s->block_limit);
  image[14] = s->slave_request_kind;
  image[15] = s->default_station;
  image[16] = s->cycle_ticks;
  image[17] = s->fail_limit;
  image[18] = s->protocol_type;
  image[19] = s->multi_station;
  image[20] = s->program_present == 1 ? 'Y' : 0;
  image[21] = s->protocol_subtype;
  return file_write(link.params_name, image, link_params_file_size);
}

static void program_load(const LinkFiles& link) {
  // Starts at zero so that a read that leaves it untouched counts as a missing program.
  uint32_t length = 0;
  file_read_to(link.program_name, &length, link.program, link_program_size);
  if (length == 0) link.settings->program_present = 0;
}

void com1_line_settings() {
  static const uint32_t bauds[9] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 187500};
  const LinkParams& s = com1_settings;
  if (s.program_present != 1) {
    host_serial_default_line();
    return;
  }
  // Out-of-range values fall back instead of failing: a baud index above 8 gives 9600, any
  // non-zero data-bits index gives 8 bits, and any stop-bits index but 1 gives one stop bit.
  host_serial_set_line(s.baud_index < 9 ? bauds[s.baud_index] : 9600, s.data_bits_index == 0 ? 7 : 8,
                       s.parity_index, s.stop_bits_index == 1 ? 2 : 1);
}

void com1_params_load() {
  params_load(com1_files);
  // Runs after a failed load too, which puts the line back to its default. A later program load
  // that clears program_present does not touch the line; that takes another call of
  // com1_line_settings.
  com1_line_settings();
}
void com2_params_load() { params_load(com2_files); }
int com1_params_save() { return params_save(com1_files); }
int com2_params_save() { return params_save(com2_files); }
void com1_program_load() { program_load(com1_files); }
void com2_program_load() { program_load(com2_files); }

enum : uint8_t { modbus_rtu_family = 19, modbus_rtu_master = 0 };

static bool com1_has_module() {
  return com1_settings.protocol_type == modbus_rtu_family && com1_settings.protocol_subtype == modbus_rtu_master;
}

const char* com1_driver_module() { return com1_has_module() ? "ModbusRtu.so" : "MelsecFx.so"; }

// Family 19 with sub-type 0 gives 1 even without a link program; other families need
// program_present. com1_driver_module returns a name in either case, so it does not tell whether a
// driver exists.
int com1_driver_present() { return com1_settings.program_present == 1 || com1_has_module() ? 1 : 0; }
