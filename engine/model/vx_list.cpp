// VxList with its capacity rule, and the unit lists built on it.
#include "engine/model/vx_list.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/model/vx_bit_array.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_unit.h"

namespace vx {

// Folding to lower case also settles the order against the characters between 'Z' and 'a': '_'
// (0x5F) sorts before 'A', because 'A' is compared as 0x61.
static char16_t FoldCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    // Names of one sheet share their stems: four units that are equal as they stand are
    // passed in one step.
    for (; i + 4 <= n; i += 4) {
        // Copying the bytes allows a start at any unit, where reading through a uint64_t pointer
        // would need alignment.
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        // Different bits don't tell the order, as the four units may differ in case alone. The
        // loop below starts again at this i and decides unit by unit.
        if (x != y) break;
    }
    for (; i < n; ++i) {
        // Units that are equal as they stand need no folding.
        if (a[i] == b[i]) continue;
        char16_t ca = FoldCase(a[i]);
        char16_t cb = FoldCase(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // The common part is equal, so the shorter name sorts first: "Box" before "box1".
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Folding never changes a length, so names of different sizes are ruled out without reading them.
bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// A capacity below 1 becomes 1. No storage is made here; slots_ stays 0 until the first insert or
// Reserve.
VxList::VxList(int capacity, bool sorted) : capacity_(std::max(capacity, 1)), sorted_(sorted) {}

// Frees the array only. An owning list has to delete its items in its own destructor.
VxList::~VxList() {
    if (items_ != &first_) delete[] items_;
}

// Moves the kept items to new storage and nulls the rest. When shrinking, the caller must already
// have brought the items within the first slots entries. One slot means first_, which must never
// reach delete[].
void VxList::Resize(int slots) {
    void** items = slots == 1 ? &first_ : new void*[static_cast<size_t>(slots)];
    if (items != items_) {
        const int kept = std::min(slots_, slots);
        std::copy_n(items_, kept, items);
        std::fill(items + kept, items + slots, nullptr);
        if (items_ != &first_) delete[] items_;
        items_ = items;
    }
    slots_ = slots;
}

// A plain VxList owns nothing, so its Delete amounts to Extract and its Clear(true) frees no item.
void VxList::DeleteItem(void*) {}

// With every existing item reported as sorting after the new one, a sorted list that doesn't
// override this adds at index 0.
int VxList::CompareItems(const void*, const void*) const { return 1; }

int VxList::CompareKey(const void* item, const char16_t* key) const {
    if (key == nullptr) return item != nullptr ? 1 : 0;
    if (item == nullptr) return -1;
    return CompareNoCase(static_cast<const char16_t*>(item), key);
}

// The step is taken once from the starting capacity, so the result depends on the path as well as
// on the count. From 10 the step is 6: 11 items give 16. From 16 the step is 9: 8 items keep 16, 7
// items give 7. An empty list counts as one item, which keeps the result at 1 or more.
int VxList::CapacityFor(int capacity, int count) {
    const int step = capacity / 2 + 1;
    const int needed = std::max(count, 1);
    if (needed > capacity) {
        while (capacity < needed) capacity += step;
    } else {
        while (capacity - step >= needed) capacity -= step;
    }
    return capacity;
}

void VxList::AdjustCapacity() {
    const int capacity = CapacityFor(capacity_, count_);
    capacity_ = capacity;
    // The storage holds exactly the capacity (a vector's own growth would double it on top
    // of the steps above); an empty list without storage stays without.
    if (capacity != slots_ && (slots_ > 0 || count_ > 0)) Resize(capacity);
}

// The rule can lower the capacity on an insert too: a list made with 10 has 4 after its first
// item, since 10 - 6 still holds one.
void VxList::GrowCapacity() {
    capacity_ = CapacityFor(capacity_, count_);
    // Reserved room above the capacity is kept while items come.
    if (capacity_ > slots_) Resize(capacity_);
}

int VxList::Add(void* item) {
    int position = sorted_ ? PositionWith([&](const void* existing) { return CompareItems(existing, item); }) : count_;
    VxList::Insert(item, position);
    return position;
}

void VxList::Insert(void* item, int index) {
    if (index < 0 || index > count_) return;
    // Counted before the storage is sized, because GrowCapacity reads count_. The move below then
    // shifts the old tail into the slot this opened.
    ++count_;
    GrowCapacity();
    std::move_backward(items_ + index, items_ + (count_ - 1), items_ + count_);
    items_[index] = item;
    if (onInsert_) onInsert_(this, item);
}

void VxList::Append(void* const* items, int n) {
    if (n <= 0) return;
    // A callback sees the list as each insert leaves it.
    if (onInsert_) {
        for (int i = 0; i < n; ++i) VxList::Insert(items[i], count_);
        return;
    }
    // The rule applied after every single insert, so the capacity steps as those would.
    int capacity = capacity_;
    // One jump to the final count could end elsewhere. Twenty items added to an empty list of
    // capacity 10 step through 4, 7, 11, 17 and 26, while a single call for 20 would give 22.
    for (int count = count_ + 1; count <= count_ + n; ++count) capacity = CapacityFor(capacity, count);
    capacity_ = capacity;
    if (capacity > slots_) Resize(capacity);
    std::copy(items, items + n, items_ + count_);
    count_ += n;
}

void VxList::Extract(int index) {
    if (index < 0 || index >= count_) return;
    void* item = items_[index];
    std::move(items_ + index + 1, items_ + count_, items_ + index);
    --count_;
    // Slots past the count are kept null. This has to precede AdjustCapacity, which may replace
    // the storage.
    items_[count_] = nullptr;
    AdjustCapacity();
    if (onRemove_) onRemove_(this, item);
}

void VxList::Delete(int index) {
    if (index < 0 || index >= count_) return;
    void* item = items_[index];
    // The pointer was read first because Extract overwrites its slot. The removal callback runs
    // inside Extract, so it receives the item before DeleteItem is called on it.
    Extract(index);
    DeleteItem(item);
}

void VxList::Clear(bool deleteItems) {
    if (deleteItems) {
        while (count_ > 0) {
            // The item leaves the list before it is deleted, so code that its deletion runs and
            // that looks at this list no longer finds it.
            --count_;
            void* item = items_[count_];
            items_[count_] = nullptr;
            DeleteItem(item);
        }
    }
    std::fill(items_, items_ + slots_, nullptr);
    count_ = 0;
    // One call with a null item stands for the whole clearing, even when the list was already
    // empty. The capacity rule follows it and so counts whatever the callback added.
    if (onRemove_) onRemove_(this, nullptr);
    AdjustCapacity();
}

// The index to is where the item ends up: Move(0, 2) turns a b c d into b c a d. No callback runs,
// and a sorted list is not sorted again.
void VxList::Move(int from, int to) {
    if (from < 0 || from >= count_ || to < 0 || to >= count_ || from == to) return;
    void* item = items_[from];
    if (from < to)
        for (int i = from; i < to; ++i) items_[i] = items_[i + 1];
    else
        for (int i = from; i > to; --i) items_[i] = items_[i - 1];
    items_[to] = item;
}

int VxList::IndexOf(const void* item) const {
    for (int i = 0; i < count_; ++i)
        if (items_[i] == item) return i;
    return -1;
}

int VxList::LastIndexOf(const void* item) const {
    for (int i = count_; i-- > 0;)
        if (items_[i] == item) return i;
    return -1;
}

// The new item takes the old one's place without a search, so in a sorted list it must belong
// there.
void VxList::Replace(int index, void* item) {
    if (index < 0 || index >= count_) return;
    DeleteItem(items_[index]);
    items_[index] = item;
}

// Relies on the items standing in the order of CompareKey. Among several matches it returns
// whichever the halving meets first.
int VxList::Find(const char16_t* key) const {
    if (count_ == 0 || key == nullptr || key[0] == 0) return -1;
    return FindWith([&](const void* item) { return CompareKey(item, key); });
}

// --- units by name --------------------------------------------------------------

VxUnitNameList::VxUnitNameList(int capacity, bool sorted) : VxList(capacity, sorted) {}

// The units must go here: once the base destructor runs, a call to DeleteItem reaches the empty
// one of VxList. Clear also makes its removal callback.
VxUnitNameList::~VxUnitNameList() { Clear(true); }

// The cast gives delete the type it needs to run the unit's destructor.
void VxUnitNameList::DeleteItem(void* item) { delete static_cast<VxUnit*>(item); }

// Names are read afresh at each comparison, so renaming a unit in a sorted list breaks the order
// until it is extracted and added again.
int VxUnitNameList::CompareItems(const void* existing, const void* item) const {
    return CompareNoCase(static_cast<const VxUnit*>(existing)->Name(),
                         static_cast<const VxUnit*>(item)->Name());
}

int VxUnitNameList::CompareKey(const void* item, const char16_t* key) const {
    if (key == nullptr) return 1;
    return CompareNoCase(static_cast<const VxUnit*>(item)->Name(), key);
}

// --- the searches of units sorted by name, over either storage ------------------------

namespace {

// compare(existing) of the halving searches for a unit name.
struct ByName {
    // Only a view: the characters must stay valid until the search ends.
    std::u16string_view name;
    int operator()(const void* existing) const {
        return CompareNoCase(static_cast<const VxUnit*>(existing)->Name(), name);
    }
};

// What the searches read the items through.
auto ItemsOf(const VxUnitNameList& list) {
    return [&list](int i) { return list.Item(i); };
}
// A VxUnitNameIndex comes here through its base class, so its searches use the block that Reader
// keeps.
VxBlockList::Reader ItemsOf(const VxBlockList& list) { return VxBlockList::Reader(list); }

template <typename List>
int NamePosition(const List& list, std::u16string_view name) {
    return VxHalvingPosition(list.Count(), ItemsOf(list), ByName{name});
}

template <typename List>
int NamePosition(const List& list, std::u16string_view name, bool& taken) {
    const ByName compare{name};
    const int position = NamePosition(list, name);
    // The position may fall on either side of an equal name, so both neighbours are asked. One
    // unit of the name gives position 1, after it; two give 0, before both.
    taken = (position > 0 && compare(list.Item(position - 1)) == 0) ||
            (position < list.Count() && compare(list.Item(position)) == 0);
    return position;
}

// Returns some unit of the name, not necessarily the first: in a b b b c a search for b gives 2.
// An empty name is never found, even if a unit bears it.
template <typename List>
int NameFind(const List& list, std::u16string_view name) {
    if (list.Count() == 0 || name.empty()) return -1;
    return VxHalvingFind(list.Count(), ItemsOf(list), ByName{name});
}

// The items of the name lie on both sides of the position a sorted add would take; -1
// when the unit is not among them.
template <typename List>
int UnitAmongName(const List& list, const VxUnit* unit, std::u16string_view name) {
    const ByName compare{name};
    const int position = NamePosition(list, name);
    // Each walk ends at the first different name. A renamed unit inside the run can therefore hide
    // those beyond it, which is why the callers fall back to IndexOf.
    for (int i = position - 1; i >= 0 && compare(list.Item(i)) == 0; --i)
        if (list.Item(i) == unit) return i;
    for (int i = position; i < list.Count() && compare(list.Item(i)) == 0; ++i)
        if (list.Item(i) == unit) return i;
    return -1;
}

}  // namespace

// Reads the new unit's name once instead of at each CompareItems call. Both ways must keep to
// CompareNoCase, or a sorted list would be searched in another order than it was built in.
int VxUnitNameList::Add(void* item) {
    if (!Sorted()) return VxList::Add(item);
    const int position = NamePosition(*this, static_cast<const VxUnit*>(item)->Name());
    VxList::Insert(item, position);
    return position;
}

int VxUnitNameList::PositionOfName(std::u16string_view name, bool& taken) const {
    return NamePosition(*this, name, taken);
}

int VxUnitNameList::IndexOfUnit(const VxUnit* unit) const {
    if (unit == nullptr) return -1;
    if (Sorted()) {
        const int i = UnitAmongName(*this, unit, unit->Name());
        if (i >= 0) return i;
    }
    // Not found by name: its name changed since it was sorted in, or the list is unsorted.
    return IndexOf(unit);
}

// Needs a sorted list; in an unsorted one the halving can pass over a unit that is there.
int VxUnitNameList::FindName(std::u16string_view name) const { return NameFind(*this, name); }

// --- the block list ---------------------------------------------------------------------

VxBlockList::Place VxBlockList::Locate(int index) const {
    // The last block whose items before it number at most index holds it.
    size_t block = 0;
    int rest = index;
    // Goes down the Fenwick tree by powers of two, passing each group of blocks that ends at or
    // before the index. With blocks of 100, 50 and 200 items the sums are 100, 150 and 200; index
    // 160 passes the first two (150), then fails at 200 <= 10, giving block 2, offset 10.
    for (size_t step = std::bit_floor(blocks_.size()); step > 0; step /= 2) {
        if (block + step <= blocks_.size() && tree_[block + step] <= rest) {
            block += step;
            rest -= tree_[block];
        }
    }
    return {block, static_cast<size_t>(rest)};
}

void VxBlockList::Rebuild() {
    tree_.assign(blocks_.size() + 1, 0);
    for (size_t k = 1; k <= blocks_.size(); ++k) {
        tree_[k] += static_cast<int>(blocks_[k - 1].size());
        // k & (~k + 1) is the lowest set bit of k, so 6 hands its sum on to 8. All that adds to
        // tree_[k] comes from smaller k, so the sum is complete when passed on, and one pass is
        // enough.
        const size_t up = k + (k & (~k + 1));
        if (up <= blocks_.size()) tree_[up] += tree_[k];
    }
}

void VxBlockList::AddToTree(size_t block, int delta) {
    // Visits just the sums that include the block: among 8 blocks, block 4 changes entries 5, 6
    // and 8.
    for (size_t k = block + 1; k <= blocks_.size(); k += k & (~k + 1)) tree_[k] += delta;
}

void VxBlockList::Split(size_t block) {
    std::vector<void*>& full = blocks_[block];
    std::vector<void*> upper(full.begin() + kBlock / 2, full.end());
    full.resize(kBlock / 2);
    // This may move the blocks, so full must not be used afterwards. Later blocks also change
    // their numbers, which is why the tree is rebuilt.
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    Rebuild();
}

void VxBlockList::MergeAround(size_t block) {
    const size_t size = blocks_[block].size();
    if (size >= kBlock / 4) return;
    // A merged block holds at most 192 of 256 items, so it has room for 64 more before it must
    // split.
    auto fits = [&](size_t other) { return blocks_[other].size() + size <= kBlock * 3 / 4; };
    size_t left;
    if (size == 0) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
        Rebuild();
        return;
    }
    // The right neighbour is tried first. Either way left is the lower of the two, so appending
    // the other keeps the sequence.
    if (block + 1 < blocks_.size() && fits(block + 1)) left = block;
    else if (block > 0 && fits(block - 1)) left = block - 1;
    else return;
    std::vector<void*>& into = blocks_[left];
    const std::vector<void*>& from = blocks_[left + 1];
    into.insert(into.end(), from.begin(), from.end());
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(left) + 1);
    Rebuild();
}

void VxBlockList::Insert(void* item, int index) {
    if (index < 0 || index > count_) return;
    if (blocks_.empty()) {
        blocks_.emplace_back();
        Rebuild();
    }
    // The end is handled apart because Locate would pass every block for index == count and name
    // one that doesn't exist.
    Place at = index == count_ ? Place{blocks_.size() - 1, blocks_.back().size()} : Locate(index);
    if (blocks_[at.block].size() >= static_cast<size_t>(kBlock)) {
        Split(at.block);
        // Split left 128 items in the lower half, so offset 200 becomes 72 in the next block, and
        // 128 becomes its first place.
        if (at.offset >= static_cast<size_t>(kBlock / 2)) {
            ++at.block;
            at.offset -= kBlock / 2;
        }
    }
    std::vector<void*>& items = blocks_[at.block];
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at.offset), item);
    AddToTree(at.block, 1);
    ++count_;
    ++changes_;
}

void VxBlockList::Extract(int index) {
    if (index < 0 || index >= count_) return;
    const Place at = Locate(index);
    std::vector<void*>& items = blocks_[at.block];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at.offset));
    AddToTree(at.block, -1);
    --count_;
    ++changes_;
    // A lone block has no neighbour to join, so it stays however small and goes only once it is
    // empty.
    if (blocks_.size() > 1 || items.empty()) MergeAround(at.block);
}

void VxBlockList::Append(void* const* items, int n) {
    for (int i = 0; i < n;) {
        // Blocks are filled to the brim: 600 items put into an empty list make 256, 256 and 88.
        // The tree is out of date during the loop, which reads only the last block, and is rebuilt
        // once after it.
        if (blocks_.empty() || blocks_.back().size() >= static_cast<size_t>(kBlock)) blocks_.emplace_back();
        std::vector<void*>& last = blocks_.back();
        const int take = std::min(n - i, kBlock - static_cast<int>(last.size()));
        last.insert(last.end(), items + i, items + i + take);
        i += take;
    }
    if (n > 0) {
        count_ += n;
        ++changes_;
        Rebuild();
    }
}

void VxBlockList::Clear() {
    blocks_.clear();
    tree_.clear();
    count_ = 0;
    // The counter goes on rather than back to 0, so a number noted before the clearing doesn't
    // come round again.
    ++changes_;
}

int VxBlockList::IndexOf(const void* item) const {
    int before = 0;
    for (const std::vector<void*>& items : blocks_) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) return before + static_cast<int>(i);
        before += static_cast<int>(items.size());
    }
    return -1;
}

// --- units by name in blocks ---------------------------------------------------------------

int VxUnitNameIndex::Add(VxUnit* unit) {
    const int position = NamePosition(*this, unit->Name());
    Insert(unit, position);
    return position;
}

int VxUnitNameIndex::FindName(std::u16string_view name) const { return NameFind(*this, name); }

int VxUnitNameIndex::PositionOfName(std::u16string_view name, bool& taken) const {
    return NamePosition(*this, name, taken);
}

int VxUnitNameIndex::IndexOfUnit(const VxUnit* unit) const {
    return unit == nullptr ? -1 : IndexOfUnit(unit, unit->Name());
}

// A wrong sortedName costs only time, as the linear search still finds the unit.
int VxUnitNameIndex::IndexOfUnit(const VxUnit* unit, std::u16string_view sortedName) const {
    if (unit == nullptr) return -1;
    const int i = UnitAmongName(*this, unit, sortedName);
    return i >= 0 ? i : IndexOf(unit);
}

// Unsorted, so units keep the order they were added in, which UnitAtPoint reads as bottom to top.
VxUnitList::VxUnitList(VxDocument* document, int capacity)
    : VxUnitNameList(capacity, false), document_(document) {}

// Leading zeros don't count and later text is ignored: after the stem "Box", "Box007" gives 7 and
// "Box12a" gives 12. The last digit read can take n to 9,999,999,999, hence the 64 bits.
int64_t VxUnitList::ClaimedNumber(std::u16string_view name, size_t stemLength) {
    int64_t n = 0;
    for (size_t p = stemLength; p < name.size() && name[p] >= u'0' && name[p] <= u'9' && n < 1000000000; ++p)
        n = n * 10 + (name[p] - u'0');
    return n;
}

std::u16string VxUnitList::JoinName(std::u16string stem, int number) {
    std::u16string digits;
    for (char c : std::to_string(number)) digits.push_back(static_cast<char16_t>(c));
    // Keep the whole name within the name field.
    if (stem.size() + digits.size() > kVxMaxNameLength) stem.resize(kVxMaxNameLength - digits.size());
    return stem + digits;
}

std::u16string VxUnitList::MakeUniqueName(std::u16string_view prefix) const {
    std::u16string stem(prefix.substr(0, std::min<size_t>(prefix.size(), kVxMaxNameLength)));
    // As many units as Count() can claim no more numbers than that, so one of 1 .. Count() + 1 is
    // free.
    VxBitArray used(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        std::u16string_view name = At(i)->Name();
        // A name no longer than the stem has no digits to claim. With units Box, box1 and BOX3,
        // the prefix Box gives Box2.
        if (name.size() <= stem.size() || !EqualNoCase(name.substr(0, stem.size()), stem)) continue;
        const int64_t n = ClaimedNumber(name, stem.size());
        if (n > 0) used.Claim(static_cast<int>(n));
    }
    return JoinName(std::move(stem), used.Claim(0));
}

VxRect VxUnitList::GetBounds() const {
    VxRect result;
    for (int i = 0; i < Count(); ++i) {
        VxUnit* unit = At(i);
        VxPoint corners[4];
        unit->GetCorners(corners);
        unit->LocalToClient(corners, 4);
        // Client coordinates are the step between the unit's own system and its parent's. A unit
        // without a parent stays in client coordinates.
        if (unit->Parent() != nullptr) unit->Parent()->ClientToLocal(corners, 4);
        result.Union(VxRect::FromPoints(corners, 4));
    }
    return result;
}

VxUnit* VxUnitList::UnitAtPoint(VxIntPoint point, const VxUnit* except) const {
    // Later units lie above earlier ones, so the first hit from the end is the topmost.
    for (int i = Count() - 1; i >= 0; --i) {
        VxUnit* unit = At(i);
        if (unit != except && unit->IsShown() && unit->HitTest(point) != 0) return unit;
    }
    return nullptr;
}

}  // namespace vx
