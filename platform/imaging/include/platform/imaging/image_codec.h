// Decoding and encoding of picture files in memory. Decoded pictures are plain 8-bit RGB
// buffers, rows top to bottom, so that this layer needs no drawing toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kv::imaging {

// Largest picture accepted: the same bounds as the drawing layer's bitmaps. Larger pictures
// are refused from their header, before any pixel memory is allocated.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = 64LL * 1024 * 1024;
// The frames of a GIF are counted up to this many; the file is not read past them.
inline constexpr int kMaxCountedGifFrames = 1024;

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Gif, Ico, Tiff, Jpeg2000, Wmf, Emf };

enum class DecodeStatus {
  Ok,
  Empty,          // no bytes
  UnknownFormat,  // the bytes start like no supported format
  Unsupported,    // a known format this layer cannot decode (metafiles, odd variants)
  TooLarge,       // the header declares more than kMaxImageSide / kMaxImagePixels
  Corrupt,        // truncated or malformed data
};

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes: red, green, blue
  int frameCount = 0;              // frames in the file (GIF animations, counted up to
                                   // kMaxCountedGifFrames); 1 otherwise
  std::vector<int> delaysMs;       // per-frame delay of an animated GIF, in milliseconds

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y) as 0x00BBGGRR; the caller keeps x and y in range.
  std::uint32_t Pixel(int x, int y) const;
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::Ok;
  ImageFormat format = ImageFormat::Unknown;
  std::string message;  // why decoding failed; empty on success
  bool ok() const { return status == DecodeStatus::Ok; }
};

ImageFormat DetectFormat(const std::uint8_t* data, std::size_t size);
const char* FormatName(ImageFormat format);

// Decodes the first frame of the picture into out (left empty on failure).
DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, RgbImage& out);

// Encoders; false (and out left empty) for an empty or inconsistent image. Quality 1..100
// (clamped).
bool EncodeJpeg(const RgbImage& image, int quality, std::vector<std::uint8_t>& out);
bool EncodePng(const RgbImage& image, std::vector<std::uint8_t>& out);

// The frames of an animated GIF as it plays: each frame drawn over the ones before it, the
// area of a frame restored afterwards as the frame asks. The first `maxFrames` are read,
// with their delays; the file is not read past them. Refused as DecodeImage refuses a
// picture, as Corrupt for a GIF without a frame, and as TooLarge when the frames together
// would hold more than kMaxImagePixels.
struct GifAnimation {
  std::vector<RgbImage> frames;
  std::vector<int> delaysMs;
  bool moreFrames = false;  // the file holds more than the frames read
};
DecodeResult DecodeGifFrames(const std::uint8_t* data, std::size_t size, int maxFrames, GifAnimation& out);

// A GIF of the frames (all of the first one's size) with their delays in milliseconds
// (missing ones 0), looping: each frame in its own colours when it has at most 256 of
// them, else in a 6 x 6 x 6 colour cube. False (out empty) for no frame or a frame of
// another size.
bool EncodeGif(std::span<const RgbImage> frames, std::span<const int> delaysMs, std::vector<std::uint8_t>& out);

}  // namespace kv::imaging
