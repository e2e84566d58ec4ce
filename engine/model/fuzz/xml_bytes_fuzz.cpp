// Fuzzes the parse of XML bytes where they lie against the parse of their decoded text:
// for UTF-8 and for GBK, ParseBytes must give the tree, return code and completeness that
// Parse gives of the whole text decoded first, whatever the bytes hold (invalid sequences
// next to markup, NULs, sections, text cut anywhere). The bytes read attributes in runs
// that the text reads one mark at a time; a parse with a hook that drops elements as they
// close must tell the hook of the same elements, and keep the same tree, on both paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_xml.h"

namespace {

using vx::VxXmlNode;

// Every name, text (or its absence), attribute, child and parent link, attributes'
// children included, which malformed text gives.
bool SameNodes(const VxXmlNode& a, const VxXmlNode& b) {
    std::vector<std::pair<const VxXmlNode*, const VxXmlNode*>> stack{{&a, &b}};
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        if (x->Name() != y->Name() || x->HasText() != y->HasText() || x->TextView() != y->TextView()) return false;
        if (x->AttributeCount() != y->AttributeCount() || x->ChildCount() != y->ChildCount()) return false;
        for (int i = 0; i < x->AttributeCount(); ++i) {
            if (x->Attribute(i)->Parent() != x || y->Attribute(i)->Parent() != y) return false;
            stack.emplace_back(x->Attribute(i), y->Attribute(i));
        }
        for (int i = 0; i < x->ChildCount(); ++i) {
            if (x->Child(i)->Parent() != x || y->Child(i)->Parent() != y) return false;
            stack.emplace_back(x->Child(i), y->Child(i));
        }
    }
    return true;
}

// Told of each element that closes up to three levels below the top, as it writes then;
// drops those whose name has an odd length.
struct Recorder : VxXmlNode::ParseHook {
    Recorder() : ParseHook(3) {}
    std::vector<std::u16string> seen;
    bool Closed(VxXmlNode& node) override {
        vx::VxStringBuffer written;
        node.Write(written);
        seen.emplace_back(written.Text());
        return node.NameLength() % 2 == 1;
    }
};

void Compare(std::string_view bytes, bool utf8) {
    const std::u16string decoded = utf8 ? kv::Utf8ToUtf16(bytes) : kv::gbk::ToUtf16(bytes);
    VxXmlNode fromText;
    bool textComplete = false;
    const int textRc = fromText.Parse(decoded, &textComplete);
    VxXmlNode fromBytes;
    bool bytesComplete = false;
    const int bytesRc = fromBytes.ParseBytes(bytes, utf8, &bytesComplete);
    if (textRc != bytesRc || textComplete != bytesComplete) std::abort();
    if (!fromText.WritesSameAs(fromBytes) || !SameNodes(fromText, fromBytes)) std::abort();

    Recorder textHook, bytesHook;
    VxXmlNode hookedText, hookedBytes;
    const int hookedTextRc = hookedText.ParseOwned(decoded, &textComplete, &textHook);
    const int hookedBytesRc = hookedBytes.ParseBytes(bytes, utf8, &bytesComplete, &bytesHook);
    if (hookedTextRc != hookedBytesRc || textComplete != bytesComplete || textHook.seen != bytesHook.seen) std::abort();
    if (!hookedText.WritesSameAs(hookedBytes) || !SameNodes(hookedText, hookedBytes)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so that a read past its end is caught.
    const std::vector<char> bytes(data, data + size);
    const std::string_view view(bytes.data(), bytes.size());
    Compare(view, true);
    Compare(view, false);
    return 0;
}
