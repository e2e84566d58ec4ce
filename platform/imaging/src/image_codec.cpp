// Format detection, the BMP and ICO decoders (plain byte parsing) and dispatch.
#include "platform/imaging/image_codec.h"

#include <cstring>
#include <new>

#include "image_codec_impl.h"

namespace kv::imaging {
namespace {

using detail::Allocate;
using detail::Fail;

// Recognises a picture by its first bytes and decodes it to RGB, parsing BMP and ICO itself and
// passing the rest to the detail decoders. DecodeImage is the entry: it clears the output, asks
// DetectFormat, calls one decoder and clears the output again on failure. DecodeBmp and DecodeIco
// only locate the bitmap inside their container; both lead to DecodeDib, though an icon entry may
// hold a PNG instead. Sizes and offsets from the file are checked against the byte count before
// pixels are read, and detail::Allocate enforces the picture limits when the buffer is made.
// Numbers are read byte by byte as little-endian, whatever the machine's own order or alignment.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first, because shifting a value of 128 or more by 24
  // doesn't fit an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// The length is passed separately since some signatures contain zero bytes, and it is compared
// first so that memcmp stays inside short data.
bool StartsWith(const std::uint8_t* d, std::size_t n, const char* magic, std::size_t m) {
  return n >= m && std::memcmp(d, magic, m) == 0;
}

// Value of a bit field scaled to 0..255.
std::uint8_t FieldValue(std::uint32_t pixel, std::uint32_t mask) {
  // A mask without bits would keep the loop below from ending.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  std::uint32_t m = mask >> shift;
  std::uint32_t v = (pixel & mask) >> shift;
  // Rounded, not cut off: for the mask 0x7C00 the largest value m is 31, and a field of 16 gives
  // (16 * 255 + 15) / 31 = 132.
  return static_cast<std::uint8_t>((v * 255 + m / 2) / m);
}

// A device-independent bitmap: info header, colour table and pixels. For icons the height
// counts the colour rows and the mask rows, and only the colour rows are read.
DecodeResult DecodeDib(const std::uint8_t* d, std::size_t n, std::size_t pixelOffset,
                       bool icon, ImageFormat format, RgbImage& out) {
  if (n < 12) return Fail(DecodeStatus::Corrupt, format, "bitmap header truncated");
  std::uint32_t headerSize = U32(d);
  std::int64_t width = 0, height = 0;
  std::uint32_t bpp = 0, compression = 0, colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t paletteEntry = 4;
  // The old 12-byte header has 16-bit sizes and colour entries of three bytes, without the fourth
  // padding byte.
  if (headerSize == 12) {
    width = U16(d + 4);
    height = static_cast<std::int16_t>(U16(d + 6));
    bpp = U16(d + 10);
    paletteEntry = 3;
  } else if (headerSize >= 40 && headerSize <= n) {
    width = S32(d + 4);
    height = S32(d + 8);
    bpp = U16(d + 14);
    compression = U32(d + 16);
    colorsUsed = U32(d + 32);
  } else {
    return Fail(DecodeStatus::Corrupt, format, "bitmap header size invalid");
  }
  bool topDown = height < 0;
  // A negative height marks rows stored top to bottom. In 64 bits even the smallest 32-bit height
  // can be negated.
  if (topDown) height = -height;
  // An icon of 32 rows declares 64, so half is kept and the mask rows after the colours are left
  // unread.
  if (icon) height /= 2;
  if (width <= 0 || height <= 0) return Fail(DecodeStatus::Corrupt, format, "bitmap size invalid");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return Fail(DecodeStatus::Corrupt, format, "bitmap bit depth invalid");
  std::size_t afterHeader = headerSize;
  if (compression == 3 || compression == 6) {  // bit fields
    if (bpp != 16 && bpp != 32) return Fail(DecodeStatus::Corrupt, format, "bit fields need 16 or 32 bits");
    // Headers of 52 bytes or more contain the masks at offset 40. With shorter ones the masks
    // follow the header, which moves the colour table 12 bytes further.
    std::size_t at = headerSize >= 52 ? 40 : headerSize;
    if (at + 12 > n) return Fail(DecodeStatus::Corrupt, format, "bit field masks truncated");
    for (int i = 0; i < 3; ++i) masks[i] = U32(d + at + 4 * i);
    if (headerSize < 52) afterHeader += 12;
  } else if (compression != 0) {
    return Fail(DecodeStatus::Unsupported, format, "compressed bitmaps are not supported");
  } else if (bpp == 16) {
    // Without explicit masks 16-bit pixels are 5 bits each of red, green and blue, with the top
    // bit unused.
    masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
  }
  std::size_t paletteCount = 0;
  if (bpp <= 8) {
    // A count of 0 means the full table for the depth, 256 entries at 8 bits. A larger count than
    // that is cut down, since no index could reach the excess.
    paletteCount = colorsUsed ? colorsUsed : (1u << bpp);
    if (paletteCount > (1u << bpp)) paletteCount = 1u << bpp;
  }
  if (afterHeader + paletteCount * paletteEntry > n)
    return Fail(DecodeStatus::Corrupt, format, "colour table truncated");
  const std::uint8_t* palette = d + afterHeader;
  // Icons pass 0, meaning that the pixels follow the colour table directly. From DecodeBmp the
  // offset is at least 12, so it is taken as given.
  if (pixelOffset == 0) pixelOffset = afterHeader + paletteCount * paletteEntry;
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return Fail(DecodeStatus::TooLarge, format, "picture too large");
  // Rows are padded to four bytes: 5 pixels of 24 bits are 15 bytes, stored as 16.
  std::size_t stride = ((bpp * static_cast<std::size_t>(width) + 31) / 32) * 4;
  // The offset is tested first so that the subtraction can't wrap, and dividing by the stride
  // avoids a product that might overflow.
  if (pixelOffset > n || (n - pixelOffset) / stride < static_cast<std::size_t>(height))
    return Fail(DecodeStatus::Corrupt, format, "pixel data truncated");
  DecodeResult r = Allocate(out, width, height, format);
  if (!r.ok()) return r;
  for (std::int64_t y = 0; y < height; ++y) {
    // Bitmaps are normally stored bottom row first, so output row 0 is taken from the last stored
    // row.
    const std::uint8_t* row = d + pixelOffset + stride * (topDown ? y : height - 1 - y);
    std::uint8_t* dst = out.rgb.data() + y * width * 3;
    for (std::int64_t x = 0; x < width; ++x, dst += 3) {
      if (bpp <= 8) {
        std::uint32_t bit = static_cast<std::uint32_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shifted by 0, the low half.
        std::uint32_t idx = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index beyond a shortened colour table takes entry 0 instead of reading past the
        // table.
        if (idx >= paletteCount) idx = 0;
        const std::uint8_t* c = palette + idx * paletteEntry;
        if (paletteCount == 0) {
          dst[0] = dst[1] = dst[2] = 0;
        } else {
          // Colour entries are stored blue, green, red.
          dst[0] = c[2]; dst[1] = c[1]; dst[2] = c[0];
        }
      } else if (bpp == 24) {
        const std::uint8_t* c = row + x * 3;
        dst[0] = c[2]; dst[1] = c[1]; dst[2] = c[0];
      } else {
        std::uint32_t px = bpp == 16 ? U16(row + x * 2) : U32(row + x * 4);
        for (int i = 0; i < 3; ++i) dst[i] = FieldValue(px, masks[i]);
      }
    }
  }
  return r;
}

DecodeResult DecodeBmp(const std::uint8_t* d, std::size_t n, RgbImage& out) {
  if (n < 14 + 12) return Fail(DecodeStatus::Corrupt, ImageFormat::Bmp, "bitmap file truncated");
  // The offset counts from the start of the file, while DecodeDib gets the data after the 14-byte
  // file header; hence the 14 subtracted below. The check against 26, both headers at their
  // smallest, keeps that from wrapping.
  std::uint32_t offset = U32(d + 10);
  if (offset < 14 + 12) return Fail(DecodeStatus::Corrupt, ImageFormat::Bmp, "pixel offset invalid");
  return DecodeDib(d + 14, n - 14, offset - 14, false, ImageFormat::Bmp, out);
}

// An icon directory: the entry with the most pixels is decoded, whether it holds a PNG
// or a bitmap with its mask.
DecodeResult DecodeIco(const std::uint8_t* d, std::size_t n, RgbImage& out) {
  // Reading the count needs 6 bytes, which DetectFormat has made sure of before it reports an
  // icon.
  std::uint32_t count = U16(d + 4);
  if (count == 0 || 6 + 16 * static_cast<std::size_t>(count) > n)
    return Fail(DecodeStatus::Corrupt, ImageFormat::Ico, "icon directory truncated");
  std::size_t best = 0;
  std::uint32_t bestArea = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = d + 6 + 16 * i;
    // A size byte can't hold 256, so 0 stands for it. On equal areas the earlier entry stays
    // chosen.
    std::uint32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    if (w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  const std::uint8_t* e = d + 6 + 16 * best;
  std::uint32_t bytes = U32(e + 8), offset = U32(e + 12);
  // Written as a subtraction because offset + bytes could overflow 32 bits.
  if (offset > n || bytes > n - offset)
    return Fail(DecodeStatus::Corrupt, ImageFormat::Ico, "icon image outside the file");
  const std::uint8_t* img = d + offset;
  if (StartsWith(img, bytes, "\x89PNG", 4)) {
    DecodeResult r = detail::DecodePng(img, bytes, out);
    // The caller handed over an icon, so that is the format reported, also when the PNG inside
    // fails.
    r.format = ImageFormat::Ico;
    return r;
  }
  return DecodeDib(img, bytes, 0, true, ImageFormat::Ico, out);
}

}  // namespace

std::uint32_t RgbImage::Pixel(int x, int y) const {
  // Red ends up in the lowest byte: pure red is 0x000000FF. The row offset is computed in size_t.
  const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  return p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

namespace detail {
DecodeResult Allocate(RgbImage& out, std::int64_t width, std::int64_t height, ImageFormat format) {
  if (width <= 0 || height <= 0) return Fail(DecodeStatus::Corrupt, format, "picture size invalid");
  // Each side is tested before the product. 16384 x 4096 is exactly the pixel limit and passes;
  // one row more is refused.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return Fail(DecodeStatus::TooLarge, format,
                "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels exceeds the limit");
  try {
    // The size fields are set only after this succeeds, so a failed allocation leaves no width and
    // height without pixels behind them. Pixels start black.
    out.rgb.assign(static_cast<std::size_t>(width * height * 3), 0);
  } catch (const std::bad_alloc&) {
    return Fail(DecodeStatus::TooLarge, format, "out of memory for the picture");
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.frameCount = 1;
  return DecodeResult{DecodeStatus::Ok, format, {}};
}
}  // namespace detail

// Distinct signatures are tried first and the weaker tests on small header numbers last, with the
// icon at the very end, as its four fixed bytes are the least telling. The result is only a guess
// from the start of the data; the decoders still check the rest.
ImageFormat DetectFormat(const std::uint8_t* d, std::size_t n) {
  if (!d) return ImageFormat::Unknown;
  if (StartsWith(d, n, "BM", 2)) return ImageFormat::Bmp;
  if (StartsWith(d, n, "\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
  if (StartsWith(d, n, "\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
  if (StartsWith(d, n, "GIF87a", 6) || StartsWith(d, n, "GIF89a", 6)) return ImageFormat::Gif;
  if (StartsWith(d, n, "II*\0", 4) || StartsWith(d, n, "MM\0*", 4)) return ImageFormat::Tiff;
  if (StartsWith(d, n, "\0\0\0\x0CjP  ", 8) || StartsWith(d, n, "\xFF\x4F\xFF\x51", 4))
    return ImageFormat::Jpeg2000;
  if (StartsWith(d, n, "\xD7\xCD\xC6\x9A", 4)) return ImageFormat::Wmf;  // placeable header
  // Metafiles without the placeable header have no signature, so three header fields must agree:
  // the type, a header size of 9 words and a known version.
  if (n >= 18 && (U16(d) == 1 || U16(d) == 2) && U16(d + 2) == 9 &&
      (U16(d + 4) == 0x300 || U16(d + 4) == 0x100))
    return ImageFormat::Wmf;
  // The record type 1 alone would say little; the signature at offset 40 decides, hence at least
  // 44 bytes.
  if (n >= 44 && U32(d) == 1 && std::memcmp(d + 40, " EMF", 4) == 0) return ImageFormat::Emf;
  // Type 1 is an icon and type 2 a cursor, which shares the same directory layout.
  if (n >= 6 && U16(d) == 0 && (U16(d + 2) == 1 || U16(d + 2) == 2)) return ImageFormat::Ico;
  return ImageFormat::Unknown;
}

const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Ico: return "ICO";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Jpeg2000: return "JPEG 2000";
    case ImageFormat::Wmf: return "WMF";
    case ImageFormat::Emf: return "EMF";
    case ImageFormat::Unknown: break;
  }
  return "unknown";
}

DecodeResult DecodeImage(const std::uint8_t* data, std::size_t size, RgbImage& out) {
  out = RgbImage{};
  if (!data || size == 0) return Fail(DecodeStatus::Empty, ImageFormat::Unknown, "no picture data");
  ImageFormat format = DetectFormat(data, size);
  DecodeResult r;
  switch (format) {
    case ImageFormat::Bmp: r = DecodeBmp(data, size, out); break;
    case ImageFormat::Ico: r = DecodeIco(data, size, out); break;
    case ImageFormat::Jpeg: r = detail::DecodeJpeg(data, size, out); break;
    case ImageFormat::Png: r = detail::DecodePng(data, size, out); break;
    case ImageFormat::Gif: r = detail::DecodeGif(data, size, out); break;
    case ImageFormat::Tiff: r = detail::DecodeTiff(data, size, out); break;
    case ImageFormat::Jpeg2000: r = detail::DecodeJpeg2000(data, size, out); break;
    case ImageFormat::Wmf:
    case ImageFormat::Emf:
      r = Fail(DecodeStatus::Unsupported, format,
               "metafile pictures (WMF/EMF) cannot be decoded: no metafile renderer is available");
      break;
    case ImageFormat::Unknown:
      r = Fail(DecodeStatus::UnknownFormat, format, "unrecognised picture format");
      break;
  }
  // A decoder may fail after it has allocated or partly filled the picture, so the output is
  // emptied here once for every format.
  if (!r.ok()) out = RgbImage{};
  return r;
}

}  // namespace kv::imaging
