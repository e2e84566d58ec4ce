// Fuzzes the XML node tree: any text parses without a crash, and what it parsed into is
// written out and parsed once more (the writer and the parser meet arbitrary names and
// values there). When the first tree is one the writer can give back as it was, the tree
// parsed from the written text must equal it. A parse that drops elements as they close
// is compared with it too. Input bytes are taken as UTF-16 little-endian units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace {

using vx::VxXmlNode;

bool FreeOfMarkup(const std::u16string& s) {
    return s.find(u'<') == std::u16string::npos && s.find(u"/>") == std::u16string::npos;
}

bool NameWritable(const std::u16string& s) {
    if (s.empty()) return false;
    for (char16_t c : s)
        if (c <= u' ' || c == u'<' || c == u'>' || c == u'/' || c == u'=' || c == u'"' || c == u'\'' || c == u'!')
            return false;
    return true;
}

bool ValueWritable(const std::u16string* v) {
    return v == nullptr || (FreeOfMarkup(*v) && v->find_first_of(u"\"'") == std::u16string::npos);
}

// An element's text as the parser keeps it: no markup, nothing it would trim.
bool TextWritable(const std::u16string& t) {
    if (!FreeOfMarkup(t)) return false;
    if (!t.empty() && (t.front() == u' ' || t.front() == u'\r' || t.front() == u'\n' || t.back() == u' '))
        return false;
    return true;
}

std::u16string TextOf(const VxXmlNode& n) { return n.Text() ? *n.Text() : std::u16string(); }

// Names without blanks or markup characters, values and texts without markup, and no
// element with both children and text: the writer puts such a text after the children,
// where the parser does not read it.
bool Writable(const VxXmlNode& top) {
    std::vector<const VxXmlNode*> stack;
    for (int i = 0; i < top.ChildCount(); ++i) stack.push_back(top.Child(i));
    while (!stack.empty()) {
        const VxXmlNode* n = stack.back();
        stack.pop_back();
        if (!NameWritable(n->Name())) return false;
        if (n->Text() && (!TextWritable(*n->Text()) || (n->ChildCount() > 0 && !n->Text()->empty()))) return false;
        for (int i = 0; i < n->AttributeCount(); ++i) {
            const VxXmlNode* a = n->Attribute(i);
            if (!NameWritable(a->Name()) || !ValueWritable(a->Text())) return false;
        }
        for (int i = 0; i < n->ChildCount(); ++i) stack.push_back(n->Child(i));
    }
    return true;
}

// Equal trees below the two tops. A missing text and an empty one are alike where the
// written form cannot tell them apart: attribute values (written as ""), and the text of
// an element with children.
bool SameTrees(const VxXmlNode& a, const VxXmlNode& b) {
    if (a.ChildCount() != b.ChildCount()) return false;
    std::vector<std::pair<const VxXmlNode*, const VxXmlNode*>> stack;
    for (int i = 0; i < a.ChildCount(); ++i) stack.emplace_back(a.Child(i), b.Child(i));
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (x->Name() != y->Name() || TextOf(*x) != TextOf(*y)) return false;
        if (x->ChildCount() == 0 && x->HasText() != y->HasText()) return false;
        if (x->AttributeCount() != y->AttributeCount() || x->ChildCount() != y->ChildCount()) return false;
        for (int i = 0; i < x->AttributeCount(); ++i) {
            const VxXmlNode* p = x->Attribute(i);
            const VxXmlNode* q = y->Attribute(i);
            if (p->Name() != q->Name() || TextOf(*p) != TextOf(*q)) return false;
        }
        for (int i = 0; i < x->ChildCount(); ++i) stack.emplace_back(x->Child(i), y->Child(i));
    }
    return true;
}

// Drops every child of the top's elements as it closes, keeping what it wrote then (the
// children of an attribute of the top, which malformed text can give, stay).
struct DropSecondLevel : VxXmlNode::ParseHook {
    DropSecondLevel() : ParseHook(2) {}
    std::vector<std::u16string> dropped;
    bool Closed(VxXmlNode& node) override {
        const VxXmlNode* parent = node.Parent();
        const VxXmlNode* top = parent->Parent();
        if (top == nullptr || top->Parent() != nullptr || top->Child(top->ChildCount() - 1) != parent) return false;
        vx::VxStringBuffer written;
        node.Write(written);
        dropped.emplace_back(written.Text());
        return true;
    }
};

// A parse that drops elements as they close is told each one whole and keeps the rest as a
// parse of the whole text does: the second-level elements of the whole tree, in order, are
// those told and then those still open at the end (at most the last one).
void CheckDroppingParse(const std::u16string& text, const VxXmlNode& whole, int wholeRc) {
    DropSecondLevel hook;
    VxXmlNode top;
    bool complete = false, wholeComplete = false;
    VxXmlNode again;
    if (again.Parse(text, &wholeComplete) != wholeRc || top.ParseOwned(text, &complete, &hook) != wholeRc) std::abort();
    if (wholeRc != 0) return;
    if (complete != wholeComplete || top.ChildCount() != whole.ChildCount()) std::abort();
    std::vector<std::u16string> seen = hook.dropped;
    int left = 0;
    for (int i = 0; i < top.ChildCount(); ++i) {
        if (!top.Child(i)->StartsSameAs(*whole.Child(i))) std::abort();
        for (int k = 0; k < top.Child(i)->ChildCount(); ++k, ++left) {
            vx::VxStringBuffer written;
            top.Child(i)->Child(k)->Write(written);
            seen.emplace_back(written.Text());
        }
    }
    std::vector<std::u16string> expected;
    for (int i = 0; i < whole.ChildCount(); ++i) {
        for (int k = 0; k < whole.Child(i)->ChildCount(); ++k) {
            vx::VxStringBuffer written;
            whole.Child(i)->Child(k)->Write(written);
            expected.emplace_back(written.Text());
        }
    }
    if (left > 1 || seen != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    VxXmlNode top;
    const int rc = top.Parse(text);
    const bool complete = rc == 0;
    CheckDroppingParse(text, top, rc);
    vx::VxStringBuffer buffer;
    for (int i = 0; i < top.ChildCount(); ++i) top.Child(i)->Write(buffer);
    VxXmlNode again;
    again.Parse(buffer.Text());
    if (complete && Writable(top) && !SameTrees(top, again)) std::abort();
    return 0;
}
