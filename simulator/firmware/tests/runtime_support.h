// The panel runtime in the firmware tests: a fresh runtime state, and the firmware booted
// on the virtual clock over a fixture project.
#pragma once
#include <cstdint>
#include <set>
#include <string>

#include "simulator/firmware/tests/fixture/project_test.h"
#include "simulator/firmware/tests/fixture/screen_project.h"

// Every table of the runtime and the drawing layer back to its power-on state.
void runtime_tables_reset();

// Part i of the base screen for the tests of the refresh pass and the renderers: `kind` at
// x, y, w x h with `states` pictures of one colour each (0x100 * (state + 1)) stacked in
// the base screen's store after what it holds; redraw set, every last value 1.0; the
// screen's part count covers it.
struct PartEntry;
PartEntry& test_part_add(int32_t i, uint8_t kind, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int states);

// The tests of the refresh pass and the renderers: fresh tables, screen 0 of 480 x 320
// over a background of one colour, user level 1.
class PartTableTest : public ::testing::Test {
 protected:
  static constexpr uint16_t background = 0x1234;
  void SetUp() override;
  void TearDown() override;
  static PartEntry& add_part(int32_t i, uint8_t kind, uint16_t x, uint16_t y, uint16_t w, uint16_t h, int states) {
    return test_part_add(i, kind, x, y, w, h, states);
  }
};

// Pixels of the recording fixture's text colour in row `row` of a table of `rows` rows at
// x, y, width x height on the host display.
int table_row_text_pixels(int x, int y, int width, int height, int rows, int row);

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
  // The retained local memory a last run left in the Flash folder (3000 bytes).
  void put_retained_local(const std::string& image);
};
