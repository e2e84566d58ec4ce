// The suite's one file reader and one file writer.
//
// Reads are bounded: only a regular file is read (a folder, FIFO, socket or device in a
// file's place is refused before anything is read from it, and opening never blocks), and
// a file larger than the caller's limit is refused instead of filling memory.
//
// Writes are transactions: the bytes go to a file of a fresh unique name beside the target,
// created exclusively (never an existing file or a link someone left there), which gets the
// old file's permissions, is synced and then renamed over the target; the folder is synced
// too, so the rename itself survives a crash. A failure leaves the old file as it was and no
// temporary file behind; the temporaries a killed save left beside the same target are
// removed by its next save, or earlier by RemoveStaleSaveTemporaries.
//
// Links: a path-based read follows a link in the file's place unless the caller refuses
// links; a path-based write refuses one unless the caller asks for the file it names
// (FileLinks). Links in the folders of a path the caller gave are the caller's choice and
// are followed. The "Below" forms take a folder the caller trusts and a name below it that
// may come from outside (an archive entry, an image's file name): there no part of the name
// may be a link, so nothing is ever read, written or removed outside that folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
  kLink,        // a symbolic link stands where the caller allows none
};

// One line of English naming what went wrong ("" for kOk).
const char* FileStatusText(FileStatus status);

// Why a write failed, for the user, from the errno a failed write leaves ("磁盘空间不足"
// for ENOSPC, "磁盘是只读的" for EROFS, "没有写入权限" for EACCES and EPERM, ...; a text of
// its own for any other code).
const char* WriteErrorText(int error);

// What a path-based read or write does with a symbolic link in the file's place.
enum class FileLinks {
  kFollow,  // the file the link names is read, or replaced (the link itself stays)
  kRefuse,  // kLink; nothing is read or written
};

// Whether a write waits for the disk.
enum class FileSync {
  kDurable,  // the new file and its name are synced, as described above
  // The same transaction without the syncs: for the working files of a job that only the
  // job reads back and that it writes again from the start each time, whose result is
  // written durably. After a crash such a file may be incomplete under its name.
  kCached,
};

// The limit of a read that names none: larger than any file the suite writes itself.
inline constexpr size_t kDefaultReadLimit = size_t(1) << 30;

// A file's bytes in storage that a read fills without clearing it first (a string or a
// vector is zero-filled when it is sized, and then overwritten by the read). The storage is
// aligned as operator new aligns, so text of wider units in it can be read in place.
class FileBytes {
 public:
  const char* data() const { return data_.get(); }
  char* data() { return data_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  // n bytes: the first min(n, size()) are kept, the others are not set.
  void Resize(size_t n);
  // Frees the storage.
  void Clear() {
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Reads the whole of the regular file `path`, at most `limit` bytes. On failure `out` is
// empty. Returns kOk, kMissing, kNotRegular, kTooLarge, kReadFailed or (links refused) kLink.
FileStatus ReadFileBounded(const std::string& path, std::string& out, size_t limit,
                           FileLinks links = FileLinks::kFollow);
FileStatus ReadFileBounded(const std::string& path, std::vector<uint8_t>& out, size_t limit,
                           FileLinks links = FileLinks::kFollow);
FileStatus ReadFileBounded(const std::string& path, FileBytes& out, size_t limit,
                           FileLinks links = FileLinks::kFollow);

// Opens the regular file `path` for reading under the same checks, for a reader that reads
// it piece by piece: on kOk `fd` is an open descriptor the caller closes and `size` the
// file's length; otherwise `fd` is -1.
FileStatus OpenFileBounded(const std::string& path, size_t limit, int& fd, uint64_t& size,
                           FileLinks links = FileLinks::kFollow);

// The same read for callers that need only success or failure.
inline bool ReadWholeFile(const std::string& path, std::string& out, size_t limit = kDefaultReadLimit) {
  return ReadFileBounded(path, out, limit) == FileStatus::kOk;
}
inline bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t limit = kDefaultReadLimit) {
  return ReadFileBounded(path, out, limit) == FileStatus::kOk;
}
inline bool ReadWholeFile(const std::string& path, FileBytes& out, size_t limit = kDefaultReadLimit) {
  return ReadFileBounded(path, out, limit) == FileStatus::kOk;
}

// Replaces `path` with the bytes as described above. A link in the target's place is
// refused by default; with FileLinks::kFollow the file it names (through any chain of
// links) is replaced the same way and the link stays, as a user who saves a project reached
// through a link expects. Returns kOk, kLink, kNotRegular (a folder, FIFO or device has the
// target's name) or kWriteFailed, after which errno says why (WriteErrorText).
FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes,
                              FileLinks links = FileLinks::kRefuse);
// The same, with the permissions a file that did not exist gets (0644: every user may read
// it, whatever the process's umask is); an existing file keeps its own.
FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, unsigned newFileMode,
                              FileLinks links = FileLinks::kRefuse);

// The same with the sync asked for.
FileStatus WriteFileReplacing(const std::string& path, std::string_view bytes, FileSync sync,
                              FileLinks links = FileLinks::kRefuse);

// Hands a file's bytes, in order, to the writer it is given, returning false to give up
// (as it must when the writer returns false: the write failed).
using FilePieceWriter = std::function<bool(std::string_view piece)>;
using FilePieces = std::function<bool(const FilePieceWriter& write)>;
// Replaces `path` as WriteFileReplacing does with the bytes `pieces` hands over one piece
// at a time, so that a large file need not be held whole; when it gives up, the file stays
// as it was and kWriteFailed is returned.
FileStatus WriteFileReplacingInPieces(const std::string& path, const FilePieces& pieces,
                                      FileLinks links = FileLinks::kRefuse);

// The same write for callers that need only success or failure (links refused).
inline bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  return WriteFileReplacing(path, bytes) == FileStatus::kOk;
}
inline bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  return WriteFileAtomically(path, std::string_view(static_cast<const char*>(data), size));
}
inline bool WriteFileAtomically(const std::string& path, const void* data, size_t size, FileSync sync) {
  return WriteFileReplacing(path, std::string_view(static_cast<const char*>(data), size), sync) == FileStatus::kOk;
}

// Removes the temporaries that killed saves of `path` left beside the file (beside the file
// a link at `path` names, where such a save writes): regular files named "<name>.saving-"
// and six letters or digits, never a link or anything else of that name, and never the
// temporary of a save still in progress. Nothing is reported: what cannot be removed stays.
void RemoveStaleSaveTemporaries(const std::string& path);

// Reads `relative` ('/'-separated, no empty, "." or ".." part) below the folder `folder`;
// a link anywhere in `relative` is kLink. Otherwise as ReadFileBounded.
FileStatus ReadFileBelow(const std::string& folder, std::string_view relative, std::vector<uint8_t>& out,
                         size_t limit);

// Writes `relative` below `folder` as WriteFileReplacing does, creating the folders of
// `relative` that are missing. A link anywhere in `relative` (the file, its folder, a folder
// above it) is kLink and nothing is written; a file where a folder belongs is kNotRegular.
FileStatus WriteFileBelow(const std::string& folder, std::string_view relative, std::string_view bytes);

// Makes the folder `relative` below `folder` and those of its folders that are missing. A
// link anywhere in `relative` is kLink and nothing is made; a file where a folder belongs
// is kNotRegular; kOk when the folder is there at the end.
FileStatus MakeFolderBelow(const std::string& folder, std::string_view relative);

// Removes every file in the folder `relative` below `folder` and in its sub-folders; the
// folders stay. Links found inside are removed themselves, never followed. kMissing when
// the folder does not exist, kLink (nothing removed) when `relative` or a folder above it
// is a link, kWriteFailed when an entry could not be removed (the others still are).
FileStatus RemoveFilesBelow(const std::string& folder, std::string_view relative);

// Removes the folder `relative` below `folder` with everything in it. Links found inside
// are removed themselves, never followed. kMissing when the folder does not exist, kLink
// (nothing removed) when `relative` or a folder above it is a link, kWriteFailed when an
// entry could not be removed (the others still are, and the folder stays).
FileStatus RemoveFolderBelow(const std::string& folder, std::string_view relative);

}  // namespace kv
