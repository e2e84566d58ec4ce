// The panel's flash drive, emulated in memory with write-through to the Flash folder.
//
// The firmware names project files "D:\name" and its retained files "C:\name"; the store
// ignores drive letters and folders and knows a file by its bare name (the part after the
// last '\' or '/'), compared without regard to case. At start-up every entry of the compiled
// archive is read into memory, and files the panel wrote in an earlier run (kept in the
// Flash folder beside the simulator program) take the place of the archive's copies.
// Every write goes to memory and to the Flash folder, through a temporary file renamed over
// the old one, so a failed write never loses the file written before. Nothing in the Flash
// folder is read or written through a link (the folder's own place included), and a
// folder file that cannot be used (a link, no regular file, empty, too large) is logged
// before the archive's copy is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "simulator/firmware/work_area.h"

// Largest file the store accepts, from the archive or the Flash folder: the largest file
// of a panel project. Larger entries are skipped with a logged reason.
enum : uint32_t { flash_max_file_size = project_file_max_size };
// Most bytes the store holds: every screen's picture file at its largest, and as much
// again for the project's other files and those the panel writes. An archive that states
// more is not loaded.
inline constexpr uint64_t flash_max_store_size = uint64_t(2) * project_max_screens * project_file_max_size;
// Longest bare file name.
enum { flash_max_name = 260 };

// ---- host side ----

// Where the compiled archive is and its password (the archive password setting).
void flash_set_archive(const std::string& path, const std::string& password);
// Reads every entry of the archive into the store, then overlays the Flash folder.
// Returns the number of files in the store; 0 when the archive is missing, cannot be
// opened, has the wrong password, is damaged or holds no usable file (the store is then
// empty and flash_last_error says why).
int flash_load_archive();
// Copies the file into `destination` (room for `capacity` bytes) and returns its length;
// 0 when it exists neither in memory nor in the Flash folder, is empty, or is larger than
// `capacity` (flash_last_error then names it). A file first found in the folder is kept
// in memory from then on.
size_t flash_read(const char* name, uint8_t* destination, size_t capacity);
// Replaces the file's content in memory (when the store holds it) and in the Flash folder.
// Returns 1, or 0 when the name is refused (it would leave the Flash folder) or the folder
// copy could not be written (the memory copy still has the new content).
int flash_write(const char* name, const uint8_t* data, size_t length);
void flash_free_all();

// The Flash folder: host_program_folder() + "/Flash".
std::string flash_folder();
// Text of the last failure of the store ("" after a clean load); for the host's log.
const std::string& flash_last_error();
// Number of files in the store.
int flash_file_count();

// The tail of `path` after its last '\' or '/' (the whole path when it has neither).
std::string path_basename(const char* path);
// The bare name `path` stands for in the store, or "" when it would not stay inside the
// Flash folder (empty, ".", "..", too long, control characters).
std::string flash_safe_name(const char* path);

// ---- firmware side: the only way the firmware reaches files ----

// Size of the shared file buffer that file_read_shared fills: every file the store holds.
enum : uint32_t { file_shared_buffer_size = flash_max_file_size };

// Reads the file into the shared file buffer; stores the count in *length and returns
// the buffer, or null when the count is 0. The next call overwrites the buffer.
uint8_t* file_read_shared(const char* name, uint32_t* length);
// Reads the file into the caller's buffer of `capacity` bytes; *length gets the count
// (0 when absent or too large). Returns 1.
int file_read_to(const char* name, uint32_t* length, uint8_t* buffer, size_t capacity);
// Writes the file; returns 1.
int file_write(const char* name, const uint8_t* data, uint32_t length);
// Files are never removed on the panel's flash: asks the hardware and returns 0.
int file_remove(const char* name);
