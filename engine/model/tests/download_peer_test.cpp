// Downloads against a real local HTTP server (python3 http.server): off by default, the
// body byte for byte when allowed, error statuses, the size cap and a server that never
// answers.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/model/vx_download.h"
#include "tests/support/local_http_server.h"

namespace vx {
namespace {

// Download settings are set through a free function and outlive any one test, so the fixture puts
// the defaults back both after its own wait for the server and in TearDown. Each test therefore
// starts with a running server, one known file and downloads switched off.
class DownloadPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run side by side out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("vx_download_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // 30 bytes of markup with CRLF line ends, 10000 letters, a NUL and "end" make 10034 bytes.
        // Newline translation or treating the body as a C string would change it and break the
        // comparison.
        body_ = std::string("<?xml version=\"1.0\"?>\r\n<vx/>\r\n") + std::string(10000, 'x') + std::string(1, '\0') + "end";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server starts.
        std::ofstream(dir_ / "doc.tbl", std::ios::binary) << body_;
        server_ = std::make_unique<kv::test::LocalHttpServer>(dir_);
        // Wait until the server answers.
        VxDownloadSettings settings;
        settings.allowHttp = true;
        settings.timeoutSeconds = 2;
        SetVxDownloadSettings(settings);
        // The sleeps alone allow about ten seconds for the start; an attempt that hangs adds its
        // own timeout.
        for (int i = 0; i < 100 && !DownloadUrl(server_->Url("/doc.tbl")); ++i) usleep(100000);
        SetVxDownloadSettings(VxDownloadSettings());
    }
    void TearDown() override {
        SetVxDownloadSettings(VxDownloadSettings());
        // The server goes first because it serves from the directory removed next.
        server_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::string body_;
    std::unique_ptr<kv::test::LocalHttpServer> server_;
};

TEST_F(DownloadPeerTest, FetchesOnlyWhenAllowed) {
    EXPECT_EQ(DownloadUrl(server_->Url("/doc.tbl")), std::nullopt) << "off by default";

    VxDownloadSettings settings;
    settings.allowHttp = true;
    settings.timeoutSeconds = 5;
    SetVxDownloadSettings(settings);
    EXPECT_EQ(DownloadUrl(server_->Url("/doc.tbl")), body_);
    EXPECT_EQ(DownloadUrl(server_->Url("/missing.tbl")), std::nullopt) << "error status";
    EXPECT_EQ(DownloadUrl(u"file:///etc/passwd"), std::nullopt) << "not an http name";
    EXPECT_EQ(DownloadUrl(u"HTTP://127.0.0.1:1/x"), std::nullopt) << "nothing listens";

    // The cap is below the 10034 bytes of the body and nothing else changes, so the URL that
    // worked above now fails on size alone.
    settings.maxBytes = 1000;
    SetVxDownloadSettings(settings);
    EXPECT_EQ(DownloadUrl(server_->Url("/doc.tbl")), std::nullopt) << "over the size cap";
}

TEST_F(DownloadPeerTest, ASilentServerTimesOut) {
    // A socket that listens but never answers: the connection is made, no reply follows.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname below reads back
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The system completes connections for a listening socket without accept, so the client gets
    // through and only its wait for a reply can run out.
    ASSERT_EQ(listen(s, 4), 0);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    VxDownloadSettings settings;
    settings.allowHttp = true;
    settings.timeoutSeconds = 1;
    SetVxDownloadSettings(settings);
    EXPECT_EQ(DownloadUrl(kv::test::LoopbackUrl(ntohs(a.sin_port), "/x")), std::nullopt);
    close(s);
}

}  // namespace
}  // namespace vx
