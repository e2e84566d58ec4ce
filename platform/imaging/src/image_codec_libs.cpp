// Decoders and encoders on the system libraries: libjpeg, libpng, giflib, libtiff and
// OpenJPEG. Every decoder reads the declared size first and refuses pictures above the
// limits before allocating pixel memory; library errors come back as Corrupt.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include "image_codec_impl.h"

namespace kv::imaging::detail {
namespace {

// ---- JPEG ----

struct JpegError {
  // Has to stay the first member: JpegErrorExit receives a pointer to this field and casts it to
  // the whole JpegError, which works because both share one address.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg expects its error handler not to return, so control jumps back to the setjmp of
// whichever function installed it, DecodeJpeg or EncodeJpeg.
void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void JpegSilent(j_common_ptr, int) {}

// Cursor over bytes the caller owns, shared by the TIFF and JPEG 2000 callbacks. They keep pos <=
// size, so size - pos gives the bytes left and can't wrap below zero. The reader must outlive the
// library handle that points to it.
struct MemReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

// ---- TIFF ----

tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t len) {
  auto* r = static_cast<MemReader*>(h);
  if (len < 0) return 0;
  // A request past the end is cut short: with 10 bytes left and 16 asked for, 10 are copied and
  // returned, and libtiff notices the shortfall.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), r->size - r->pos);
  std::memcpy(buf, r->data + r->pos, n);
  r->pos += n;
  return static_cast<tsize_t>(n);
}
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* r = static_cast<MemReader*>(h);
  std::uint64_t base = whence == SEEK_CUR ? r->pos : whence == SEEK_END ? r->size : 0;
  // A backward seek arrives as a wrapped unsigned offset and the addition wraps it back: from 10,
  // an offset of 2^64 - 4 gives 6. Going back past the start leaves a huge value, which the check
  // below refuses. The end itself is a valid position.
  std::uint64_t to = base + off;
  if (to > r->size) return static_cast<toff_t>(-1);
  r->pos = static_cast<std::size_t>(to);
  return to;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<MemReader*>(h)->size; }
// Zero means that no mapping is offered, so libtiff fetches its data through TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

// ---- JPEG 2000 ----

OPJ_SIZE_T OpjRead(void* buf, OPJ_SIZE_T len, void* user) {
  auto* r = static_cast<MemReader*>(user);
  std::size_t n = std::min<std::size_t>(len, r->size - r->pos);
  // OpenJPEG takes -1, not 0, as the end of the stream.
  if (n == 0) return static_cast<OPJ_SIZE_T>(-1);
  std::memcpy(buf, r->data + r->pos, n);
  r->pos += n;
  return n;
}
// Returns the distance really moved. A forward skip stops at the end: at 90 of 100 bytes, a skip
// of 20 moves 10 and returns 10. A skip back past the start is refused and leaves the position
// alone.
OPJ_OFF_T OpjSkip(OPJ_OFF_T n, void* user) {
  auto* r = static_cast<MemReader*>(user);
  if (n < 0) {
    if (static_cast<std::size_t>(-n) > r->pos) return -1;
  } else if (static_cast<std::size_t>(n) > r->size - r->pos) {
    n = static_cast<OPJ_OFF_T>(r->size - r->pos);
  }
  r->pos = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(r->pos) + n);
  return n;
}
// Takes an absolute position. Seeking to exactly the size is allowed, and the next OpjRead then
// reports the end.
OPJ_BOOL OpjSeek(OPJ_OFF_T n, void* user) {
  auto* r = static_cast<MemReader*>(user);
  if (n < 0 || static_cast<std::size_t>(n) > r->size) return OPJ_FALSE;
  r->pos = static_cast<std::size_t>(n);
  return OPJ_TRUE;
}
void OpjQuiet(const char*, void*) {}

// Scales a sample of c.prec bits to 0..255. Signed samples are shifted up first, so at 8 bits -128
// becomes 0. Deeper samples lose their low bits (12-bit 4095 >> 4 = 255), shallower ones are
// stretched so that full scale reaches white (4-bit 15 * 255 / 15 = 255). The precision must be 1
// to 31 for the shifts to be valid, which DecodeJpeg2000 checks beforehand.
std::uint8_t To8Bit(int v, const opj_image_comp_t& c) {
  if (c.sgnd) v += 1 << (c.prec - 1);
  if (c.prec > 8) v >>= (c.prec - 8);
  else if (c.prec < 8) v = v * 255 / ((1 << c.prec) - 1);
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

DecodeResult DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbImage& out) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  DecodeResult r{DecodeStatus::Corrupt, ImageFormat::Jpeg, "JPEG data corrupt or truncated"};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegSilent;
  // Library errors raised further down land here. The result r was built before setjmp and isn't
  // changed afterwards, so it still holds its value after the jump.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out.rgb.clear();
    return r;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // libjpeg has no conversion from these colour spaces to RGB and would raise an error, so without
  // this branch an intact CMYK picture would be reported as corrupt.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    return Fail(DecodeStatus::Unsupported, ImageFormat::Jpeg, "CMYK JPEG pictures are not supported");
  }
  cinfo.out_color_space = JCS_RGB;
  DecodeResult a = Allocate(out, cinfo.image_width, cinfo.image_height, ImageFormat::Jpeg);
  if (!a.ok()) {
    jpeg_destroy_decompress(&cinfo);
    return a;
  }
  jpeg_start_decompress(&cinfo);
  // The row pointers below are computed from out.width and three bytes per pixel, so the library's
  // output must have exactly that shape or the rows would not fit the buffer.
  if (cinfo.output_components != 3 ||
      cinfo.output_width != static_cast<JDIMENSION>(out.width) ||
      cinfo.output_height != static_cast<JDIMENSION>(out.height)) {
    jpeg_destroy_decompress(&cinfo);
    return r;
  }
  // jpeg_read_scanlines advances output_scanline itself; that is what ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  // A stream that ends early is padded by libjpeg with a warning; treat it as truncated.
  bool truncated = err.mgr.num_warnings > 0;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (truncated) return r;
  return a;
}

DecodeResult DecodePng(const std::uint8_t* data, std::size_t size, RgbImage& out) {
  png_image image;
  // The simplified libpng interface needs a zeroed structure with the version set, or it refuses
  // to start. If the start fails, libpng releases its own state, so that branch has nothing to
  // free.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size))
    return Fail(DecodeStatus::Corrupt, ImageFormat::Png, std::string("PNG header: ") + image.message);
  DecodeResult a = Allocate(out, image.width, image.height, ImageFormat::Png);
  if (!a.ok()) {
    png_image_free(&image);
    return a;
  }
  // Set after the header was read, because reading it fills this field with the file's own format.
  // Asking for plain RGB makes libpng expand palettes and grey and drop the alpha channel.
  image.format = PNG_FORMAT_RGB;
  // Transparent pixels are composed over white.
  png_color background{255, 255, 255};
  // A row stride of 0 means tightly packed rows, width * 3 bytes each, which is the layout of
  // out.rgb.
  if (!png_image_finish_read(&image, &background, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return Fail(DecodeStatus::Corrupt, ImageFormat::Png, std::string("PNG data: ") + image.message);
  }
  png_image_free(&image);
  return a;
}

DecodeResult DecodeTiff(const std::uint8_t* data, std::size_t size, RgbImage& out) {
  // These two settings are global to the process, not tied to this file: they silence libtiff for
  // every other user of the library as well.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  MemReader reader{data, size, 0};
  TIFF* tif = TIFFClientOpen("picture", "rm", &reader, TiffRead, TiffWrite, TiffSeek, TiffClose,
                             TiffSize, TiffMap, TiffUnmap);
  if (!tif) return Fail(DecodeStatus::Corrupt, ImageFormat::Tiff, "TIFF header corrupt");
  // A missing tag leaves its value at 0, and Allocate then gets that 0 to judge.
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  DecodeResult a = Allocate(out, w, h, ImageFormat::Tiff);
  if (!a.ok()) {
    TIFFClose(tif);
    return a;
  }
  // libtiff delivers four bytes per pixel, so a second buffer is needed beside out.rgb: a 1000 x
  // 1000 picture takes 4 MB here and 3 MB there. Running out of memory is reported as TooLarge,
  // and the pixels already allocated are given up.
  std::vector<std::uint32_t> raster;
  try {
    raster.resize(static_cast<std::size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    TIFFClose(tif);
    out = RgbImage{};
    return Fail(DecodeStatus::TooLarge, ImageFormat::Tiff, "out of memory for the picture");
  }
  // The top-left orientation makes raster[i] match pixel i of out.rgb; libtiff's default puts the
  // bottom row first. The last argument makes it stop at the first error instead of returning a
  // partly filled picture as a success.
  int ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1);
  TIFFClose(tif);
  if (!ok) return Fail(DecodeStatus::Corrupt, ImageFormat::Tiff, "TIFF data corrupt or truncated");
  for (std::size_t i = 0; i < raster.size(); ++i) {
    std::uint32_t px = raster[i];
    // Premultiplied alpha over white, as PNG transparency.
    unsigned alpha = TIFFGetA(px);
    // The colours are already multiplied by alpha, so adding the white share is enough:
    // half-transparent red with R = 128 and alpha = 128 gives 128 + 127 = 255 for red and 0 + 127
    // = 127 for green and blue.
    out.rgb[i * 3] = static_cast<std::uint8_t>(TIFFGetR(px) + (255 - alpha));
    out.rgb[i * 3 + 1] = static_cast<std::uint8_t>(TIFFGetG(px) + (255 - alpha));
    out.rgb[i * 3 + 2] = static_cast<std::uint8_t>(TIFFGetB(px) + (255 - alpha));
  }
  return a;
}

namespace {

// Most tiles a picture may be cut into: 64 x 64 tiles of 256 x 256 pixels cover the largest
// picture. The decoder sets up every tile while it reads the header, so a small file
// declaring tens of thousands of tiny tiles would keep it busy for seconds.
constexpr std::int64_t kMaxJpeg2000Tiles = 4096;

// The top byte is widened before its shift, since a value of 0x80 or more would not fit an int.
// The signed 64-bit result lets callers subtract offsets and see a negative size instead of a
// wrapped one.
std::int64_t Be32(const std::uint8_t* p) {
  return (std::int64_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Checks the size and the tiles the codestream's SIZ segment declares (in a JP2 file, the
// first codestream's) before the decoder reads the header. SIZ: marker FF51, length,
// capabilities, then image width and height, image offsets, tile width and height, tile
// offsets, 4 bytes each.
DecodeResult CheckJpeg2000Header(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kStart[] = {0xFF, 0x4F, 0xFF, 0x51};
  const std::uint8_t* end = data + size;
  const std::uint8_t* at = std::search(data, end, kStart, kStart + 4);
  // Forty bytes: two markers, length, capabilities and eight 4-byte fields. When the pattern isn't
  // found, at equals end and this returns as well. An empty result lets DecodeJpeg2000 go on.
  if (end - at < 4 + 2 + 2 + 32) return {};  // the decoder reports what is missing
  const std::uint8_t* siz = at + 8;
  const std::int64_t width = Be32(siz) - Be32(siz + 8);
  const std::int64_t height = Be32(siz + 4) - Be32(siz + 12);
  const std::int64_t tileWidth = Be32(siz + 16);
  const std::int64_t tileHeight = Be32(siz + 20);
  if (width <= 0 || height <= 0 || tileWidth <= 0 || tileHeight <= 0) return {};
  // The sides are compared before the product is formed, as two 32-bit sides multiplied could
  // overflow 64 bits.
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels)
    return Fail(DecodeStatus::TooLarge, ImageFormat::Jpeg2000, "picture too large");
  // Rounds up, so a partly covered tile counts. With no offset, 4000 pixels in tiles of 16 give
  // (4000 + 15) / 16 = 250 across; 250 in both directions make 62500 tiles, above the limit.
  const std::int64_t across = (Be32(siz) - Be32(siz + 24) + tileWidth - 1) / tileWidth;
  const std::int64_t down = (Be32(siz + 4) - Be32(siz + 28) + tileHeight - 1) / tileHeight;
  if (across > kMaxJpeg2000Tiles || down > kMaxJpeg2000Tiles || across * down > kMaxJpeg2000Tiles)
    return Fail(DecodeStatus::TooLarge, ImageFormat::Jpeg2000, "picture of too many tiles");
  return {};
}

}  // namespace

DecodeResult DecodeJpeg2000(const std::uint8_t* data, std::size_t size, RgbImage& out) {
  const DecodeResult corrupt{DecodeStatus::Corrupt, ImageFormat::Jpeg2000,
                             "JPEG 2000 data corrupt or truncated"};
  if (DecodeResult header = CheckJpeg2000Header(data, size); !header.ok()) return header;
  MemReader reader{data, size, 0};
  // A bare codestream starts with FF4F; anything else is handed to the JP2 container decoder,
  // which rejects what it can't parse.
  bool codestream = size >= 4 && data[0] == 0xFF && data[1] == 0x4F;
  opj_codec_t* codec = opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_image_t* image = nullptr;
  // Each exit after this point has to call cleanup once. The checks let it run while some of the
  // three objects are still null.
  auto cleanup = [&] {
    if (image) opj_image_destroy(image);
    if (stream) opj_stream_destroy(stream);
    if (codec) opj_destroy_codec(codec);
  };
  if (!codec || !stream) {
    cleanup();
    return corrupt;
  }
  opj_set_error_handler(codec, OpjQuiet, nullptr);
  opj_set_warning_handler(codec, OpjQuiet, nullptr);
  opj_set_info_handler(codec, OpjQuiet, nullptr);
  // No release function is passed because the reader lives on this stack frame, not on the heap.
  opj_stream_set_user_data(stream, &reader, nullptr);
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, OpjRead);
  opj_stream_set_skip_function(stream, OpjSkip);
  opj_stream_set_seek_function(stream, OpjSeek);
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  if (!opj_setup_decoder(codec, &params) || !opj_read_header(stream, codec, &image) || !image) {
    cleanup();
    return corrupt;
  }
  std::int64_t w = static_cast<std::int64_t>(image->x1) - image->x0;
  std::int64_t h = static_cast<std::int64_t>(image->y1) - image->y0;
  DecodeResult a = Allocate(out, w, h, ImageFormat::Jpeg2000);
  if (!a.ok()) {
    cleanup();
    return a;
  }
  if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream) ||
      image->numcomps == 0) {
    cleanup();
    out = RgbImage{};
    return corrupt;
  }
  // A picture with one or two components is shown as grey from its first one; components past the
  // third are ignored.
  int channels = image->numcomps >= 3 ? 3 : 1;
  for (int c = 0; c < channels; ++c) {
    const opj_image_comp_t& comp = image->comps[c];
    // Checked before the pixel loop, which divides by dx and dy and shifts by prec.
    if (!comp.data || comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31) {
      cleanup();
      out = RgbImage{};
      return corrupt;
    }
  }
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint8_t* p = out.rgb.data() + (y * w + x) * 3;
      for (int c = 0; c < 3; ++c) {
        const opj_image_comp_t& comp = image->comps[channels == 3 ? c : 0];
        // Components may be stored at reduced resolution: with dx = 2, pixels 4 and 5 both read
        // sample 2. Where a component has no sample for a pixel, the byte keeps what Allocate left
        // there.
        std::int64_t cx = x / comp.dx, cy = y / comp.dy;
        if (cx >= comp.w || cy >= comp.h) continue;
        p[c] = To8Bit(comp.data[cy * comp.w + cx], comp);
      }
    }
  }
  cleanup();
  return a;
}

}  // namespace kv::imaging::detail

namespace kv::imaging {

bool EncodeJpeg(const RgbImage& image, int quality, std::vector<std::uint8_t>& out) {
  out.clear();
  // The row pointers below trust width and height, so a buffer of another length is refused before
  // libjpeg reads from it.
  if (image.IsEmpty() || image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
    return false;
  jpeg_compress_struct cinfo;
  detail::JpegError err;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = detail::JpegErrorExit;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &length);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that has to be set first. They also set a quality of
  // their own, so jpeg_set_quality must follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(image.rgb.data() +
                                        static_cast<std::size_t>(cinfo.next_scanline) * image.width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer and its length are final once jpeg_finish_compress has run. The memory was
  // allocated by the library and belongs to this function, hence the free after copying.
  out.assign(buffer, buffer + length);
  std::free(buffer);
  return true;
}

bool EncodePng(const RgbImage& image, std::vector<std::uint8_t>& out) {
  out.clear();
  if (image.IsEmpty() || image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
    return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null target libpng just reports the size needed; the second call writes into a buffer
  // of that size and updates size to the bytes written.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), 0, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgb.data(), 0, nullptr)) {
    out.clear();
    return false;
  }
  out.resize(size);
  return true;
}

}  // namespace kv::imaging
