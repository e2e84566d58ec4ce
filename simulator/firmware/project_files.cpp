// The project's start-up load (see project_files.h).
#include "simulator/firmware/project_files.h"

#include "simulator/firmware/alarm_file.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/host_services.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/macro_files.h"
#include "simulator/firmware/recipe_file.h"
#include "simulator/firmware/retained_files.h"
#include "simulator/firmware/screen_files.h"
#include "simulator/firmware/system_params.h"
#include "simulator/firmware/trend_file.h"

// Fills the runtime tables from the project store in a single pass, where later steps rely on what
// earlier ones loaded or cleared.
void project_files_load() {
  retained_set_restored(0);
  host_set_retained_saver(poweroff_save_all);
  page_count_load();
  trend_file_load();
  touch_calibration_load();
  system_params_load();
  screen_table_load();
  recipe_file_load();
  // Needs the recipe just loaded, and zeroes local bits and words, so it must run before
  // poweroff_load_local_memory or the retained values would be lost.
  recipe_words_init();
  alarm_file_load();
  com1_params_load();
  com2_params_load();
  com1_program_load();
  com2_program_load();
  hw_hook();
  font_load();
  history_file_load();
  macro_pointers_init();
  history_words_recount();
  poweroff_load_local_memory();
  // Set only now, so a save cannot replace retained data with the zeroed words.
  retained_set_restored(1);
  macro_program_load();
  page_image_load();
  system_words_init();
}
