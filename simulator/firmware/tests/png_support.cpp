// Frame pictures for the firmware tests (see png_support.h).
#include "simulator/firmware/tests/png_support.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "simulator/firmware/host_display.h"

// Saves, loads and compares RGB pictures so a test can check a rendered frame against a stored
// PNG. The pictures share one layout: top-down rows of 3-byte pixels with no padding. host_picture
// converts the display buffer into it, and golden_differences counts the pixels that differ from
// the golden file, saving the actual picture when there are some.
bool write_png(const std::string& path, const rgb_image& img) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp, so a failure in the calls below lands here, where the struct
  // and file are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < img.height; ++y) png_write_row(png, img.rgb.data() + size_t(y) * size_t(img.width) * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may only reach the disk in fclose, so its result decides success.
  return std::fclose(f) == 0;
}

bool read_png(const std::string& path, rgb_image* img) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Must be set before PNG_IMAGE_SIZE, which derives bytes per pixel from it.
  image.format = PNG_FORMAT_RGB;
  img->width = int(image.width);
  img->height = int(image.height);
  img->rgb.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, img->rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The host display buffer (bottom-up 0x00RRGGBB rows) as a top-down RGB picture.
rgb_image host_picture() {
  rgb_image img;
  img.width = host_display_width();
  img.height = host_display_height();
  img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
  const uint32_t* px = host_display_pixels();
  for (int y = 0; y < img.height; ++y) {
    // Flips vertically: with height 240, output row 0 reads buffer row 239.
    const uint32_t* row = px + size_t(img.height - 1 - y) * size_t(img.width);
    for (int x = 0; x < img.width; ++x) {
      uint8_t* out = img.rgb.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 3;
      // 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
      out[0] = uint8_t(row[x] >> 16);
      out[1] = uint8_t(row[x] >> 8);
      out[2] = uint8_t(row[x]);
    }
  }
  return img;
}

size_t golden_differences(const std::string& name, const rgb_image& actual, image_area ignore, std::string* kept) {
  const std::string golden = std::string(KV_SOURCE_DIR) + "/simulator/firmware/tests/" + name;
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) write_png(golden, actual);
  rgb_image expected;
  // An unreadable golden or a size mismatch keeps this full count, ignored area included.
  size_t differing = size_t(actual.width) * size_t(actual.height);
  if (read_png(golden, &expected) && expected.width == actual.width && expected.height == actual.height) {
    differing = 0;
    for (int y = 0; y < actual.height; ++y) {
      for (int x = 0; x < actual.width; ++x) {
        // The far edges are exclusive: x 10 with width 5 skips columns 10 to 14.
        if (x >= ignore.x && x < ignore.x + ignore.width && y >= ignore.y && y < ignore.y + ignore.height) continue;
        const size_t i = (size_t(y) * size_t(actual.width) + size_t(x)) * 3;
        // A pixel counts once, however many channels differ.
        differing += std::memcmp(&actual.rgb[i], &expected.rgb[i], 3) != 0;
      }
    }
  }
  if (differing != 0) {
    // The process id keeps concurrent test runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("qvhmi_frames_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    write_png(path, actual);
    if (kept != nullptr) *kept = path;
  }
  return differing;
}
