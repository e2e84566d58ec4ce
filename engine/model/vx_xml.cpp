// The engine's XML node tree: building, writing and the forgiving one-pass parser.
#include "engine/model/vx_xml.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_string_buffer.h"

namespace vx {

using namespace std::string_view_literals;

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

// Leading spaces, CR and LF go; only trailing spaces go (a trailing CR LF stays).
template <typename Unit>
inline std::basic_string_view<Unit> Trimmed(std::basic_string_view<Unit> s) {
    using Code = std::make_unsigned_t<Unit>;
    size_t b = 0;
    while (b < s.size() && Code(s[b]) <= ' ' && (s[b] == ' ' || s[b] == '\r' || s[b] == '\n')) ++b;
    size_t e = s.size();
    while (e > b && s[e - 1] == ' ') --e;
    return {s.data() + b, e - b};
}

// The position of the first NUL of the text, or its size: eight or four units at a time, as
// the text of a document is long and seldom holds one.
size_t FirstNul(std::u16string_view s) {
    constexpr uint64_t kLow = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= s.size(); i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) != 0) break;
    }
#endif
    for (; i + 4 <= s.size(); i += 4) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (((word - kLow) & ~word & kHigh) != 0) break;
    }
    while (i < s.size() && s[i] != u'\0') ++i;
    return i;
}

inline uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline uint32_t Load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A slot of 256 for the size bytes of a name (size > 0), from its size and its first and
// last eight (or four) bytes: names that differ only inside ("fontname", "fontsize") differ
// at an end.
inline size_t NameSlot(const char* a, size_t size) {
    uint64_t key = size;
    if (size >= 8) key ^= Load8(a) ^ (Load8(a + size - 8) << 7 | Load8(a + size - 8) >> 57);
    else if (size >= 4) key ^= uint64_t(Load4(a)) << 8 ^ uint64_t(Load4(a + size - 4)) << 29;
    else key ^= uint64_t(uint8_t(a[0])) << 8 ^ uint64_t(uint8_t(a[size - 1])) << 16;
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 56);
}

// Whether the size bytes at a and b are the same: names are short, and compared as words.
inline bool SameBytes(const char* a, const char* b, size_t size) {
    auto load8 = Load8;
    auto load4 = Load4;
    if (size >= 8) {
        if (size > 16 && std::memcmp(a + 8, b + 8, size - 16) != 0) return false;
        return load8(a) == load8(b) && load8(a + size - 8) == load8(b + size - 8);
    }
    if (size >= 4) return load4(a) == load4(b) && load4(a + size - 4) == load4(b + size - 4);
    for (size_t k = 0; k < size; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

}  // namespace

// Nodes in blocks that never move, so a tree of any size costs a few allocations for its
// nodes and is freed in one sweep; the lists of nodes are runs of pointers taken from
// larger blocks, and each name is stored once however many nodes bear it. The texts of a
// parse are copied one after another into larger blocks too (the parsed text, mostly
// markup and names, is not kept); a text given as a string is stored as it is.
struct VxXmlNode::Arena {
    static constexpr size_t kNodesPerBlock = 1024;
    static constexpr size_t kSlotsPerBlock = 4096;

    std::vector<VxXmlNode*> nodeBlocks;
    // The last block, its next free node and its end (all null before the first block).
    VxXmlNode* nodeBlock = nullptr;
    VxXmlNode* nodeNext = nullptr;
    VxXmlNode* nodeEnd = nullptr;
    // How many nodes of the last block are used: all of a block that is not there.
    size_t NodesUsed() const { return nodeBlock == nullptr ? kNodesPerBlock : size_t(nodeNext - nodeBlock); }
    std::vector<std::unique_ptr<VxXmlNode*[]>> slotBlocks;
    VxXmlNode** slotNext = nullptr;
    size_t slotsLeft = 0;
    // The run Slots handed out last: it ends at slotNext, so its list can grow in place.
    VxXmlNode** slotLast = nullptr;
    std::deque<StoredName> nameStore;
    std::deque<std::u16string> textStore;
    // The strings Text() handed out, by node.
    std::unordered_map<const VxXmlNode*, const std::u16string*> textStrings;
    // The stored names by their hash: open addressing, at most half full.
    std::vector<const StoredName*> names = std::vector<const StoredName*>(64);
    size_t nameCount = 0;

    // The name of a node without one, shared by every tree.
    static const StoredName* Unnamed() {
        static const StoredName unnamed;
        return &unnamed;
    }

    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // The nodes own nothing (their names, texts and lists are all here): the blocks go
    // without a call per node, and freeing never recurses.
    ~Arena() {
        for (VxXmlNode* block : nodeBlocks) std::allocator<VxXmlNode>().deallocate(block, kNodesPerBlock);
    }

    const std::u16string* Store(std::u16string text) { return &textStore.emplace_back(std::move(text)); }

    static constexpr size_t kUnitsPerBlock = 32768;
    std::vector<std::unique_ptr<char16_t[]>> unitBlocks;
    char16_t* unitNext = nullptr;
    size_t unitsLeft = 0;

    // Room for size units of a parsed text; more than a quarter block gets a block of its own.
    bool OwnBlock(size_t size) const { return size > unitsLeft && size > kUnitsPerBlock / 4; }
    char16_t* Room(size_t size) {
        if (OwnBlock(size)) return unitBlocks.emplace_back(new char16_t[size]).get();
        if (size > unitsLeft) {
            unitNext = unitBlocks.emplace_back(new char16_t[kUnitsPerBlock]).get();
            unitsLeft = kUnitsPerBlock;
        }
        char16_t* room = unitNext;
        unitNext += size;
        unitsLeft -= size;
        return room;
    }

    // A copy of a parsed text.
    std::u16string_view Copy(std::u16string_view text) {
        if (text.empty()) return u"";
        char16_t* copy = Room(text.size());
        std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
        return {copy, text.size()};
    }

    // Writes the UTF-16 of bytes of UTF-8 (utf8) or GBK text at out, which has room for a
    // unit per byte; returns the end. Most names and values are short and plain ASCII,
    // widened here; from the first other byte on (a character starts there, as only ASCII
    // stands before it) the text's decoder takes over.
    static char16_t* Widen(std::string_view bytes, char16_t* out, bool utf8) {
        const size_t ascii = kv::WidenAscii(bytes, out);
        if (ascii == bytes.size()) return out + ascii;
        bytes.remove_prefix(ascii);
        return utf8 ? kv::Utf8ToUtf16(bytes, out + ascii) : kv::gbk::ToUtf16(bytes, out + ascii);
    }

    // The UTF-16 of a parsed text's bytes (UTF-8 or GBK). It takes at most a unit per
    // byte; what it leaves of its room goes back to the block. Inline for the plain ASCII
    // run that fits the block, which most values are.
    // The bytes up to readable may be read behind the run.
    [[gnu::always_inline]] std::u16string_view Decode(std::string_view bytes, bool utf8, const char* readable) {
#if defined(__SSE2__)
        // Up to 32 bytes with as many behind them to read and room for as many units:
        // looked at and widened 16 at a time, whole, what lies behind the run included
        // (its units are left in the free room).
        if (bytes.size() <= 32 && unitsLeft >= 32 && readable - bytes.data() >= 32) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
            const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16));
            const uint64_t above = uint32_t(_mm_movemask_epi8(low)) | uint64_t(uint32_t(_mm_movemask_epi8(high))) << 16;
            if ((above & ((uint64_t(1) << bytes.size()) - 1)) == 0) {
                const __m128i zero = _mm_setzero_si128();
                char16_t* room = unitNext;
                __m128i* out = reinterpret_cast<__m128i*>(room);
                _mm_storeu_si128(out, _mm_unpacklo_epi8(low, zero));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(low, zero));
                if (bytes.size() > 16) {
                    _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(high, zero));
                    _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(high, zero));
                }
                unitNext += bytes.size();
                unitsLeft -= bytes.size();
                return {room, bytes.size()};
            }
        }
#endif
        if (bytes.size() <= unitsLeft) [[likely]] {
            char16_t* room = unitNext;
            const size_t ascii = kv::WidenAscii(bytes, room);
            const size_t used = ascii == bytes.size() ? ascii : size_t(WidenRest(bytes, room, ascii, utf8) - room);
            unitNext += used;
            unitsLeft -= used;
            return {room, used};
        }
        return DecodeLarge(bytes, utf8);
    }

#if defined(__SSE2__)
    // The units of the first size bytes of sixteen ASCII bytes (with room for sixteen
    // units): all sixteen are widened, the units behind the text left in the free room.
    [[gnu::always_inline]] std::u16string_view WidenChunk(__m128i chunk, size_t size) {
        const __m128i zero = _mm_setzero_si128();
        char16_t* room = unitNext;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(room), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(room) + 1, _mm_unpackhi_epi8(chunk, zero));
        unitNext += size;
        unitsLeft -= size;
        return {room, size};
    }
    // The same of the first size bytes of two such runs of sixteen, with room for thirty-two.
    [[gnu::always_inline]] std::u16string_view WidenChunks(__m128i first, __m128i second, size_t size) {
        const __m128i zero = _mm_setzero_si128();
        char16_t* room = unitNext;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(room) + 2, _mm_unpacklo_epi8(second, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(room) + 3, _mm_unpackhi_epi8(second, zero));
        return WidenChunk(first, size);
    }
#endif

    // Decode's rest: the bytes from the first that is not ASCII on, written behind the
    // ASCII units before them.
    [[gnu::noinline]] static char16_t* WidenRest(std::string_view bytes, char16_t* out, size_t ascii, bool utf8) {
        bytes.remove_prefix(ascii);
        return utf8 ? kv::Utf8ToUtf16(bytes, out + ascii) : kv::gbk::ToUtf16(bytes, out + ascii);
    }

    // Decode of a text larger than the room left in the block.
    [[gnu::noinline]] std::u16string_view DecodeLarge(std::string_view bytes, bool utf8) {
        const bool shared = !OwnBlock(bytes.size());
        char16_t* room = Room(bytes.size());
        char16_t* end = Widen(bytes, room, utf8);
        if (shared) {
            unitsLeft += size_t(unitNext - end);
            unitNext = end;
        }
        return {room, size_t(end - room)};
    }

    [[gnu::noinline]] void AddNodeBlock() {
        nodeBlock = nodeNext = nodeBlocks.emplace_back(std::allocator<VxXmlNode>().allocate(kNodesPerBlock));
        nodeEnd = nodeBlock + kNodesPerBlock;
    }

    VxXmlNode* NewNode(VxXmlNode* parent, const StoredName* name) {
        if (nodeNext == nodeEnd) [[unlikely]]
            AddNodeBlock();
        return new (nodeNext++) VxXmlNode(reinterpret_cast<uintptr_t>(parent), name);
    }

    [[gnu::noinline]] void AddSlotBlock(size_t count) {
        const size_t size = std::max(count, kSlotsPerBlock);
        slotNext = slotBlocks.emplace_back(new VxXmlNode*[size]).get();
        slotsLeft = size;
    }

    VxXmlNode** Slots(size_t count) {
        if (count > slotsLeft) [[unlikely]]
            AddSlotBlock(count);
        VxXmlNode** run = slotNext;
        slotNext += count;
        slotsLeft -= count;
        slotLast = run;
        return run;
    }

    // How far the blocks of nodes, lists and texts were used at one moment of a parse.
    struct Mark {
        size_t nodeBlocks, nodesUsed, slotBlocks, slotsLeft, unitBlocks, unitsLeft;
        VxXmlNode** slotNext;
        VxXmlNode** slotLast;
        char16_t* unitNext;
    };

    Mark TakeMark() const {
        return {nodeBlocks.size(), NodesUsed(), slotBlocks.size(), slotsLeft, unitBlocks.size(), unitsLeft,
                slotNext, slotLast, unitNext};
    }

    // Gives back every node, list and text taken since the mark; names stay. A string that
    // Text() made for one of those nodes is forgotten (it stays stored until the tree goes),
    // as a node made later in the same room is another node.
    void ResetTo(const Mark& mark) {
        if (!textStrings.empty()) {
            auto given = [&](const VxXmlNode* node) {
                for (size_t b = mark.nodeBlocks == 0 ? 0 : mark.nodeBlocks - 1; b < nodeBlocks.size(); ++b) {
                    const VxXmlNode* first = nodeBlocks[b] + (b + 1 == mark.nodeBlocks ? mark.nodesUsed : 0);
                    if (node >= first && node < nodeBlocks[b] + kNodesPerBlock) return true;
                }
                return false;
            };
            std::erase_if(textStrings, [&](const auto& entry) { return given(entry.first); });
        }
        for (size_t b = mark.nodeBlocks; b < nodeBlocks.size(); ++b)
            std::allocator<VxXmlNode>().deallocate(nodeBlocks[b], kNodesPerBlock);
        nodeBlocks.resize(mark.nodeBlocks);
        nodeBlock = nodeBlocks.empty() ? nullptr : nodeBlocks.back();
        nodeNext = nodeBlock == nullptr ? nullptr : nodeBlock + mark.nodesUsed;
        nodeEnd = nodeBlock == nullptr ? nullptr : nodeBlock + kNodesPerBlock;
        slotBlocks.resize(mark.slotBlocks);
        slotNext = mark.slotNext;
        slotsLeft = mark.slotsLeft;
        slotLast = mark.slotLast;
        unitBlocks.resize(mark.unitBlocks);
        unitNext = mark.unitNext;
        unitsLeft = mark.unitsLeft;
    }

    // The hook of the running parse, if any, is told of the elements that close at most
    // hookDepth levels below the top (their links carry kHookLink); hookMarks holds, for
    // each of those depths, how far the blocks were used when the element last read there
    // was read (after the element itself), so that dropping it gives back its subtree
    // alone. Out of line, as few elements are that near the top; kept here, as the scan
    // needs its registers for its own state.
    ParseHook* hook = nullptr;
    int hookDepth = 0;
    std::vector<Mark> hookMarks;

    void StartHook(ParseHook* given) {
        hook = given;
        hookDepth = given != nullptr ? std::max(given->Depth(), 0) : 0;
        hookMarks.resize(given != nullptr ? hookDepth + 1 : 0);
    }

    [[gnu::noinline]] void Opened(int depth) { hookMarks[depth] = TakeMark(); }

    [[gnu::noinline]] void Closed(VxXmlNode* node, int depth) {
        VxXmlNode* parent = node->Parent();
        if (!hook->Closed(*node) || parent->childCount_ == 0 || parent->children_[parent->childCount_ - 1] != node)
            return;
        --parent->childCount_;
        ResetTo(hookMarks[depth]);
    }

    // Four units at a time, mixed so that the low bits the table uses depend on all.
    static size_t Hash(std::u16string_view name) {
        constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
        uint64_t h = name.size() * kMul;
        size_t i = 0;
        for (uint64_t word; i + 4 <= name.size(); i += 4) {
            std::memcpy(&word, name.data() + i, sizeof word);
            h = (h ^ word) * kMul;
            h ^= h >> 29;
        }
        if (i < name.size()) {
            uint64_t word = 0;
            std::memcpy(&word, name.data() + i, (name.size() - i) * sizeof(char16_t));
            h = (h ^ word) * kMul;
        }
        h ^= h >> 32;
        return static_cast<size_t>(h * kMul >> 16);
    }

    static bool Same(const std::u16string& stored, std::u16string_view name) {
        return stored.size() == name.size() && std::memcmp(stored.data(), name.data(), name.size() * sizeof(char16_t)) == 0;
    }

    // The stored name of a name's bytes of UTF-8 (utf8) or GBK text.
    [[gnu::noinline]] const StoredName* InternBytes(std::string_view run, bool utf8) {
        std::u16string longName;
        char16_t room[64];
        char16_t* name = room;
        if (run.size() > std::size(room)) {
            longName.resize(run.size());
            name = longName.data();
        }
        const char16_t* end = Widen(run, name, utf8);
        return Intern({name, size_t(end - name)});
    }

    const StoredName* Intern(std::u16string_view name) {
        if (name.empty()) return Unnamed();
        const size_t mask = names.size() - 1;
        size_t slot = Hash(name) & mask;
        for (; names[slot] != nullptr; slot = (slot + 1) & mask)
            if (Same(names[slot]->text, name)) return names[slot];
        const StoredName* stored = &nameStore.emplace_back(StoredName{std::u16string(name)});
        names[slot] = stored;
        if (2 * ++nameCount > names.size()) {
            std::vector<const StoredName*> larger(2 * names.size());
            for (const StoredName* n : names) {
                if (n == nullptr) continue;
                size_t s = Hash(n->text) & (larger.size() - 1);
                while (larger[s] != nullptr) s = (s + 1) & (larger.size() - 1);
                larger[s] = n;
            }
            names.swap(larger);
        }
        return stored;
    }
};

VxXmlNode::VxXmlNode() : name_(Arena::Unnamed()) {}
VxXmlNode::VxXmlNode(std::u16string_view name) : name_(Arena::Unnamed()) { name_ = OwnArena().Intern(name); }

static_assert(sizeof(VxXmlNode) <= 56, "a node of a large document's tree stays small");

VxXmlNode::~VxXmlNode() { Clear(); }

void VxXmlNode::Clear() {
    name_ = Arena::Unnamed();
    text_ = nullptr;
    textSize_ = 0;
    attributes_ = children_ = nullptr;
    attributeCount_ = childCount_ = 0;
    if ((link_ & kTopLink) != 0) {
        delete reinterpret_cast<Arena*>(link_ & ~kTopLink);
        link_ = 0;
    }
}

void VxXmlNode::SetNameTag(uint8_t tag) const {
    if (name_ != Arena::Unnamed()) name_->tag = tag;
}

const std::u16string* VxXmlNode::Text() const {
    if (text_ == nullptr) return nullptr;
    Arena& arena = OwnArena();
    const std::u16string*& made = arena.textStrings[this];
    if (made == nullptr) made = arena.Store(std::u16string(TextView()));
    return made;
}

void VxXmlNode::SetText(std::u16string text) {
    Arena& arena = OwnArena();
    const std::u16string* stored = arena.Store(std::move(text));
    text_ = stored->data();
    textSize_ = stored->size();
    // A string Text() made of the text before is stale now.
    if (!arena.textStrings.empty()) arena.textStrings.erase(this);
}

void VxXmlNode::SetTextView(std::u16string_view text) {
    text_ = text.data() != nullptr ? text.data() : u"";
    textSize_ = text.size();
}

VxXmlNode::Arena& VxXmlNode::OwnArena() const {
    const VxXmlNode* top = this;
    while ((top->link_ & kTopLink) == 0 && top->link_ != 0) top = top->Parent();
    if (top->link_ == 0) const_cast<VxXmlNode*>(top)->link_ = reinterpret_cast<uintptr_t>(new Arena()) | kTopLink;
    return *reinterpret_cast<Arena*>(top->link_ & ~kTopLink);
}

// Inline: the parse adopts every node it reads.
[[gnu::always_inline]] inline VxXmlNode* VxXmlNode::Adopt(Arena& arena, VxXmlNode**& items, uint32_t& count,
                                                          const StoredName* name) {
    VxXmlNode* node = arena.NewNode(this, name);
    // Full at no entries, and at four or any larger power of two: a list's run holds four
    // entries or the power of two its count reaches, at least. The list of the run handed
    // out last (the attributes of the tag being read, mostly, or the children of an element
    // whose last child was dropped) grows in place, as its run ends where the free room
    // begins; any other moves to a run twice its size.
    if (count == 0 || (count >= 4 && (count & (count - 1)) == 0)) [[unlikely]] {
        const size_t wanted = count == 0 ? 4 : 2 * size_t(count);
        const size_t room = items != nullptr && items == arena.slotLast ? size_t(arena.slotNext - items) : 0;
        if (room >= wanted) {
            // Room enough already (a run of a list that lost its last entries).
        } else if (room != 0 && wanted - room <= arena.slotsLeft) {
            arena.slotNext += wanted - room;
            arena.slotsLeft -= wanted - room;
        } else {
            VxXmlNode** larger = arena.Slots(wanted);
            std::copy(items, items + count, larger);
            items = larger;
        }
    }
    items[count++] = node;
    return node;
}

VxXmlNode* VxXmlNode::Adopt(Arena& arena, VxXmlNode**& items, uint32_t& count, std::u16string_view name) {
    return Adopt(arena, items, count, arena.Intern(name));
}

VxXmlNode* VxXmlNode::AddChild(std::u16string_view name) { return Adopt(OwnArena(), children_, childCount_, name); }

VxXmlNode* VxXmlNode::AddChild(std::u16string_view name, std::u16string text) {
    VxXmlNode* child = AddChild(name);
    child->SetText(std::move(text));
    return child;
}

VxXmlNode* VxXmlNode::AddStringAttr(std::u16string_view name, std::u16string value) {
    VxXmlNode* attr = AddValuelessAttr(name);
    attr->SetText(std::move(value));
    return attr;
}

VxXmlNode* VxXmlNode::AddValuelessAttr(std::u16string_view name) {
    return Adopt(OwnArena(), attributes_, attributeCount_, name);
}

VxXmlNode* VxXmlNode::AddIntAttr(std::u16string_view name, int value) {
    return AddStringAttr(name, VxIntText(value));
}

VxXmlNode* VxXmlNode::AddDoubleAttr(std::u16string_view name, double value) {
    return AddStringAttr(name, VxFormatNumber(value));
}

VxXmlNode* VxXmlNode::AddBoolAttr(std::u16string_view name, bool value) {
    return AddStringAttr(name, value ? u"true" : u"false");
}

bool VxXmlNode::WriteStart(VxStringBuffer& buffer, bool hasChildren) const {
    buffer.Append(u"<"sv);
    buffer.Append(name_->text);
    for (uint32_t k = 0; k < attributeCount_; ++k) {
        const VxXmlNode* a = attributes_[k];
        buffer.Append(u" "sv);
        buffer.Append(a->name_->text);
        buffer.Append(u"=\""sv);
        if (a->HasText()) buffer.Append(a->TextView());
        buffer.Append(u"\""sv);
    }
    const bool empty = !hasChildren && childCount_ == 0 && !HasText();
    buffer.Append(empty ? u"/>"sv : u">"sv);
    buffer.Append(kCrLf);
    return !empty;
}

void VxXmlNode::WriteEnd(VxStringBuffer& buffer) const {
    if (HasText()) buffer.Append(TextView());
    buffer.Append(u"</"sv);
    buffer.Append(name_->text);
    buffer.Append(u">"sv);
    buffer.Append(kCrLf);
}

void VxXmlNode::Write(VxStringBuffer& buffer) const {
    // Depth-first with an explicit stack: a node is opened when first met and closed once
    // all its children are written, so no tree is too deep to write.
    struct Frame {
        const VxXmlNode* node;
        size_t next;
    };
    std::vector<Frame> stack{{this, 0}};
    if (!WriteStart(buffer, false)) return;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->childCount_) {
            const VxXmlNode* child = top.node->children_[top.next++];
            if (child->WriteStart(buffer, false)) stack.push_back({child, 0});
            continue;
        }
        top.node->WriteEnd(buffer);
        stack.pop_back();
    }
}

void VxXmlNode::WriteDeclaration(VxStringBuffer& buffer, std::u16string_view encoding) {
    buffer.Append(u"<?xml version=\"1.0\" encoding=\"");
    buffer.Append(encoding);
    buffer.Append(u"\"?>");
    buffer.Append(kCrLf);
}

void VxXmlNode::WriteDocument(VxStringBuffer& buffer, std::u16string_view encoding) const {
    WriteDeclaration(buffer, encoding);
    Write(buffer);
}

bool VxXmlNode::StartsSameAs(const VxXmlNode& other) const {
    if (name_->text != other.name_->text || attributeCount_ != other.attributeCount_ || TextView() != other.TextView())
        return false;
    for (uint32_t i = 0; i < attributeCount_; ++i) {
        const VxXmlNode& x = *attributes_[i];
        const VxXmlNode& y = *other.attributes_[i];
        if (x.name_->text != y.name_->text || x.TextView() != y.TextView()) return false;
    }
    return true;
}

bool VxXmlNode::WritesSameAs(const VxXmlNode& other) const {
    // Pairs still to compare, walked with an explicit stack as Write walks one tree.
    std::vector<std::pair<const VxXmlNode*, const VxXmlNode*>> stack{{this, &other}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (a->childCount_ != b->childCount_ || !a->StartsSameAs(*b)) return false;
        // Without children, a node with a text (even an empty one) is closed by an end
        // tag and one without by "/>".
        if (a->childCount_ == 0 && a->HasText() != b->HasText()) return false;
        for (uint32_t i = a->childCount_; i > 0; --i) stack.push_back({a->children_[i - 1], b->children_[i - 1]});
    }
    return true;
}

int VxXmlNode::Parse(std::u16string_view text, bool* complete) {
    Clear();
    Arena& arena = OwnArena();
    const size_t end = FirstNul(text);
    // The scan reads the unit behind the text: a NUL that ends it early is there to read.
    if (end < text.size()) return ParseKept(arena, text.substr(0, end), false, complete);
    const std::u16string copy(text);
    return ParseKept(arena, std::u16string_view(copy), false, complete);
}

int VxXmlNode::ParseOwned(std::u16string text, bool* complete, ParseHook* hook) {
    Clear();
    Arena& arena = OwnArena();
    return ParseKept(arena, std::u16string_view(text).substr(0, FirstNul(text)), false, complete, hook);
}

int VxXmlNode::ParseBytes(std::string_view bytes, bool utf8, bool* complete, ParseHook* hook) {
    Clear();
    Arena& arena = OwnArena();
    // A NUL byte is a NUL character in either encoding, and no other byte sequence decodes
    // to one.
    // Empty bytes may hold no pointer at all, which memchr must not be given.
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    if (nul != nullptr) bytes = bytes.substr(0, size_t(static_cast<const char*>(nul) - bytes.data()));
    return ParseKept(arena, bytes, utf8, complete, hook);
}

// How bytes map onto the units of their decoded text, which lets the parse read the bytes
// where they lie: every character that means anything to it ("<", ">", "/", "=", quotes,
// blanks, "!", "-") is below 0x40, and such a byte is one character by itself and that
// character, in UTF-8 (continuation bytes are 0x80 and above; a sequence cut short is
// U+FFFD for its first byte and the next byte is read afresh) and in GBK (trail bytes are
// 0x40 and above; a lead byte before any other is U+FFFD by itself). So a run of bytes
// between two of them, or up to the end, decodes to the run of units between the same two
// characters. The one character above 0x3F that the parse reads is the "]" of "]]>", and in
// GBK a "]" can be the trail byte of a pair; the scan for a section's end steps over pairs.
// No pair of GBK decodes to a character below 0x80 (the code page test checks it).
template <typename Unit>
int VxXmlNode::ParseKept(Arena& arena, std::basic_string_view<Unit> text, bool utf8, bool* complete, ParseHook* hook) {
    constexpr bool kBytes = std::is_same_v<Unit, char>;
    using View = std::basic_string_view<Unit>;
    // States of the scan.
    enum State {
        kAfterEmptyTag = 0,  // after "/>" of a tag with attributes
        kElementName = 1,
        kInTag = 2,          // inside a start tag, between attributes
        kAfterEquals = 3,
        kText = 4,
        kInValue = 5,
        kAfterValue = 6,
        kEndTag = 7,
    };
    const size_t n = text.size();
    int state = kInTag;
    size_t token = 0;
    VxXmlNode* current = this;
    int depth = 0;
    arena.StartHook(hook);
    auto up = [&] {
        if (VxXmlNode* parent = current->Parent()) {
            // One of the hook's elements is told as the parse leaves it.
            if ((current->link_ & kHookLink) != 0) [[unlikely]]
                arena.Closed(std::exchange(current, parent), depth);
            else
                current = parent;
            --depth;
        }
    };
    auto tokenText = [&](size_t i) { return View(text.data() + token, i - token); };
    // A text or value of the parse as the tree keeps it.
    auto stored = [&](View run) {
        if constexpr (kBytes) return arena.Decode(run, utf8, text.data() + n);
        else return arena.Copy(run);
    };
    // The names met last, by their length and end bytes: most names of a document are a
    // few names over and over, which are found here without decoding or hashing them.
    struct CachedName {
        const char* bytes = nullptr;
        size_t size = 0;
        const StoredName* name = nullptr;
    };
    CachedName cache[kBytes ? 256 : 1];
    // The stored name of a name's run.
    auto nameOf = [&](View run) __attribute__((always_inline)) {
        if constexpr (kBytes) {
            if (run.empty()) return Arena::Unnamed();
            CachedName& slot = cache[NameSlot(run.data(), run.size())];
            if (slot.size != run.size() || !SameBytes(slot.bytes, run.data(), run.size())) [[unlikely]]
                slot = {run.data(), run.size(), arena.InternBytes(run, utf8)};
            return slot.name;
        } else {
            return arena.Intern(run);
        }
    };
    // Appends a node named by the run to the list of the current node.
    auto adopt = [&](VxXmlNode**& items, uint32_t& count, View run) __attribute__((always_inline)) {
        return current->Adopt(arena, items, count, nameOf(run));
    };
    // The attributes' names, by their place, of the element read last with a name (one of
    // sixteen rows, found by the element's name): an element's attributes mostly come in
    // the order of the last one of its name, and the bytes of the name at the same place,
    // right behind a blank and before an "=", are that name, found without looking for the
    // "=".
    constexpr uint32_t kPlaces = 16;
    struct PlacedNames {
        const StoredName* element = nullptr;
        CachedName names[kPlaces];
    };
    PlacedNames placed[kBytes ? 16 : 1];
    // Which characters mean anything in each state (the branches below): "<" and "/" (of
    // "/>") in every state, and the NUL behind a UTF-16 text, which ends every run. The runs
    // of other characters between them, most of a document, are skipped whole.
    static constexpr std::string_view kActing[8] = {
        "</>",       // kAfterEmptyTag
        "</ >",      // kElementName
        "</=>",      // kInTag
        "</\"'>",    // kAfterEquals
        "</",        // kText
        "</\"'",     // kInValue
        "</ \r\n>",  // kAfterValue
        "</>",       // kEndTag
    };
    static constexpr auto kActs = [] {
        struct Table {
            bool acts[8][256] = {};
        } t;
        for (int s = 0; s < 8; ++s) {
            for (char c : kActing[s]) t.acts[s][uint8_t(c)] = true;
            t.acts[s][0] = true;
        }
        return t;
    }();
    const Unit* units = text.data();
#if defined(__SSE2__)
    // The bytes of sixteen that act in state st (a constant), as bits.
    auto actingIn = [](auto st, __m128i chunk) __attribute__((always_inline)) {
        constexpr int kState = decltype(st)::value;
        return unsigned([&chunk]<size_t... k>(std::index_sequence<k...>) {
            return _mm_movemask_epi8((_mm_cmpeq_epi8(chunk, _mm_set1_epi8(kActing[kState][k])) | ...));
        }(std::make_index_sequence<kActing[kState].size()>()));
    };
#endif
    // The first position from i on of a character that acts in state st (a constant), or n.
    // The bytes need not be followed by a NUL. Runs are mostly short: the first byte is
    // looked at alone (first), and the rest sixteen at a time, compared with each acting
    // byte; a run of a name or value, seldom empty, goes to the sixteen straight away.
    auto skipIn = [&](auto st, size_t i, bool first = true) __attribute__((always_inline)) {
        constexpr int kState = decltype(st)::value;
        const bool* acts = kActs.acts[kState];
        if constexpr (kBytes) {
            if (i < n && (!first || !acts[uint8_t(units[i])])) {
                if (first) ++i;
#if defined(__SSE2__)
                for (; i + 16 <= n; i += 16) {
                    const unsigned mask = actingIn(st, _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)));
                    if (mask != 0) return i + size_t(__builtin_ctz(mask));
                }
#endif
                while (i < n && !acts[uint8_t(units[i])]) ++i;
            }
        } else {
            while (units[i] >= 128 || !acts[units[i]]) ++i;
        }
        return i;
    };
    auto skip = [&](int st, size_t i) __attribute__((always_inline)) {
        switch (st) {
            case kAfterEmptyTag: return skipIn(std::integral_constant<int, kAfterEmptyTag>(), i);
            case kElementName: return skipIn(std::integral_constant<int, kElementName>(), i);
            case kInTag: return skipIn(std::integral_constant<int, kInTag>(), i);
            case kAfterEquals: return skipIn(std::integral_constant<int, kAfterEquals>(), i);
            case kText: return skipIn(std::integral_constant<int, kText>(), i);
            case kInValue: return skipIn(std::integral_constant<int, kInValue>(), i);
            case kAfterValue: return skipIn(std::integral_constant<int, kAfterValue>(), i);
            default: return skipIn(std::integral_constant<int, kEndTag>(), i);
        }
    };
    // The element named from token up to i, where c (a blank, ">" or the "/" of "/>") ends
    // its name; false when it would nest too deep.
    auto openElement = [&](size_t i, Unit c) __attribute__((always_inline)) {
        if (depth >= kVxXmlMaxDepth) return false;
        VxXmlNode* element = adopt(current->children_, current->childCount_, Trimmed(tokenText(i)));
        if (depth < arena.hookDepth) [[unlikely]] {
            element->link_ |= kHookLink;
            arena.Opened(depth + 1);
            if (c == '/') arena.Closed(element, depth + 1);
        }
        if (c != '/') {
            current = element;
            ++depth;
        }
        state = c == ' ' ? kInTag : kText;
        // After "/>" the text starts behind the ">", not at it.
        token = c == '/' ? i + 2 : i + 1;
        return true;
    };
    for (size_t i = 0; i < n; ++i) {
        i = skip(state, i);
        if (i >= n) break;
        const Unit c = text[i];
        const Unit next = i + 1 < n ? text[i + 1] : Unit(0);
        if (c == '<') {
            if (next == '/') {
                if (state == kText) current->SetTextView(stored(Trimmed(tokenText(i))));
                state = kEndTag;
            } else if (next == '!') {
                // A comment or CDATA section, delimiters included, becomes the text.
                size_t stop = n;
                // The bytes of UTF-8 text look for each ">" at once, and j is where the end
                // begins, or n.
                size_t j = i + 2;
                if constexpr (kBytes) {
                    if (utf8) {
                        j = n;
                        for (size_t from = i + 4; from < n;) {
                            const void* end = std::memchr(units + from, '>', n - from);
                            if (end == nullptr) break;
                            const size_t k = size_t(static_cast<const char*>(end) - units);
                            if ((units[k - 2] == '-' && units[k - 1] == '-') ||
                                (units[k - 2] == ']' && units[k - 1] == ']')) {
                                j = k - 2;
                                break;
                            }
                            from = k + 1;
                        }
                    }
                }
                for (; j + 2 < n; ++j) {
                    if (text[j + 2] == '>' && ((text[j] == '-' && text[j + 1] == '-') ||
                                               (text[j] == ']' && text[j + 1] == ']'))) {
                        stop = j + 3;
                        break;
                    }
                    // A GBK pair is one character: its trail byte begins no "]]>".
                    if constexpr (kBytes) {
                        if (!utf8 && kv::gbk::IsLeadByte(uint8_t(text[j])) && j + 1 < n &&
                            uint8_t(text[j + 1]) >= 0x40 && uint8_t(text[j + 1]) != 0x7F && uint8_t(text[j + 1]) != 0xFF)
                            ++j;
                    }
                }
                current->SetTextView(stored(text.substr(i, stop - i)));
                i = stop - 1;
            } else {
                state = kElementName;
                token = i + 1;
            }
        } else if (c == '=' && state == kInTag) {
            // The bytes of a document mostly hold attributes written name="value" one after
            // another: from the "=" to the next attribute's "=" they are read here in one go,
            // taking at each mark the step its branch takes, as long as the text keeps to
            // that shape; the loop reads on from the first character that leaves it. UTF-16
            // text, seldom met, takes the branches alone, so that the two ways can be held
            // against each other: the bytes and their decoded text give one tree.
        attributes:
            PlacedNames* row = &placed[0];
            if constexpr (kBytes) {
                // The element's row, or a free one of the next few, or the first of them
                // cleared for it.
                const size_t home = size_t((uintptr_t(current->name_) * 0x9E3779B97F4A7C15ull) >> 60);
                size_t r = home;
                for (int probe = 0; probe < 4 && placed[r].element != current->name_; ++probe) {
                    if (placed[r].element == nullptr) {
                        placed[r].element = current->name_;
                        break;
                    }
                    r = (r + 1) % std::size(placed);
                }
                if (placed[r].element != current->name_) placed[r = home] = {current->name_, {}};
                row = &placed[r];
            }
            CachedName* const places = row->names;
            // The name of the attribute at the "=", when its place told it: the first one's
            // bytes, up to the "=", are looked at here.
            const StoredName* placedName = nullptr;
            if constexpr (kBytes) {
                const CachedName& known = places[std::min(current->attributeCount_, kPlaces - 1)];
                if (current->attributeCount_ < kPlaces && known.size == i - token && known.size != 0 &&
                    SameBytes(known.bytes, units + token, known.size))
                    placedName = known.name;
            }
            for (;;) {
                if (depth >= kVxXmlMaxDepth) return kErrTooManyEmbed;
                // The element or top whose attribute is read.
                VxXmlNode* const owner = current;
                if constexpr (kBytes) {
                    const StoredName* name = placedName;
                    if (name == nullptr) {
                        const View raw = tokenText(i);
                        const View run = Trimmed(raw);
                        name = nameOf(run);
                        // A name read as it lies (nothing trimmed) is the one its place tells,
                        // unless a comment stood in it (the only way a "<" gets into a name),
                        // whose text the loop has to take again where it meets it.
                        if (current->attributeCount_ < kPlaces && !run.empty() && run.size() == raw.size() &&
                            std::memchr(run.data(), '<', run.size()) == nullptr)
                            places[current->attributeCount_] = {run.data(), run.size(), name};
                    }
                    current = current->Adopt(arena, current->attributes_, current->attributeCount_, name);
                } else {
                    current = adopt(current->attributes_, current->attributeCount_, Trimmed(tokenText(i)));
                }
                ++depth;
                state = kAfterEquals;
                if constexpr (!kBytes) break;
                // The quote right behind the "=" opens the value.
                if (i + 1 >= n || (text[i + 1] != '"' && text[i + 1] != '\'')) break;
                token = i + 2;
                state = kInValue;
                // Either quote closes it; anything else that acts there is the loop's.
                constexpr auto kValue = std::integral_constant<int, kInValue>();
                size_t close;
                bool kept = false;
#if defined(__SSE2__)
                if (token + 16 <= n) {
                    // Most values end within the sixteen or thirty-two bytes looked at first:
                    // when those before the end are ASCII, they are widened as they were
                    // loaded.
                    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + token));
                    const unsigned acting = actingIn(kValue, chunk);
                    if (acting == 0) {
                        if (token + 32 <= n) {
                            const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + token + 16));
                            const unsigned further = actingIn(kValue, more);
                            if (further == 0) {
                                close = skipIn(kValue, token + 32, false);
                            } else {
                                const unsigned size = unsigned(__builtin_ctz(further));
                                close = token + 16 + size;
                                if ((unsigned(_mm_movemask_epi8(chunk)) |
                                     (unsigned(_mm_movemask_epi8(more)) & ((1u << size) - 1))) == 0 &&
                                    arena.unitsLeft >= 32 && (text[close] == '"' || text[close] == '\'')) {
                                    current->SetTextView(arena.WidenChunks(chunk, more, 16 + size));
                                    kept = true;
                                }
                            }
                        } else {
                            close = skipIn(kValue, token + 16, false);
                        }
                    } else {
                        const unsigned size = unsigned(__builtin_ctz(acting));
                        close = token + size;
                        if ((unsigned(_mm_movemask_epi8(chunk)) & ((1u << size) - 1)) == 0 && arena.unitsLeft >= 16 &&
                            (text[close] == '"' || text[close] == '\'')) {
                            current->SetTextView(arena.WidenChunk(chunk, size));
                            kept = true;
                        }
                    }
                } else {
                    close = skipIn(kValue, token, false);
                }
#else
                close = skipIn(kValue, token, false);
#endif
                if (!kept) {
                    if (close >= n || (text[close] != '"' && text[close] != '\'')) {
                        i = close - 1;
                        break;
                    }
                    current->SetTextView(stored(tokenText(close)));
                }
                state = kAfterValue;
                i = close;
                // A blank behind it leaves the attribute for the tag, a ">" or "/>" ends the
                // tag there. Leaving an attribute, which is never the hook's, is going back to
                // its owner.
                if (close + 1 >= n) break;
                const Unit blank = text[close + 1];
                if (blank == '>') {
                    current = owner;
                    --depth;
                    state = kText;
                    token = close + 2;
                    i = close + 1;
                } else if (blank == '/') {
                    if (close + 2 >= n || text[close + 2] != '>') break;
                    current = owner;
                    --depth;
                    state = kAfterEmptyTag;
                    token = close + 3;
                    up();
                    i = close + 2;
                }
                if (blank == '>' || blank == '/') {
                    // Mostly the start tag of another element follows the tag, after a line
                    // end: blanks, that do nothing there, then "<" and a name ended by a
                    // blank. The element is opened here and, when an "=" is the next mark, its
                    // attributes are read on.
                    size_t at = token;
                    if (at + 2 < n && text[at] == '\r' && text[at + 1] == '\n') at += 2;
                    while (at < n && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n')) ++at;
                    if (at + 1 >= n || text[at] != '<' || text[at + 1] == '/' || text[at + 1] == '!') break;
                    state = kElementName;
                    token = at + 1;
                    i = at;
                    const size_t end = skipIn(std::integral_constant<int, kElementName>(), at + 1, false);
                    if (end >= n || text[end] != ' ') break;
                    if (!openElement(end, ' ')) return kErrTooManyEmbed;
                    const size_t mark = skipIn(std::integral_constant<int, kInTag>(), end + 1, false);
                    i = mark - 1;
                    if (mark >= n || text[mark] != '=') break;
                    i = mark;
                    goto attributes;
                }
                if (blank != ' ' && blank != '\r' && blank != '\n') break;
                current = owner;
                --depth;
                state = kInTag;
                token = blank == '\r' && close + 2 < n && text[close + 2] == '\n' ? close + 3 : close + 2;
                // The next mark of the tag: another attribute's "=", or the loop's. The bytes
                // of the name its place tells hold no mark but a "/" before another byte,
                // which does nothing there (no "<", so no comment either).
                placedName = nullptr;
                if constexpr (kBytes) {
                    const CachedName& known = places[std::min(current->attributeCount_, kPlaces - 1)];
                    if (current->attributeCount_ < kPlaces && known.size != 0 && token + known.size < n &&
                        units[token + known.size] == '=' && SameBytes(known.bytes, units + token, known.size)) {
                        placedName = known.name;
                        i = token + known.size;
                        continue;
                    }
                }
                const size_t mark = skipIn(std::integral_constant<int, kInTag>(), token, false);
                if (mark >= n || text[mark] != '=') {
                    i = mark - 1;
                    break;
                }
                i = mark;
            }
        } else if (c == '"' || c == '\'') {
            if (state == kAfterEquals) {
                token = i + 1;
                state = kInValue;
            } else if (state == kInValue) {
                current->SetTextView(stored(tokenText(i)));
                state = kAfterValue;
            }
        } else if (state == kElementName && (c == ' ' || c == '>' || (c == '/' && next == '>'))) {
            if (!openElement(i, c)) return kErrTooManyEmbed;
            if (c == '/') ++i;
        } else if (state == kAfterValue && (c == ' ' || c == '\r' || c == '\n') &&
                   current->Parent() != nullptr) {
            up();
            state = kInTag;
            token = c == '\r' && next == '\n' ? i + 2 : i + 1;
        } else if (c == '/' && next == '>' && current->Parent() != nullptr) {
            if (state == kAfterValue) {
                up();
                state = kAfterEmptyTag;
                token = i + 2;
            }
            up();
        } else if (c == '>') {
            if (state == kInTag) {
                state = kText;
                token = i + 1;
            } else if (state == kAfterValue) {
                up();
                state = kText;
                token = i + 1;
            } else if (state == kEndTag) {
                up();
            }
        }
    }
    if (complete != nullptr) {
        const bool inDeclaration = current->Parent() == this && current->name_->text == u"?xml" && childCount_ == 1;
        *complete = (current == this || inDeclaration) && state != kInValue && state != kElementName;
    }
    return 0;
}

}  // namespace vx
