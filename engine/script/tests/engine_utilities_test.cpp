// The undo record stack and the number allocation set, checked at the level of the stack
// and the set themselves.
#include <gtest/gtest.h>

#include <vector>

#include "engine/document/vx_undo.h"
#include "engine/model/vx_bit_array.h"
#include "engine/model/vx_change.h"

namespace vx {
namespace {

VxUnit* const kUnitA = reinterpret_cast<VxUnit*>(0x10);
VxUnit* const kUnitB = reinterpret_cast<VxUnit*>(0x20);

VxChange* Record(VxUnit* unit, int code, int arg = 0, double x = 0, double y = 0, int64_t second = 0) {
    auto* r = new VxChange(unit, code, arg, x, y);
    r->ptrArg = second;
    return r;
}

TEST(UndoStackTest, MergesOnlyContinuingEditsOfOneUnit) {
    struct Case {
        const char* label;
        std::vector<VxChange*> records;
        int count;       // records held at the end
        double topX;
        double topY;
    };
    std::vector<Case> cases = {
        {"two moves sum", {Record(kUnitA, 2, 0, 1, 2), Record(kUnitA, 2, 0, 3, 4)}, 1, 4, 6},
        {"offset sums", {Record(kUnitA, 7, 0, 1, 1), Record(kUnitA, 7, 0, 1, 1)}, 1, 2, 2},
        {"move of another unit between", {Record(kUnitA, 2, 0, 1, 0), Record(kUnitB, 2, 0, 1, 0), Record(kUnitA, 2, 0, 1, 0)}, 3, 1, 0},
        {"left edges sum x", {Record(kUnitA, 3, 0, 1, 5), Record(kUnitA, 3, 0, 2, 5)}, 1, 3, 5},
        {"rotation sums", {Record(kUnitA, 48, 0, 10), Record(kUnitA, 48, 0, 20)}, 1, 30, 0},
        {"point position keeps the older", {Record(kUnitA, 40, 2, 1), Record(kUnitA, 40, 2, 9)}, 1, 1, 0},
        {"other point is kept apart", {Record(kUnitA, 40, 2, 1), Record(kUnitA, 40, 3, 9)}, 2, 9, 0},
        {"node position keeps the older", {Record(kUnitA, 59, 1, 1), Record(kUnitA, 59, 1, 9)}, 1, 1, 0},
        {"unlisted code is not merged", {Record(kUnitA, 8, 0, 1), Record(kUnitA, 8, 0, 1)}, 2, 1, 0},
        {"empty group vanishes", {Record(kUnitA, 2, 0, 1), Record(nullptr, 200), Record(nullptr, 201)}, 1, 1, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        VxUndoStack stack;
        for (VxChange* r : c.records)
            if (!stack.Push(r, 1 << 20)) delete r;
        ASSERT_EQ(stack.Count(), c.count);
        EXPECT_EQ(stack.Top()->x, c.topX);
        EXPECT_EQ(stack.Top()->y, c.topY);
        EXPECT_EQ(stack.OpenGroups(), 0);
    }
}

TEST(UndoStackTest, ContinuedDeletesGrowTheCount) {
    VxUndoStack stack;
    stack.Push(Record(kUnitA, 21, 4, 0, 0, 2), 1 << 20);
    VxChange* next = Record(kUnitA, 21, 6, 0, 0, 3);
    EXPECT_FALSE(stack.Push(next, 1 << 20));
    delete next;
    EXPECT_EQ(stack.Top()->ptrArg, 5);
}

TEST(UndoStackTest, TrimsOldRecordsOnlyOutsideOpenGroups) {
    VxUndoStack stack;
    for (int i = 0; i < 3; ++i) stack.Push(Record(kUnitA, 8), 64);
    EXPECT_EQ(stack.TotalSize(), 3 * 32);
    // Over the limit and no group open: the older ungrouped records go before the push.
    stack.Push(Record(kUnitA, 8), 64);
    EXPECT_EQ(stack.Count(), 1);

    // Inside an open group nothing is trimmed however large the stack grows.
    VxUndoStack grouped;
    grouped.Push(Record(nullptr, 200), 64);
    for (int i = 0; i < 6; ++i) grouped.Push(Record(kUnitA, 8), 64);
    EXPECT_EQ(grouped.Count(), 7);
    EXPECT_EQ(grouped.OpenGroups(), 1);
    // Closing the group and pushing again: the oldest group goes as a whole.
    grouped.Push(Record(nullptr, 201), 64);
    grouped.Push(Record(kUnitB, 8), 64);
    EXPECT_EQ(grouped.Count(), 1);
    EXPECT_EQ(grouped.OpenGroups(), 0);
}

TEST(BitArrayTest, HandsOutTheLowestFreeNumber) {
    VxBitArray fresh(10);
    EXPECT_EQ(fresh.Claim(0), 1);
    EXPECT_EQ(fresh.Claim(0), 2);
    EXPECT_EQ(fresh.Claim(0), 3);
    EXPECT_EQ(fresh.Claim(3), 4);  // taken: the first free one instead
    EXPECT_EQ(fresh.Claim(-5), 5);

    VxBitArray gaps(10);
    EXPECT_EQ(gaps.Claim(5), 5);
    EXPECT_EQ(gaps.Claim(0), 1);
    for (int k = 2; k <= 4; ++k) gaps.Claim(k);
    EXPECT_EQ(gaps.Claim(0), 6);

    VxBitArray small(10);
    EXPECT_EQ(small.Claim(100), 100);  // grows the storage
    EXPECT_TRUE(small.IsSet(100));
    EXPECT_FALSE(small.IsSet(99));
    EXPECT_EQ(small.Claim(0), 1);
}

}  // namespace
}  // namespace vx
