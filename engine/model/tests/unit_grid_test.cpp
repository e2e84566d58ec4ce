// The grid a sheet of many units keeps over their bounds: the unit it finds at a point is
// the one a pass over every unit finds, through random edits, undo, redo, zoom and scroll;
// the units it offers for a rectangle include every unit lying in it or drawn over it, in
// z-order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/model/tests/unit_fixture.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_unit_factory.h"

namespace vx {
namespace {

class UnitGridTest : public testing::SheetFixture {
protected:
    std::mt19937 random{20261217};

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // A random unit of the kinds a screen holds: shapes, texts, lines, and parts made of
    // a few shapes.
    VxUnit* AddRandomUnit() {
        const double x = Uniform(0, 1000), y = Uniform(0, 700), w = Uniform(0, 80), h = Uniform(0, 60);
        switch (Pick(5)) {
        case 0: return VxCreateUnit(doc, sheet, u"rect", x, y, w, h);
        case 1: return VxCreateUnit(doc, sheet, u"circle", x, y, w, h);
        case 2: return VxCreateUnit(doc, sheet, u"text", x, y, w, h);
        case 3: return VxCreateUnit(doc, sheet, u"line", x, y, w - 40, h - 30);
        default: {
            auto* part = static_cast<VxElement*>(VxCreateUnit(doc, sheet, u"element", x, y, w, h));
            if (part == nullptr) return nullptr;
            for (int i = 0; i < 3; ++i) {
                auto* child = new VxUnit(&doc);
                const double cx = x + Uniform(-20, w + 20), cy = y + Uniform(-20, h + 20);
                child->SetRect(cx, cy, cx + Uniform(0, 30), cy + Uniform(0, 30));
                part->AppendUnit(child);
            }
            return part;
        }
        }
    }

    VxUnit* RandomUnit() { return sheet->UnitCount() == 0 ? nullptr : sheet->UnitAt(Pick(sheet->UnitCount())); }

    // One edit of the kinds a user makes, most of them through the change hub (undoable).
    void RandomEdit() {
        VxUnit* u = RandomUnit();
        if (u == nullptr) {
            AddRandomUnit();
            return;
        }
        switch (Pick(16)) {
        case 0: u->MoveBy(Uniform(-200, 200), Uniform(-150, 150)); break;
        case 1: u->MoveBy(Uniform(-3, 3), Uniform(-3, 3)); break;
        case 2: u->SetBounds(u->Left(), u->Top(), Uniform(0, 300), Uniform(0, 200)); break;
        case 3: u->put_Angle(Uniform(0, 360)); break;
        case 4: u->put_Visible(u->IsVisible() ? 0 : 1); break;
        case 5: u->BringToFront(Pick(2) == 0); break;
        case 6: u->SendToBack(Pick(2) == 0); break;
        case 7: {
            VxChange remove(sheet, kChangeRemoveUnit);
            remove.unitArg = u;
            doc.NotifyChange(remove);
            break;
        }
        case 8: AddRandomUnit(); break;
        case 9: doc.Undo(); break;
        case 10: doc.Redo(); break;
        case 11:
            if (sheet->IsInSelection(u)) sheet->Deselect(u);
            else sheet->Select(u);
            break;
        case 12:
            // A unit inside a part moves: the part's bounds change with it.
            if (u->ClassId() == kClassElement && static_cast<VxElement*>(u)->UnitCount() > 0)
                static_cast<VxElement*>(u)->UnitAt(0)->MoveBy(Uniform(-100, 100), Uniform(-100, 100));
            break;
        case 13:
            u->put_ShadowVisible(1);
            u->put_ShadowOffsetX(Uniform(-30, 30));
            break;
        case 14: doc.SetZoom(std::array{0.5, 1.0, 1.5, 3.0}[static_cast<size_t>(Pick(4))]); break;
        default:
            // The view moves as the document moves it itself (the window's scroll drops the
            // cached bounds the same way).
            doc.SetScrollPosition({Uniform(-100, 400), Uniform(-100, 300)});
            doc.RecalcUnits();
            break;
        }
    }

    // The grid's answers against the pass over every unit, at points in and around units and
    // anywhere.
    void ExpectSameAnswers(const std::string& when) {
        for (int i = 0; i < 120; ++i) {
            VxIntPoint p;
            if (VxUnit* u = RandomUnit(); u != nullptr && i % 3 != 0) {
                const VxRect b = u->GetClientBounds();
                p = {static_cast<int32_t>(std::floor(Uniform(std::min(b.left, b.right) - 15, std::max(b.left, b.right) + 15))),
                     static_cast<int32_t>(std::floor(Uniform(std::min(b.top, b.bottom) - 15, std::max(b.top, b.bottom) + 15)))};
            } else {
                p = {static_cast<int32_t>(Uniform(-300, 3500)), static_cast<int32_t>(Uniform(-300, 2500))};
            }
            const VxUnit* except = i % 7 == 0 ? RandomUnit() : nullptr;
            ASSERT_EQ(sheet->UnitAtPoint(p, except), sheet->Units().UnitAtPoint(p, except))
                << when << " at " << p.x << "," << p.y;
        }
        // Every unit with its corners inside a rectangle (what the band takes) or with its
        // client bounds meeting it (what a repaint draws) is offered for it, in z-order.
        for (int i = 0; i < 5; ++i) {
            const double x = Uniform(-200, 2500), y = Uniform(-200, 1800);
            const VxIntRect r{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + Uniform(0, 900)),
                              static_cast<int32_t>(y + Uniform(0, 700))};
            std::vector<VxUnit*> offered;
            sheet->UnitsNearRect(r, offered);
            int last = -1;
            for (VxUnit* u : offered) {
                const int index = sheet->IndexOfUnit(u);
                ASSERT_GT(index, last) << when << ": offered in z-order, once";
                last = index;
            }
            for (int k = 0; k < sheet->UnitCount(); ++k) {
                VxUnit* u = sheet->UnitAt(k);
                VxPoint corners[4];
                u->GetCorners(corners);
                u->LocalToClient(corners, 4);
                const bool inside = std::all_of(std::begin(corners), std::end(corners), [&](const VxPoint& c) {
                    return c.x >= r.left && c.x <= r.right && c.y >= r.top && c.y <= r.bottom;
                });
                const VxIntRect b = u->GetClientBounds().ToIntRect();
                const bool meets = b.left <= r.right && r.left <= b.right && b.top <= r.bottom && r.top <= b.bottom;
                if (inside || meets) {
                    ASSERT_NE(std::find(offered.begin(), offered.end(), u), offered.end())
                        << when << ": unit " << k << (inside ? " lies in" : " meets") << " the rectangle";
                }
            }
        }
    }
};

TEST_F(UnitGridTest, FindsWhatAPassOverEveryUnitFinds) {
    for (int i = 0; i < 300; ++i) AddRandomUnit();
    ASSERT_GE(sheet->UnitCount(), 250);
    ExpectSameAnswers("after the build");
    for (int round = 0; round < 60; ++round) {
        for (int i = 0; i < 8; ++i) RandomEdit();
        ExpectSameAnswers("round " + std::to_string(round));
    }
    // Undo everything back to the empty sheet, then redo it all.
    while (doc.CanUndo()) doc.Undo();
    ExpectSameAnswers("after undoing everything");
    while (doc.CanRedo()) doc.Redo();
    ExpectSameAnswers("after redoing everything");
}

// A painting drops the sheet's bounds cache and works it out again, every unit's with it:
// the grid built next takes those bounds as they are, and whatever changes between the
// painting and the question is still heard (a unit inside a part moving moves the part).
TEST_F(UnitGridTest, BoundsWorkedOutByAPaintingFindTheSameUnits) {
    for (int i = 0; i < 300; ++i) AddRandomUnit();
    auto paint = [&] {
        sheet->InvalidateBoundsCache();
        sheet->GetClientBounds();
    };
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 6; ++i) RandomEdit();
        paint();
        ExpectSameAnswers("painted, round " + std::to_string(round));
        paint();
        for (int k = 0; k < sheet->UnitCount(); ++k) {
            VxUnit* u = sheet->UnitAt(k);
            if (u->ClassId() != kClassElement || static_cast<VxElement*>(u)->UnitCount() == 0) continue;
            static_cast<VxElement*>(u)->UnitAt(0)->MoveBy(Uniform(-300, 300), Uniform(-300, 300));
            break;
        }
        ExpectSameAnswers("painted, then a unit in a part moved, round " + std::to_string(round));
        paint();
        for (int i = 0; i < 3; ++i) RandomEdit();
        ExpectSameAnswers("painted, then edited, round " + std::to_string(round));
    }
}

// The grid built after a painting takes the bounds it worked out only while nothing came
// between: what it finds at points and rectangles over the sheet is what a grid built from
// bounds worked out anew finds. A unit that comes back by undo still holds the bounds it had
// when it left, at the zoom it left at; a part that gains or loses a unit has other bounds.
TEST_F(UnitGridTest, WhatComesBetweenAPaintingAndTheGridIsHeard) {
    for (int i = 0; i < 300; ++i) AddRandomUnit();
    auto change = [&](VxElement* element, int32_t code, VxUnit* unit) {
        VxChange c(element, code);
        c.unitArg = unit;
        doc.NotifyChange(c);
    };
    auto part = [&] {
        for (int k = 0; k < sheet->UnitCount(); ++k)
            if (VxUnit* u = sheet->UnitAt(k); u->ClassId() == kClassElement && static_cast<VxElement*>(u)->UnitCount() > 0)
                return static_cast<VxElement*>(u);
        return static_cast<VxElement*>(nullptr);
    };
    VxUnit* gone = nullptr;
    auto removeBeforeAZoom = [&] {
        gone = sheet->UnitAt(43);
        gone->SetBounds(700, 500, 780, 560);
        gone->GetClientBounds();
        change(sheet, kChangeRemoveUnit, gone);
        doc.SetZoom(2);
    };
    auto comeBack = [&] {
        doc.Undo();
        EXPECT_EQ(gone->Parent(), sheet) << "the removal is undone";
    };
    struct Case {
        const char* name;
        std::function<void()> before, after;
    };
    const Case cases[] = {
        {"a unit moves", [] {}, [&] { sheet->UnitAt(40)->MoveBy(230, -170); }},
        {"a unit grows", [] {}, [&] { sheet->UnitAt(41)->SetBounds(300, 200, 420, 310); }},
        {"a unit in a part moves", [] {}, [&] { part()->UnitAt(0)->MoveBy(-260, 190); }},
        {"a unit is added", [] {}, [&] { Insert(new VxUnit(&doc))->SetBounds(500, 400, 640, 470); }},
        {"a unit is added to a part", [] {},
         [&] {
             auto* u = new VxUnit(&doc);
             u->SetRect(1100, 900, 1190, 960);
             change(part(), kChangeInsertUnit, u);
         }},
        {"a unit is removed", [] {}, [&] { change(sheet, kChangeRemoveUnit, sheet->UnitAt(42)); }},
        {"a unit leaves a part", [] {}, [&] { change(part(), kChangeRemoveUnit, part()->UnitAt(0)); }},
        {"a unit goes to the back", [] {}, [&] { sheet->UnitAt(200)->SendToBack(false); }},
        {"a unit goes to the front", [] {}, [&] { sheet->UnitAt(3)->BringToFront(false); }},
        {"the zoom changes", [] {}, [&] { doc.SetZoom(1.5); }},
        {"the view scrolls", [] {}, [&] { doc.SetScrollPosition({-140, 95}); }},
        {"a unit removed before a zoom comes back", removeBeforeAZoom, comeBack},
        {"a unit comes back and the sheet's bounds are asked", removeBeforeAZoom,
         [&] {
             comeBack();
             sheet->GetClientBounds();
         }},
    };
    struct Answers {
        std::vector<VxUnit*> atPoints;
        std::vector<std::vector<VxUnit*>> nearRects;
    };
    auto ask = [&] {
        Answers a;
        for (int32_t y = -300; y < 1500; y += 11)
            for (int32_t x = -300; x < 1900; x += 11) a.atPoints.push_back(sheet->UnitAtPoint({x, y}, nullptr));
        for (int32_t y = -300; y < 1500; y += 150)
            for (int32_t x = -300; x < 1900; x += 170) {
                a.nearRects.emplace_back();
                sheet->UnitsNearRect({x, y, x + 60, y + 40}, a.nearRects.back());
            }
        return a;
    };
    // The sheet's grid is made by its first question.
    ExpectSameAnswers("before the first painting");
    for (const Case& c : cases) {
        c.before();
        sheet->InvalidateBoundsCache();
        sheet->GetClientBounds();
        c.after();
        const Answers handedOver = ask();
        sheet->InvalidateBoundsCache();
        const Answers fresh = ask();
        for (size_t k = 0; k < fresh.atPoints.size(); ++k)
            ASSERT_EQ(handedOver.atPoints[k], fresh.atPoints[k]) << c.name << ": point " << k;
        for (size_t k = 0; k < fresh.nearRects.size(); ++k)
            ASSERT_EQ(handedOver.nearRects[k], fresh.nearRects[k]) << c.name << ": rectangle " << k;
        doc.SetZoom(1);
        doc.SetScrollPosition({});
        doc.RecalcUnits();
    }
}

// A unit removed and brought back by undo after a zoom is repainted, and found, where it
// now shows: its bounds are those of the view it comes back to, not of the one it left.
TEST_F(UnitGridTest, AUnitThatComesBackHasTheBoundsOfTheViewItReturnsTo) {
    for (int i = 0; i < 20; ++i) AddRandomUnit();
    VxUnit* unit = sheet->UnitAt(5);
    unit->SetBounds(700, 500, 780, 560);
    const VxRect left = unit->GetClientBounds();
    VxChange removal(sheet, kChangeRemoveUnit);
    removal.unitArg = unit;
    doc.NotifyChange(removal);
    doc.SetZoom(2);
    doc.Undo();
    ASSERT_EQ(unit->Parent(), sheet) << "the removal is undone";
    const VxRect held = unit->GetClientBounds();
    unit->InvalidateBoundsCache();
    const VxRect fresh = unit->GetClientBounds();
    ASSERT_NE(fresh, left) << "the zoom moves the unit on the screen";
    EXPECT_EQ(held, fresh);
}

TEST_F(UnitGridTest, UnitsOfEmptyHugeAndReversedBoundsAreFoundAsBefore) {
    for (int i = 0; i < 100; ++i) AddRandomUnit();
    struct Case {
        const char* name;
        VxRect rect;
        VxIntPoint at;
    } const cases[] = {
        {"empty", {400, 300, 400, 300}, {400, 300}},
        {"a point beside an empty unit", {600, 100, 600, 100}, {602, 101}},
        {"reversed", {820, 520, 780, 480}, {800, 500}},
        {"huge", {-1e12, -1e12, 1e12, 1e12}, {-5000, 7000}},
        {"far away", {1e9, 1e9, 1e9 + 10, 1e9 + 10}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto* u = new VxUnit(&doc);
        ASSERT_TRUE(u->SetRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom)) << c.name;
        Insert(u);
        EXPECT_EQ(sheet->UnitAtPoint(c.at, nullptr), sheet->Units().UnitAtPoint(c.at, nullptr)) << c.name;
    }
    for (int i = 0; i < 20; ++i) RandomEdit();
    ExpectSameAnswers("with odd bounds");
}

}  // namespace
}  // namespace vx
