// The engine's growable pointer array and the lists derived from it: a sorted index by
// name, an owning list of named script values and lists of units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

namespace vx VX_PUBLIC {

class VxUnit;
class VxDocument;
class VxScriptValue;

// Case-insensitive comparison of two wide strings (ASCII letters fold; other characters
// compare by code unit), as the engine compares names.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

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
    // The binary searches of Find and of a sorted Add, over compare(item): negative when the
    // item sorts before what is sought, 0 when it matches. Lists that can compare without a
    // virtual call per step (and without measuring a key each time) search through these.
    template <typename Compare>
    int FindWith(Compare compare) const {
        int lo = 0;
        int hi = count_ - 1;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            int c = compare(items_[mid]);
            if (c == 0) return mid;
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        if (lo == hi && lo >= 0 && lo < count_ && compare(items_[lo]) == 0) return lo;
        return -1;
    }
    template <typename Compare>
    int PositionWith(Compare compare) const {
        if (count_ == 0) return 0;
        int lo = 0;
        int hi = count_ - 1;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (compare(items_[mid]) < 0)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        if (lo == hi) return compare(items_[lo]) > 0 ? lo : lo + 1;
        return hi + 1;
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
