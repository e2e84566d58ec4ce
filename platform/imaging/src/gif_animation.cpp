// GIFs on giflib: the first frame, the frames as they play, and a writer of frames.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include <gif_lib.h>

#include "image_codec_impl.h"

namespace kv::imaging {
namespace {

// Decodes GIFs from memory into full RGB canvases and encodes such canvases back, with giflib
// doing the LZW work through read and write callbacks. ReadGif is the one reading loop: it draws
// the first frames onto a shared canvas, copies the canvas out after each, and merely counts later
// ones. DecodeGifFrames and detail::DecodeGif differ in how many frames they ask it to draw and
// count. EncodeGif goes the other way, with IndexFrame reducing each frame to a palette and
// indices before its rows are written. Both directions stop at the first giflib error, and a
// refusal by ReadGif or a failed encoding leaves its output empty.
struct GifMemoryIn {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

// Near the end of the data this returns fewer bytes than asked, which giflib takes as a read
// error; that is how truncated files are noticed. pos never passes size, so the subtraction can't
// wrap.
int ReadGifMemory(GifFileType* gif, GifByteType* buf, int len) {
  auto* r = static_cast<GifMemoryIn*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len), r->size - r->pos);
  std::memcpy(buf, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

// UserData is the caller's vector, which must therefore live until the file is closed.
int WriteGifMemory(GifFileType* gif, const GifByteType* buf, int len) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), buf, buf + len);
  return len;
}

// DGifCloseFile wants a second argument, so it can't serve as a deleter directly. Its error is
// dropped, since the decoding result is settled by then.
struct GifInCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};

struct GifOutCloser {
  void operator()(GifFileType* g) const {
    int err = 0;
    EGifCloseFile(g, &err);
  }
};

struct ColorMapFree {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

// The frame's area, clipped to the canvas.
struct FrameArea {
  // right and bottom are exclusive, so an area wholly off the canvas is empty and fills nothing.
  int left, top, right, bottom;
};

// Does no bounds checks of its own: the area must already lie within the canvas.
void FillArea(RgbImage& canvas, const FrameArea& a, const std::uint8_t rgb[3]) {
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right; ++x) {
      std::uint8_t* p = canvas.rgb.data() + (static_cast<std::size_t>(y) * canvas.width + x) * 3;
      p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
    }
}

// Nothing half decoded stays behind a refusal.
DecodeResult Refuse(GifAnimation& out, const DecodeResult& why) {
  out = GifAnimation{};
  return why;
}

}  // namespace

namespace {

// Reads the GIF: the first `drawn` frames into `out` as they play, the frames up to
// `counted` counted with their delays; the file is not read further.
DecodeResult ReadGif(const std::uint8_t* data, std::size_t size, int drawn, int counted, GifAnimation& out,
                     int& frameCount, std::vector<int>& delays) {
  out = GifAnimation{};
  frameCount = 0;
  delays.clear();
  const DecodeResult corrupt{DecodeStatus::Corrupt, ImageFormat::Gif, "GIF data corrupt or truncated"};
  GifMemoryIn reader{data, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifInCloser> gif(DGifOpen(&reader, ReadGifMemory, &error));
  if (!gif) return corrupt;
  RgbImage canvas;
  // The logical screen size comes from the file, so Allocate checks it against the picture limits
  // before any memory is taken.
  DecodeResult made = detail::Allocate(canvas, gif->SWidth, gif->SHeight, ImageFormat::Gif);
  if (!made.ok()) return made;
  std::uint8_t background[3] = {0, 0, 0};
  // The background index counts only when a global colour table exists and contains it; otherwise
  // the canvas starts black.
  if (gif->SColorMap != nullptr && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
    const GifColorType& bg = gif->SColorMap->Colors[gif->SBackGroundColor];
    background[0] = bg.Red, background[1] = bg.Green, background[2] = bg.Blue;
  }
  FillArea(canvas, {0, 0, canvas.width, canvas.height}, background);
  const std::int64_t framePixels = std::int64_t(canvas.width) * canvas.height;
  // These come from a graphics control extension and hold for the next image only, so they are
  // reset after each frame, whether drawn or counted.
  int delay = 0, transparent = -1, disposal = 0;
  std::vector<GifByteType> line;
  RgbImage saved;
  for (;;) {
    GifRecordType type;
    // Frames read so far are kept here, unlike errors inside a record, which refuse the whole
    // file. If there are none, the check after the loop reports the file as corrupt.
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) break;  // a missing trailer ends the file
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return Refuse(out, corrupt);
      // ext[0] is the length of the block and its data starts at ext[1]. Bits 2 to 4 of the flags
      // are the disposal and bit 0 says whether ext[4] is a transparent index. The delay is
      // little-endian in hundredths of a second: bytes 0x2C 0x01 give 300, so 3000 ms.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
        disposal = (ext[1] >> 2) & 7;
        delay = (ext[2] | (ext[3] << 8)) * 10;
        transparent = (ext[1] & 1) ? ext[4] : -1;
      }
      // The remaining sub-blocks have to be consumed, up to the null that ends them, before giflib
      // can find the next record.
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return Refuse(out, corrupt);
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    // Getting here means another image follows, so moreFrames is known without reading its
    // descriptor.
    if (frameCount >= counted) {
      out.moreFrames = true;
      break;
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Refuse(out, corrupt);
    ++frameCount;
    delays.push_back(delay);
    if (frameCount > drawn) {
      // Counted only: its data is skipped without decoding.
      int codeSize = 0;
      GifByteType* block = nullptr;
      // Fetches the compressed sub-blocks raw, which moves the reader past the image without
      // unpacking it.
      if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) return Refuse(out, corrupt);
      while (block != nullptr)
        if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) return Refuse(out, corrupt);
      delay = 0, transparent = -1, disposal = 0;
      continue;
    }
    // Tested before the frame is drawn and copied. On a 4096 x 4096 screen a frame has 16777216
    // pixels, so four reach the limit exactly and a fifth is refused.
    if (framePixels * std::int64_t(out.frames.size() + 1) > kMaxImagePixels)
      return Refuse(out, {DecodeStatus::TooLarge, ImageFormat::Gif, "the frames together exceed the picture limit"});
    const GifImageDesc& desc = gif->Image;
    // A frame's own colour table goes before the global one; a frame with neither can't be drawn.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide ||
        desc.Height > kMaxImageSide)
      return Refuse(out, corrupt);
    // Frames may reach beyond the screen: on a canvas 100 wide, a frame at left 90 with width 20
    // is clipped to 90..100.
    const FrameArea area{std::clamp(desc.Left, 0, canvas.width), std::clamp(desc.Top, 0, canvas.height),
                         std::clamp(desc.Left + desc.Width, 0, canvas.width),
                         std::clamp(desc.Top + desc.Height, 0, canvas.height)};
    // Disposal 3 asks for the canvas as it was before this frame, so it must be copied before the
    // first pixel is drawn.
    if (disposal == 3) saved = canvas;
    line.resize(static_cast<std::size_t>(desc.Width));
    std::vector<int> rows;
    if (desc.Interlace) {
      // Interlaced rows are stored in four passes. For a height of 10 the order is 0, 8, then 4,
      // then 2, 6, then 1, 3, 5, 7, 9.
      static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < desc.Height; y += step[pass]) rows.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // Rows off the canvas are read too, since the LZW stream can only be decoded in sequence;
      // skipping comes after the read.
      if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return Refuse(out, corrupt);
      const int sy = desc.Top + y;
      if (sy < 0 || sy >= canvas.height) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int sx = desc.Left + x;
        // Transparent pixels keep what earlier frames left. A transparent value of -1 matches no
        // index, and indices beyond the colour table are passed over instead of read.
        if (sx < 0 || sx >= canvas.width || line[size_t(x)] == transparent || line[size_t(x)] >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[line[size_t(x)]];
        std::uint8_t* p = canvas.rgb.data() + (static_cast<std::size_t>(sy) * canvas.width + sx) * 3;
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue;
      }
    }
    // Copied before the disposal below, which prepares the canvas for the next frame and must not
    // show in this one.
    out.frames.push_back(canvas);
    out.delaysMs.push_back(delay);
    if (disposal == 2) FillArea(canvas, area, background);
    if (disposal == 3 && !saved.IsEmpty()) canvas = std::move(saved), saved = RgbImage{};
    delay = 0, transparent = -1, disposal = 0;
  }
  if (out.frames.empty()) return Refuse(out, corrupt);
  return made;
}

}  // namespace

DecodeResult DecodeGifFrames(const std::uint8_t* data, std::size_t size, int maxFrames, GifAnimation& out) {
  if (data == nullptr || size == 0) return {DecodeStatus::Empty, ImageFormat::Unknown, "no data"};
  if (DetectFormat(data, size) != ImageFormat::Gif) return {DecodeStatus::UnknownFormat, ImageFormat::Unknown, "not a GIF"};
  int frameCount = 0;
  std::vector<int> delays;
  // With the same number for drawn and counted, the branch that only counts is never reached, and
  // frameCount is the number of frames read.
  const DecodeResult r = ReadGif(data, size, maxFrames, maxFrames, out, frameCount, delays);
  for (RgbImage& frame : out.frames) frame.frameCount = frameCount;
  return r;
}

namespace detail {

// The first frame drawn onto the logical screen filled with the background colour; the
// frames after it counted with their delays.
DecodeResult DecodeGif(const std::uint8_t* data, std::size_t size, RgbImage& out) {
  GifAnimation first;
  int frameCount = 0;
  std::vector<int> delays;
  // Draws a single frame but goes on counting, so the caller learns the length and delays of the
  // animation at the memory cost of one picture.
  const DecodeResult r = ReadGif(data, size, 1, kMaxCountedGifFrames, first, frameCount, delays);
  if (!r.ok()) {
    out = RgbImage{};
    return r;
  }
  // front() is valid because ReadGif succeeds only with at least one frame.
  out = std::move(first.frames.front());
  out.frameCount = frameCount;
  out.delaysMs = std::move(delays);
  return r;
}

}  // namespace detail

namespace {

// The frame's colours as a colour map and its pixels as indices into it.
bool IndexFrame(const RgbImage& frame, std::unique_ptr<ColorMapObject, ColorMapFree>& map, std::vector<GifByteType>& pixels) {
  const size_t count = size_t(frame.width) * size_t(frame.height);
  pixels.resize(count);
  std::map<std::uint32_t, int> colours;
  bool exact = true;
  // Lies above any 24-bit colour, so the first pixel always goes through the map. Later, runs of
  // one colour skip the lookup.
  std::uint32_t last = 0x1000000;
  int lastIndex = 0;
  for (size_t i = 0; i < count && exact; ++i) {
    const std::uint8_t* p = frame.rgb.data() + i * 3;
    const std::uint32_t c = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    if (c != last) {
      // A new colour gets the count of those before it as its index; a known one keeps its old
      // index.
      auto [at, added] = colours.emplace(c, int(colours.size()));
      // The 257th colour ends the exact attempt. Indices written so far don't matter, as the cube
      // pass below rewrites them from the first pixel.
      if (added && colours.size() > 256) exact = false;
      last = c, lastIndex = at->second;
    }
    pixels[i] = GifByteType(lastIndex);
  }
  // GIF colour tables hold a power of two entries, so 5 colours get a table of 8.
  int size = 2;
  while (exact && size < int(colours.size())) size *= 2;
  map.reset(GifMakeMapObject(exact ? size : 256, nullptr));
  if (!map) return false;
  if (exact) {
    for (const auto& [c, index] : colours)
      map->Colors[index] = GifColorType{GifByteType(c >> 16), GifByteType(c >> 8), GifByteType(c)};
    return true;
  }
  // Index i is red * 36 + green * 6 + blue, each a level 0..5 worth 51. Index 179 is levels 4, 5,
  // 5, so the colour 204, 255, 255.
  for (int i = 0; i < 216; ++i)
    map->Colors[i] = GifColorType{GifByteType(i / 36 * 51), GifByteType(i / 6 % 6 * 51), GifByteType(i % 6 * 51)};
  // Rounds to the nearest level: 25 gives 0, 26 gives 1 and 255 gives 5.
  const auto level = [](std::uint8_t v) { return (v + 25) / 51; };
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = frame.rgb.data() + i * 3;
    pixels[i] = GifByteType(level(p[0]) * 36 + level(p[1]) * 6 + level(p[2]));
  }
  return true;
}

}  // namespace

bool EncodeGif(std::span<const RgbImage> frames, std::span<const int> delaysMs, std::vector<std::uint8_t>& out) {
  out.clear();
  // GIF stores width and height in 16 bits.
  if (frames.empty() || frames[0].IsEmpty() || frames[0].width > 65535 || frames[0].height > 65535) return false;
  // The row pointers and IndexFrame trust the buffer size, so it is checked for each frame before
  // anything is written.
  for (const RgbImage& f : frames)
    if (f.width != frames[0].width || f.height != frames[0].height ||
        f.rgb.size() != size_t(f.width) * size_t(f.height) * 3)
      return false;
  int error = 0;
  std::unique_ptr<GifFileType, GifOutCloser> gif(EGifOpen(&out, WriteGifMemory, &error));
  if (!gif) return false;
  // Extensions belong to GIF89a, and the version goes out with the screen descriptor, so it is set
  // first.
  EGifSetGifVersion(gif.get(), true);
  bool ok = EGifPutScreenDesc(gif.get(), frames[0].width, frames[0].height, 8, 0, nullptr) != GIF_ERROR;
  if (ok && frames.size() > 1) {
    // The looping extension: its data block is the sub-block number 1 and a 16-bit repeat count,
    // where 0 repeats without end. A single frame gets none.
    static const GifByteType kLoop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};
    ok = EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif.get(), sizeof kLoop, kLoop) != GIF_ERROR &&
         EGifPutExtensionBlock(gif.get(), sizeof kForever, kForever) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif.get()) != GIF_ERROR;
  }
  std::vector<GifByteType> pixels;
  for (size_t f = 0; ok && f < frames.size(); ++f) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    // GIF delays are hundredths of a second, so 125 ms becomes 12, which plays as 120 ms.
    control.DelayTime = f < delaysMs.size() ? std::clamp(delaysMs[f] / 10, 0, 65535) : 0;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType saved[4];
    const size_t length = EGifGCBToExtension(&control, saved);
    std::unique_ptr<ColorMapObject, ColorMapFree> map;
    // The order is fixed: the control extension applies to the image after it, and IndexFrame has
    // to fill map and pixels before the descriptor uses the map.
    ok = EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, int(length), saved) != GIF_ERROR &&
         IndexFrame(frames[f], map, pixels) &&
         EGifPutImageDesc(gif.get(), 0, 0, frames[f].width, frames[f].height, false, map.get()) != GIF_ERROR;
    for (int y = 0; ok && y < frames[f].height; ++y)
      ok = EGifPutLine(gif.get(), pixels.data() + size_t(y) * size_t(frames[f].width), frames[f].width) != GIF_ERROR;
  }
  // Closing writes the trailer, so its result decides success too. release() keeps the deleter
  // from closing the file a second time; after an earlier error the close still frees giflib's
  // state.
  const int closed = EGifCloseFile(gif.release(), &error);
  if (!ok || closed == GIF_ERROR) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace kv::imaging
