// Shared helpers of the decoders.
#pragma once

#include "platform/imaging/image_codec.h"

namespace kv::imaging::detail {

inline DecodeResult Fail(DecodeStatus status, ImageFormat format, std::string message) {
  return DecodeResult{status, format, std::move(message)};
}

// Checks the declared size against the limits and allocates the pixel buffer.
DecodeResult Allocate(RgbImage& out, std::int64_t width, std::int64_t height, ImageFormat format);

DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbImage& out);
DecodeResult DecodePng(const std::uint8_t* data, std::size_t size, RgbImage& out);
DecodeResult DecodeGif(const std::uint8_t* data, std::size_t size, RgbImage& out);
DecodeResult DecodeTiff(const std::uint8_t* data, std::size_t size, RgbImage& out);
DecodeResult DecodeJpeg2000(const std::uint8_t* data, std::size_t size, RgbImage& out);

}  // namespace kv::imaging::detail
