// A part's property list from any bytes: the read fills nothing beyond the kind's lines, and
// a list read whole, written back and read again gives the same image.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::parts;
  if (size < 2) return 0;
  static vx::VxDocument doc(true);
  static auto image = std::make_unique<PartPropertyImage>();
  static auto again = std::make_unique<PartPropertyImage>();
  vx::VxUnit unit(&doc);
  const int32_t ids[] = {1, 5, 7, 30, 77, 80, 81, 0, -1, 2000, 3000, 100000};
  unit.put_Id(ids[data[0] % std::size(ids)] + (data[1] & 0x80 ? int32_t(data[1]) : 0));
  unit.SetDescription(kv::gbk::ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2)));
  int32_t id = 0;
  unit.get_Id(id);
  const size_t lines = size_t(PropertyLineCount(id));
  if (ReadPartProperties(unit, *image) != PartListRead::kRead) return 0;
  for (size_t i = lines; i < image->size(); ++i)
    if (!(*image)[i].empty()) __builtin_trap();
  if (WritePartProperties(unit, *image).status != PartListWrite::kWritten) return 0;
  if (ReadPartProperties(unit, *again) != PartListRead::kRead || *again != *image) __builtin_trap();
  return 0;
}
