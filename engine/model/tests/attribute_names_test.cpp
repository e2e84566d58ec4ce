// Which unit attribute a name read from a file selects: every name that each kind of unit
// reads (its own and those of its bases), what reading it changes, and that the name is
// matched without regard to ASCII case only (spaces, other letters that look alike, a
// letter more or less make it a name no class reads).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_xml.h"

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

}  // namespace
}  // namespace vx
