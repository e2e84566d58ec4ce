// The macro files (see macro_files.h).
#include "simulator/firmware/macro_files.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"

// Brings the project's macros from two drive files into fixed tables that other code reads.
// macro_program_load copies the program file whole into macro_code_area, then takes the count and
// the macro numbers from its head and sets the states to idle. It calls macro_vars_load last,
// because that walks macro_var_blocks by macro_count. macros_present is raised just before that
// call, so a missing or short variable file can lower it again.
uint8_t macro_code_area[macro_code_area_size];
uint8_t macro_count;
uint8_t runtime_macros[macro_max + 1];
uint16_t macro_numbers[macro_max];
MacroVarBlock macro_var_blocks[macro_max];
uint8_t macros_present;
MacroVarBlock* macro_list_head;

static const char macro_program_name[] = "D:\\macroprogfile.dat";
static const char macro_vars_name[] = "D:\\macrovarfile.dat";

void macro_program_load() {
  uint32_t length = 0;
  file_read_to(macro_program_name, &length, macro_code_area, sizeof macro_code_area);
  if (length == 0) return;
  macros_present = 0;
  uint32_t count = macro_code_area[0];
  if (count > macro_max) {
    host_log("%s: %u macros, only %d are run", macro_program_name, count, int(macro_max));
    count = macro_max;
  }
  // Three macros need 1 + 2 * 3 = 7 bytes; a file of 6 turns them off.
  if (length < 1 + 2 * count) {
    host_log("%s: %u macros do not fit the file of %u bytes; macros are off", macro_program_name, count, length);
    macro_count = 0;
    return;
  }
  macro_count = uint8_t(count);
  std::memset(runtime_macros, macro_idle, sizeof runtime_macros);
  for (uint32_t i = 0; i < count; ++i) macro_numbers[i] = kv::ReadBe16(macro_code_area + 1 + 2 * i);
  // The mark goes in after the memset, which covers its place too. Its index is fixed: with 3
  // macros, entries 3 to 99 stay idle before it.
  runtime_macros[macro_max] = macro_end_mark;
  macros_present = 1;
  macro_vars_load();
  macro_list_head = macro_var_blocks;
}

void macro_vars_load() {
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(macro_vars_name, &length);
  if (file == nullptr) {
    macros_present = 0;
    return;
  }
  for (uint32_t i = 0; i < macro_count; ++i) {
    const uint32_t at = macro_var_block_bytes * i;
    MacroVarBlock& block = macro_var_blocks[i];
    block = MacroVarBlock{};
    // A block that starts past the end counts as 0 variables, so file[at] is not read there; the
    // size test below then rejects it.
    uint32_t vars = at < length ? file[at] : 0;
    if (vars > macro_var_max) {
      host_log("%s: macro %u has %u variables, only %d are kept", macro_vars_name, i, vars, int(macro_var_max));
      vars = macro_var_max;
    }
    if (at >= length || length < at + 1 + macro_var_bytes * vars) {
      host_log("%s: the variables of macro %u do not fit the file of %u bytes; macros are off", macro_vars_name, i,
               length);
      macros_present = 0;
      return;
    }
    block.count = uint8_t(vars);
    for (uint32_t j = 0; j < vars; ++j) {
      const uint8_t* v = file + at + 1 + macro_var_bytes * j;
      MacroVar& var = block.vars[j];
      var.link = v[0];
      var.station = v[1];
      var.letter = v[2];
      var.data_type = v[3];
      var.carried = v[4];
      var.access_mode = v[5];
      var.address = kv::ReadBe32(v + 6);
      // No zero is added: a name of 10 characters fills the field.
      std::memcpy(var.name, v + 10, macro_var_name_bytes);
      var.value = 0;
    }
  }
}
