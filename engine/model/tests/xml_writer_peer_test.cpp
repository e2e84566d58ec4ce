// What the XML writer produces is well-formed XML for a real parser: xmllint checks the
// written documents, texts with every character that needs escaping included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

// UTF-8 of the writer's UTF-16 text, as a document file stores it.
std::string ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class XmlWriterPeerTest : public ::testing::Test {
protected:

    // Writes the tree as a document file and returns xmllint's exit code.
    int Lint(const VxXmlNode& root, const char* file) {
        VxStringBuffer buffer;
        root.WriteDocument(buffer, u"utf-8");
        std::filesystem::path path = dir_.path() / file;
        std::ofstream(path, std::ios::binary) << ToUtf8(buffer.Text());
        std::string command = "xmllint --noout '" + path.string() + "' 2>&1";
        return std::system(command.c_str());
    }

    kv::test::TempDir dir_{"vx_xml_peer"};
};

TEST_F(XmlWriterPeerTest, WrittenDocumentsAreWellFormed) {
    VxXmlNode root(u"vx");
    root.AddIntAttr(u"version", 723);
    root.AddDoubleAttr(u"width", 1e-7);
    root.AddDoubleAttr(u"height", 1e300);
    root.AddBoolAttr(u"grid", true);
    root.AddStringAttr(u"description", VxXmlEscape(u"<all> & \"quotes\" 'apos'\r\nsecond line\ttab"));
    VxXmlNode* sheet = root.AddChild(u"sheet");
    sheet->AddStringAttr(u"name", VxXmlEscape(u"主画面 \U0001F600"));
    sheet->AddChild(u"programe", u"<!--sub onload()\r\n  if a < b and c > d then x = \"&\"\r\nend sub-->");
    VxXmlNode* line = sheet->AddChild(u"line");
    line->AddChild(u"points", u"0,0,6\r\n10.5,20,2\r\n");
    sheet->AddChild(u"text", VxXmlEscape(u"a<b>&c"));
    root.AddChild(u"page");
    EXPECT_EQ(Lint(root, "document.tbl"), 0);

    // A parsed document written back stays well-formed.
    VxStringBuffer buffer;
    root.WriteDocument(buffer, u"utf-8");
    VxXmlNode top;
    ASSERT_EQ(top.Parse(buffer.Text()), 0);
    ASSERT_GT(top.ChildCount(), 0);
    ASSERT_GT(top.Child(0)->ChildCount(), 0);
    EXPECT_EQ(Lint(*top.Child(0)->Child(0), "reread.tbl"), 0);
}

TEST_F(XmlWriterPeerTest, NestedTreesAreWellFormed) {
    // xmllint itself refuses more than 256 levels without --huge.
    VxXmlNode root(u"vx");
    VxXmlNode* n = &root;
    for (int i = 0; i < 200; ++i) n = n->AddChild(u"element");
    n->AddStringAttr(u"name", u"leaf");
    EXPECT_EQ(Lint(root, "deep.tbl"), 0);
}

}  // namespace
}  // namespace vx
