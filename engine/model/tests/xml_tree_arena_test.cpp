// The storage of an XML tree: nodes, their lists, their names and their texts live with the
// top. Trees beyond one block of nodes, lists that grow after other nodes were added or in
// place, names that differ only in case, texts that outlive the string they were parsed
// from, a top that is cleared and used again, and subtrees dropped during a parse as they
// close.
#include <gtest/gtest.h>

#include <set>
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

TEST(XmlTreeArenaTest, ParsedTextsOutliveTheirSourceAndReadAlikeAsViewsAndStrings) {
    VxXmlNode fromView, fromOwned;
    {
        std::u16string source =
            u"<vx caption=\"a long caption of a panel\" empty=\"\">  text of vx  </vx>";
        ASSERT_EQ(fromView.Parse(source + std::u16string(1, u'\0') + u"<after/>"), 0);
        ASSERT_EQ(fromOwned.ParseOwned(source), 0);
        source.assign(source.size(), u'#');  // what the trees hold is not the caller's
    }
    for (VxXmlNode* top : {&fromView, &fromOwned}) {
        ASSERT_EQ(top->ChildCount(), 1) << "nothing behind a NUL is read";
        VxXmlNode& vx = *top->Child(0);
        vx.AddValuelessAttr(u"flag");
        struct Expect {
            const VxXmlNode* node;
            const char16_t* text;  // null: no text
        } const expects[] = {
            {&vx, u"text of vx"},
            {vx.Attribute(0), u"a long caption of a panel"},
            {vx.Attribute(1), u""},
            {vx.Attribute(2), nullptr},
        };
        ASSERT_EQ(vx.AttributeCount(), 3);
        for (const Expect& e : expects) {
            SCOPED_TRACE(e.node == &vx ? "element text" : "attribute " + std::to_string(e.node->NameLength()) + " long");
            EXPECT_EQ(e.node->HasText(), e.text != nullptr);
            EXPECT_EQ(e.node->TextView(), e.text != nullptr ? std::u16string_view(e.text) : std::u16string_view());
            EXPECT_EQ(e.node->TextLength(), static_cast<int>(e.node->TextView().size()));
            const std::u16string* text = e.node->Text();
            ASSERT_EQ(text != nullptr, e.text != nullptr);
            if (text == nullptr) continue;
            EXPECT_EQ(*text, e.text);
            EXPECT_EQ(e.node->Text(), text) << "the string is made once";
        }
    }

    // A text set later replaces the parsed one in both forms.
    VxXmlNode* caption = fromView.Child(0)->Attribute(0);
    caption->SetText(u"new");
    EXPECT_EQ(caption->TextView(), u"new");
    EXPECT_EQ(*caption->Text(), u"new");
}

// A reader that builds each sheet as it closes and drops it: what it is shown is what the
// whole parse holds, what stays is the whole tree without the dropped sheets, and the room
// of a dropped sheet (nodes beyond one block, lists, texts of their own block) is what the
// next one takes, without the strings Text() made for the nodes that were there.
TEST(XmlTreeArenaTest, SubtreesDroppedAsTheyCloseShowTheirWholeContentAndGiveTheirRoomBack) {
    auto sheet = [](int s, int units, std::u16string extra) {
        std::u16string text = u"<sheet name=\"s" + Number(s) + u"\">\r\n";
        for (int u = 0; u < units; ++u)
            text += u"<rect name=\"u" + Number(s) + u"_" + Number(u) + u"\" color=\"1\">t</rect>\r\n";
        return text + extra + u"</sheet>\r\n";
    };
    const std::u16string text = u"<?xml version=\"1.0\"?>\r\n<vx a=\"1\" b=\"2\">\r\n" +
                                sheet(0, 700, u"<!--" + std::u16string(20000, u'c') + u"-->") + u"<sheet/>" +
                                u"<keep k=\"v\"><sheet x=\"in keep\"/></keep>\r\n" + sheet(1, 700, u"") +
                                u"<sheet x=\"1\"/>" + sheet(2, 3, u"") + u"</vx>\r\n";
    VxXmlNode whole;
    bool wholeComplete = false;
    ASSERT_EQ(whole.Parse(text, &wholeComplete), 0);
    ASSERT_TRUE(wholeComplete);
    const VxXmlNode& wholeRoot = *whole.Child(0)->Child(0);
    ASSERT_EQ(wholeRoot.ChildCount(), 6);

    struct Dropper : VxXmlNode::ParseHook {
        Dropper() : ParseHook(3) {}
        std::vector<std::u16string> seen;  // what each closed child of the root wrote
        std::set<const VxXmlNode*> nodes;  // the units of the sheets dropped before
        int notLast = 0, reused = 0, stale = 0;
        bool Closed(VxXmlNode& node) override {
            // Only elements are told, each as the last child of its parent so far.
            const VxXmlNode* parent = node.Parent();
            if (parent->Child(parent->ChildCount() - 1) != &node) ++notLast;
            if (parent->Parent() == nullptr || parent->Parent()->Parent() == nullptr) return false;
            VxStringBuffer written;
            node.Write(written);
            seen.emplace_back(written.Text());
            if (node.Name() != u"sheet") return false;
            for (int u = 0; u < node.ChildCount(); ++u) {
                const VxXmlNode* unit = node.Child(u);
                for (const VxXmlNode* n : {unit, static_cast<const VxXmlNode*>(unit->Attribute(0)), static_cast<const VxXmlNode*>(unit->Attribute(1))}) {
                    if (n == nullptr) continue;
                    reused += static_cast<int>(nodes.count(n));
                    if (n->Text() != nullptr && *n->Text() != n->TextView()) ++stale;
                    nodes.insert(n);
                }
            }
            return true;
        }
    } dropper;
    VxXmlNode top;
    bool complete = false;
    ASSERT_EQ(top.ParseOwned(text, &complete, &dropper), 0);
    EXPECT_TRUE(complete);

    ASSERT_EQ(dropper.seen.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        VxStringBuffer written;
        wholeRoot.Child(i)->Write(written);
        EXPECT_EQ(dropper.seen[i], written.Text()) << "child " << i;
    }
    EXPECT_EQ(dropper.notLast, 0);
    const VxXmlNode& root = *top.Child(0)->Child(0);
    ASSERT_EQ(root.AttributeCount(), 2) << "attributes are never dropped";
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_TRUE(root.Child(0)->WritesSameAs(*wholeRoot.Child(2)));
    EXPECT_EQ(root.Child(0)->Child(0)->Name(), u"sheet") << "a sheet below the root's child stays";

    // The sheets after the first were read into the room the first gave back; the strings
    // made for its nodes are not taken for theirs.
    EXPECT_GT(dropper.reused, 1000);
    EXPECT_EQ(dropper.stale, 0);
}

// Lists grow in place while their room is the last taken (the attributes of a tag, the
// children of a sheet whose last child was just dropped) and move when it is not: with
// children dropped as they close, every count up and down across the sizes where a list
// is full, the tree left is the one of the text without the dropped children, as bytes
// and as UTF-16 text.
TEST(XmlTreeArenaTest, ListsGrownInPlaceOrMovedHoldWhatWasAddedAcrossDrops) {
    auto unit = [](const std::string& name, int attributes, int children) {
        std::string text = "<" + name;
        for (int a = 0; a < attributes; ++a) text += " a" + std::to_string(a) + "=\"" + std::to_string(a * 7) + "\"";
        if (children == 0) return text + "/>\r\n";
        text += ">";
        for (int c = 0; c < children; ++c) text += "<c" + std::to_string(c) + " x=\"" + std::to_string(c) + "\"/>";
        return text + "</" + name + ">\r\n";
    };
    std::string kept = "<vx";
    for (int a = 0; a < 40; ++a) kept += " r" + std::to_string(a) + "='" + std::to_string(a) + "'";
    kept += ">\r\n<sheet>\r\n";
    std::string whole = kept;
    for (int k = 0; k < 70; ++k) {
        // Kept units of 1 to 40 attributes and a few children, and behind some of them,
        // one to three dropped ones.
        const std::string keep = unit("keep", 1 + k % 40, k % 5);
        kept += keep;
        whole += keep;
        for (int d = 0; d < (k % 4 == 3 ? 3 : k % 3); ++d) whole += unit("drop", 1 + (k + d) % 20, d);
    }
    kept += "</sheet>\r\n</vx>\r\n";
    whole += "</sheet>\r\n</vx>\r\n";

    struct Dropper : VxXmlNode::ParseHook {
        Dropper() : ParseHook(3) {}
        int dropped = 0;
        bool Closed(VxXmlNode& node) override {
            if (node.Name() != u"drop") return false;
            ++dropped;
            return true;
        }
    };
    std::u16string wide(whole.begin(), whole.end());
    VxXmlNode expected;
    ASSERT_EQ(expected.ParseBytes(kept, true), 0);
    ASSERT_EQ(expected.Child(0)->AttributeCount(), 40);
    ASSERT_EQ(expected.Child(0)->Child(0)->ChildCount(), 70);
    for (const bool bytes : {true, false}) {
        SCOPED_TRACE(bytes ? "bytes" : "UTF-16 text");
        Dropper dropper;
        VxXmlNode top;
        ASSERT_EQ(bytes ? top.ParseBytes(whole, true, nullptr, &dropper) : top.ParseOwned(wide, nullptr, &dropper), 0);
        EXPECT_GT(dropper.dropped, 60);
        EXPECT_TRUE(top.WritesSameAs(expected));
        const VxXmlNode& sheet = *top.Child(0)->Child(0);
        ASSERT_EQ(sheet.ChildCount(), 70);
        for (int k = 0; k < 70; ++k) {
            const VxXmlNode& keep = *sheet.Child(k);
            EXPECT_EQ(keep.Parent(), &sheet);
            ASSERT_EQ(keep.AttributeCount(), 1 + k % 40) << "unit " << k;
            EXPECT_EQ(keep.Attribute(k % 40)->TextView(), Number((k % 40) * 7)) << "unit " << k;
            EXPECT_EQ(keep.ChildCount(), k % 5) << "unit " << k;
        }
    }
}

}  // namespace
}  // namespace vx
