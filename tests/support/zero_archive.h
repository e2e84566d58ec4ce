// A test archive of many large entries of zero bytes that is small on disk: one entry is
// deflated once and its compressed data copied for the others, so an archive that states
// gigabytes of content is written in a moment. For the limits of readers that unpack an
// archive into memory. Header only; the test links libzip through kv_common.
#pragma once
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv::test {

// Writes `path` with `count` entries of `size` zero bytes each, named by `name`(i).
template <typename NameOf>
bool WriteZeroArchive(const std::filesystem::path& path, int count, size_t size, NameOf name) {
  // The one deflated entry, in memory.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* first = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  std::vector<uint8_t> zeros(size, 0);
  bool ok = first && zip_file_add(first, "zeros", zip_source_buffer(first, zeros.data(), zeros.size(), 0), 0) == 0 &&
            zip_close(first) == 0;
  zip_source_keep(buffer);  // the reader below takes a reference of its own
  zip_t* source = ok ? zip_open_from_source(buffer, ZIP_RDONLY, &error) : nullptr;
  int code = 0;
  zip_t* out = source ? zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code) : nullptr;
  ok = out != nullptr;
  for (int i = 0; ok && i < count; ++i) {
    zip_source_t* copy = zip_source_zip(out, source, 0, ZIP_FL_COMPRESSED, 0, -1);
    ok = copy && zip_file_add(out, std::string(name(i)).c_str(), copy, 0) >= 0;
  }
  ok = out && zip_close(out) == 0 && ok;
  if (source) zip_discard(source);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return ok;
}

}  // namespace kv::test
