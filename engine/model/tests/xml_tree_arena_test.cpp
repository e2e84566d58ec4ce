// The storage of an XML tree: nodes, their lists and their names live with the top. Trees
// beyond one block of nodes, lists that grow after other nodes were added, names that
// differ only in case, and a top that is cleared and used again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace vx {
namespace {

std::u16string Number(int i) {
    std::string digits = std::to_string(i);
    return std::u16string(digits.begin(), digits.end());
}

TEST(XmlTreeArenaTest, NodesListsAndNamesStayPutAsTheTreeGrows) {
    VxXmlNode root(u"vx");
    std::vector<const VxXmlNode*> sheets;
    // The lists of every sheet grow in turns, so that no list's room is the last taken.
    for (int s = 0; s < 3; ++s) sheets.push_back(root.AddChild(u"sheet"));
    for (int u = 0; u < 1500; ++u) {
        for (int s = 0; s < 3; ++s) {
            VxXmlNode* unit = const_cast<VxXmlNode*>(sheets[s])->AddChild(u % 2 ? u"Rect" : u"rect");
            unit->AddStringAttr(u"name", u"unit" + Number(u));
            unit->AddStringAttr(u"backcolor", u"$C0FF");
        }
    }
    ASSERT_EQ(root.ChildCount(), 3);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(root.Child(s), sheets[s]);
        ASSERT_EQ(sheets[s]->ChildCount(), 1500);
        for (int u : {0, 1, 1023, 1024, 1499}) {
            const VxXmlNode* unit = sheets[s]->Child(u);
            EXPECT_EQ(unit->Parent(), sheets[s]);
            EXPECT_EQ(unit->Name(), u % 2 ? u"Rect" : u"rect") << "names keep their case";
            ASSERT_EQ(unit->AttributeCount(), 2);
            EXPECT_EQ(*unit->Attribute(0)->Text(), u"unit" + Number(u));
            EXPECT_EQ(unit->Attribute(1)->Name(), u"backcolor");
        }
    }

    // Parsing the written text into a top that held a tree before gives the same text.
    VxStringBuffer written;
    root.Write(written);
    VxXmlNode top(u"old");
    top.AddChild(u"stale")->AddStringAttr(u"x", u"1");
    ASSERT_EQ(top.Parse(written.Text()), 0);
    EXPECT_EQ(top.Name(), u"") << "the top stays unnamed";
    ASSERT_EQ(top.ChildCount(), 1);
    VxStringBuffer again;
    top.Child(0)->Write(again);
    EXPECT_EQ(again.Text(), written.Text());

    top.Clear();
    EXPECT_EQ(top.ChildCount(), 0);
    EXPECT_EQ(top.AddChild(u"fresh")->Name(), u"fresh");
}

}  // namespace
}  // namespace vx
