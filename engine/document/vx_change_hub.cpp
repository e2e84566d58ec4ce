// The change hub: every undoable change of the model passes NotifyChange, which applies
// it through the unit, marks the document modified and records the inverse for undo.
// Also inserting and removing units (codes 30 and 31) and undo replay.
#include <algorithm>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_text.h"

namespace vx {

namespace {

// Hub calls nest (dependent changes, broadcasts, replays); a host callback that keeps
// sending changes from inside the notifications it causes is stopped here.
constexpr int32_t kMaxHubDepth = 256;

struct DepthGuard {
    int32_t& depth;
    explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

bool VxDocument::Recordable(const VxUnit* unit) const {
    return design_ && undo_ && activeSheet_ != nullptr && unit != nullptr &&
           (unit == activeSheet_ || unit->Parent() == activeSheet_);
}

void VxDocument::Push(const VxChange& record) {
    if (!undo_) return;
    undo_->Record(new VxChange(record));
}

bool VxDocument::NotifyChange(VxChange c) {
    lastHubError_ = 0;
    if (hubDepth_ >= kMaxHubDepth) {
        lastHubError_ = kErrTooManyEmbed;
        return false;
    }
    DepthGuard guard(hubDepth_);
    bool markers = undo_ && design_;
    switch (c.code) {
    case kChangeGroupEnd:
        if (markers) undo_->EndGroup();
        return true;
    case kChangeNoOp:
        if (markers) Push(VxChange(nullptr, kChangeNoOp));
        return true;
    case kChangeGroupBegin:
        if (markers) undo_->BeginGroup();
        return true;
    case kChangeInsertUnit:
        if (c.unit != nullptr && c.unit->ClassId() == kClassElement && c.unitArg != nullptr &&
            c.unitArg->Parent() == nullptr && c.unit->Document() == this && c.unitArg != c.unit) {
            InsertUnit(static_cast<VxElement*>(c.unit), c.unitArg);
            return true;
        }
        lastHubError_ = kErrNoSuchUnit;
        return false;
    case kChangeRemoveUnit:
        if (c.unit != nullptr && c.unit->ClassId() == kClassElement && c.unitArg != nullptr &&
            c.unitArg->Parent() == c.unit) {
            // A unit whose change is being applied further up (a host callback reacting
            // to it) must stay alive until that change is done.
            for (const VxUnit* u : inFlight_)
                if (u->IsInside(c.unitArg)) {
                    lastHubError_ = kErrUnitBusy;
                    return false;
                }
            RemoveUnit(static_cast<VxElement*>(c.unit), c.unitArg);
            return true;
        }
        lastHubError_ = kErrNoSuchUnit;
        return false;
    default:
        break;
    }
    VxUnit* unit = c.unit;
    if (unit == nullptr || unit->Document() != this) {
        lastHubError_ = kErrNoSuchUnit;
        return false;
    }
    if (unit->ClassId() == kClassUnit && unit->IsGroup() && c.code == kChangeBorder) {
        ApplyTableBorders(unit, c.x, c.y);
        return true;
    }
    if (unit->ClassId() == kClassUnit && unit->IsGroup()) {
        // A selection: the change goes to every member, last member first, as one step.
        std::vector<VxUnit*> members;
        int position = 0;
        while (VxUnit* m = unit->NextChild(position)) members.push_back(m);
        VxCommit commit(this, true);
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            VxChange copy = c;
            copy.unit = *it;
            NotifyChange(std::move(copy));
        }
        commit.Push();
        return true;
    }
    inFlight_.push_back(unit);
    bool applied = unit->ApplyChange(c);
    if (applied) {
        // Whatever the change was, the unit's client bounds are worked out again when next
        // asked, and so are those of the elements it lies in (and the grids that hold them
        // place it again): a painting of part of a sheet keeps every other unit's bounds.
        unit->InvalidateBoundsCache();
        if (VxUnit* owner = unit->LabelOwner()) owner->InvalidateBoundsCache();
        SetModified();
        if (Recordable(unit)) Push(c);
    }
    inFlight_.pop_back();
    return applied;
}

namespace {

// The byte k of a border argument, read after truncating the double to an integer.
int BorderByte(double v, int k) {
    if (!IsFiniteValue(v) || v < 0 || v > 4294967295.0) return 255;
    return static_cast<int>((static_cast<uint64_t>(v) >> (8 * k)) & 0xFF);
}

VxIntRect CellRect(const VxDocument& doc, const VxUnit& cell) {
    VxPoint a{cell.Left(), cell.Top()}, b{cell.Right(), cell.Bottom()};
    doc.SheetToClient(a);
    doc.SheetToClient(b);
    return VxRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.RoundToIntRect();
}

int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

}  // namespace

// A border change sent to a selection: sides of a cell that touch other selected cells along
// their whole length are inner sides and take the inner border bytes; the others take
// the outer bytes. Byte 0 clears a side, 255 leaves it, any other value sets it.
void VxDocument::ApplyTableBorders(VxUnit* selection, double outer, double inner) {
    std::vector<VxUnit*> cells;
    int position = 0;
    while (VxUnit* m = selection->NextChild(position))
        if (m->ClassId() == kClassText) cells.push_back(m);
    VxCommit commit(this, true);
    for (VxUnit* t : cells) {
        VxIntRect r = CellRect(*this, *t);
        VxIntRect grown{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        int totals[4] = {0, 0, 0, 0};  // left, top, right, bottom
        for (VxUnit* n : cells) {
            if (n == t || n->Angle() != 0) continue;
            VxIntRect q = CellRect(*this, *n);
            if (q.right < grown.left || q.left > grown.right || q.bottom < grown.top || q.top > grown.bottom) continue;
            if (r.left == q.right)
                totals[0] += Overlap(r.top, r.bottom, q.top, q.bottom);
            else if (r.top == q.bottom)
                totals[1] += Overlap(r.left, r.right, q.left, q.right);
            else if (r.right == q.left)
                totals[2] += Overlap(r.top, r.bottom, q.top, q.bottom);
            else if (r.bottom == q.top)
                totals[3] += Overlap(r.left, r.right, q.left, q.right);
        }
        int32_t bits = 0;
        static_cast<VxText*>(t)->GetBorder(bits);
        const int lengths[4] = {r.bottom - r.top, r.right - r.left, r.bottom - r.top, r.right - r.left};
        for (int side = 0; side < 4; ++side) {
            bool innerSide = totals[side] == lengths[side];
            int value = innerSide ? BorderByte(inner, side % 2 == 0 ? 1 : 0) : BorderByte(outer, side);
            int bit = 1 << side;
            if (value == 0) bits &= ~bit;
            else if (value != 255) bits |= bit;
        }
        NotifyChange(VxChange(t, kChangeBorder, bits));
    }
    commit.Push();
}

void VxDocument::InsertUnit(VxElement* element, VxUnit* unit) {
    if (element == nullptr || unit == nullptr || unit->Parent() != nullptr) return;
    element->EnsureUniqueName(unit);
    if (!element->AppendUnit(unit)) return;
    unit->Invalidate(false);
    if (design_ && undo_ && element == activeSheet_) {
        VxChange inverse(element, kChangeRemoveUnit);
        inverse.unitArg = unit;
        Push(inverse);
    }
    unit->RunOnLoad();
    if (unit->ClassId() == kClassElement && unit->IsVisible() && element->IsShown())
        static_cast<VxElement*>(unit)->FireOnShow();
    SetModified();
    if (element == activeSheet_) Notify(kNotifyAddUnit, 0, unit);
}

void VxDocument::RemoveUnit(VxElement* element, VxUnit* unit) {
    bool recorded = design_ && undo_ && element == activeSheet_;
    // Partners forget the unit; undo links them again.
    for (int i = 0; i < unit->LinkCount(); ++i) {
        VxUnit* partner = unit->LinkedUnit(i);
        int j = partner->IndexOfLink(unit);
        if (j < 0) continue;
        int foot = partner->LinkFoot(j);
        partner->RemoveLinkAt(j);
        partner->NotifyLinkChanged();
        VxChange refresh(partner, kChangeRefresh);
        partner->ApplyChange(refresh);
        if (recorded) {
            VxChange relink(partner, kChangeLink, foot);
            relink.unitArg = unit;
            Push(relink);
        }
    }
    if (recorded) {
        for (int i = 0; i < unit->LinkCount(); ++i) {
            VxChange relink(unit, kChangeLink, unit->LinkFoot(i));
            relink.unitArg = unit->LinkedUnit(i);
            Push(relink);
        }
    }
    while (unit->LinkCount() > 0) unit->RemoveLinkAt(unit->LinkCount() - 1);
    element->RemoveUnit(unit);
    if (element == activeSheet_) Notify(kNotifyDeleteUnit, 0, unit);
    if (recorded) {
        VxChange reinsert(element, kChangeInsertUnit);
        reinsert.unitArg = unit;
        Push(reinsert);  // the record now owns the unit
    } else {
        delete unit;
    }
    SetModified();
}

// --- undo and redo -------------------------------------------------------------------------

int VxDocument::Undo() { return CanUndo() ? Replay(kUndoUndoing) : 0; }

int VxDocument::Redo() { return CanRedo() ? Replay(kUndoRedoing) : 0; }

int VxDocument::Replay(int32_t mode) {
    if (!undo_ || undo_->Mode() == kUndoReplayOnly) return 0;
    if (mode != kUndoReplayOnly && mode != kUndoUndoing && mode != kUndoRedoing) return 0;
    // A replay started from inside a replay (a host callback) would take records out of a
    // compound change that is half replayed.
    if (replaying_) return kErrUnitBusy;
    replaying_ = true;
    if (mode != kUndoReplayOnly) BeginUpdate();
    int32_t saved = undo_->Mode();
    undo_->SetMode(mode);
    auto replayOne = [this](VxChange* r) {
        VxChange copy = std::move(*r);
        r->code = kChangeGroupBegin;  // ownership went to the copy
        r->unitArg = nullptr;
        delete r;
        NotifyChange(std::move(copy));
    };
    VxChange* r = undo_->Pop();
    if (r != nullptr) {
        if (r->code == kChangeGroupBegin) {
            int depth = 0;
            while (r != nullptr) {
                int code = r->code;
                replayOne(r);
                if (code == kChangeGroupBegin) ++depth;
                if (code == kChangeGroupEnd) --depth;
                if (depth == 0) break;
                r = undo_ ? undo_->Pop() : nullptr;
            }
        } else {
            replayOne(r);
        }
    }
    if (undo_) undo_->SetMode(saved);
    if (mode != kUndoReplayOnly) EndUpdate();
    replaying_ = false;
    return 0;
}

}  // namespace vx
