// The engine's growable pointer array and the lists derived from it: a sorted index by
// name, an owning list of named script values and lists of units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxUnit;
class VxDocument;
class VxScriptValue;

// Case-insensitive comparison of two wide strings (ASCII letters fold; other characters
// compare by code unit), as the engine compares names.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// The binary searches of Find and of a sorted Add over the items at(0) .. at(count - 1), by
// compare(item): negative when the item sorts before what is sought, 0 when it matches.
// Every sorted list searches through these, so that lists of one order answer alike
// whatever their storage (even while an item's key changed and the order is broken).
template <typename At, typename Compare>
int VxHalvingFind(int count, At at, Compare compare) {
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = compare(at(mid));
        if (c == 0) return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (lo == hi && lo >= 0 && lo < count && compare(at(lo)) == 0) return lo;
    return -1;
}
// Where a sorted add puts an item.
template <typename At, typename Compare>
int VxHalvingPosition(int count, At at, Compare compare) {
    if (count == 0) return 0;
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (compare(at(mid)) < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (lo == hi) return compare(at(lo)) > 0 ? lo : lo + 1;
    return hi + 1;
}

class VxList {
public:
    using Callback = void (*)(VxList* list, void* item);

    explicit VxList(int capacity = 10, bool sorted = false);
    VxList(const VxList&) = delete;
    VxList& operator=(const VxList&) = delete;
    virtual ~VxList();

    // Item operations that derived lists replace.
    virtual void DeleteItem(void* item);
    virtual int CompareItems(const void* existing, const void* item) const;
    // Compares an item with a key; the base takes the item as a zero-terminated wide string.
    virtual int CompareKey(const void* item, const char16_t* key) const;

    // Unsorted: appends. Sorted: inserts before the existing items that compare equal.
    // Returns the index.
    virtual int Add(void* item);
    // Valid for 0 <= index <= count, else nothing happens.
    virtual void Insert(void* item, int index);
    // Insert(item, Count()), in line when the capacity stays, the storage is there and no
    // callback is set. The rule keeps the capacity for a count in capacity/2 .. capacity
    // (capacity - (capacity / 2 + 1) < count is 2 * count >= capacity).
    void AddLast(void* item) {
        const int count = count_ + 1;
        if (count <= capacity_ && 2 * static_cast<int64_t>(count) >= capacity_ && count <= slots_ &&
            onInsert_ == nullptr) {
            items_[count_] = item;
            count_ = count;
            return;
        }
        VxList::Insert(item, count_);
    }
    // Puts n items after the last, in order, as n inserts at the end would (the same
    // capacity steps, the insert callback once per item), moving the array once.
    void Append(void* const* items, int n);
    // Makes room in the storage for n items, so that adding up to n grows the capacity by
    // its rule without moving the items; the capacity itself stays. The room is given back
    // at the next removal.
    void Reserve(int n) {
        if (n > slots_) Resize(n);
    }
    // Removes without deleting; nothing for an index out of range.
    virtual void Extract(int index);
    // Extracts and deletes the item; nothing for an index out of range.
    virtual void Delete(int index);
    virtual void Clear(bool deleteItems);
    // Both indexes in 0 .. count-1, else nothing.
    virtual void Move(int from, int to);

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Sorted() const { return sorted_; }
    // The item at index, or null out of range.
    void* Item(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
    // Linear search by identity; -1 when absent.
    int IndexOf(const void* item) const;
    // The same from the last item down: the last index that holds the item.
    int LastIndexOf(const void* item) const;
    // Deletes the old item and stores the new one; valid index only, no callback.
    void Replace(int index, void* item);
    // Binary search by key; -1 for an empty list, a null or empty key, or no match.
    int Find(const char16_t* key) const;
    void SetOnInsert(Callback fn) { onInsert_ = fn; }
    void SetOnRemove(Callback fn) { onRemove_ = fn; }

protected:
    // Applies the growth and shrink rule after count changed.
    void AdjustCapacity();
    // The same after count grew; the storage only grows.
    void GrowCapacity();
    // The capacity the rule gives a list of this capacity once its count changed to count.
    static int CapacityFor(int capacity, int count);
    // The halving searches below over this list's items.
    template <typename Compare>
    int FindWith(Compare compare) const {
        return VxHalvingFind(count_, [this](int i) { return items_[i]; }, compare);
    }
    template <typename Compare>
    int PositionWith(Compare compare) const {
        return VxHalvingPosition(count_, [this](int i) { return items_[i]; }, compare);
    }

private:
    // Makes the storage hold slots entries, the first count of them kept.
    void Resize(int slots);

    // The storage holds the capacity once the first item came (a list that never holds one
    // allocates nothing), and more after Reserve until an item is removed; a storage of one
    // is the slot in the list itself, which is what a unit's member table of one function
    // takes.
    void** items_ = nullptr;
    int slots_ = 0;
    int capacity_;
    int count_ = 0;
    bool sorted_;
    void* first_ = nullptr;
    Callback onInsert_ = nullptr;
    Callback onRemove_ = nullptr;
};

// Named script values, compared by name without case; owns its values.
class VX_PUBLIC VxOwnedList : public VxList {
public:
    explicit VxOwnedList(int capacity = 10, bool sorted = true);
    ~VxOwnedList() override;
    void DeleteItem(void* item) override;
    int CompareItems(const void* existing, const void* item) const override;
    int CompareKey(const void* item, const char16_t* key) const override;
    VxScriptValue* At(int index) const { return static_cast<VxScriptValue*>(Item(index)); }
    VxScriptValue* FindValue(const char16_t* name) const;
};

// Units compared by name without case; owns its units.
class VxUnitNameList : public VxList {
public:
    explicit VxUnitNameList(int capacity = 10, bool sorted = true);
    ~VxUnitNameList() override;
    void DeleteItem(void* item) override;
    int CompareItems(const void* existing, const void* item) const override;
    int CompareKey(const void* item, const char16_t* key) const override;
    // Sorted: inserts by name as VxList::Add does, comparing the names directly.
    int Add(void* item) override;
    // Find by a name given as a view; -1 for an empty name or no match.
    int FindName(std::u16string_view name) const;
    // Sorted: where Add would insert a unit of this name; taken tells whether an item there
    // already bears the name. In a sorted list the items of one name stand together and
    // the position lies next to them, so the two neighbours answer for the whole list.
    int PositionOfName(std::u16string_view name, bool& taken) const;
    // Sorted: the index of the unit, searched among the items of its name first (a
    // halving search), then through the whole list; -1 when absent.
    int IndexOfUnit(const VxUnit* unit) const;
    VxUnit* At(int index) const { return static_cast<VxUnit*>(Item(index)); }
};

// Pointers in a sequence kept in blocks of at most kBlock items, with the blocks' counts in
// a Fenwick tree: an insert or removal anywhere moves the items of one block only, and the
// item at an index is reached in a number of steps logarithmic in the blocks. A list of
// up to kBlock items is one block, an array as any other.
class VX_PUBLIC VxBlockList {
public:
    VxBlockList() = default;
    VxBlockList(const VxBlockList&) = delete;
    VxBlockList& operator=(const VxBlockList&) = delete;

    int Count() const { return count_; }
    // The item at index, or null out of range.
    void* Item(int index) const {
        if (index < 0 || index >= count_) return nullptr;
        if (blocks_.size() == 1) return blocks_[0][static_cast<size_t>(index)];
        const Place at = Locate(index);
        return blocks_[at.block][at.offset];
    }
    // Valid for 0 <= index <= count, else nothing happens.
    void Insert(void* item, int index);
    // Nothing for an index out of range.
    void Extract(int index);
    // Puts n items after the last, in order.
    void Append(void* const* items, int n);
    void Clear();
    // Linear search by identity; -1 when absent.
    int IndexOf(const void* item) const;
    // Counts every insert, removal and clearing: an index found while it read n is still
    // right while it reads n.
    uint64_t Changes() const { return changes_; }

    static constexpr int kBlock = 256;

private:
    struct Place {
        size_t block;
        size_t offset;
    };

public:
    // Reads items by index (0 <= index < count) for one search while the list stays as it
    // is, keeping the block it read last: a halving search that has narrowed to one block
    // reads in it directly.
    class Reader {
    public:
        explicit Reader(const VxBlockList& list) : list_(list) {}
        void* operator()(int index) {
            if (index < start_ || index >= end_) {
                const Place at = list_.Locate(index);
                block_ = list_.blocks_[at.block].data();
                start_ = index - static_cast<int>(at.offset);
                end_ = start_ + static_cast<int>(list_.blocks_[at.block].size());
            }
            return block_[index - start_];
        }

    private:
        const VxBlockList& list_;
        void* const* block_ = nullptr;
        int start_ = 0;
        int end_ = 0;
    };

private:
    // The block that holds the item at index (0 <= index < count) and its place in it.
    Place Locate(int index) const;
    // The tree made anew from the blocks' counts, after blocks came or went.
    void Rebuild();
    void AddToTree(size_t block, int delta);
    // Splits a full block in two halves.
    void Split(size_t block);
    // A block that fell below a quarter joins a neighbour when both fit in three quarters.
    void MergeAround(size_t block);

    std::vector<std::vector<void*>> blocks_;
    std::vector<int> tree_;  // tree_[k] for k in 1 .. blocks: the Fenwick sums
    int count_ = 0;
    uint64_t changes_ = 0;
};

// Units sorted by name as VxUnitNameList sorts them, in a block list: the same order, the
// same searches and so the same answers (for names that repeat, and while a unit's name
// changed before it is sorted in again, too), without moving the tail at every insert.
// Owns nothing.
class VX_PUBLIC VxUnitNameIndex : public VxBlockList {
public:
    VxUnit* At(int index) const { return static_cast<VxUnit*>(Item(index)); }
    // Inserts by name before the units that compare equal, as a sorted VxUnitNameList does;
    // returns the index.
    int Add(VxUnit* unit);
    // The index of a unit bearing the name; -1 for an empty name or no match.
    int FindName(std::u16string_view name) const;
    // Where Add would insert a unit of this name; taken tells whether a unit there bears it.
    int PositionOfName(std::u16string_view name, bool& taken) const;
    // The index of the unit, searched among the units of its name first, then through the
    // whole index; -1 when absent.
    int IndexOfUnit(const VxUnit* unit) const;
    // The same, searched among the units of the name given first: the name the unit was
    // sorted under, when its own changed since.
    int IndexOfUnit(const VxUnit* unit, std::u16string_view sortedName) const;
};

// An unsorted list of units that belongs to a document; owns its units.
class VxUnitList : public VxUnitNameList {
public:
    explicit VxUnitList(VxDocument* document, int capacity = 10);
    VxDocument* Document() const { return document_; }
    void SetDocument(VxDocument* document) { document_ = document; }
    // The prefix followed by the lowest positive number that no unit named prefix+number
    // (case-insensitive) has claimed. The prefix is cut to leave room within 32 characters.
    std::u16string MakeUniqueName(std::u16string_view prefix) const;
    // The number a name claims after a stem of that length (which the caller matched): the
    // digits that follow it, read up to the first non-digit or past 999,999,999; 0 for none.
    static int64_t ClaimedNumber(std::u16string_view name, size_t stemLength);
    // The stem (already cut to the name field) and the number as MakeUniqueName joins them.
    static std::u16string JoinName(std::u16string stem, int number);
    // Union of the units' rotated bounds in each unit's parent coordinates.
    VxRect GetBounds() const;
    // Topmost shown unit other than except whose hit test at the client point is non-zero.
    VxUnit* UnitAtPoint(VxIntPoint point, const VxUnit* except) const;

private:
    VxDocument* document_;
};

}  // namespace vx
VX_PUBLIC_END
