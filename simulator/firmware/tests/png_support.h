// Frame pictures for the firmware tests: the host display as an RGB picture, PNG files,
// and the comparison of a frame with a picture stored beside the tests (pixel for pixel;
// KV_UPDATE_GOLDEN=1 writes the stored picture from the frame instead).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct rgb_image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

bool write_png(const std::string& path, const rgb_image& img);
bool read_png(const std::string& path, rgb_image* img);
// The host display buffer (bottom-up 0x00RRGGBB rows) as a top-down RGB picture.
rgb_image host_picture();

// A rectangle of the picture left out of the comparison (width 0: none), for content
// that changes from build to build.
struct image_area {
  int x = 0, y = 0, width = 0, height = 0;
};
// Compares `actual` with simulator/firmware/tests/<name>; returns the number of pixels
// that differ (every pixel when the stored picture is missing or of another size). On a
// difference the frame is kept in a temporary file named in *kept.
size_t golden_differences(const std::string& name, const rgb_image& actual, image_area ignore = {},
                          std::string* kept = nullptr);
