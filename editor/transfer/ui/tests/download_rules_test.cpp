// The download dialog's rules without widgets: the upload password, the log line, the
// format counter's caption.
#include <gtest/gtest.h>

#include "transfer/ui/download_dialog.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

// Compares the text that three plain functions return with the exact expected string. No dialog
// and no shared state takes part, so the tests can run in any order. An accepted password yields
// an empty refusal, and a text that breaks both the character and the length rule gets the
// character message.
TEST(UploadPassword, RulesInTheirOrder) {
  const std::string empty = "密码不能为空!";
  const std::string character = "密码只能由数字，字符和下划线组成!";
  const std::string length = "密码长度必须小于10!";
  struct Case {
    const char* name;
    const char* text;
    std::string refusal;
  } cases[] = {
      {"ten letters, digits and underscores", "Ab_3456789", ""},
      {"one character", "_", ""},
      {"eleven allowed characters", "Ab_34567890", length},
      {"a hyphen in a short text", "ab-c", character},
      {"a blank in twelve characters: the character rule comes first", "abcdef ghijk", character},
      {"a Chinese character", "密码1", character},
      {"empty", "", empty},
  };
  for (const Case& c : cases) EXPECT_EQ(UploadPasswordRefusal(c.text), c.refusal) << c.name;
}

// Padding counts a Chinese character as two bytes, not as its three in UTF-8: the five characters
// of "连接成功！" take 10 and get 26 blanks, just like the ten of "CRC error.". A longer text is kept
// whole, not cut.
TEST(DownloadLog, TimeTwoBlanksAndTheTextPaddedTo36Bytes) {
  struct Case {
    const char* name;
    const char* text;
    std::string line;
  } cases[] = {
      {"short ASCII", "CRC error.", "14:05:09  CRC error." + std::string(26, ' ')},
      {"Chinese counts two bytes a character", "连接成功！", "14:05:09  连接成功！" + std::string(26, ' ')},
      {"longer than 36: no padding", "0123456789012345678901234567890123456789",
       "14:05:09  0123456789012345678901234567890123456789"},
      {"empty", "", "14:05:09  " + std::string(36, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadLogLine(test::FixedTime(), c.text), c.line) << c.name;
  // Single-digit hour and second show the zero fill; 36 bytes is the exact length at which padding
  // stops.
  std::tm early = test::FixedTime();
  early.tm_hour = 7;
  early.tm_min = 0;
  early.tm_sec = 3;
  EXPECT_EQ(DownloadLogLine(early, std::string(36, 'x')), "07:00:03  " + std::string(36, 'x'));
}

TEST(FormatCounter, CaptionCountsFromOne) {
  EXPECT_EQ(FormatCounterCaption(1), "正在格式化(1)");
  EXPECT_EQ(FormatCounterCaption(12), "正在格式化(12)");
}

}  // namespace
}  // namespace kv::transfer
