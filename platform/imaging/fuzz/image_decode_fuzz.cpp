// Feeds arbitrary bytes to the picture decoders and the GIF frame reader; a decoded picture
// must match its size.
#include <cstdlib>

#include "platform/imaging/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::imaging::RgbImage img;
  kv::imaging::DecodeResult r = kv::imaging::DecodeImage(data, size, img);
  if (r.ok() && img.rgb.size() != static_cast<std::size_t>(img.width) * img.height * 3) std::abort();
  kv::imaging::GifAnimation animation;
  if (kv::imaging::DecodeGifFrames(data, size, 32, animation).ok()) {
    if (animation.frames.empty() || animation.frames.size() > 32) std::abort();
    for (const kv::imaging::RgbImage& frame : animation.frames)
      if (frame.rgb.size() != static_cast<std::size_t>(frame.width) * frame.height * 3) std::abort();
  }
  return 0;
}
