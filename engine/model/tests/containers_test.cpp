// Lists, the capacity rule, unique names, rectangles and geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <memory>
#include <random>

#include "engine/model/vx_bit_array.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_string_buffer.h"

using namespace vx;

// Checks the model's containers and small helpers against results worked out by hand or against a
// simpler container given the same steps. The list tests pin down the capacity rule, then require
// runs, reserved room and random edits to follow it too. The name index is compared with a sorted
// list in the same way. Short tables cover unique names, number claims, rectangles, angles, paths
// and the string buffer. Random steps come from fixed seeds, so a failure returns at the same
// step.
TEST(VxListTest, CapacityGrowsByHalfAndShrinksOnClear) {
    VxList list(1, false);
    std::vector<int> seen{list.Capacity()};
    int dummy[10];
    for (int& d : dummy) {
        list.Add(&d);
        if (list.Capacity() != seen.back()) seen.push_back(list.Capacity());
    }
    // A growing step goes from c to c + c/2 + 1 in whole numbers: 1 to 2, 2 to 4, 4 to 7, 7 to 11.
    // Eleven places hold the ten items.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 4, 7, 11}));
    list.Clear(false);
    // Clearing halves the capacity, rounded down: 11 / 2 = 5.
    EXPECT_EQ(list.Capacity(), 5);
    EXPECT_EQ(list.Count(), 0);
}

// Appending a run of items, or adding them one by one after the last, leaves the list as
// that many inserts at the end would: the same items, count and capacity (which grows and
// shrinks by steps of its own size), and the insert callback sees every state in between.
TEST(VxListTest, AppendingARunStepsAsSingleInsertsDo) {
    struct Case { const char* name; int capacity, before, run; bool callback; };
    const Case cases[] = {
        {"one into a list of one", 1, 0, 1, false},
        {"a run into a fresh list of ten, which shrinks first", 10, 0, 3, false},
        {"a run that grows the list many times", 2, 1, 100, false},
        {"a run into a list with room", 40, 30, 5, false},
        {"nothing", 10, 4, 0, false},
        {"with an insert callback", 3, 2, 9, true},
    };
    // Static, so that the callback lambda can reach it without a capture.
    static std::vector<std::pair<int, void*>> seen;
    // Items 0 to 29 at most fill the lists beforehand, and 100 to 199 make up the runs, so the two
    // groups do not overlap.
    int items[200];
    for (const Case& c : cases) {
        // The same items go in by three routes: single inserts at the end, one Append, and
        // repeated AddLast. The first is the measure for the other two.
        VxList one(c.capacity, false), run(c.capacity, false), last(c.capacity, false);
        for (int i = 0; i < c.before; ++i) {
            one.Add(&items[i]);
            run.Add(&items[i]);
            last.Add(&items[i]);
        }
        std::vector<std::pair<int, void*>> seenOne, seenRun, seenLast;
        // Packs both numbers into one: capacity 4 with 3 items gives 4003. This stays readable
        // while the count is below 1000, and the longest list here has 101 items.
        VxList::Callback note = [](VxList* list, void* item) { seen.push_back({list->Capacity() * 1000 + list->Count(), item}); };
        // Set after the first items went in, so the log holds the run alone.
        if (c.callback) one.SetOnInsert(note), run.SetOnInsert(note), last.SetOnInsert(note);
        seen.clear();
        for (int i = 0; i < c.run; ++i) one.Insert(&items[100 + i], one.Count());
        // The swap also empties the log for the next route, since seenOne held nothing.
        seenOne.swap(seen);
        std::vector<void*> added;
        for (int i = 0; i < c.run; ++i) added.push_back(&items[100 + i]);
        run.Append(added.data(), c.run);
        seenRun.swap(seen);
        for (int i = 0; i < c.run; ++i) last.AddLast(&items[100 + i]);
        seenLast.swap(seen);
        for (const VxList* list : {&run, &last}) {
            EXPECT_EQ(list->Count(), one.Count()) << c.name;
            EXPECT_EQ(list->Capacity(), one.Capacity()) << c.name;
            // Goes one index past the last item, where the lists must agree as well.
            for (int i = 0; i < one.Count() + 1; ++i) EXPECT_EQ(list->Item(i), one.Item(i)) << c.name << " item " << i;
        }
        EXPECT_EQ(seenRun, seenOne) << c.name;
        EXPECT_EQ(seenLast, seenOne) << c.name;
        // Without this, a callback that was not called would leave three empty logs, which match.
        EXPECT_EQ(seenOne.size(), c.callback ? static_cast<size_t>(c.run) : 0u) << c.name;
        // The lists step on alike afterwards.
        for (VxList* list : {&one, &run, &last}) list->Add(&items[199]);
        EXPECT_EQ(run.Capacity(), one.Capacity()) << c.name;
        EXPECT_EQ(last.Capacity(), one.Capacity()) << c.name;
    }
}

// Room made ahead changes no capacity: a list given room for many items steps by the rule
// as one without it does, through adds that fill the room and pass it, and after the first
// removal gives the room back and keeps stepping alike.
TEST(VxListTest, ReservedRoomLeavesTheCapacityToItsRule) {
    struct Case { const char* name; int capacity, room, adds; };
    const Case cases[] = {
        {"a fresh list of ten, which shrinks first", 10, 100, 100},
        {"room of one, in the list's own slot", 1, 1, 3},
        {"adds past the room", 5, 8, 40},
        {"room smaller than the storage", 3, 2, 10},
        {"room for nothing", 2, 0, 6},
    };
    int items[200];
    for (const Case& c : cases) {
        VxList plain(c.capacity, false), roomy(c.capacity, false);
        // Reserved before the first add, so the whole climb of the capacity happens with the room
        // already there.
        roomy.Reserve(c.room);
        EXPECT_EQ(roomy.Capacity(), plain.Capacity()) << c.name;
        for (int i = 0; i < c.adds; ++i) {
            void* item = &items[i];
            // In each seven adds, one goes to the middle, one goes in as a run of one, and five go
            // to the end, so the ways of adding meet the reserved room in turn.
            if (i % 7 == 3) {
                plain.Insert(item, plain.Count() / 2), roomy.Insert(item, roomy.Count() / 2);
            } else if (i % 7 == 5) {
                plain.Append(&item, 1), roomy.Append(&item, 1);
            } else {
                plain.AddLast(item), roomy.AddLast(item);
            }
            ASSERT_EQ(roomy.Capacity(), plain.Capacity()) << c.name << " add " << i;
        }
        // A removal followed by an add keeps the count steady while the capacity may still step.
        // Repeating it shows that the lists stay level after the room is given back.
        for (int round = 0; round < 3; ++round) {
            plain.Extract(0), roomy.Extract(0);
            plain.AddLast(&items[150 + round]), roomy.AddLast(&items[150 + round]);
            EXPECT_EQ(roomy.Capacity(), plain.Capacity()) << c.name << " round " << round;
        }
        ASSERT_EQ(roomy.Count(), plain.Count()) << c.name;
        for (int i = 0; i <= plain.Count(); ++i) EXPECT_EQ(roomy.Item(i), plain.Item(i)) << c.name << " item " << i;
        plain.Clear(false), roomy.Clear(false);
        EXPECT_EQ(roomy.Capacity(), plain.Capacity()) << c.name;
    }
}

// The storage follows the capacity, from none before the first item through the list's own
// slot at a capacity of one to blocks of their own: random inserts, appends, removals,
// moves and clears keep the items a plain array keeps, in order, whatever the list's size
// was when it started.
TEST(VxListTest, ItemsStayThroughEveryStorageStep) {
    int pool[64];
    for (int start : {1, 2, 3, 10}) {
        VxList list(start, false);
        std::vector<void*> model;
        // A seed per starting size makes the walk repeatable: the start and step in a failure
        // message are enough to find it again.
        uint32_t seed = 12345u + static_cast<uint32_t>(start);
        // A linear congruential generator on unsigned arithmetic, which wraps by definition. The
        // low bits of such a generator repeat soon, so eight are shifted away. n must not be zero,
        // which is why the calls with count come after a test that the list has items.
        auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int step = 0; step < 4000; ++step) {
            void* item = &pool[next(64)];
            const int count = static_cast<int>(model.size());
            // Up to 40 items, one roll in seven reaches default and removes an item. Beyond that
            // the roll has nine values, and 6, 7 and 8 all remove, which holds the list back from
            // growing on and on.
            switch (next(count > 40 ? 9 : 7)) {
            case 0:
            case 1: {
                // One more than count, so that an insert right after the last item is drawn too.
                const int at = static_cast<int>(next(static_cast<uint32_t>(count) + 1));
                list.Insert(item, at);
                model.insert(model.begin() + at, item);
                break;
            }
            case 2:
                list.AddLast(item);
                model.push_back(item);
                break;
            case 3: {
                void* run[5] = {item, &pool[1], &pool[2], &pool[3], &pool[4]};
                // Between 0 and 5 items, so an empty run is tried as well.
                const int n = static_cast<int>(next(6));
                list.Append(run, n);
                model.insert(model.end(), run, run + n);
                break;
            }
            case 4:
                // One in eight of these rolls clears; more often, and the list would seldom grow
                // long enough to pass through the larger capacities.
                if (count > 0 && next(8) == 0) {
                    list.Clear(false);
                    model.clear();
                }
                break;
            case 5:
                if (count > 1) {
                    const int from = static_cast<int>(next(static_cast<uint32_t>(count)));
                    const int to = static_cast<int>(next(static_cast<uint32_t>(count)));
                    // The target index counts after the item was taken out: moving 1 to 3 in a, b,
                    // c, d gives a, c, d, b. The erase and insert on the model do the same.
                    list.Move(from, to);
                    void* moved = model[static_cast<size_t>(from)];
                    model.erase(model.begin() + from);
                    model.insert(model.begin() + to, moved);
                }
                break;
            default:
                if (count > 0) {
                    const int at = static_cast<int>(next(static_cast<uint32_t>(count)));
                    list.Extract(at);
                    model.erase(model.begin() + at);
                }
                break;
            }
            ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << "start " << start << " step " << step;
            ASSERT_GE(list.Capacity(), list.Count()) << "start " << start << " step " << step;
            for (int i = 0; i < list.Count(); ++i)
                ASSERT_EQ(list.Item(i), model[static_cast<size_t>(i)]) << "start " << start << " step " << step;
            ASSERT_EQ(list.Item(list.Count()), nullptr);
        }
    }
}

TEST(VxListTest, OutOfRangeIndexesDoNothing) {
    VxList list(4, false);
    int a = 1, b = 2;
    list.Add(&a);
    list.Add(&b);
    // With two items the bounds differ by operation: an insert at 2 would still be valid, so the
    // case uses 3, while extracting at 2 is already past the end. The static int in a lambda is an
    // address that is neither a nor b, so a wrong insert or replace would show.
    struct Case { const char* name; void (*op)(VxList&); };
    const Case cases[] = {
        {"insert past end", [](VxList& l) { static int x; l.Insert(&x, 3); }},
        {"insert negative", [](VxList& l) { static int x; l.Insert(&x, -1); }},
        {"extract past end", [](VxList& l) { l.Extract(2); }},
        {"delete negative", [](VxList& l) { l.Delete(-1); }},
        {"move to past end", [](VxList& l) { l.Move(0, 2); }},
        {"move from negative", [](VxList& l) { l.Move(-1, 0); }},
        {"replace past end", [](VxList& l) { static int x; l.Replace(5, &x); }},
    };
    for (const Case& c : cases) {
        c.op(list);
        EXPECT_EQ(list.Count(), 2) << c.name;
        EXPECT_EQ(list.Item(0), &a) << c.name;
        EXPECT_EQ(list.Item(1), &b) << c.name;
    }
    EXPECT_EQ(list.Item(2), nullptr);
    // The list's own address serves as a pointer that was not added.
    EXPECT_EQ(list.IndexOf(&list), -1);
}

// The unit comes from new because the tests hand it to a list and do not delete it themselves.
static VxUnit* Named(const char16_t* name) {
    auto* u = new VxUnit(nullptr);
    u->StoreName(name);
    return u;
}

TEST(VxListTest, SortedAddGoesBeforeEqualItemsAndFindIgnoresCase) {
    VxUnitNameList list(2, true);
    VxUnit* a = Named(u"A");
    VxUnit* b = Named(u"B");
    VxUnit* c = Named(u"C");
    list.Add(c);
    list.Add(a);
    list.Add(b);
    VxUnit* b2 = Named(u"b");
    // The list holds A, B, C by now, whatever the order of adding. "b" equals "B" without regard
    // to case and goes in front of it at 1, which moves B to 2 and C to 3.
    EXPECT_EQ(list.Add(b2), 1);
    EXPECT_EQ(list.At(2), b);
    EXPECT_EQ(list.At(3), c);
    int found = list.Find(u"c");
    EXPECT_EQ(found, 3);
    EXPECT_EQ(list.Find(u""), -1);
    EXPECT_EQ(list.Find(nullptr), -1);
    EXPECT_EQ(list.Find(u"D"), -1);
}

// An empty key is a miss by rule, not for lack of a match: the list does hold a unit whose name is
// empty.
TEST(VxListTest, FindWithEmptyKeyMissesEmptyName) {
    VxUnitNameList list(2, true);
    list.Add(Named(u""));
    EXPECT_EQ(list.Find(u""), -1);
}

namespace {
std::vector<std::u16string> g_deleted;
int g_removeNulls = 0;
// Notes its name when destroyed, which makes the order of deletion visible. The destructor
// overrides a virtual one, so deleting through a VxUnit pointer gets here.
struct Tracked : VxUnit {
    Tracked(const char16_t* n) : VxUnit(nullptr) { StoreName(n); }
    ~Tracked() override { g_deleted.push_back(Name()); }
};
}  // namespace

TEST(VxListTest, ClearDeletesUnitsFromLastToFirstAndReportsNullOnce) {
    // The two globals outlive a test, so they are reset before use; a repeated run would otherwise
    // add to the old log.
    g_deleted.clear();
    g_removeNulls = 0;
    VxUnitList list(nullptr, 4);
    // Counts null items alone. Calls made with a unit are let pass, so the test says nothing about
    // how many of those there are.
    list.SetOnRemove([](VxList*, void* item) { if (item == nullptr) ++g_removeNulls; });
    for (const char16_t* n : {u"a", u"b", u"c"}) list.Add(new Tracked(n));
    list.Clear(true);
    EXPECT_EQ(g_deleted, (std::vector<std::u16string>{u"c", u"b", u"a"}));
    EXPECT_EQ(g_removeNulls, 1);
}

// The block index of units by name against a sorted VxUnitNameList given the same steps:
// inserts by name, at a searched place and at the ends, removals, runs appended to an empty
// index, names that repeat in any case, and names changed without sorting the unit in
// again (the order broken, as while a unit is read anew). Both hold the same units in the
// same order, and every search answers alike, across many blocks and back to one.
TEST(VxUnitNameIndexTest, AnswersAsASortedListThroughEveryStep) {
    // The standard fixes the sequence of this generator, so seed 87 gives the same steps on every
    // run.
    std::mt19937 random(87);
    // Owns the units for the whole test. Both containers keep plain pointers, and being declared
    // later they are destroyed before the units are.
    std::vector<std::unique_ptr<VxUnit>> units;
    auto randomName = [&] {
        static const char16_t kUnits[] = {u'a', u'A', u'b', u'B', u'1', u'2', u'_'};
        // The start is "rect", "Text" or nothing, a third of the time each, with up to four more
        // characters. So few letters make repeats, names differing in case and empty names common.
        std::u16string name = random() % 3 == 0 ? u"rect" : random() % 2 ? u"Text" : u"";
        const int tail = static_cast<int>(random() % 5);
        for (int k = 0; k < tail; ++k) name += kUnits[random() % 7];
        return name;
    };
    auto newUnit = [&] {
        units.push_back(std::make_unique<VxUnit>(nullptr));
        units.back()->StoreName(randomName());
        return units.back().get();
    };
    // The reference holds the units without owning them.
    struct Holding : VxUnitNameList {
        Holding() : VxUnitNameList(10, true) {}
        // Does nothing, so that clearing or extracting does not delete a unit which the vector
        // above owns.
        void DeleteItem(void*) override {}
    } reference;
    VxUnitNameIndex index;
    auto expectSame = [&](int step) {
        ASSERT_EQ(index.Count(), reference.Count()) << step;
        // The full walk is made on each sixteenth step to keep the cost down. Count and the
        // searches are compared on all steps.
        for (int i = 0; i < reference.Count() && step % 16 == 0; ++i) ASSERT_EQ(index.At(i), reference.At(i)) << step << " at " << i;
        for (int probe = 0; probe < 8; ++probe) {
            // A probe may name a unit that is not there; then the place it would take is compared.
            // With the order broken, a search can miss a name that is held, and the test asks for
            // the same answer from both, not for the right one.
            const std::u16string name = randomName();
            bool takenA = false, takenB = false;
            ASSERT_EQ(index.FindName(name), reference.FindName(name)) << step;
            ASSERT_EQ(index.PositionOfName(name, takenA), reference.PositionOfName(name, takenB)) << step;
            ASSERT_EQ(takenA, takenB) << step;
        }
        if (reference.Count() > 0) {
            VxUnit* unit = reference.At(static_cast<int>(random() % reference.Count()));
            ASSERT_EQ(index.IndexOfUnit(unit), reference.IndexOfUnit(unit)) << step;
            ASSERT_EQ(index.IndexOf(unit), reference.IndexOf(unit)) << step;
        }
        ASSERT_EQ(index.Item(-1), nullptr);
        ASSERT_EQ(index.Item(index.Count()), nullptr);
    };
    // Grows past many blocks, then mostly shrinks back to none, then grows again.
    for (int step = 0; step < 12000; ++step) {
        const int phase = step / 4000;
        const int count = reference.Count();
        // In the first and last phase six rolls in ten add by name and two remove. In the middle
        // phase two add and six remove, since rolls 2 to 5 then fall through to the last branch.
        const unsigned roll = random() % 10;
        if (count == 0 && random() % 4 == 0) {
            // A run appended to an empty index, in name order as a load sorts it.
            std::vector<void*> run;
            for (int i = 0; i < 700; ++i) run.push_back(newUnit());
            // The sort is stable, so units with equal names keep the order they were made in, and
            // both containers receive that one order.
            std::stable_sort(run.begin(), run.end(), [](void* a, void* b) {
                return CompareNoCase(static_cast<VxUnit*>(a)->Name(), static_cast<VxUnit*>(b)->Name()) < 0;
            });
            index.Append(run.data(), static_cast<int>(run.size()));
            for (void* unit : run) reference.Insert(unit, reference.Count());
        } else if (roll < (phase == 1 ? 2u : 6u)) {
            VxUnit* unit = newUnit();
            ASSERT_EQ(index.Add(unit), reference.Add(unit)) << step;
        } else if (roll == 6 && count > 0) {
            // A name changed without a new sort, then sometimes the unit sorted in again by
            // the name it was held under.
            VxUnit* unit = reference.At(static_cast<int>(random() % count));
            // A copy of the old name, taken before StoreName replaces it. The unit still sits
            // where the old name put it, so the search for it below needs that name.
            const std::u16string was = unit->Name();
            unit->StoreName(randomName());
            // In the other half of the cases the unit stays at a place that no longer fits its
            // name, and the steps that follow run on this broken order.
            if (random() % 2) {
                const int at = index.IndexOfUnit(unit, was);
                ASSERT_EQ(at, reference.IndexOf(unit)) << step;
                index.Extract(at);
                reference.Extract(at);
                ASSERT_EQ(index.Add(unit), reference.Add(unit)) << step;
            }
        } else if (roll == 7) {
            VxUnit* unit = newUnit();
            bool taken = false;
            // Half of the inserts go to the searched place, the rest to the front or the end
            // whether the name fits there or not.
            const int at = random() % 2 ? reference.PositionOfName(unit->Name(), taken) : (random() % 2 ? 0 : count);
            index.Insert(unit, at);
            reference.Insert(unit, at);
        } else if (count > 0) {
            const int at = roll == 8 ? count - 1 : static_cast<int>(random() % count);
            index.Extract(at);
            reference.Extract(at);
        }
        expectSame(step);
        // A failed ASSERT inside the lambda returns from the lambda alone, so the loop has to look
        // for it and stop.
        if (testing::Test::HasFatalFailure()) break;
    }
    // An insert at -1 and an extract at Count() are out of range and must change nothing. Step 0
    // is a multiple of 16, so the comparison after them walks the whole index.
    index.Insert(units.front().get(), -1);
    index.Extract(index.Count());
    expectSame(0);
    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.FindName(u"rect"), -1);
    reference.Clear(false);
}

// The number is read from the digits right after the prefix, in any case: "text2x" claims 2,
// "textual" and "text0" claim nothing, and with "Text1" the lowest free number is 3. The
// 34-character prefix is cut to 31 to leave room for "1" within 32.
TEST(VxUnitListTest, MakeUniqueNameClaimsLeadingNumbers) {
    struct Case { const char* name; std::vector<const char16_t*> names; const char16_t* prefix; const char16_t* expected; };
    const Case cases[] = {
        {"empty list", {}, u"shape", u"shape1"},
        {"gap is filled", {u"shape1", u"shape3"}, u"shape", u"shape2"},
        {"case and suffixes", {u"Text1", u"text2x", u"textual", u"text0"}, u"text", u"text3"},
        {"prefix alone claims nothing", {u"text"}, u"text", u"text1"},
        {"long prefix stays within 32", {}, u"abcdefghijklmnopqrstuvwxyzabcdefgh", u"abcdefghijklmnopqrstuvwxyzabcde1"},
        {"huge number does not overflow", {u"text99999999999999999999"}, u"text", u"text1"},
    };
    for (const Case& c : cases) {
        VxUnitList list(nullptr, 4);
        for (const char16_t* n : c.names) list.Add(Named(n));
        EXPECT_EQ(list.MakeUniqueName(c.prefix), c.expected) << c.name;
    }
}

// Numbers start at 1, and a request that is taken, zero or negative gets the lowest free one.
// After 3, the second request for 3 gets 1, then 0 gets 2 and -7 gets 4, as 3 is taken. Asking for
// 200 goes beyond the initial size of 4 and is granted, yet the next free number is still 5.
TEST(VxBitArrayTest, ClaimTakesRequestedOrLowestFree) {
    VxBitArray set(4);
    EXPECT_EQ(set.Claim(3), 3);
    EXPECT_EQ(set.Claim(3), 1);
    EXPECT_EQ(set.Claim(0), 2);
    EXPECT_EQ(set.Claim(-7), 4);
    EXPECT_EQ(set.Claim(200), 200);
    EXPECT_TRUE(set.IsSet(200));
    EXPECT_EQ(set.Claim(0), 5);
}

TEST(VxRectTest, ContainsIsHalfOpenWhateverTheOrientation) {
    struct Case { const char* name; VxPoint p; bool inside; };
    const Case cases[] = {
        {"left-top corner", {0, 0}, true},
        {"right edge", {10, 5}, false},
        {"bottom edge", {5, 10}, false},
        {"inside", {9.99, 9.99}, true},
        {"left of", {-0.01, 5}, false},
        {"NaN", {std::nan(""), 5}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((VxRect{0, 0, 10, 10}.Contains(c.p)), c.inside) << c.name;
        // With the corners swapped the smaller coordinate still counts as inside and the larger as
        // outside: 0 is in and 10 is out, though 10 is now the left side.
        EXPECT_EQ((VxRect{10, 10, 0, 0}.Contains(c.p)), c.inside) << c.name << " reversed";
    }
}

TEST(VxRectTest, HelpersKeepTheirRules) {
    VxRect r{5, 5, 6, 6};
    VxRect zero;
    zero.Union(r);
    EXPECT_EQ(zero, r);  // not (0,0,6,6)
    VxRect a{10, 10, 0, 0};
    a.Union(VxRect{-1, 2, 3, 4});
    // The reversed rectangle is first put in order as (0,0,10,10); the other one then widens the
    // left side alone, to -1.
    EXPECT_EQ(a, (VxRect{-1, 0, 10, 10}));

    VxRect grow{10, 0, 0, 10};
    grow.Inflate(1, 2);
    // Growth goes outward from the middle and keeps the orientation: left is the larger side here,
    // so it rises from 10 to 11 while right falls from 0 to -1.
    EXPECT_EQ(grow, (VxRect{11, -2, -1, 12}));

    // Covering rounds left and top down and right and bottom up, so -0.2 becomes -1 and 1.2
    // becomes 2. RoundToIntRect below takes the nearest integer for each side instead, which can
    // leave no width: 0.5 and 1.49 both become 1.
    VxIntRect cover = VxRect{0.2, -0.2, 1.2, 1.7}.ToIntRect();
    EXPECT_TRUE(EqualIntRects(cover, VxIntRect{0, -1, 2, 2}));
    VxIntRect rounded = VxRect{0.5, -0.5, 1.49, 2.5}.RoundToIntRect();
    EXPECT_TRUE(EqualIntRects(rounded, VxIntRect{1, -1, 1, 3}));

    VxPoint pts[3] = {{3, 1}, {-1, 4}, {2, -2}};
    EXPECT_EQ(VxRect::FromPoints(pts, 3), (VxRect{-1, -2, 3, 4}));
    EXPECT_EQ(VxRect::FromPoints(pts, 0), VxRect{});
}

// Converting a double outside the int range is undefined in C++, so such values have to be clamped
// first. NaN has no nearest integer and gives 0.
TEST(GeometryTest, RoundToIntRoundsHalvesAwayFromZeroAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double x; int32_t expected; };
    const Case cases[] = {
        {0.5, 1}, {-0.5, -1}, {1.49, 1}, {-1.5, -2}, {2.5, 3}, {0, 0}, {-0.49, 0},
        {1e300, INT32_MAX}, {-1e300, INT32_MIN}, {inf, INT32_MAX}, {-inf, INT32_MIN}, {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

// The angle is that of p as seen from q, from 0 up to but not including 360: (0,0) lies to the
// left of (1,0), which gives 180, and (1,-1) seen from the origin gives 315, not -45. Two equal
// points give 0.
TEST(GeometryTest, PointAngleCountsCounterClockwiseWithYUp) {
    struct Case { VxPoint p, q; double expected; };
    const Case cases[] = {
        {{0, 0}, {1, 0}, 180}, {{1, 1}, {0, 0}, 45}, {{0, 0}, {0, 1}, 270},
        {{0, 1}, {0, 0}, 90}, {{0, 0}, {0, 0}, 0}, {{1, -1}, {0, 0}, 315},
    };
    for (const Case& c : cases) EXPECT_NEAR(PointAngle(c.p, c.q), c.expected, 1e-9);
    VxPoint at = PointAtAngle({1, 1}, 90, 2);
    EXPECT_NEAR(at.x, 1, 1e-12);
    EXPECT_NEAR(at.y, 3, 1e-12);
    EXPECT_DOUBLE_EQ(PointDistance({0, 0}, {3, 4}), 5);
}

TEST(GeometryTest, PointAlongPathWalksSegmentsAndSubpaths) {
    // Two sub-paths: a square side (0,0)-(10,0)-(10,10) and a separate one (20,0)-(30,0).
    VxPoint pts[] = {{0, 0}, {10, 0}, {10, 10}, {20, 0}, {30, 0}};
    // A 6 stands at the first point of each sub-path, indexes 0 and 3, and a 2 at each point that
    // a line leads to.
    uint8_t kinds[] = {6, 2, 2, 6, 2};
    struct Case { const char* name; double distance; bool closed; bool found; VxPoint at; };
    const Case cases[] = {
        {"on first segment", 5, false, true, {5, 0}},
        {"on second segment", 15, false, true, {10, 5}},
        {"open path skips the gap", 25, false, true, {25, 0}},
        {"closed path returns to the start", 25, true, true, {10 - 5 / std::sqrt(2.0), 10 - 5 / std::sqrt(2.0)}},
        {"beyond the end", 100, false, false, {}},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so no walk goes on from where the one before it stopped. At 25
        // on the open path, the first sub-path uses up 10 + 10 and the remaining 5 lead from
        // (20,0) to (25,0). On the closed path those 5 run along the side from (10,10) back to
        // (0,0).
        int index = 0, start = 0;
        double remaining = c.distance;
        VxPoint at;
        bool found = PointAlongPath(pts, kinds, 5, index, start, remaining, c.closed, at);
        EXPECT_EQ(found, c.found) << c.name;
        if (found) {
            EXPECT_NEAR(at.x, c.at.x, 1e-9) << c.name;
            EXPECT_NEAR(at.y, c.at.y, 1e-9) << c.name;
        }
    }
}

TEST(VxStringBufferTest, BinaryValuesGoInAsLittleEndianUnits) {
    // Room for two units, which the first text fills, so the values after it make the buffer grow.
    VxStringBuffer buffer(2);
    buffer.Append(u"ab");
    buffer.AppendInt(0x12345678);
    // A word keeps the low 16 bits: 0x1FFFF goes in as 0xFFFF. The int before it goes in low half
    // first, and 1.0 is three zero units followed by 0x3FF0.
    buffer.AppendWord(0x1FFFF);
    buffer.AppendDouble(1.0);
    buffer.Append(u"");
    EXPECT_EQ(buffer.LastAppended(), 0);
    const std::u16string expected{u'a', u'b', 0x5678, 0x1234, 0xFFFF, 0, 0, 0, 0x3FF0};
    EXPECT_EQ(buffer.Text(), expected);
    EXPECT_EQ(buffer.Error(), 0);
    // Detach hands the contents out and leaves the buffer empty, so it has to come after the other
    // checks.
    EXPECT_EQ(buffer.Detach(), expected);
    EXPECT_EQ(buffer.Length(), 0);
}
