// Which unit attribute a name read from a file selects: every name that each kind of unit
// reads (its own and those of its bases), what reading it changes, and that the name is
// matched without regard to ASCII case only (spaces, other letters that look alike, a
// letter more or less make it a name no class reads).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/control/vx_errors.h"
#include "common/gbk.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_value.h"

namespace vx {
namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::unique_ptr<VxUnit> Make(const std::string& kind) {
    if (kind == "text") return std::make_unique<VxText>(nullptr);
    if (kind == "rect" || kind == "circle") {
        auto shape = std::make_unique<VxShape>(nullptr);
        shape->SetType(std::u16string(kind.begin(), kind.end()));
        return shape;
    }
    if (kind == "line") return std::make_unique<VxLine>(nullptr);
    if (kind == "sheet") return std::make_unique<VxSheet>(nullptr);
    return std::make_unique<VxPage>(nullptr);
}

// What a unit writes of itself, and for a page its paper settings too.
std::map<std::string, std::string> State(const VxUnit& unit) {
    VxXmlNode node(u"unit");
    unit.WriteXmlAttributes(node);
    std::map<std::string, std::string> state;
    for (int i = 0; i < node.AttributeCount(); ++i) {
        const VxXmlNode* a = node.Attribute(i);
        state[Narrow(a->Name())] = a->Text() ? Narrow(*a->Text()) : "";
    }
    state["(type)"] = Narrow(unit.Type());
    if (const auto* page = dynamic_cast<const VxPage*>(&unit)) {
        VxRect m = page->Margins();
        state["(paper)"] = std::to_string(page->PaperWidth()) + " " + std::to_string(page->PaperHeight()) + " " +
                           std::to_string(page->Orientation()) + " " + std::to_string(m.left) + " " +
                           std::to_string(m.top) + " " + std::to_string(m.right) + " " + std::to_string(m.bottom);
    }
    return state;
}

// The attributes that reading name = value changed, as name=value, or -name for one gone.
std::string ReadAndDiff(const std::string& kind, std::u16string_view name, std::u16string_view value, int& rc) {
    auto fresh = Make(kind);
    auto unit = Make(kind);
    rc = unit->ReadXmlAttribute(name, value);
    const auto before = State(*fresh);
    const auto after = State(*unit);
    std::string diff;
    for (const auto& [n, v] : after) {
        auto it = before.find(n);
        if (it == before.end() || it->second != v) diff += (diff.empty() ? "" : " ") + n + "=" + v;
    }
    for (const auto& [n, v] : before)
        if (after.find(n) == after.end()) diff += (diff.empty() ? "-" : " -") + n;
    return diff;
}

struct Row {
    const char* kind;
    std::u16string_view name;
    std::u16string_view value;
    int rc;
    const char* diff;
};

// One row per name each kind reads, with what reading it changes.
const Row kRows[] = {
#include "engine/model/tests/attribute_names_rows.inc"
};

std::u16string Upper(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return out;
}

std::u16string Alternating(std::u16string_view name) {
    std::u16string out(name);
    for (size_t i = 0; i < out.size(); i += 2)
        if (out[i] >= u'a' && out[i] <= u'z') out[i] = static_cast<char16_t>(out[i] - 32);
    return out;
}

TEST(AttributeNamesTest, EachKindReadsItsNamesAsBefore) {
    for (const Row& r : kRows) {
        int rc = -1;
        EXPECT_EQ(ReadAndDiff(r.kind, r.name, r.value, rc), r.diff) << r.kind << " " << Narrow(r.name);
        EXPECT_EQ(rc, r.rc) << r.kind << " " << Narrow(r.name);
    }
}

TEST(AttributeNamesTest, AsciiCaseDoesNotMatter) {
    for (const Row& r : kRows) {
        for (const std::u16string& variant : {Upper(r.name), Alternating(r.name)}) {
            int rc = -1;
            EXPECT_EQ(ReadAndDiff(r.kind, variant, r.value, rc), r.diff) << r.kind << " " << Narrow(variant);
            EXPECT_EQ(rc, r.rc) << r.kind << " " << Narrow(variant);
        }
    }
}

TEST(AttributeNamesTest, NearNamesAreNoNames) {
    for (const Row& r : kRows) {
        std::map<std::u16string, bool> known;
        for (const Row& k : kRows)
            if (std::string(k.kind) == r.kind) known[std::u16string(k.name)] = true;
        const std::u16string name(r.name);
        std::vector<std::u16string> variants = {u" " + name, name + u" ", name + u"s", name.substr(0, name.size() - 1),
                                                name.substr(1), u"x" + name.substr(1)};
        // Letters beyond ASCII that fold to an ASCII letter elsewhere: the Kelvin sign, the
        // dotted capital I, the dotless small i, a full-width letter.
        for (auto [from, to] : {std::pair{u'k', u'\u212a'}, std::pair{u'i', u'\u0130'}, std::pair{u'i', u'\u0131'},
                                std::pair{u'e', u'\uff45'}}) {
            std::u16string v = name;
            size_t p = v.find(from);
            if (p == std::u16string::npos) continue;
            v[p] = to;
            variants.push_back(v);
        }
        for (const std::u16string& variant : variants) {
            if (known.count(variant) || variant.empty()) continue;
            int rc = -1;
            EXPECT_EQ(ReadAndDiff(r.kind, variant, r.value, rc), "") << r.kind << " [" << Narrow(variant) << "]";
            EXPECT_EQ(rc, kErrUnknownNode) << r.kind << " [" << Narrow(variant) << "]";
        }
    }
    int rc = -1;
    for (const char* kind : {"text", "rect", "line", "sheet", "page"}) {
        EXPECT_EQ(ReadAndDiff(kind, u"", u"1", rc), "") << kind;
        EXPECT_EQ(rc, kErrUnknownNode) << kind << " empty name";
        EXPECT_EQ(ReadAndDiff(kind, std::u16string(u"name\0x", 6), u"1", rc), "") << kind;
        EXPECT_EQ(rc, kErrUnknownNode) << kind << " a zero inside";
    }
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The state as name=value pairs, but for the names in skipped (in lower case).
std::string StateText(const VxUnit& unit, const std::set<std::string>& skipped = {}) {
    std::string out;
    for (const auto& [n, v] : State(unit))
        if (skipped.count(Lower(n)) == 0) out += " " + n + "=" + v;
    return out;
}

// What a unit of the kind made of a node's attributes: its answer, its state, and the names
// it stored as none of its class's, in lower case (whose stored values its state leaves
// out). By LoadFromXml, or (byName) read one by one through the name lookup
// (ReadXmlAttribute), which stores nothing, and finished as LoadFromXml finishes.
std::string Read(const std::string& kind, const VxXmlNode& node, bool byName) {
    auto unit = Make(kind);
    std::set<std::string> stored;
    int rc = 0;
    if (byName) {
        for (int i = 0; i < node.AttributeCount(); ++i) {
            const VxXmlNode* a = node.Attribute(i);
            if (unit->ReadXmlAttribute(a->Name(), a->TextView()) == kErrUnknownNode) stored.insert(Lower(Narrow(a->Name())));
        }
        unit->Loaded();
        // A loaded sheet makes its groups of the stored "groups" and keeps it no more.
        if (kind == "sheet") stored.erase("groups");
    } else {
        rc = unit->LoadFromXml(node);
        const VxOwnedList* store = unit->PropertyStore();
        for (int i = 0; store != nullptr && i < store->Count(); ++i) {
            const std::u16string_view name = store->At(i)->Name() != nullptr ? store->At(i)->Name() : u"";
            if (name != u"SavedLink") stored.insert(Lower(Narrow(name)));
        }
    }
    std::string out = "rc=" + std::to_string(rc) + StateText(*unit, stored) + " stored:";
    for (const std::string& name : stored) out += " [" + name + "]";
    return out;
}

// What LoadFromXml made of a node, and the values it stored, in order.
std::string Loaded(const std::string& kind, const VxXmlNode& node) {
    auto unit = Make(kind);
    std::string out = "rc=" + std::to_string(unit->LoadFromXml(node)) + StateText(*unit);
    const VxOwnedList* store = unit->PropertyStore();
    for (int i = 0; store != nullptr && i < store->Count(); ++i) {
        const char16_t* name = store->At(i)->Name();
        out += " [" + Narrow(name != nullptr ? name : u"") + "]=" + Narrow(store->At(i)->Text());
    }
    return out;
}

// A tree keeps with each of its names the attribute the name is, once a unit has looked it
// up (VxXmlNode::NameTag): a unit read from names another unit has read reads the same as
// one whose names were all looked up. Each element holds every name of the table, in three
// cases, names no class reads and an unnamed attribute.
TEST(AttributeNamesTest, NamesKeptWithTheTreeReadAsNamesLookedUp) {
    std::vector<std::pair<std::u16string, std::u16string_view>> attrs;
    std::map<std::u16string, bool> seen;
    auto add = [&](std::u16string name, std::u16string_view value) {
        if (!seen[name]) attrs.emplace_back(name, value);
        seen[name] = true;
    };
    for (const Row& r : kRows)
        for (const std::u16string& variant : {std::u16string(r.name), Upper(r.name), Alternating(r.name)})
            add(variant, r.value);
    for (std::u16string_view other : {u"bogus", u"fontnames", u"pointsx", u"x", u"nam\u00e9", u"", u"NAME2"})
        add(std::u16string(other), u"7");
    const char* const kinds[] = {"text", "rect", "circle", "line", "sheet", "page"};

    // Looked up: every name of the element is met first there, its tag unset. Read again,
    // every name is known by its tag (the unnamed one keeps none), and reads as the names
    // looked up one by one.
    std::map<std::string, std::string> lookedUp;
    for (const char* kind : kinds) {
        VxXmlNode top;
        VxXmlNode* element = top.AddChild(u"unit");
        for (const auto& [name, value] : attrs) element->AddStringAttr(name, std::u16string(value));
        for (int i = 0; i < element->AttributeCount(); ++i)
            ASSERT_EQ(element->Attribute(i)->NameTag(), 0) << kind << " " << i;
        lookedUp[kind] = Loaded(kind, *element);
        for (int i = 0; i < element->AttributeCount(); ++i)
            EXPECT_EQ(element->Attribute(i)->NameTag() == 0, element->Attribute(i)->Name().empty()) << kind << " " << i;
        EXPECT_EQ(Loaded(kind, *element), lookedUp[kind]) << kind << " read again";
        EXPECT_EQ(Read(kind, *element, false), Read(kind, *element, true)) << kind;
    }

    // A parsed document of one such element per kind, read in order, so that each element
    // after the first meets names its elder siblings have read; each way of parsing.
    VxXmlNode built;
    VxXmlNode* list = built.AddChild(u"units");
    for (size_t k = 0; k < std::size(kinds); ++k) {
        VxXmlNode* element = list->AddChild(u"unit");
        for (const auto& [name, value] : attrs) element->AddStringAttr(name, std::u16string(value));
    }
    VxStringBuffer buffer;
    list->Write(buffer);
    const std::string utf8 = kv::Utf16ToUtf8(buffer.Text());
    for (const std::string way : {"UTF-8", "GBK", "UTF-16"}) {
        VxXmlNode top;
        const int rc = way == "UTF-8" ? top.ParseBytes(utf8, true)
                       : way == "GBK" ? top.ParseBytes(kv::gbk::FromUtf8(utf8), false)
                                      : top.Parse(buffer.Text());
        ASSERT_EQ(rc, 0) << way;
        const VxXmlNode* units = top.Child(0);
        ASSERT_NE(units, nullptr);
        ASSERT_EQ(units->ChildCount(), int(std::size(kinds)));
        for (size_t k = 0; k < std::size(kinds); ++k) {
            ASSERT_EQ(units->Child(int(k))->AttributeCount(), int(attrs.size())) << way;
            EXPECT_EQ(Loaded(kinds[k], *units->Child(int(k))), lookedUp[kinds[k]]) << kinds[k] << " " << way;
        }
    }
}

}  // namespace
}  // namespace vx
