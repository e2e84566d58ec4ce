// The update check and the installer download against a scripted server on 127.0.0.1:
// what a good host gives, and each bad answer, none of which offers an update, keeps a
// partial installer or takes long.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/sha256.h"
#include "editor/frame/update_check.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using Reply = test::ScriptedHttpServer::Reply;

// Builds a manifest whose url leads back to the scripted server, so the change text is fetched
// from there too. Since rest is appended inside the [update] section, a test passes ver and type
// without a section line.
std::string Manifest(const test::ScriptedHttpServer& server, const std::string& rest) {
  return "[update]\r\nurl=" + server.Base() + "\r\ndir=QVHMI\r\nver2=V3.2\r\nmessage=news.txt\r\n" + rest;
}

// Runs the real check against a scripted server. The result reaches a test in three ways: the
// return code, the failure words, and the shared record read through CurrentUpdates().
class UpdateCheck : public ::testing::Test {
 protected:
  // The record outlives the test object, so it is reset here. Otherwise change text kept from one
  // test would show up in the next.
  ~UpdateCheck() override {
    ChangeUpdates([](UpdateInfo& info) { info = UpdateInfo{}; });
  }
  // The failure words are wanted by some tests only, so they are collected locally and handed out
  // when a pointer is given.
  int Check(std::string* failure = nullptr, UpdateCheckLimits limits = {}) {
    std::string words;
    const int result = RunUpdateCheck(server_.Base(), nullptr, &words, limits);
    if (failure) *failure = words;
    return result;
  }
  test::ScriptedHttpServer server_;
};

TEST_F(UpdateCheck, ANewerVersionWithItsChangeText) {
  server_.Set("/QVHMIV3.3/config.txt", {.body = Manifest(server_, "ver=3.2.0.1\r\ntype=1\r\n")});
  server_.Set("/QVHMI/news.txt", {.body = "修正了一个问题\r\n新增功能\r\n"});
  EXPECT_EQ(Check(), kUpdateNewer);
  const UpdateInfo info = CurrentUpdates();
  EXPECT_EQ(info.messageLines, (std::vector<std::string>{"修正了一个问题", "新增功能"}));
  EXPECT_EQ(info.localVersion, "3.1.1500.618");
  // The words shown to the user carry ver2, "V3.2", while the comparison used ver.
  EXPECT_EQ(info.outcome, "发现新版本：V3.2");
  // The manifest comes first from a fixed folder. The change text then comes from the folder that
  // the manifest's dir names.
  EXPECT_EQ(server_.Requests(), (std::vector<std::string>{"/QVHMIV3.3/config.txt", "/QVHMI/news.txt"}));
}

TEST_F(UpdateCheck, BadAnswersOfferNothing) {
  // The change text is available throughout, so no case can fail for want of it.
  server_.Set("/QVHMI/news.txt", {.body = "new\n"});
  struct Case {
    const char* name;
    Reply manifest;
    int result;
    const char* words;
  };
  // The failures run from the transfer (status, size, a body of 4000 bytes cut after 100) to the
  // content and the redirect target. The last three manifests are valid but offer nothing: type 0,
  // a number too long to read, and 3.1.1, whose third number 1 is below 1500.
  const Case cases[] = {
      {"404", {.status = 404}, kUpdateFailed, "检查新版失败：服务器没有这个文件！"},
      {"10 MB", {.body = std::string(size_t(10) << 20, 'x')}, kUpdateFailed, "检查新版失败：文件过大！"},
      {"cut short", {.body = std::string(4000, '['), .cutAfter = 100}, kUpdateFailed, "检查新版失败：文件不完整！"},
      {"empty", {.body = ""}, kUpdateFailed, "检查新版失败：更新信息无效！"},
      {"not INI", {.body = "<html>gone</html>"}, kUpdateFailed, "检查新版失败：更新信息无效！"},
      {"redirect to another scheme", {.status = 302, .location = "file:///etc/passwd"}, kUpdateFailed,
       "检查新版失败：地址无效！"},
      {"type 0", {.body = Manifest(server_, "ver=9.0\r\ntype=0\r\n")}, kUpdateNewest, ""},
      {"ver of 25 digits", {.body = Manifest(server_, "ver=1234567890123456789012345\r\ntype=1\r\n")}, kUpdateNewest, ""},
      {"older", {.body = Manifest(server_, "ver=3.1.1\r\ntype=1\r\n")}, kUpdateNewest, ""},
  };
  for (const Case& c : cases) {
    server_.Set("/QVHMIV3.3/config.txt", c.manifest);
    std::string words;
    EXPECT_EQ(Check(&words), c.result) << c.name;
    EXPECT_EQ(words, c.words) << c.name;
    // An up-to-date result leaves the failure words empty and still records a sentence of its own.
    // A failure records the same words it returns.
    EXPECT_EQ(CurrentUpdates().outcome, c.result == kUpdateNewest ? "当前已经最新版本！" : c.words) << c.name;
  }
}

TEST_F(UpdateCheck, TypeZeroAsksForNoChangeText) {
  server_.Set("/QVHMIV3.3/config.txt", {.body = Manifest(server_, "ver=9.0\r\ntype=0\r\n")});
  EXPECT_EQ(Check(), kUpdateNewest);
  // Version 9.0 would be newer, but type 0 settles the matter, so the manifest is the only
  // request.
  EXPECT_EQ(server_.Requests(), std::vector<std::string>{"/QVHMIV3.3/config.txt"});
}

TEST_F(UpdateCheck, AChangeTextThatCannotBeHadKeepsTheLastOne) {
  server_.Set("/QVHMIV3.3/config.txt", {.body = Manifest(server_, "ver=3.2\r\ntype=1\r\n")});
  server_.Set("/QVHMI/news.txt", {.body = "first\n"});
  ASSERT_EQ(Check(), kUpdateNewer);
  // Losing the change text does not undo the offer: the version has already been judged by the
  // manifest, and the lines of the earlier check stay.
  server_.Set("/QVHMI/news.txt", {.status = 404});
  EXPECT_EQ(Check(), kUpdateNewer);
  EXPECT_EQ(CurrentUpdates().messageLines, std::vector<std::string>{"first"});
  // A message name with a separator is never fetched.
  server_.Set("/QVHMIV3.3/config.txt",
              {.body = "[update]\nurl=" + server_.Base() + "\ndir=QVHMI\nmessage=../secret\nver=3.2\ntype=1\n"});
  // The server keeps the requests of all the checks so far, so the count is taken first. The next
  // check may add one, for the manifest.
  const size_t asked = server_.Requests().size();
  EXPECT_EQ(Check(), kUpdateNewer);
  EXPECT_EQ(server_.Requests().size(), asked + 1);
  EXPECT_EQ(CurrentUpdates().messageLines, std::vector<std::string>{"first"});
}

TEST_F(UpdateCheck, AHostThatNeverAnswersTimesOutAndNoAddressContactsNothing) {
  server_.Set("/QVHMIV3.3/config.txt", {.hang = true});
  std::string words;
  UpdateCheckLimits limits;
  // The server holds the request open, so the one-second limit is what ends the check. The five
  // seconds allowed below leave room for a slow machine.
  limits.totalSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Check(&words, limits), kUpdateFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(words, "检查新版失败：服务器没有应答！");

  // A missing address and an unsupported scheme both fail, but with different words, so the user
  // can tell an unset address from a bad one.
  EXPECT_EQ(RunUpdateCheck("", nullptr, &words), kUpdateFailed);
  EXPECT_EQ(words, "没有设置更新地址，未检查新版！");
  EXPECT_EQ(RunUpdateCheck("ftp://127.0.0.1", nullptr, &words), kUpdateFailed);
  EXPECT_EQ(words, "检查新版失败：地址无效！");
}

// Describes a good installer in info_ and lets each test spoil one side, either the server's reply
// or the description. The progress callback keeps the last figures it was given.
class InstallerDownloadTest : public ::testing::Test {
 protected:
  InstallerDownloadTest() {
    info_.url = server_.Base();
    info_.dir = "QVHMI";
    info_.file = "setup.run";
    // The members are initialised before this body runs, so installer_ is complete here. The
    // checksum covers all 300010 bytes: 300000 of filler and 10 of script line.
    info_.sha256 = Sha256::ToHex(Sha256::Of(installer_.data(), installer_.size()));
  }
  InstallerDownload Download(const std::atomic<bool>* cancel = nullptr) {
    // DownloadInstaller takes the flag by reference, so a test without one needs a flag that
    // outlives the call and stays false.
    static const std::atomic<bool> never{false};
    return DownloadInstaller(info_, folder_.path().string(), cancel ? *cancel : never,
                             [this](uint64_t received, int64_t announced) {
                               lastReceived_ = received;
                               lastAnnounced_ = announced;
                             });
  }
  fs::path Saved() const { return folder_.path() / "setup.run"; }

  test::ScriptedHttpServer server_;
  test::TempDir folder_{"kv_update_downloads"};
  std::string installer_ = std::string(300000, 'i') + "#!/bin/sh\n";
  UpdateInfo info_;
  uint64_t lastReceived_ = 0;
  int64_t lastAnnounced_ = 0;
};

TEST_F(InstallerDownloadTest, AWholeInstallerWithItsChecksumIsSaved) {
  server_.Set("/QVHMI/setup.run", {.body = installer_});
  const InstallerDownload got = Download();
  ASSERT_EQ(got.result, InstallerDownload::Result::kDone) << got.detail;
  EXPECT_EQ(got.path, Saved().string());
  EXPECT_EQ(test::ReadFile(Saved()), installer_);
  EXPECT_EQ(lastReceived_, installer_.size());
  EXPECT_EQ(lastAnnounced_, int64_t(installer_.size()));
  // No length: the close ends it, and the checksum still decides.
  server_.Set("/QVHMI/setup.run", {.body = installer_, .announced = -1});
  // The file of the first download is still in the folder, so this also shows that an existing
  // file does not stop a new one from being saved.
  EXPECT_EQ(Download().result, InstallerDownload::Result::kDone);
  // -1 tells the callback that the length is unknown. It is passed on and not replaced by the
  // bytes received.
  EXPECT_EQ(lastAnnounced_, -1);
}

TEST_F(InstallerDownloadTest, NothingIsKeptOfABadDownload) {
  struct Case {
    const char* name;
    Reply reply;
    InstallerDownload::Result result;
  };
  // kFailed means the transfer did not complete, kMismatch that what arrived does not fit the
  // checksum. A reply announced as 1000 bytes ends as a mismatch, although the body holds the
  // right installer.
  const Case cases[] = {
      {"other bytes", {.body = installer_ + "x"}, InstallerDownload::Result::kMismatch},
      {"cut short", {.body = installer_, .cutAfter = 1000}, InstallerDownload::Result::kFailed},
      {"longer than announced", {.body = installer_, .announced = 1000}, InstallerDownload::Result::kMismatch},
      {"404", {.status = 404}, InstallerDownload::Result::kFailed},
      {"redirect to ftp", {.status = 302, .location = "ftp://127.0.0.1/setup.run"}, InstallerDownload::Result::kFailed},
  };
  for (const Case& c : cases) {
    server_.Set("/QVHMI/setup.run", c.reply);
    EXPECT_EQ(Download().result, c.result) << c.name;
    EXPECT_FALSE(fs::exists(Saved())) << c.name;
    // A default-made iterator is the end, so equality means the folder is empty. This catches a
    // temporary file under whatever name it has.
    EXPECT_EQ(fs::directory_iterator(folder_.path()), fs::directory_iterator()) << c.name << ": no temporary left";
  }
  // A file of that name from before stays as it was.
  test::WriteFile(Saved(), "old");
  server_.Set("/QVHMI/setup.run", {.body = installer_, .cutAfter = 1000});
  EXPECT_EQ(Download().result, InstallerDownload::Result::kFailed);
  EXPECT_EQ(test::ReadFile(Saved()), "old");
}

TEST_F(InstallerDownloadTest, NoChecksumOrABadNameFetchesNothing) {
  server_.Set("/QVHMI/setup.run", {.body = installer_});
  // The pairs are copied before the loop starts, so the last two still hold the good checksum
  // although the earlier rounds overwrite info_.sha256. Those two therefore fail on the name
  // alone.
  for (const auto& [sha, file] : {std::pair<std::string, std::string>{"", "setup.run"}, {"12ab", "setup.run"},
                                  {info_.sha256, "../setup.run"}, {info_.sha256, "a/setup.run"}}) {
    info_.sha256 = sha;
    info_.file = file;
    EXPECT_EQ(Download().result, InstallerDownload::Result::kFailed) << sha << " " << file;
  }
  // The server has the file ready, so an empty list shows that the refusals came before any
  // request.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(InstallerDownloadTest, CancelStopsAfterThePieceInHand) {
  // The pause spreads the body over time, so the flag raised in the first progress report is seen
  // while pieces are still to come.
  server_.Set("/QVHMI/setup.run", {.body = installer_, .pauseMs = 20});
  std::atomic<bool> cancel{false};
  const InstallerDownload got = DownloadInstaller(info_, folder_.path().string(), cancel, [&](uint64_t, int64_t) {
    cancel = true;
  });
  EXPECT_EQ(got.result, InstallerDownload::Result::kCancelled);
  EXPECT_FALSE(fs::exists(Saved()));
}

}  // namespace
}  // namespace kv
