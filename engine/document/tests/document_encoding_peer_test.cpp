// Document text in the ANSI code page: a file converted to GBK by iconv loads with its
// Chinese caption, unit text and script intact, and the same text as UTF-8 and UTF-16 agrees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document_io.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The text converted by iconv; empty on failure.
std::string Convert(const std::string& utf8, const char* to) {
    fs::path dir = fs::temp_directory_path() / ("vx_doc_enc_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "in.txt").string(), out = (dir / "out.txt").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before iconv opens it.
    std::ofstream(in, std::ios::binary) << utf8;
    int rc = testing::RunProgram({"iconv", "-f", "UTF-8", "-t", to, in}, out);
    std::ifstream result(out, std::ios::binary);
    std::stringstream ss;
    // The result is read into memory before the folder is removed.
    ss << result.rdbuf();
    fs::remove_all(dir);
    return rc == 0 ? ss.str() : std::string();
}

TEST(DocumentEncodingPeer, GbkUtf8AndUtf16FilesLoadAlike) {
    // The non-ASCII text is spelled as UTF-8 bytes, so iconv gets the same input whatever encoding
    // the compiler assumes. The script has "-->" inside a string, which must not be taken for the
    // end of the comment that holds it.
    const std::string body = "<vx caption=\"\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE9\xA2\x98\" unit=\"\xE6\xAF\xAB\xE7\xB1\xB3\">"
                             "<sheet name=\"s\"><programe><!--\r\npublic function f()\r\n"
                             "s = '\xE6\xB3\xB5 --> ok'\r\nend function\r\n--></programe></sheet></vx>";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The XML declaration is converted along with the body. The first file names no encoding, so
    // its bytes must be taken as the ANSI code page. For UTF-16LE iconv writes no byte order mark,
    // so that file has to be recognised without one.
    const Case cases[] = {
        {"GBK, no encoding named", Convert("<?xml version=\"1.0\"?>\r\n" + body, "CP936")},
        {"GBK, encoding gbk", Convert("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n" + body, "CP936")},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body},
        {"UTF-16LE", Convert("<?xml version=\"1.0\" encoding=\"unicode\"?>\r\n" + body, "UTF-16LE")},
    };
    for (const Case& c : cases) {
        // An empty string is how Convert signals failure, for example when iconv is not installed;
        // stopping here keeps that apart from a loading error.
        ASSERT_FALSE(c.bytes.empty()) << c.name << ": iconv failed";
        VxDocument doc(true);
        ASSERT_EQ(VxReadDocumentBytes(doc, c.bytes), 0) << c.name;
        EXPECT_EQ(doc.Caption(), u"中文标题") << c.name;
        EXPECT_EQ(doc.UnitProperty(), u"毫米") << c.name;
        ASSERT_EQ(doc.GetSheetCount(), 1) << c.name;
        // The line break right after the comment opens is not part of the script, while the one
        // before it closes is kept.
        EXPECT_EQ(doc.GetSheet(0)->GetProgram(false), u"public function f()\r\ns = '泵 --> ok'\r\nend function\r\n")
            << c.name << ": the script text in the file's encoding";
    }
}

}  // namespace
}  // namespace vx
