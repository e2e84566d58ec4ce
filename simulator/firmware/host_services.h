// Host services: what the panel hardware gives the firmware, stood in for by the PC.
// The firmware calls these as if they were its hardware drivers; the host program starts
// and stops the firmware (host_firmware_start / host_firmware_stop).
//
// Everything runs on the one kernel clock: the 10 ms kernel tick, the 1 ms host timers and
// the panel's wall clock, so a test steps the whole simulator with the virtual clock.
#pragma once
#include <cstdint>
#include <string>

// ---- hardware hooks ----

// Where the panel drives hardware (back-light, buzzer line, LEDs); does nothing here.
void hw_hook(int value = 0);
// Where the panel reads a hardware input; always 0 here.
int hw_status_hook();

// ---- firmware thread ----

// The firmware's entry (the boot); set once by the program before the first start.
void host_set_firmware_entry(void (*entry)());
// The host's save of the retained data (runs before a restart and at exit).
void host_set_retained_saver(void (*saver)());
// Starts the firmware thread and the clock (which drives the kernel tick and the host
// timers). Returns 1, or 0 when no entry is set or it already runs.
int host_firmware_start();
// Stops the firmware's tasks and thread and the clock, then clears the host timers.
void host_firmware_stop();
// host_firmware_stop, then host_firmware_start: the firmware boots again from its entry.
void host_firmware_restart();
// Saves the retained data through the saver set above (nothing when none is set).
void host_save_retained();

// ---- clock, beeper, sleep ----

// One field of the panel's local time: 1 year modulo 100, 2 month 1..12, 3 day,
// 4 hour, 5 minute, 6 second, 7 day of week (0 = Sunday); any other field 0.
int host_clock_field(int field);
int rtc_get(int field);
// Sounds the beeper (1000 Hz for 200 ms, through the sound output of host_sound.h), then
// waits 10 ms; the calling task is held for that time and no longer.
void host_beep();
// Sleeps the calling thread on the kernel clock.
void host_sleep(uint32_t ms);
void delay_ms(uint32_t ms);

// ---- host log ----

// One line "QVHMI: <text>" on the host's error stream: what the firmware refused or
// switched off (a damaged project file, a count over its limit).
void host_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- files and folders ----

// The folder of the running simulator program.
std::string host_program_folder();
// For tests: makes host_program_folder answer `folder` ("" restores the default).
void host_set_program_folder(const std::string& folder);
// The flash drive's read and write (flash_drive.h); `capacity` is the destination's size.
uint32_t host_file_read(const char* name, uint8_t* buffer, uint32_t capacity);
void host_file_write(const char* name, const uint8_t* data, uint32_t length, int spare);

// ---- COM1 link driver library ----

// Loads the driver module of COM1's family (com1_driver_module: ModbusRtu.so, or MelsecFx.so
// for "MelsecFx.dll", in the program folder) and its entry "SerialPort_main"; a module
// already loaded for the family is kept. Returns 1 when the entry is known, else 0 (tried
// again next call).
int link_driver_library_load();
// Calls the driver's entry with the COM1 transmit buffer, the COM1 link record, the COM1
// receive buffer and the recipe transfer buffer. Nothing happens when the library or its
// entry is missing.
void host_plc_sim_call(void* transmit, void* link_record, void* receive, void* recipe_transfer);
// For tests: the library file to load instead of the family's module ("" restores it).
void link_driver_library_set_path(const std::string& path);
void link_driver_library_unload();
