// VxXmlNode: the engine's own small XML node tree. A forgiving one-pass parser turns
// UTF-16 text, or the bytes of UTF-8 or GBK text, into nodes; the writer turns nodes back
// into text. Elements and attributes
// share one record: an attribute's parent is its element and its text is its value.
//
// The tree knows nothing about documents: readers walk it and interpret names and values
// themselves. Entities are neither decoded by the parser nor encoded by the writer; callers
// pass text values through VxXmlEscape / VxXmlUnescape (vx_xml_text.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control/vx_errors.h"

namespace vx {

class VxStringBuffer;

// Deepest nesting the parser accepts (elements and attributes counted as levels). Deeper
// text ends the parse with kErrTooManyEmbed so that no reader recurses without bound.
inline constexpr int kVxXmlMaxDepth = 1000;

class VxXmlNode {
public:
    // An unnamed node: the top of a parsed tree.
    VxXmlNode();
    explicit VxXmlNode(std::u16string_view name);
    VxXmlNode(const VxXmlNode&) = delete;
    VxXmlNode& operator=(const VxXmlNode&) = delete;
    // A top frees its whole tree at once, without recursion however deep it is.
    ~VxXmlNode();

    VxXmlNode* Parent() const {
        return (link_ & kTopLink) != 0 ? nullptr : reinterpret_cast<VxXmlNode*>(link_ & ~kHookLink);
    }
    const std::u16string& Name() const { return name_->text; }
    int NameLength() const { return static_cast<int>(name_->text.size()); }
    // A small number a reader keeps with the name: a tree stores each name once, and every
    // node that bears it shares its tag, 0 until set. It is to hold what the name alone
    // tells (the units' reader keeps there which attribute the name is), so it is right for
    // every node of the name in any tree. The name of an unnamed node is shared by all
    // trees and keeps no tag: it stays 0, and setting it does nothing.
    uint8_t NameTag() const { return name_->tag; }
    void SetNameTag(uint8_t tag) const;
    // An element's text content or an attribute's value; null when there is none (an
    // attribute written without a value, an element without text). A parsed text is
    // kept as units: asking for it as a string makes one, kept with the tree, so readers
    // take TextView instead.
    const std::u16string* Text() const;
    // The text as a view (empty when there is none), valid as long as the tree.
    std::u16string_view TextView() const { return {text_, textSize_}; }
    bool HasText() const { return text_ != nullptr; }
    int TextLength() const { return static_cast<int>(textSize_); }
    // Each text set is stored with the tree until the tree goes.
    void SetText(std::u16string text);

    int AttributeCount() const { return static_cast<int>(attributeCount_); }
    // The attribute at index, or null out of range. Inline, as readers ask for every one.
    VxXmlNode* Attribute(int index) const {
        return static_cast<unsigned>(index) < attributeCount_ ? attributes_[index] : nullptr;
    }
    int ChildCount() const { return static_cast<int>(childCount_); }
    // The child element at index, or null out of range.
    VxXmlNode* Child(int index) const {
        return static_cast<unsigned>(index) < childCount_ ? children_[index] : nullptr;
    }

    // Appends a child element named by a copy of name; the text, when given, is taken over.
    VxXmlNode* AddChild(std::u16string_view name);
    VxXmlNode* AddChild(std::u16string_view name, std::u16string text);
    // Appends an attribute with the value as given (copy or move it in).
    VxXmlNode* AddStringAttr(std::u16string_view name, std::u16string value);
    // Appends an attribute without value (what a reader reports as -1140).
    VxXmlNode* AddValuelessAttr(std::u16string_view name);
    VxXmlNode* AddIntAttr(std::u16string_view name, int value);
    // The value in the engine's number format (VxFormatNumber).
    VxXmlNode* AddDoubleAttr(std::u16string_view name, double value);
    VxXmlNode* AddBoolAttr(std::u16string_view name, bool value);

    // Appends the node and its subtree as text:
    //   element -> "<" name { " " attr "=\"" value "\"" } ( "/>" CRLF
    //              | ">" CRLF { element } [ text ] "</" name ">" CRLF )
    // Values and texts go out as stored.
    void Write(VxStringBuffer& buffer) const;
    // The declaration <?xml version="1.0" encoding="..."?> and CR LF, then Write.
    void WriteDocument(VxStringBuffer& buffer, std::u16string_view encoding) const;
    // The declaration alone, as WriteDocument begins.
    static void WriteDeclaration(VxStringBuffer& buffer, std::u16string_view encoding);
    // Write in pieces, for a writer that appends children written elsewhere: the start tag
    // as Write opens the node when it has children (or, with hasChildren false, when it has
    // those the node holds), true when an end tag must follow; then WriteEnd, the node's
    // text and end tag.
    bool WriteStart(VxStringBuffer& buffer, bool hasChildren) const;
    void WriteEnd(VxStringBuffer& buffer) const;
    // Whether Write gives the other node's text, told without writing either: the same
    // names, the same attributes in order (a valueless one writes as an empty value), the
    // same children in order and the same texts (a missing text writes as an empty one,
    // except that an element with neither children nor text closes with "/>"). Markup
    // inside stored values is taken as it stands: two trees that write one text only
    // because a value holds quotes or tags that look like the other tree's nodes count as
    // different.
    bool WritesSameAs(const VxXmlNode& other) const;
    // The part of WritesSameAs about this node alone: its name, its text, and its
    // attributes in order, as WritesSameAs compares them; children are not looked at.
    bool StartsSameAs(const VxXmlNode& other) const;

    // Told during a parse of each element that closes at most depth levels below the top
    // (the top's children are at 1, an attribute is a level below its element): when the
    // parse leaves it for its parent, or, for an element written "<a/>", as soon as it is
    // read. By then nothing of the element's subtree changes any more. Closed returns true
    // to drop the element when it is its parent's last child: it leaves the parent's
    // children and the room its subtree took goes back to the tree (the names stay), so
    // none of its nodes or texts may be used after. A reader builds what it needs from the
    // element first, and so holds one such subtree at a time instead of the whole tree.
    class ParseHook {
    public:
        explicit ParseHook(int depth) : depth_(depth) {}
        int Depth() const { return depth_; }
        virtual bool Closed(VxXmlNode& node) = 0;

    protected:
        ~ParseHook() = default;

    private:
        int depth_;
    };

    // Replaces the node's content by the tree of the text (up to its end or a NUL); the
    // node itself stays the unnamed top. Never fails on malformed text: unterminated tags,
    // quotes and comments end with the text. Returns 0, or kErrTooManyEmbed when the text
    // nests deeper than kVxXmlMaxDepth (the tree then holds what was read before that).
    // complete, when given, tells whether the text closed every element it opened (a
    // leading declaration, which stays open around the root, aside): false for a text
    // cut off before its end.
    // The tree keeps copies of the texts, not the text; ParseOwned takes a string that the
    // caller is done with, which spares Parse's copy of a text without NUL. A hook, when
    // given, is told of the nodes that close near the top (ParseHook).
    int Parse(std::u16string_view text, bool* complete = nullptr);
    int ParseOwned(std::u16string text, bool* complete = nullptr, ParseHook* hook = nullptr);
    // The same of the bytes of a UTF-8 (utf8) or GBK text, read where they lie: the tree
    // is the one Parse gives of the bytes decoded as a whole (invalid sequences as U+FFFD),
    // but only names and texts are decoded, as they are stored.
    int ParseBytes(std::string_view bytes, bool utf8, bool* complete = nullptr, ParseHook* hook = nullptr);

    // Drops name, text, attributes and children.
    void Clear();

private:
    // Every node below the top of a tree lives in the top's arena and goes with it, and so
    // do the lists of the nodes, the names, each kept once per tree, and the texts.
    struct Arena;
    // The arena of the node's tree, made for a top that has none yet.
    Arena& OwnArena() const;
    // Parse of a text cut at its first NUL into a cleared top: UTF-16 units, or bytes of
    // UTF-8 (utf8) or GBK text. The unit behind a UTF-16 text is read: a NUL, a string's
    // own end or the one it was cut at.
    template <typename Unit>
    int ParseKept(Arena& arena, std::basic_string_view<Unit> text, bool utf8, bool* complete,
                  ParseHook* hook = nullptr);
    // A name as a tree stores it, once, with its tag.
    struct StoredName {
        std::u16string text;
        mutable uint8_t tag = 0;
    };
    // A node of a tree's arena, below the parent link, named by a stored name.
    VxXmlNode(uintptr_t link, const StoredName* name) : link_(link), name_(name) {}
    // Appends a node to the list of items and count (the node's attributes or children):
    // room taken from the arena, four entries first and doubled when full.
    VxXmlNode* Adopt(Arena& arena, VxXmlNode**& items, uint32_t& count, std::u16string_view name);
    // The same with a name the arena holds already.
    VxXmlNode* Adopt(Arena& arena, VxXmlNode**& items, uint32_t& count, const StoredName* name);
    void SetTextView(std::u16string_view text);

    // Below the top, the parent, with kHookLink set for an element a parse's hook is told
    // of when it closes; the top's arena with kTopLink set once it has one, 0 before.
    static constexpr uintptr_t kTopLink = 1, kHookLink = 2;
    uintptr_t link_ = 0;
    const StoredName* name_;
    // The text: a copy the arena holds or a string it stores; null for none.
    const char16_t* text_ = nullptr;
    size_t textSize_ = 0;
    VxXmlNode** attributes_ = nullptr;
    VxXmlNode** children_ = nullptr;
    uint32_t attributeCount_ = 0;
    uint32_t childCount_ = 0;
};

}  // namespace vx
