// Hashed lookup of a fixed set of names without regard to case.
#include "engine/model/vx_name_index.h"

#include <cstring>
#include <string>

namespace vx {

namespace {

char16_t Folded(char16_t c) {
    return static_cast<char16_t>(c + (static_cast<uint16_t>(c - u'A') < 26 ? (u'a' - u'A') : 0));
}

bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }

uint64_t Load4(const char16_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Units 4k .. 4k+3 in word k, the first in the low bits; words beyond the name are left
// as they are (the caller zeroes them). Whole words are read as they stand; a last part
// word of a name of four units or more is read from its last four units and shifted down,
// so no unit beyond the name is read.
inline void Pack(std::u16string_view name, uint64_t (&words)[4]) {
    const size_t n = name.size();
    const char16_t* p = name.data();
    size_t k = 0;
    for (; 4 * k + 4 <= n; ++k) words[k] = Load4(p + 4 * k);
    const size_t rest = n - 4 * k;
    if (rest == 0) return;
    if (n >= 4) {
        words[k] = Load4(p + n - 4) >> (16 * (4 - rest));
        return;
    }
    uint64_t w = p[0];
    if (rest > 1) w |= uint64_t{p[1]} << 16;
    if (rest > 2) w |= uint64_t{p[2]} << 32;
    words[k] = w;
}

}  // namespace

VxNameIndex::VxNameIndex(std::initializer_list<Entry> entries) {
    // At least four slots per name keeps the probe sequences short.
    uint32_t size = 8;
    while (size < 4 * entries.size()) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (const Entry& e : entries) {
        if (e.name.empty()) continue;
        uint32_t at = Hash(e.name) & mask_;
        while (!slots_[at].name.empty()) at = (at + 1) & mask_;
        Slot& slot = slots_[at];
        slot.name = e.name;
        slot.id = e.id;
        if (e.name.size() <= kShortName) {
            std::u16string fold(e.name.size(), u'\0');
            for (size_t i = 0; i < e.name.size(); ++i)
                if (IsLower(e.name[i])) fold[i] = 0x20;
            Pack(e.name, slot.units);
            Pack(fold, slot.fold);  // both zero beyond the name, as Slot starts
        }
        if (e.name.size() > longest_) longest_ = e.name.size();
    }
}

uint32_t VxNameIndex::Hash(std::u16string_view name) {
    // The length and the first and last units tell the names of one reader apart well
    // enough; the probe compares the whole name. Setting bit 5 gives both cases of a
    // letter one value, which is all the hash needs of folding.
    const uint32_t n = static_cast<uint32_t>(name.size());
    uint32_t h = (n * 0x9E3779B1u) ^ (uint32_t{name[0] | 0x20u} << 8) ^ (uint32_t{name[n - 1] | 0x20u} << 20);
    h *= 0x01000193u;
    return h ^ (h >> 15);
}

int VxNameIndex::Find(std::u16string_view name, int none) const {
    const size_t n = name.size();
    if (n == 0 || n > longest_) return none;
    uint64_t units[kWords] = {0, 0, 0, 0};
    const bool isShort = n <= kShortName;
    if (isShort) Pack(name, units);
    for (uint32_t at = Hash(name) & mask_;; at = (at + 1) & mask_) {
        const Slot& s = slots_[at];
        if (s.name.empty()) return none;
        if (s.name.size() != n) continue;
        if (isShort) {
            // The units beyond the name are zero on both sides.
            if (((units[0] | s.fold[0]) == s.units[0]) & ((units[1] | s.fold[1]) == s.units[1]) &
                ((units[2] | s.fold[2]) == s.units[2]) & ((units[3] | s.fold[3]) == s.units[3]))
                return s.id;
            continue;
        }
        size_t i = 0;
        while (i < n && Folded(name[i]) == s.name[i]) ++i;
        if (i == n) return s.id;
    }
}

namespace {

// Every attribute's name, in lower case, at the place of its number (ORDER: VxAttr). All
// are ASCII letters, so a unit matches a name's unit exactly when, with bit 5 set, it
// equals it: that folds an upper-case letter and no other unit onto a lower-case one.
constexpr std::u16string_view kAttributeNames[] = {
    u"",
    // the unit base
    u"name", u"type", u"cursor", u"description", u"origin", u"bounds", u"angle", u"alpha", u"selectmode",
    u"visible", u"locked", u"enabled", u"protect", u"zoommin", u"zoommax", u"tag", u"id", u"hint", u"showhint",
    u"printable", u"shadowvisible", u"shadowoffsetx", u"shadowoffsety", u"shadowalpha", u"shadowcolor", u"link",
    // filled units
    u"linetype", u"linewidth", u"linecolor", u"backcolor", u"frontcolor", u"pattern", u"picture", u"picturedata",
    // texts
    u"text", u"border", u"maxlen", u"autosize", u"fontname", u"fontsize", u"fontstyle", u"fontcolor", u"wordwrap",
    u"readonly", u"multiline", u"textalign", u"lineinterval", u"wordinterval", u"borderinterval", u"fontbold",
    u"fontitalic", u"fontunderline",
    // lines
    u"startarrow", u"endarrow", u"lineicon", u"joinicon", u"endcap", u"fillmode", u"linkmode",
    u"lineiconlocation", u"lineoffset", u"points",
    // the page of old files
    u"paperwidth", u"paperheight", u"orientation", u"margin",
    // library instances
    u"lib"};
constexpr size_t kAttributeCount = sizeof kAttributeNames / sizeof kAttributeNames[0];
static_assert(kAttributeCount == size_t(VxAttr::kLib) + 1, "a name for every attribute (ORDER: VxAttr)");

constexpr size_t kLongestAttribute = 16;  // "lineiconlocation"

// Units i .. i+3 of p in one word, the first in the low bits (on a little-endian host one
// load), and the same of two units.
constexpr uint64_t Units4(const char16_t* p) {
    return uint64_t{p[0]} | uint64_t{p[1]} << 16 | uint64_t{p[2]} << 32 | uint64_t{p[3]} << 48;
}
constexpr uint64_t Units2(const char16_t* p) { return uint64_t{p[0]} | uint64_t{p[1]} << 16; }

// Bit 5 of every unit set: with it an ASCII letter of either case equals the lower-case
// letter, and no other unit does, as every name is of lower-case letters.
constexpr uint64_t kFold = 0x0020002000200020u;

// A name of two units or more is found by its first and last four units (of two or three
// units, its first and last two), folded: those words and the length give every attribute
// name a slot of 256 of its own (checked below when the table is made), and, compared
// with the slot's, tell it from any other name of up to eight units; a longer name has its
// words between them compared too.
struct NameWords {
    uint64_t first = 0, last = 0;
};
constexpr NameWords WordsOf(const char16_t* p, size_t n) {
    if (n >= 4) return {Units4(p) | kFold, Units4(p + n - 4) | kFold};
    return {Units2(p) | (kFold & 0xFFFFFFFFu), Units2(p + n - 2) | (kFold & 0xFFFFFFFFu)};
}
constexpr uint32_t kSlotBits = 8;
constexpr uint32_t SlotOf(NameWords w, size_t n) {
    return static_cast<uint32_t>((((w.first + w.last * 31) ^ n) * 0x8BFB31C2424CF4A5u) >> (64 - kSlotBits));
}

// Per slot the words, the length and the number of the attribute whose name lands there;
// a free slot has length 0.
struct AttributeSlot {
    NameWords words;
    uint8_t size = 0;
    uint8_t attr = 0;
};
struct AttributeSlots {
    AttributeSlot slot[1u << kSlotBits] = {};
    bool clash = false;
};
constexpr AttributeSlots MakeAttributeSlots() {
    AttributeSlots t;
    for (size_t a = 1; a < kAttributeCount; ++a) {
        const std::u16string_view name = kAttributeNames[a];
        if (name.size() < 2 || name.size() > kLongestAttribute) t.clash = true;
        for (char16_t c : name)
            if (c < u'a' || c > u'z') t.clash = true;
        const NameWords words = WordsOf(name.data(), name.size());
        AttributeSlot& slot = t.slot[SlotOf(words, name.size())];
        if (slot.size != 0) t.clash = true;
        slot = {words, static_cast<uint8_t>(name.size()), static_cast<uint8_t>(a)};
    }
    return t;
}
constexpr AttributeSlots kAttributeSlots = MakeAttributeSlots();
static_assert(!kAttributeSlots.clash, "every attribute name is of lower-case letters and has a slot of its own");

}  // namespace

VxAttr VxAttributeByName(std::u16string_view name) {
    const size_t n = name.size();
    if (n < 2 || n > kLongestAttribute) return VxAttr::kNone;
    const char16_t* const p = name.data();
    const NameWords words = WordsOf(p, n);
    const AttributeSlot& slot = kAttributeSlots.slot[SlotOf(words, n)];
    if (slot.size != n || slot.words.first != words.first || slot.words.last != words.last) return VxAttr::kNone;
    if (n > 8) {
        // The units between the first and the last four.
        const char16_t* const e = kAttributeNames[slot.attr].data();
        if ((Units4(p + 4) | kFold) != Units4(e + 4)) return VxAttr::kNone;
        if (n > 12 && (Units4(p + 8) | kFold) != Units4(e + 8)) return VxAttr::kNone;
    }
    return static_cast<VxAttr>(slot.attr);
}

}  // namespace vx
