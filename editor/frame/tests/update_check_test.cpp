// The update check's pure rules: reading the manifest, the version rule, the host's
// addresses, the change text, and the download's status line.
#include <gtest/gtest.h>

#include "common/gbk.h"
#include "editor/frame/update_check.h"

namespace kv {
namespace {

// Reads a full manifest with both sections, then manifests that lack one thing each. The return
// value says whether the manifest is usable, and the fields are filled in either way.
TEST(UpdateManifest, ReadsTheKeysAndTellsWhetherItOffersAnything) {
  const std::string full =
      "[update]\r\nurl=127.0.0.1:8080\r\ndir=QVHMI\r\nver=3.1.1501.100\r\nver2=V3.1 正式版\r\nfile=setup.run\r\n"
      "message=news.txt\r\ntitle=新版本\r\ntype=2abc\r\nsha256=00ff\r\n[download]\r\nshare=http://a.test/s\r\n"
      "sample=http://a.test/x\r\n";
  UpdateInfo info;
  ASSERT_EQ(ReadUpdateManifest(full, &info), 1);
  EXPECT_EQ(info.url, "127.0.0.1:8080");
  EXPECT_EQ(info.dir, "QVHMI");
  EXPECT_EQ(info.ver, "3.1.1501.100");
  EXPECT_EQ(info.ver2, "V3.1 正式版");
  EXPECT_EQ(info.file, "setup.run");
  EXPECT_EQ(info.message, "news.txt");
  EXPECT_EQ(info.title, "新版本");
  EXPECT_EQ(info.type, 2);  // read as far as its first non-digit
  EXPECT_EQ(info.sha256, "00ff");
  EXPECT_EQ(info.share, "http://a.test/s");
  EXPECT_EQ(info.sample, "http://a.test/x");

  struct Case {
    const char* name;
    std::string text;
    int read;
    int type;
  };
  // url, ver and type must all be present in [update] for a 1. The type's value does not matter to
  // that: "x" and "-1" read as 0 and the manifest still counts as read. Without a url the result
  // is 0, yet type is still filled with 1.
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"not INI", "<html><body>404</body></html>", 0, 0},
      {"no url", "[update]\nver=3.2\ntype=1\n", 0, 1},
      {"no ver", "[update]\nurl=h\ntype=1\n", 0, 1},
      {"no type", "[update]\nurl=h\nver=3.2\n", 0, 0},
      {"type without digits", "[update]\nurl=h\nver=3.2\ntype=x\n", 1, 0},
      {"negative type", "[update]\nurl=h\nver=3.2\ntype=-1\n", 1, 0},
      {"keys of another section", "[other]\nurl=h\nver=3.2\ntype=1\n", 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so no field can be left over from the one before.
    UpdateInfo got;
    EXPECT_EQ(ReadUpdateManifest(c.text, &got), c.read) << c.name;
    EXPECT_EQ(got.type, c.type) << c.name;
  }
  // A missing dir reads empty: the built-in folder is replaced too.
  UpdateInfo none;
  ReadUpdateManifest("[update]\nurl=h\n", &none);
  EXPECT_EQ(none.dir, "");
}

TEST(UpdateManifest, ValuesAreCutTo254BytesAndGbkIsDecoded) {
  UpdateInfo info;
  ReadUpdateManifest("[update]\nurl=h\nver=3\ntype=1\ntitle=" + std::string(300, 't') + "\n", &info);
  EXPECT_EQ(info.title, std::string(254, 't'));
  // A title of three-byte characters is cut before the character that would not fit.
  std::string wide;
  // 100 characters of 3 bytes are 300 bytes. 84 of them take 252, and an 85th would need 255, one
  // over the limit of 254.
  for (int i = 0; i < 100; ++i) wide += "新";
  // With no url, ver or type this manifest offers nothing, but its title is read all the same, so
  // the return value is not looked at.
  ReadUpdateManifest("[update]\ntitle=" + wide + "\n", &info);
  EXPECT_EQ(info.title.size(), 252u);
  // The value goes in as GBK bytes and must come out as UTF-8.
  ReadUpdateManifest("[update]\nver2=" + gbk::FromUtf8("正式版") + "\n", &info);
  EXPECT_EQ(info.ver2, "正式版");
}

TEST(UpdateVersion, ComparesNumberByNumber) {
  struct Case {
    const char* offered;
    const char* local;
    int newer;
  };
  const Case cases[] = {
      {"3.1.1501.100", "3.1.1500.618", 1},
      {"3.2.1.1", "3.1.1500.618", 1},  // joined digits would make it older
      {"3.1.1500.618", "3.1.1500.618", 0},
      {"3.1.1500.617", "3.1.1500.618", 0},
      {"3.1", "3.1.0.0", 0},
      {"3.1.0.1", "3.1", 1},
      {"", "3.1", 0},
      {"v3.2", "3.1", 0},
      {"3..2", "3.1", 0},
      {"3.2.", "3.1", 0},
      {"3.2 ", "3.1", 0},
      {"1234567890123456789012345", "3.1", 0},
      {"9999999999999999999", "3.1", 1},
      {"3.2", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.offered, c.local), c.newer) << c.offered << " / " << c.local;

  UpdateInfo info;
  info.ver = "9.9";
  info.localVersion = "3.1.1500.618";
  // The numbers alone would say newer, 9 against 3. Only the type changes between the two checks.
  EXPECT_EQ(CompareManifestVersion(info), 0) << "type 0 never offers";
  info.type = 1;
  EXPECT_EQ(CompareManifestVersion(info), 1);
}

TEST(UpdateAddresses, HostFolderAndNameEncoded) {
  struct Case {
    const char* name;
    const char* url;
    const char* dir;
    const char* file;
    // nullopt stands for a refused address, as opposed to one that is merely built differently.
    std::optional<std::string> address;
  };
  const Case cases[] = {
      {"host and port", "127.0.0.1:8080", "QVHMI", "setup 3.1.run", "http://127.0.0.1:8080/QVHMI/setup%203.1.run"},
      {"an https address", "https://h.test/", "QVHMI", "f.run", "https://h.test/QVHMI/f.run"},
      {"no folder", "h.test", "", "f.run", "http://h.test/f.run"},
      {"a folder with a slash", "h.test", "a/b", "f", std::nullopt},
      {"UTF-8 name", "h.test", "d", "更新.txt", "http://h.test/d/%E6%9B%B4%E6%96%B0.txt"},
      {"name with ..", "h.test", "d", "../x", std::nullopt},
      {"name with /", "h.test", "d", "a/b", std::nullopt},
      {"name with \\", "h.test", "d", "a\\b", std::nullopt},
      {"name ..", "h.test", "d", "..", std::nullopt},
      {"empty name", "h.test", "d", "", std::nullopt},
      {"control character", "h.test", "d", "a\x01", std::nullopt},
      {"folder ..", "h.test", "..", "f", std::nullopt},
      {"url with a blank", "h.test/a b", "d", "f", std::nullopt},
      {"url with a control character", "h.test\x7f", "d", "f", std::nullopt},
      {"another scheme", "ftp://h.test", "d", "f", std::nullopt},
      {"file scheme", "file:///etc", "d", "f", std::nullopt},
      {"no host", "", "d", "f", std::nullopt},
  };
  for (const Case& c : cases) {
    UpdateInfo info;
    info.url = c.url;
    info.dir = c.dir;
    info.file = c.file;
    EXPECT_EQ(BuildInstallerUrl(info), c.address) << c.name;
  }
}

TEST(UpdateChangeText, LinesWithoutBreaksUtf8ElseGbk) {
  // The empty line between b and c is kept, and c counts although no break follows it.
  EXPECT_EQ(ChangeTextLines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(ChangeTextLines(""), std::vector<std::string>{});
  // A break at the very end closes the line and does not add an empty one.
  EXPECT_EQ(ChangeTextLines("修正\n"), std::vector<std::string>{"修正"});
  // The same kind of text in GBK, with nothing to announce the encoding: it is recognised from the
  // bytes.
  EXPECT_EQ(ChangeTextLines(gbk::FromUtf8("修正\r\n新增")), (std::vector<std::string>{"修正", "新增"}));
}

TEST(UpdateDownload, StatusLineAndBar) {
  // Below 1024 the speed is cut to whole kilobytes, so 1023.9 shows as 1023. From 1024 on it is
  // divided by 1024 and given two decimals: 3584 / 1024 = 3.50.
  EXPECT_EQ(DownloadStatusText(50, 0, 1023.9), "[50%] 1023 KB/S");
  EXPECT_EQ(DownloadStatusText(50, 0, 1024), "[50%] 1.00 MB/S");
  EXPECT_EQ(DownloadStatusText(100, 0, 3584), "[100%] 3.50 MB/S");
  // A percentage of -1 means the length is unknown, and the second argument takes its place in the
  // brackets.
  EXPECT_EQ(DownloadStatusText(-1, 300, 10), "[300 KB] 10 KB/S");

  struct Step {
    uint64_t received;
    int64_t announced;
    int64_t at;
    int position;
    std::optional<std::string> status;
  };
  // The bar follows every update, but a status comes only once 800 ms have passed since the last
  // one. At 799 there is none, and at 800 there are 50 KB / 0.8 s = 62.5, cut to 62. At 1500 only
  // 700 ms have gone by, so the next status falls at 1600. The first step, 512 of 102400 bytes, is
  // half a percent and shows as 0.
  const Step steps[] = {
      {512, 102400, 0, 0, std::nullopt},
      {51200, 102400, 799, 50, std::nullopt},
      {51200, 102400, 800, 50, "[50%] 62 KB/S"},  // 50 KB in 0.8 s
      {102400, 102400, 1500, 100, std::nullopt},
      {102400, 102400, 1600, 100, "[100%] 62 KB/S"},
  };
  // One meter serves all the steps, since each result depends on when the last status was given.
  // The clock is passed in, so no real time is needed.
  DownloadMeter meter(0);
  for (const Step& s : steps) {
    const DownloadMeter::Step got = meter.Update(s.received, s.announced, s.at);
    EXPECT_EQ(got.position, s.position) << s.at;
    EXPECT_EQ(got.status, s.status) << s.at;
  }
  // No length, or a length of 0: the bar is busy and the kilobytes stand in the brackets.
  DownloadMeter unknown(0);
  EXPECT_EQ(unknown.Update(4096, -1, 1000).position, -1);
  // 8192 bytes are 8 KB, and over 2 s that makes 4 KB/S. The announced 0 must not be used as a
  // divisor, so it is treated like an unknown length.
  EXPECT_EQ(unknown.Update(8192, 0, 2000).status, "[8 KB] 4 KB/S");
}

}  // namespace
}  // namespace kv
