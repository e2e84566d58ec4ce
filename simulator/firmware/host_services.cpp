// Host services: the hardware hooks, the firmware thread on the kernel clock, the panel
// clock, the beeper, the program folder, the file wrappers and the COM1 driver library
// (see host_services.h).
#include "simulator/firmware/host_services.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <dlfcn.h>
#include <unistd.h>

#include "platform/program_dir.h"
#include "platform/rt_kernel.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_serial.h"
#include "simulator/firmware/host_sound.h"
#include "simulator/firmware/host_timer.h"
#include "simulator/firmware/link_params.h"

static void (*host_firmware_entry)() = nullptr;
static void (*host_retained_saver)() = nullptr;

void hw_hook(int /*value*/) {}
int hw_status_hook() { return 0; }

void host_set_firmware_entry(void (*entry)()) { host_firmware_entry = entry; }
void host_set_retained_saver(void (*saver)()) { host_retained_saver = saver; }

int host_firmware_start() {
  if (host_firmware_entry == nullptr) return 0;
  rt_kernel_set_ms_hook(host_timer_tick);
  return rt_kernel_boot(host_firmware_entry);
}

void host_firmware_stop() {
  rt_kernel_shutdown();
  host_serial_wait_idle();
  host_timer_clear();
}

void host_firmware_restart() {
  host_firmware_stop();
  host_firmware_start();
}

void host_save_retained() {
  if (host_retained_saver != nullptr) host_retained_saver();
}

int host_clock_field(int field) {
  std::tm now{};
  rt_kernel_local_time(&now);
  switch (field) {
    case 1: return now.tm_year % 100;
    case 2: return now.tm_mon + 1;
    case 3: return now.tm_mday;
    case 4: return now.tm_hour;
    case 5: return now.tm_min;
    case 6: return now.tm_sec;
    case 7: return now.tm_wday;
    default: return 0;
  }
}

int rtc_get(int field) { return host_clock_field(field); }

void host_beep() {
  host_sound_beep();  // played by the sound thread; the task is held as long as on a panel
  host_sleep(beep_duration_ms);
  host_sleep(beep_pause_ms);
}

void host_sleep(uint32_t ms) { rt_kernel_sleep_ms(ms); }
void delay_ms(uint32_t ms) { rt_kernel_sleep_ms(ms); }

void host_log(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "QVHMI: %s\n", line);
}

static std::string program_folder_override;

std::string host_program_folder() {
  return program_folder_override.empty() ? kv::ProgramDir() : program_folder_override;
}

void host_set_program_folder(const std::string& folder) { program_folder_override = folder; }

uint32_t host_file_read(const char* name, uint8_t* buffer, uint32_t capacity) {
  return uint32_t(flash_read(name, buffer, capacity));
}

void host_file_write(const char* name, const uint8_t* data, uint32_t length, int /*spare*/) {
  flash_write(name, data, length);
}

// The COM1 driver library: loaded at the first cycle that needs it and kept while COM1's
// family keeps the same module.
using link_driver_entry = int (*)(void*, void*, void*, void*);
static std::mutex driver_mutex;
static void* driver_module = nullptr;
static std::string driver_module_path;  // the file driver_module was loaded from
static std::string driver_reported;     // a missing library is logged once, not every cycle
static link_driver_entry driver_entry = nullptr;
static std::string driver_path;

void link_driver_library_set_path(const std::string& path) {
  std::lock_guard lk(driver_mutex);
  driver_path = path;
}

static void driver_unload_locked() {
  driver_entry = nullptr;
  if (driver_module != nullptr) dlclose(driver_module);
  driver_module = nullptr;
  driver_module_path.clear();
}

void link_driver_library_unload() {
  std::lock_guard lk(driver_mutex);
  driver_unload_locked();
}

int link_driver_library_load() {
  std::lock_guard lk(driver_mutex);
  // "MelsecFx.dll" is MelsecFx.so in the program folder; Modbus RTU has its own module.
  const std::string path = driver_path.empty() ? host_program_folder() + "/" + com1_driver_module() : driver_path;
  if (driver_entry != nullptr && path == driver_module_path) return 1;
  driver_unload_locked();
  driver_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (driver_module != nullptr) {
    driver_entry = reinterpret_cast<link_driver_entry>(dlsym(driver_module, "SerialPort_main"));
  }
  if (driver_entry == nullptr) {
    if (driver_reported != path) {
      const char* why = dlerror();
      std::fprintf(stderr, "QVHMI link driver: %s: %s\n", path.c_str(), why != nullptr ? why : "no SerialPort_main");
      driver_reported = path;
    }
    driver_unload_locked();
    return 0;
  }
  driver_module_path = path;
  driver_reported.clear();
  return 1;
}

void host_plc_sim_call(void* transmit, void* link_record, void* receive, void* recipe_transfer) {
  if (!link_driver_library_load()) return;
  link_driver_entry entry;
  {
    std::lock_guard lk(driver_mutex);
    entry = driver_entry;
  }
  entry(transmit, link_record, receive, recipe_transfer);
}
