// Feeds arbitrary bytes to the picture decoders; a decoded picture must match its size.
#include <cstdlib>

#include "platform/imaging/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::imaging::RgbImage img;
  kv::imaging::DecodeResult r = kv::imaging::DecodeImage(data, size, img);
  if (r.ok() && img.rgb.size() != static_cast<std::size_t>(img.width) * img.height * 3) std::abort();
  return 0;
}
