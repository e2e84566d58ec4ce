// Saved documents are well-formed XML for a strict outside parser (xmllint), script texts
// included: those that would end or break a comment are written escaped instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/document/tests/document_io_support.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_element.h"

namespace vx {
namespace {

TEST(DocumentXmllintPeer, SavedDocumentsAreWellFormed) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("vx_xmllint_" + std::to_string(::getpid()) + ".tbl");
    const std::u16string bodies[] = {u"s = '-->'", u"x = x -- 1", u"s = ']]> <![CDATA[ <b> &amp;'",
                                     u"s = '</programe>'", u"s = '<!-- -->'"};
    for (const std::u16string& body : bodies) {
        SCOPED_TRACE(testing::Narrow(body));
        VxDocument doc(true);
        testing::BuildSampleDocument(doc);
        ASSERT_EQ(doc.GetSheet(1)->SetProgram(u"published function Go()\r\n" + body + u"\r\nend function\r\n", false), 0);
        std::u16string name;
        for (char c : file.string()) name += static_cast<char16_t>(c);
        ASSERT_TRUE(VxSaveDocumentFile(doc, name));
        EXPECT_EQ(testing::RunProgram({"xmllint", "--noout", file.string()}), 0);
    }
    fs::remove(file);
}

}  // namespace
}  // namespace vx
