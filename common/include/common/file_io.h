// The suite's one file reader and one file writer.
//
// Reads are bounded: only a regular file is read (a folder, FIFO, socket or device in a
// file's place is refused before anything is read from it, and opening never blocks), and
// a file larger than the caller's limit is refused instead of filling memory.
//
// Writes are transactions: the bytes go to a file of a fresh unique name beside the target
// (never an existing file or a link someone left there), which gets the old file's
// permissions, is synced and then renamed over the target; the folder is synced too, so the
// rename itself survives a crash. A failure leaves the old file as it was and no temporary
// file behind. A link in the target's place is replaced, never written through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// What a read or a write found. Every failure has its own text (FileStatusText).
enum class FileStatus {
  kOk,
  kMissing,     // no such file, or its folder cannot be searched
  kNotRegular,  // a folder, FIFO, socket or device stands in the file's place
  kTooLarge,    // the file is larger than the caller's limit
  kReadFailed,  // opening or reading failed otherwise
  kWriteFailed, // creating, writing, syncing or renaming the new file failed
};

// One line of English naming what went wrong ("" for kOk).
const char* FileStatusText(FileStatus status);

// The limit of a read that names none: larger than any file the suite writes itself.
inline constexpr size_t kDefaultReadLimit = size_t(1) << 30;

// Reads the whole of the regular file `path`, at most `limit` bytes. On failure `out` is
// empty. Returns kOk, kMissing, kNotRegular, kTooLarge or kReadFailed.
FileStatus ReadFileBounded(const std::string& path, std::string& out, size_t limit);
FileStatus ReadFileBounded(const std::string& path, std::vector<uint8_t>& out, size_t limit);

// The same read for callers that need only success or failure.
inline bool ReadWholeFile(const std::string& path, std::string& out, size_t limit = kDefaultReadLimit) {
  return ReadFileBounded(path, out, limit) == FileStatus::kOk;
}
inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t limit = kDefaultReadLimit) {
  return ReadFileBounded(path, out, limit) == FileStatus::kOk;
}

// Replaces `path` with the bytes as described above. Returns kOk, kNotRegular (a folder,
// FIFO or device has the target's name) or kWriteFailed.
FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes);
// The same, with the permissions a file that did not exist gets (0644: every user may read
// it, whatever the process's umask is); an existing file keeps its own.
FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, unsigned newFileMode);

// The same write for callers that need only success or failure.
inline bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileReplacing(path, bytes) == FileStatus::kOk;
}
inline bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  return WriteFileAtomically(path, std::string_view(static_cast<const char*>(data), size));
}

}  // namespace kv
