// Golden images: a rendered picture compared with a PNG stored in the repository by
// ImageMagick's compare, within a small tolerance (pixels whose colour differs by more
// than 4% in any channel, at most one in a thousand). Header only; needs Qt Gui and
// GoogleTest ("tests/support/golden_image.h").
//
// To write the stored image after an intended change of the painting, run the test with
// KV_UPDATE_GOLDEN=1 in the environment, for example
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build/<name> -R <test>
// and look at the image before committing it.
#pragma once
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace kv::test {

// The number of pixels of the image that differ from the stored PNG by more than the fuzz
// in any channel; -1 with the reason in *error when the comparison could not be made (a
// missing file, pictures of different sizes, no compare).
inline double PixelsDifferingFrom(const QImage& image, const std::filesystem::path& stored, std::string* error) {
  TempDir dir("kv_golden");
  const std::filesystem::path actual = dir.path() / "actual.png", metric = dir.path() / "metric.txt",
                              diff = dir.path() / "diff.png";
  if (!image.save(QString::fromStdString(actual.string()), "PNG")) {
    *error = "the picture could not be written to " + actual.string();
    return -1;
  }
  if (!std::filesystem::exists(stored)) {
    *error = stored.string() + " is missing; run with KV_UPDATE_GOLDEN=1 to write it";
    return -1;
  }
  // AE: the absolute error count; the exit code is 0 for alike, 1 for different, 2 for failure.
  const int rc = RunProgram({"compare", "-metric", "AE", "-fuzz", "4%", stored.string(), actual.string(), diff.string()},
                            {}, metric);
  if (rc < 0 || rc > 1) {
    *error = "compare failed: " + ReadFile(metric);
    return -1;
  }
  return std::strtod(ReadFile(metric).c_str(), nullptr);
}

// Expects the image to match the golden file, at most `allowed` pixels differing (a
// negative value: one in a thousand); with KV_UPDATE_GOLDEN=1 writes the image as the
// golden file instead and skips the test.
inline void ExpectMatchesGolden(const QImage& image, const std::filesystem::path& golden, double allowed = -1) {
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update != nullptr && *update != '\0' && *update != '0') {
    std::filesystem::create_directories(golden.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(golden.string()), "PNG")) << golden;
    GTEST_SKIP() << "wrote " << golden;
  }
  std::string error;
  const double differing = PixelsDifferingFrom(image, golden, &error);
  ASSERT_GE(differing, 0) << error;
  if (allowed < 0) allowed = image.width() * image.height() / 1000.0;
  EXPECT_LE(differing, allowed) << "pixels differing from " << golden;
}

}  // namespace kv::test
