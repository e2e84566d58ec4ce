// VxElement and VxSheet: children in z-order and by name, parent links, the selection of
// a sheet, the element's changes and events, and the sheet's unit operations.
#include "engine/model/vx_element.h"
#include "engine/model/vx_element_nodes.h"
#include "engine/model/vx_library_instance.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_unit_grid.h"
#include "engine/model/vx_xml.h"
#include "engine/script/vx_script_value.h"

namespace vx {

VxElement::VxElement(VxDocument* document, bool isSheet)
    : VxUnit(document), units_(document, 10), selection_(document, this) {
    if (isSheet) {
        state_ |= kStateSheet;
        SetType(u"sheet");
    } else {
        SetType(u"element");
    }
}

VxElement::~VxElement() {
    Clear();
    VxForgetLibraryFile(this);
}

// --- children waiting for the name index -------------------------------------------------

// The waiting children in adoption order and, while the element's children are read, an
// open-addressed table by NameHash that finds a waiting name. A slot holds the hash's high
// half (which also picks the slot) and the child's place in the list plus one.
class VxElement::PendingNames {
public:
    PendingNames() : slots_(kFirstSlots, 0) {
        units.reserve(16);
        Shape();
    }

    bool Open() const { return !slots_.empty(); }

    // Adds the child unless a waiting child bears its name without regard to case.
    bool Claim(VxUnit* unit, uint64_t hash) {
        // The table is kept at most half full.
        if (claimed_ > mask_ / 2) Grow();
        const size_t slot = Probe(hash, unit->Name());
        if (slots_[slot] != 0) return false;
        units.push_back(unit);
        slots_[slot] = (hash & kHighHalf) | ++claimed_;
        return true;
    }

    bool Holds(const VxUnit* unit) const {
        const uint64_t at = slots_[Probe(VxElement::NameHash(unit->Name()), unit->Name())] & ~kHighHalf;
        return at != 0 && units[at - 1] == unit;
    }

    void Close() { std::vector<uint64_t>().swap(slots_); }

    // The children sorted by name as the name index orders them: by two keys of the first
    // eight code units of the folded name (the first unit highest), which order two names
    // as CompareNoCase does whenever the keys differ, then by name.
    std::vector<void*> Sorted() const {
        struct Entry {
            uint64_t high, low;
            VxUnit* unit;
        };
        std::vector<Entry> entries(units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            const std::u16string& name = units[i]->Name();
            char16_t head[8] = {};
            std::memcpy(head, name.data(), std::min<size_t>(name.size(), 8) * sizeof(char16_t));
            uint64_t first, second;
            std::memcpy(&first, head, sizeof first);
            std::memcpy(&second, head + 4, sizeof second);
            entries[i] = {FirstHighest(FoldFour(first)), FirstHighest(FoldFour(second)), units[i]};
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.high != b.high) return a.high < b.high;
            if (a.low != b.low) return a.low < b.low;
            return CompareNoCase(a.unit->Name(), b.unit->Name()) < 0;
        });
        std::vector<void*> sorted(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) sorted[i] = entries[i].unit;
        return sorted;
    }

    std::vector<VxUnit*> units;

private:
    // Room for the children of a sheet of the usual size without growing the table.
    static constexpr size_t kFirstSlots = 256;
    static constexpr uint64_t kHighHalf = 0xFFFFFFFF00000000ull;

    // Folds the ASCII capitals of four code units at once: a unit below 0x8000 that lies
    // in 'A'..'Z' gains 0x20.
    static uint64_t FoldFour(uint64_t units) {
        constexpr uint64_t kLow = 0x7FFF7FFF7FFF7FFFull, kHigh = 0x8000800080008000ull;
        const uint64_t low = units & kLow;
        const uint64_t atLeastA = (low + 0x7FBF7FBF7FBF7FBFull) & kHigh;
        const uint64_t aboveZ = (low + 0x7FA57FA57FA57FA5ull) & kHigh;
        return units + ((atLeastA & ~aboveZ & ~units & kHigh) >> 10);
    }
    // Four units read little-endian as the key orders them: the first unit highest.
    static uint64_t FirstHighest(uint64_t units) {
        units = (units >> 32) | (units << 32);
        return ((units & 0xFFFF0000FFFF0000ull) >> 16) | ((units & 0x0000FFFF0000FFFFull) << 16);
    }

    // The first slot a hash probes: its top bits, as many as the table's size takes (a
    // slot's high half keeps them).
    size_t Home(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }
    void Shape() {
        mask_ = slots_.size() - 1;
        shift_ = 64 - std::countr_zero(slots_.size());
    }
    // The slot that holds the name, or the empty slot where it would go.
    size_t Probe(uint64_t hash, std::u16string_view name) const {
        const uint64_t* slots = slots_.data();
        for (size_t slot = Home(hash);; slot = (slot + 1) & mask_) {
            const uint64_t at = slots[slot];
            if (at == 0) return slot;
            if (((at ^ hash) & kHighHalf) == 0 && EqualNoCase(units[(at & ~kHighHalf) - 1]->Name(), name))
                return slot;
        }
    }

    [[gnu::noinline]] void Grow() {
        std::vector<uint64_t> old(slots_.size() * 2, 0);
        slots_.swap(old);
        Shape();
        for (const uint64_t at : old) {
            if (at == 0) continue;
            size_t slot = Home(at);
            while (slots_[slot] != 0) slot = (slot + 1) & mask_;
            slots_[slot] = at;
        }
    }

    std::vector<uint64_t> slots_;  // empty once closed
    // The children claimed through the table, the mask of its slots and the shift that
    // leaves a hash's top bits for its first slot.
    size_t claimed_ = 0;
    size_t mask_ = 0;
    int shift_ = 64;
};

namespace {

[[gnu::always_inline]] inline uint64_t HashOfName(std::u16string_view name) {
    // Bit 5 set in every unit: a capital and its small letter share it, so names that
    // EqualNoCase finds equal hash alike. Every unit reaches the top bits of the hash
    // (which pick the slot) through a product.
    constexpr uint64_t kFold = 0x0020002000200020ull, kOnes = 0x0001000100010001ull;
    constexpr uint64_t kTops = 0x8000800080008000ull, kMul = 0x9E3779B97F4A7C15ull;
    constexpr uint64_t kMulLast = 0xC2B2AE3D27D4EB4Full;
    const char16_t* p = name.data();
    const size_t n = name.size();
    uint64_t hash;
    if (n >= 4) {
        // The first and the last word of four units (which overlap in a name of fewer
        // than eight), and the words between them in a longer name.
        uint64_t first, last, w;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&last, p + n - 4, sizeof last);
        uint64_t zeros = ((first - kOnes) & ~first) | ((last - kOnes) & ~last);
        hash = ((first | kFold) + n) * kMul;
        for (size_t i = 4; i + 4 < n; i += 4) {
            std::memcpy(&w, p + i, sizeof w);
            zeros |= (w - kOnes) & ~w;
            hash = (hash ^ (w | kFold)) * kMul;
        }
        hash ^= (last | kFold) * kMulLast;
        // Zero is VxElement::kOddName.
        if ((zeros & kTops) != 0) return 0;
    } else {
        hash = n;
        uint32_t zeros = 0;
        for (size_t i = 0; i < n; ++i) {
            zeros |= p[i] == 0;
            hash = (hash + (p[i] | 0x20u)) * kMul;
        }
        if (zeros != 0) return 0;
    }
    return hash == 0 ? 1 : hash;
}

}  // namespace

uint64_t VxElement::NameHash(std::u16string_view name) { return HashOfName(name); }

void VxElement::SettleNames() const {
    if (!pendingNames_) return;
    std::unique_ptr<PendingNames> pending = std::move(pendingNames_);
    // Children wait only while the index is empty: every other use of it settles them.
    assert(unitsByName_.Count() == 0);
    const std::vector<void*> units = pending->Sorted();
    unitsByName_.Append(units.data(), static_cast<int>(units.size()));
}

void VxElement::SettleNamesFor(const VxUnit* child) const {
    // Without the table, any named child's change settles them all.
    if (pendingNames_ && (!pendingNames_->Open() || pendingNames_->Holds(child))) SettleNames();
}

void VxElement::CloseNameClaims() {
    if (pendingNames_) pendingNames_->Close();
}

// --- the numbers names claim ---------------------------------------------------------------

// Per stem (folded to lower case), the numbers the children's names claim after it, as
// VxUnitList::MakeUniqueName counts them into its bit array: a claim of a free number
// 1 .. 2^24-1 marks it; a claim of a marked one, or of a number below 1 (a name whose
// digits pass the int range), marks the lowest free one instead; larger numbers mark
// nothing. Whatever the order of the claims, the marked numbers end as the distinct
// claimed numbers plus the lowest (claims - distinct) numbers outside them, so the answer
// is the (claims - distinct + 1)-th number that no name claims.
class VxElement::StemNumbers {
public:
    class Record {
    public:
        void Count(int64_t number, int delta) {
            const int v = static_cast<int>(number);  // as the bit array takes it
            if (v >= kCap) return;
            marking_ += delta;
            if (v < 1) return;
            const size_t w = static_cast<size_t>(v) / 64;
            const uint64_t bit = uint64_t{1} << (v % 64);
            if (delta > 0) {
                if (w >= bits_.size()) bits_.resize(w + 1, 0);
                if ((bits_[w] & bit) != 0) {
                    ++repeats_[v];
                } else {
                    bits_[w] |= bit;
                    ++distinct_;
                }
                return;
            }
            auto it = repeats_.find(v);
            if (it != repeats_.end()) {
                if (--it->second == 0) repeats_.erase(it);
                return;
            }
            if (w < bits_.size()) bits_[w] &= ~bit;
            --distinct_;
            if (v < firstFree_) firstFree_ = v;
        }
        int Lowest() {
            while (IsSet(firstFree_)) ++firstFree_;
            int v = firstFree_;
            for (int64_t skip = marking_ - distinct_; skip > 0; --skip) {
                ++v;
                while (IsSet(v)) ++v;
            }
            return v;
        }

    private:
        static constexpr int kCap = 1 << 24;
        bool IsSet(int v) const {
            const size_t w = static_cast<size_t>(v) / 64;
            return w < bits_.size() && (bits_[w] >> (v % 64) & 1) != 0;
        }
        std::vector<uint64_t> bits_;
        std::unordered_map<int, int> repeats_;  // claims of a number beyond its first
        int64_t marking_ = 0;                   // claims that mark a number
        int64_t distinct_ = 0;                  // numbers claimed
        int firstFree_ = 1;                     // no number below it is free
    };

    struct Hash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>{}(s); }
    };
    std::unordered_map<std::u16string, Record, Hash, std::equal_to<>> records;
};

namespace {

// ASCII letters lower-cased, as names compare.
std::u16string_view Folded(std::u16string_view name, char16_t* out) {
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        out[i] = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return {out, name.size()};
}

}  // namespace

void VxElement::CountNameNumbers(std::u16string_view name, int delta) const {
    if (!stemNumbers_ || stemNumbers_->records.empty()) return;
    name = name.substr(0, std::min(name.size(), kVxMaxNameLength));
    char16_t folded[kVxMaxNameLength];
    const std::u16string_view all = Folded(name, folded);
    // A name claims a number after every stem that ends before one of its digits.
    for (size_t p = 0; p < name.size(); ++p) {
        if (name[p] < u'0' || name[p] > u'9') continue;
        auto it = stemNumbers_->records.find(all.substr(0, p));
        if (it == stemNumbers_->records.end()) continue;
        const int64_t n = VxUnitList::ClaimedNumber(name, p);
        if (n > 0) it->second.Count(n, delta);
    }
}

void VxElement::ForgetNameNumbers() const { stemNumbers_.reset(); }

std::u16string VxElement::UniqueName(std::u16string_view prefix) const {
    std::u16string stem(prefix.substr(0, std::min(prefix.size(), kVxMaxNameLength)));
    char16_t buffer[kVxMaxNameLength];
    const std::u16string_view key = Folded(stem, buffer);
    if (!stemNumbers_) stemNumbers_ = std::make_unique<StemNumbers>();
    auto it = stemNumbers_->records.find(key);
    if (it == stemNumbers_->records.end()) {
        StemNumbers::Record record;
        for (int i = 0; i < units_.Count(); ++i) {
            std::u16string_view name = units_.At(i)->Name();
            if (name.size() <= stem.size() || !EqualNoCase(name.substr(0, stem.size()), stem)) continue;
            const int64_t n = VxUnitList::ClaimedNumber(name, stem.size());
            if (n > 0) record.Count(n, 1);
        }
        it = stemNumbers_->records.emplace(std::u16string(key), std::move(record)).first;
    }
    return VxUnitList::JoinName(std::move(stem), it->second.Lowest());
}

int VxElement::AdoptLoadedChild(VxUnit* child, int rc) {
    child->SetParent(nullptr);
    if (rc != 0) {
        delete child;
        return rc;
    }
    // A name that no sibling bears is kept. While the name index is empty, such children
    // wait to be sorted into it at once; otherwise one search finds both that the name is
    // free and where the child goes in the index. A name matched only up to a zero
    // character takes the general road, as does a name already taken.
    const std::u16string& name = child->Name();
    const uint64_t hash = name.empty() ? kOddName : HashOfName(name);
    if (hash != kOddName && CanAppend(child)) {
        if (pendingNames_ || unitsByName_.Count() == 0) {
            // The child waits unless a waiting child bears its name or the element has
            // been read.
            if (!pendingNames_) pendingNames_ = std::make_unique<PendingNames>();
            if (pendingNames_->Open() && pendingNames_->Claim(child, hash)) {
                child->SetParent(this);
                NoteChildClass(child);
                units_.AddLast(child);
                if (grid_) grid_->Added(child);
                CountNameNumbers(name, 1);
                return 0;
            }
            SettleNames();
        }
        bool taken = false;
        int position = unitsByName_.PositionOfName(name, taken);
        if (!taken) {
            child->SetParent(this);
            unitsByName_.Insert(child, position);
            NoteChildClass(child);
            units_.AddLast(child);
            if (grid_) grid_->Added(child);
            CountNameNumbers(name, 1);
            return 0;
        }
    }
    // A file with two children of one name keeps the names unique.
    EnsureUniqueName(child);
    AppendUnit(child);
    return 0;
}

int32_t VxElement::ClassId() const { return kClassElement; }
const char16_t* VxElement::ClassName() const { return u"element"; }
// Script class ids in registration order: point 1, string list 2, SystemParams 3, text 4,
// line 5, shape 6, element 7, group 8, sheet 9, form 10.
int32_t VxElement::ScriptClassId() const { return IsSheet() ? 9 : 7; }

int VxElement::GetUnit(int index, VxUnit*& result) const {
    result = units_.At(index);
    return result ? 0 : 1;
}

bool VxElement::AppendUnit(VxUnit* unit) {
    if (!CanAppend(unit)) return false;
    SettleNames();
    unit->SetParent(this);
    if (freeName_.unit == unit && freeName_.changes == unitsByName_.Changes() && freeName_.name == unit->Name())
        unitsByName_.Insert(unit, freeName_.position);
    else
        unitsByName_.Add(unit);
    freeName_.unit = nullptr;
    NoteChildClass(unit);
    units_.Add(unit);
    if (grid_) grid_->Added(unit);
    // The child's bounds are worked out again where it now lies (one that comes back by undo
    // holds those of the view it left), and with them the element's, which take it in; the
    // grids they lie in place both again.
    unit->InvalidateBoundsCache();
    CountNameNumbers(unit->Name(), 1);
    return true;
}

void VxElement::ForgetChild(VxUnit* unit) {
    SettleNames();
    if (renamedChild_ == unit) renamedChild_ = nullptr;
    int i = unitsByName_.IndexOfUnit(unit);
    if (i >= 0) unitsByName_.Extract(i);
    selection_.ForgetMember(unit);
    if (groups_) groups_->ForgetUnit(unit);
    if (grid_) grid_->Removed(unit);
    // Units leave mostly from the top (an undone insert, a paste that takes them out of
    // its reading), so the search starts there; a unit is a child once.
    i = units_.LastIndexOf(unit);
    if (i >= 0) {
        units_.Extract(i);
        CountNameNumbers(unit->Name(), -1);
        // The element's bounds let the child go.
        VxUnit::InvalidateBoundsCache();
    }
    unit->SetParent(nullptr);
}

bool VxElement::RemoveUnit(VxUnit* unit) {
    if (unit == nullptr || unit->Parent() != this) return false;
    if (unit->ClassId() == kClassElement && unit->IsVisible() && document_ && document_->ActiveSheet() == this)
        static_cast<VxElement*>(unit)->FireOnHide();
    unit->Invalidate(true);
    if (unit->IsSelected()) {
        Deselect(unit);
    }
    ForgetChild(unit);
    return true;
}

void VxElement::MoveUnit(int from, int to) {
    if (from < 0 || from >= units_.Count() || to < 0 || to >= units_.Count() || from == to) return;
    units_.Move(from, to);
    if (grid_) grid_->Moved(units_, to);
}

VxUnit* VxElement::UnitByName(std::u16string_view name) const {
    if (name.empty() || name.size() > kVxMaxNameLength) return nullptr;
    SettleNames();
    // A name is matched up to a zero character, as a key string would be.
    return unitsByName_.At(unitsByName_.FindName(name.substr(0, name.find(u'\0'))));
}

int VxElement::RenameChild(VxUnit* unit) {
    SettleNames();
    // The unit is still sorted under the name it had: looked for among the units of that
    // name when it is known, else through the whole index.
    int i = renamedChild_ == unit ? unitsByName_.IndexOfUnit(unit, renamedFrom_) : unitsByName_.IndexOf(unit);
    renamedChild_ = nullptr;
    if (i < 0) return -1;
    unitsByName_.Extract(i);
    return unitsByName_.Add(unit);
}

void VxElement::EnsureUniqueName(VxUnit* unit) {
    SettleNames();
    const std::u16string& name = unit->Name();
    // A unit about to join under a name of its own that no child bears: the place the name
    // takes in the index is kept for AppendUnit.
    if (unit->Parent() == nullptr && !name.empty() && name.size() <= kVxMaxNameLength &&
        name.find(u'\0') == std::u16string::npos) {
        bool taken = false;
        const int position = unitsByName_.PositionOfName(name, taken);
        if (!taken) {
            freeName_.unit = unit;
            freeName_.name = name;
            freeName_.position = position;
            freeName_.changes = unitsByName_.Changes();
            return;
        }
    }
    VxUnit* holder = UnitByName(name);
    if (!name.empty() && (holder == nullptr || holder == unit)) return;
    std::u16string stem;
    if (name.empty()) {
        stem = unit->Type().empty() ? std::u16string(unit->ClassName()) : unit->Type();
    } else {
        stem = name;
        while (!stem.empty() && stem.back() >= u'0' && stem.back() <= u'9') stem.pop_back();
    }
    bool inList = unit->Parent() == this;
    if (inList) {
        unitsByName_.Extract(unitsByName_.IndexOfUnit(unit));
        CountNameNumbers(name, -1);
    }
    // Without a name of its own for the moment, the unit claims no number.
    namingChild_ = inList;
    unit->StoreName(u"");
    unit->StoreName(UniqueName(stem));
    namingChild_ = false;
    if (inList) {
        CountNameNumbers(unit->Name(), 1);
        unitsByName_.Add(unit);
    }
    // Sorted under the name it bears now.
    if (renamedChild_ == unit) renamedChild_ = nullptr;
}

namespace {

// Below this many children a pass over them all is as quick as the grid.
constexpr int kGridChildren = 64;

}  // namespace

VxUnit* VxElement::UnitAtPoint(VxIntPoint point, const VxUnit* except) const {
    if (!grid_ && units_.Count() < kGridChildren) return units_.UnitAtPoint(point, except);
    if (!grid_) grid_ = std::make_unique<VxUnitGrid>();
    std::vector<VxUnit*> near;
    grid_->UnitsAtPoint(document_, units_, point, near);
    for (VxUnit* unit : near)
        if (unit != except && unit->IsShown() && unit->HitTest(point) != 0) return unit;
    return nullptr;
}

void VxElement::UnitsNearRect(const VxIntRect& rect, std::vector<VxUnit*>& out) const {
    if (!grid_ && units_.Count() < kGridChildren) {
        out.clear();
        for (int i = 0; i < units_.Count(); ++i) out.push_back(units_.At(i));
        return;
    }
    if (!grid_) grid_ = std::make_unique<VxUnitGrid>();
    grid_->UnitsInRect(document_, units_, rect, out);
}

void VxElement::GridTouched(int32_t slot) const {
    if (grid_) grid_->Touched(slot);
}

void VxElement::GridPlaced(int32_t slot, const VxRect& bounds) const {
    if (grid_) grid_->Placed(slot, bounds);
}

bool VxElement::IsCombined() const {
    // Functions, properties and variables come from the element's own script and make it
    // a programmed part; only entries carrying the stored mark (values kept for the
    // element, not declared by it) leave it a plain grouping.
    for (int i = 0; memberTable_ != nullptr && i < memberTable_->Count(); ++i)
        if (!memberTable_->At(i)->stringOnly) return false;
    return true;
}

void VxElement::DropChildRecords() {
    grid_.reset();
    snapshot_.reset();
    ClearSelection();
    // The groups hold the children that go.
    groups_.reset();
    pendingNames_.reset();
    stemNumbers_.reset();
    unitsByName_.Clear();
    renamedChild_ = nullptr;
}

std::vector<VxUnit*> VxElement::ReleaseChildren() {
    std::vector<VxUnit*> children;
    children.reserve(static_cast<size_t>(units_.Count()));
    for (int i = 0; i < units_.Count(); ++i) children.push_back(units_.At(i));
    // A child that leaves keeps no count of the groups it was in.
    if (groups_)
        for (VxUnit* child : children) groups_->ForgetUnit(child);
    DropChildRecords();
    units_.Clear(false);
    for (VxUnit* child : children) child->SetParent(nullptr);
    if (!children.empty()) {
        VxUnit::InvalidateBoundsCache();
        Invalidate(true);
    }
    return children;
}

void VxElement::DeleteChildren() {
    bool had = units_.Count() > 0;
    DropChildRecords();
    // Children are deleted top first; each forgets its parent before it goes.
    while (units_.Count() > 0) {
        VxUnit* child = units_.At(units_.Count() - 1);
        units_.Extract(units_.Count() - 1);
        child->SetParent(nullptr);
        delete child;
    }
    if (had) Invalidate(true);
}

int VxElement::Assign(const VxUnit& source) {
    if (IsBusy()) return kErrUnitBusy;
    if (&source == this) return 0;
    // Deleting the children would delete a source that lies inside this element.
    if (source.IsInside(this)) return kErrUnitBusy;
    DeleteChildren();
    return VxUnit::Assign(source);
}

void VxElement::Clear() {
    if (!(document_ && document_->IsDesign() && IsSheet())) RunUnitEvent(this, u"ondestroy");
    FreeScriptTables();
    ClearLinks();
    DeleteChildren();
}

// --- selection -------------------------------------------------------------------------

bool VxElement::IsInSelection(const VxUnit* unit) const { return selection_.IndexOfUnit(unit) >= 0; }

void VxElement::Select(VxUnit* unit) {
    if (unit == nullptr || unit->Parent() != this || IsInSelection(unit)) return;
    selection_.Add(unit);
    SelectionChanged();
}

void VxElement::SelectUnits(const std::vector<VxUnit*>& units) {
    std::unordered_set<const VxUnit*> selected(selection_.Members().begin(), selection_.Members().end());
    bool added = false;
    for (VxUnit* unit : units) {
        if (unit == nullptr || unit->Parent() != this || !selected.insert(unit).second) continue;
        selection_.Add(unit);
        added = true;
    }
    if (added) SelectionChanged();
}

void VxElement::Deselect(VxUnit* unit) {
    const int i = selection_.IndexOfUnit(unit);
    if (i < 0) return;
    selection_.RemoveAt(i);
    SelectionChanged();
}

void VxElement::ClearSelection() {
    const bool had = selection_.GetUnitCount() > 0;
    selection_.Clear();
    if (had) SelectionChanged();
}

// --- named groups ------------------------------------------------------------------------

VxGroupList& VxElement::Groups() {
    if (!groups_) groups_ = std::make_unique<VxGroupList>(document_, this);
    return *groups_;
}

int VxElement::AddGroup(const std::vector<VxUnit*>& units) {
    std::vector<VxUnit*> members;
    for (VxUnit* u : units)
        if (u != nullptr && u->Parent() == this) members.push_back(u);
    return Groups().AddGroup(members);
}

VxGroup* VxElement::GroupByName(std::u16string_view name) const {
    return groups_ ? groups_->GroupByName(name) : nullptr;
}

int VxElement::DeleteGroup(VxGroup* group) {
    if (group == &selection_) {
        // The selected units go; the selection group itself belongs to the sheet.
        const std::vector<VxUnit*> members = selection_.Members();
        int rc = 0;
        VxCommit commit(document_);
        for (VxUnit* u : members) {
            if (u->Parent() != this) continue;
            if (!IsSheet() || (rc = static_cast<VxSheet*>(this)->DeleteUnit(u)) != 0) {
                rc = kErrUnitBusy;
                break;
            }
        }
        // The units deleted before a busy one stay deleted, as one undo step.
        commit.Push();
        MarkModified();
        return rc;
    }
    if (!groups_) {
        MarkModified();
        return kErrNoUnitInGroup;
    }
    return groups_->DeleteGroup(group);
}

void VxElement::LoadGroups() {
    if (propertyStore_ == nullptr) return;
    const int at = propertyStore_->Find(u"groups");
    if (at < 0) return;
    const std::u16string names = propertyStore_->At(at)->Text();
    propertyStore_->Delete(at);
    // The stored value of each listed group, taken out of the store.
    std::map<std::u16string, std::u16string> values;
    size_t start = 0;
    for (size_t p = 0; p <= names.size(); ++p) {
        if (p < names.size() && names[p] != u',') continue;
        std::u16string name = names.substr(start, p - start);
        start = p + 1;
        if (int i = name.empty() ? -1 : propertyStore_->Find(name.c_str()); i >= 0) {
            values[name] = propertyStore_->At(i)->Text();
            propertyStore_->Delete(i);
        }
    }
    Groups().Load(names, [&values](std::u16string_view name) -> const std::u16string* {
        auto it = values.find(std::u16string(name));
        return it == values.end() ? nullptr : &it->second;
    });
}

void VxElement::SelectionChanged() {
    // Inside an update the single 1031 of the final EndUpdate covers the changes.
    if (document_ && document_->ActiveSheet() == this && document_->UpdateLock() == 0)
        document_->Notify(kNotifySelectChange);
}

// --- events ------------------------------------------------------------------------------

void VxElement::FireOnShow() {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child->ClassId() == kClassElement && child->IsVisible()) static_cast<VxElement*>(child)->FireOnShow();
    }
    if (!(IsSheet() && document_ && document_->IsDesign())) RunUnitEvent(this, u"onshow");
}

void VxElement::FireOnHide() {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child->ClassId() == kClassElement && child->IsVisible()) static_cast<VxElement*>(child)->FireOnHide();
    }
    if (!(IsSheet() && document_ && document_->IsDesign())) RunUnitEvent(this, u"onhide");
}

void VxElement::FireOnMove() {
    if (IsSheet() || movingGuard_ || !UnitHasHandler(this, u"OnMove")) return;
    movingGuard_ = true;
    RunUnitEvent(this, u"onmove");
    movingGuard_ = false;
}

// --- unit operations ---------------------------------------------------------------------

bool VxElement::SetName(std::u16string_view name) {
    if (!IsSheet()) return VxUnit::SetName(name);
    if (name.size() > kVxMaxNameLength) return false;
    if (document_ && document_->SheetByName(name) != nullptr) return false;
    StoreName(name);
    MarkModified();
    if (document_) document_->Notify(kNotifyUnitRenamed, 0, this);
    return true;
}

void VxElement::Scale(double factor) {
    VxUnit::Scale(factor);
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        child->SetOrigin(xOrigin_, yOrigin_);
        child->Scale(factor);
    }
}

void VxElement::Mirror(int mode, double x, double y) {
    if (IsSheet()) return;
    // The mirrored children are the new reference for resizing.
    snapshot_.reset();
    VxPoint centre = GetCenter();
    if (document_) {
        VxCommit commit(document_);
        for (int i = units_.Count() - 1; i >= 0; --i) {
            VxChange c(units_.At(i), kChangeMirror, mode, centre.x, centre.y);
            document_->NotifyChange(c);
            units_.At(i)->RefreshLinks();
        }
        commit.Push();
    } else {
        for (int i = units_.Count() - 1; i >= 0; --i) {
            VxChange c(units_.At(i), kChangeMirror, mode, centre.x, centre.y);
            units_.At(i)->ApplyChange(c);
        }
    }
    VxUnit::Mirror(mode, x, y);
    if (VxLibraryFileOf(*this) != nullptr) VxToggleMirrorBits(propertyStore_, mode);
}

bool VxElement::ApplyChange(VxChange& c) {
    switch (c.code) {
    case kChangeVisible: {
        bool want = c.intArg != 0;
        if (want == IsVisible()) return VxUnit::ApplyChange(c);
        bool wasShown = IsShown();
        c.intArg = SetVisibleState(want) ? 1 : 0;
        bool shown = IsShown();
        if (!wasShown && shown) FireOnShow();
        if (wasShown && !shown) FireOnHide();
        return true;
    }
    case kChangeAngle:
    case kChangeRotateBy: {
        if (!VxUnit::ApplyChange(c)) return false;
        for (int i = 0; i < units_.Count(); ++i) {
            VxChange follow(units_.At(i), kChangeRotateBy, 0, 0);
            units_.At(i)->ApplyChange(follow);
        }
        return true;
    }
    case kChangeLeft:
    case kChangeTop:
    case kChangeRight:
    case kChangeBottom: {
        if (!VxUnit::ApplyChange(c)) return false;
        VxUnit::Normalize();
        ResizeChildren();
        InvalidateBoundsCache();
        Invalidate(false);
        return true;
    }
    case kChangeMoveInFrame: {
        // The children share the element's frame: they move with it, their own rotation
        // origins too, while the element's origin stays. A sheet's children stay where
        // they are.
        if (IsSheet()) return VxUnit::ApplyChange(c);
        if ((c.x == 0 && c.y == 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) return false;
        const double dx = c.x, dy = c.y;
        Invalidate(true);
        for (int i = 0; i < units_.Count(); ++i) units_.At(i)->OffsetBy(dx, dy);
        left_ += dx;
        right_ += dx;
        top_ += dy;
        bottom_ += dy;
        InvalidateBoundsCache();
        Invalidate(false);
        c.x = -dx;
        c.y = -dy;
        FireOnMove();
        return true;
    }
    case kChangeNodeMove: return VxApplyNodeMove(*this, c.intArg, c.x, c.y);
    default: {
        int code = c.code;
        bool done = VxUnit::ApplyChange(c);
        if (code == kChangeMoveInFrame || (code == kChangeOffset && done)) FireOnMove();
        return done;
    }
    }
}

void VxElement::OffsetBy(double dx, double dy) {
    for (int i = 0; i < units_.Count(); ++i) units_.At(i)->OffsetBy(dx, dy);
    VxUnit::OffsetBy(dx, dy);
}

void VxElement::Normalize() {
    for (int i = 0; i < units_.Count(); ++i) units_.At(i)->Normalize();
    VxUnit::Normalize();
}

VxRect VxElement::GetClientBounds() {
    if (cacheValid_) return CachedClientBounds();
    VxRect r = VxUnit::GetClientBounds();
    for (int i = 0; i < units_.Count(); ++i) r.Union(units_.At(i)->GetClientBounds());
    // A painting drops the element's cache and works it out again: the grid need not work
    // out every child's bounds a second time.
    if (grid_) grid_->ChildrenPlaced(document_);
    return CacheClientBounds(r);
}

bool VxElement::IntersectsRects(const VxIntRect* rects, int count) {
    if (rects == nullptr || count <= 0) return false;
    // A zero-size element has no children to hit; its own spot decides.
    if (right_ == left_ || bottom_ == top_) return VxUnit::IntersectsRects(rects, count);
    if (!VxUnit::IntersectsRects(rects, count)) return false;
    for (int i = 0; i < units_.Count(); ++i)
        if (units_.At(i)->IntersectsRects(rects, count)) return true;
    return false;
}

VxUnit* VxElement::NextChild(int& position) const {
    if (position < 0 || position >= units_.Count()) return nullptr;
    return units_.At(position++);
}

void VxElement::MoveToDocument(VxDocument* document) {
    // The children in the order NextChild gives them, without a call for each.
    document_ = document;
    for (int i = 0; i < units_.Count(); ++i) units_.At(i)->MoveToDocument(document);
    units_.SetDocument(document);
    if (grid_) grid_->Reset();
    selection_.MoveToDocument(document);
    if (groups_) groups_->MoveToDocument(document);
    if (snapshot_) snapshot_->MoveToDocument(document);
}

void VxElement::InvalidateBoundsCache() {
    // Every child's bounds are to be worked out again.
    // Only an element drops more than its own cache: children of an element that never held
    // one are cleared without a call each.
    if (elementChildren_) {
        for (int i = 0; i < units_.Count(); ++i) units_.At(i)->InvalidateBoundsCache();
    } else {
        for (int i = 0; i < units_.Count(); ++i) DropOwnBoundsCache(units_.At(i));
    }
    // After the children, whose drops the grid hears as touches.
    if (grid_) grid_->Dropped();
    VxUnit::InvalidateBoundsCache();
}

void VxElement::RunOnLoad() {
    // Walked only where it can find an element: a large document's units would each be
    // fetched from memory again for a call that does nothing.
    if (elementChildren_)
        for (int i = 0; i < units_.Count(); ++i) units_.At(i)->RunOnLoad();
    ClearSelection();
    if (!(IsSheet() && document_ && document_->IsDesign())) {
        loaded_ = true;
        RunUnitEvent(this, u"onload");
    }
}

bool VxElement::IsBusy() const {
    if (VxUnit::IsBusy()) return true;
    for (int i = 0; i < units_.Count(); ++i)
        if (units_.At(i)->IsBusy()) return true;
    return false;
}

int VxElement::put_Visible(int value) {
    // A sheet repaints the whole document window once the window exists.
    return VxUnit::put_Visible(value);
}

int VxElement::Refresh() {
    if (IsSheet()) return 0;
    if (units_.Count() == 0) return VxUnit::Refresh();
    if (parent_ != nullptr) Invalidate(true);
    VxRect bounds = ChildrenBounds();
    left_ = bounds.left;
    top_ = bounds.top;
    right_ = bounds.right;
    bottom_ = bounds.bottom;
    InvalidateBoundsCache();
    if (parent_ != nullptr) VxUnit::Refresh();
    return 0;
}

VxRect VxElement::ChildrenBounds() const {
    VxRect bounds;
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child->IsLocked()) continue;
        VxPoint corners[4];
        child->GetCorners(corners);
        child->LocalToSheetN(corners, 4);
        for (VxPoint& p : corners) SheetToLocal(p);
        bounds.Union(VxRect::FromPoints(corners, 4));
    }
    return bounds;
}

int VxElement::MakeSnapshot() const {
    if (IsSheet()) return -1;
    // A copy of the children as they are, read back from their written form; it belongs
    // to no document, so building it raises nothing.
    VxXmlNode node(u"element");
    for (int i = 0; i < units_.Count(); ++i) {
        const VxUnit* child = units_.At(i);
        child->WriteXml(*node.AddChild(child->Type().empty() ? std::u16string_view(child->ClassName()) : std::u16string_view(child->Type())));
    }
    snapshot_ = std::make_unique<VxElement>(nullptr);
    const int rc = snapshot_->LoadFromXml(node);
    if (rc != 0) snapshot_.reset();
    return rc;
}

void VxElement::GetNaturalSize(int32_t& width, int32_t& height) const {
    if (!snapshot_ && MakeSnapshot() != 0) return VxUnit::GetNaturalSize(width, height);
    const VxRect s = snapshot_->ChildrenBounds();
    width = RoundToInt(s.right - s.left);
    height = RoundToInt(s.bottom - s.top);
}

bool VxElement::ScaleFromSnapshot() {
    if (!snapshot_ || snapshot_->UnitCount() != units_.Count()) return false;
    const VxRect s = snapshot_->ChildrenBounds();
    const double sw = s.right - s.left, sh = s.bottom - s.top;
    auto mapX = [&](double x) { return sw == 0 ? left_ : left_ + (x - s.left) * (right_ - left_) / sw; };
    auto mapY = [&](double y) { return sh == 0 ? top_ : top_ + (y - s.top) * (bottom_ - top_) / sh; };
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        const VxUnit* copy = snapshot_->UnitAt(i);
        if (child->IsLocked()) continue;
        if (child->ClassId() != copy->ClassId()) return false;
        VxRect from, now;
        copy->GetBounds(from);
        child->GetBounds(now);
        const double l = mapX(from.left), t = mapY(from.top);
        VxChange move(child, kChangeMoveInFrame, 0, l - now.left, t - now.top);
        child->ApplyChange(move);
        child->GetBounds(now);
        VxChange right(child, kChangeRight, 0, mapX(from.right) - now.right);
        child->ApplyChange(right);
        VxChange bottom(child, kChangeBottom, 0, mapY(from.bottom) - now.bottom);
        child->ApplyChange(bottom);
    }
    return true;
}

void VxElement::ResizeChildren() {
    if (IsSheet() || UnitHasHandler(this, u"OnResize")) {
        // The script lays the children out; it may resize the element again.
        if (resizingGuard_) return;
        resizingGuard_ = true;
        RunUnitEvent(this, u"onresize");
        InvalidateBoundsCache();
        resizingGuard_ = false;
        return;
    }
    if (units_.Count() == 0) return;
    if (!snapshot_) MakeSnapshot();
    // Children added or removed since the snapshot: a new one from the children as they are.
    if (!ScaleFromSnapshot()) {
        MakeSnapshot();
        ScaleFromSnapshot();
    }
}

int VxElement::HitTest(VxIntPoint point) {
    // A selected part in design mode answers its node handles (child index + 21), then,
    // in select mode 0, its frame handles.
    if (!IsSheet() && document_ != nullptr && document_->IsDesign() && (IsSelected() || this == CurrentUnit())) {
        if (const int node = VxNodeHandleAt(*this, point); node != 0) return node;
        if (selectMode_ == 0)
            if (const int handle = VxUnit::HitTest(point); handle > 1) return handle;
    }
    for (int i = units_.Count() - 1; i >= 0; --i) {
        VxUnit* child = units_.At(i);
        if (child->IsShown() && child->HitTest(point) != 0) return 1;
    }
    return units_.Count() == 0 ? VxUnit::HitTest(point) : 0;
}

// --- sheet -------------------------------------------------------------------------------

int VxSheet::DeleteUnit(VxUnit* unit) {
    if (unit == nullptr || unit->Parent() != this) return kErrNoSuchUnit;
    if (unit->IsBusy() || (unit->GetProtect() & kProtectNoDelete) != 0) return kErrUnitBusy;
    if (document_ == nullptr) {
        RemoveUnit(unit);
        delete unit;
        return 0;
    }
    VxCommit commit(document_, true);
    document_->NotifyChange(VxChange(unit, kChangeZOrder, -1));
    VxChange removal(this, kChangeRemoveUnit);
    removal.unitArg = unit;
    document_->NotifyChange(removal);
    commit.Push();
    return 0;
}

// No foot name asks for unlinking (-2).
static int FindFoot(const VxUnit* unit, const char16_t* name) {
    return name == nullptr ? -2 : unit->FindLinkFoot(name);
}

int VxSheet::SetLink(VxUnit* a, VxUnit* b, const char16_t* footA, const char16_t* footB) {
    if (a == nullptr || b == nullptr || a == b || a->Parent() != this || b->Parent() != this) return kErrNoSuchUnit;
    VxChange la(a, kChangeLink, FindFoot(a, footA));
    la.unitArg = b;
    VxChange lb(b, kChangeLink, FindFoot(b, footB));
    lb.unitArg = a;
    auto send = [this](VxChange c) {
        if (document_)
            document_->NotifyChange(c);
        else if (c.unit)
            c.unit->ApplyChange(c);
    };
    VxCommit commit(document_);
    send(la);
    send(lb);
    send(VxChange(a, kChangeRefresh));
    send(VxChange(b, kChangeRefresh));
    commit.Push();
    return 0;
}

VxUnit* VxSheet::UnitAtPointCom(double x, double y, const VxUnit* except) const {
    if (!IsFiniteValue(x) || !IsFiniteValue(y)) return nullptr;
    VxPoint p{x, y};
    if (document_) document_->SheetToClient(p);
    return UnitAtPoint(VxIntPoint{RoundToInt(p.x), RoundToInt(p.y)}, except);
}

}  // namespace vx
