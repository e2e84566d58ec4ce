// Documents named by "http://" against a real local server (python3 http.server): refused
// while fetching is off, loaded when the setting allows it, and then shown with their
// scripts kept but never run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_download.h"
#include "engine/model/vx_element.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"
#include "tests/support/local_http_server.h"

namespace vx {
namespace {

// Calling f sets the unit's Tag to 99, so the Tag tells whether the script really ran.
const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\"><sheet name=\"main\">"
    "<rect name=\"box\" bounds=\"0,0,10,10\"><programe><!--\r\n"
    "public function f()\r\nTag = 99\r\nend function\r\n-->\r\n</programe></rect></sheet></vx>";

using kv::test::LocalHttpServer;

// Serves one document from a directory named after the process id, so that test processes running
// at the same time don't share files. The download settings outlive a test, which is why they are
// put back to their defaults.
class DocumentHttpPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterScriptBuiltins(); }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("vx_doc_http_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // The temporary stream closes the file at the end of this statement, before the server is
        // started.
        std::ofstream(dir_ / "remote.tbl", std::ios::binary) << kDocument;
        server_ = std::make_unique<LocalHttpServer>(dir_);
        VxDownloadSettings on;
        on.allowHttp = true;
        on.timeoutSeconds = 2;
        SetVxDownloadSettings(on);
        // Waits until the server answers, trying up to 100 times with 0.1 s between tries.
        // Fetching has to be allowed for that; the next line restores the defaults, so each test
        // begins with fetching off.
        for (int i = 0; i < 100 && !DownloadUrl(server_->Url("/remote.tbl")); ++i) usleep(100000);
        SetVxDownloadSettings(VxDownloadSettings());
    }
    void TearDown() override {
        SetVxDownloadSettings(VxDownloadSettings());
        // The server goes before the directory it serves.
        server_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(DocumentHttpPeerTest, FetchedDocumentsLoadOnlyWhenAllowedAndRunNoScript) {
    VxDocument doc(true);
    doc.AddSheet(u"kept");
    EXPECT_EQ(VxLoadDocumentFile(doc, server_->Url("/remote.tbl"), false), kErrCannotOpenFile)
        << "fetching is off by default";
    ASSERT_EQ(doc.GetSheetCount(), 1);
    EXPECT_EQ(doc.GetSheet(0)->Name(), u"kept") << "a failed load leaves the document as it was";

    VxDownloadSettings on;
    on.allowHttp = true;
    on.timeoutSeconds = 5;
    SetVxDownloadSettings(on);
    ASSERT_EQ(VxLoadDocumentFile(doc, server_->Url("/remote.tbl"), false), 0);
    EXPECT_TRUE(doc.ScriptsBlocked());
    VxUnit* box = doc.GetSheet(0)->UnitByName(u"box");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->FindMember(u"f"), nullptr) << "the script is kept";
    int32_t tag = 0;
    // The member exists but can't be called. The 0 in tag is the unit's own Tag, as RunOnUnit
    // overwrites the variable before reading it.
    EXPECT_EQ(testing::RunOnUnit(doc, box, u"f()", tag), kErrSubNotFound);
    EXPECT_EQ(tag, 0);

    // The same bytes from a file of this machine run as usual.
    std::u16string local;
    // Widens byte by byte, which is right for a path in ASCII.
    for (char c : (dir_ / "remote.tbl").string()) local += static_cast<char16_t>(c);
    ASSERT_EQ(VxLoadDocumentFile(doc, local, false), 0);
    EXPECT_FALSE(doc.ScriptsBlocked());
    // Looked up again because the second load replaced the sheets, and the earlier pointer belongs
    // to the old ones.
    box = doc.GetSheet(0)->UnitByName(u"box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testing::RunOnUnit(doc, box, u"f()", tag), 0);
    EXPECT_EQ(tag, 99);
}

}  // namespace
}  // namespace vx
