// The panel runtime in the firmware tests: a fresh runtime state, and the firmware booted
// on the virtual clock over a fixture project.
#pragma once
#include <cstdint>
#include <set>

#include "simulator/firmware/tests/fixture/project_test.h"
#include "simulator/firmware/tests/fixture/screen_project.h"

// Every table of the runtime and the drawing layer back to its power-on state.
void runtime_tables_reset();

// The priorities that have a task now.
std::set<int> tasks_running();

// A project test whose firmware runs on the virtual clock: SetUp gives a fresh runtime
// and a host display; boot() loads the project and starts the firmware, run_ms() lets it
// run; TearDown stops it.
class FirmwareTest : public fixture::ProjectTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void boot();
  static void run_ms(uint32_t ms);
};
