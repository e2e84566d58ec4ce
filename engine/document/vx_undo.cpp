// Undo stacks with size accounting, merging and eviction, and the undo buffer that the
// change hub records into.
#include "engine/document/vx_undo.h"

#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"

namespace vx {

VxUndoStack::~VxUndoStack() { Clear(true); }

// Codes are named as met from the top, where the marker recorded last comes off first, so
// kChangeGroupEnd opens a group here and kChangeGroupBegin closes it.
int VxUndoStack::OpenDelta(const VxChange* r) {
    if (r == nullptr) return 0;
    if (r->code == kChangeGroupEnd) return 1;     // begin marker
    if (r->code == kChangeGroupBegin) return -1;  // end marker
    return 0;
}

// Must run with the same record contents on entry and on removal, or the totals drift. A record
// naming one unit in both fields counts twice and is taken off twice.
void VxUndoStack::Account(const VxChange* r, int sign) {
    if (r == nullptr) return;
    totalSize_ += sign * static_cast<int64_t>(r->Size());
    openGroups_ += sign * OpenDelta(r);
    for (const VxUnit* named : {r->unit, r->unitArg}) {
        if (named == nullptr) continue;
        auto it = mentions_.try_emplace(named, 0).first;
        it->second += sign;
        if (it->second <= 0) mentions_.erase(it);
    }
}

void VxUndoStack::Free(VxChange* r) {
    if (r == nullptr) return;
    r->Clear();
    delete r;
}

VxChange* VxUndoStack::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

void VxUndoStack::Add(VxChange* record) {
    if (record == nullptr) return;
    Account(record, 1);
    items_.push_back(record);
}

void VxUndoStack::Extract(int index) {
    if (index < 0 || index >= Count()) return;
    // Accounted while the index still points at the record.
    Account(At(index), -1);
    items_.erase(items_.begin() + index);
}

void VxUndoStack::Delete(int index) {
    VxChange* r = At(index);
    if (r == nullptr) return;
    // Off the stack before it is freed, since freeing may destroy a unit and call Forget on this
    // stack.
    Extract(index);
    Free(r);
}

void VxUndoStack::Clear(bool deleteItems) {
    // Pops and unaccounts each record before freeing it, so a nested Forget finds the stack
    // consistent. Without deleteItems the pointers are just dropped and the records stay alive.
    if (deleteItems)
        while (!items_.empty()) {
            VxChange* r = items_.back();
            items_.pop_back();
            Account(r, -1);
            Free(r);
        }
    items_.clear();
    mentions_.clear();
    totalSize_ = 0;
    openGroups_ = 0;
}

void VxUndoStack::Forget(const VxUnit* unit) {
    if (mentions_.find(unit) == mentions_.end()) return;
    std::vector<VxChange*> dropped;
    for (size_t i = 0; i < items_.size();) {
        VxChange* r = items_[i];
        if (r->unit == unit || r->unitArg == unit) {
            Account(r, -1);
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
            dropped.push_back(r);
        } else {
            ++i;
        }
    }
    // Freed after the scan: freeing a record that owns another unit destroys that unit,
    // which comes back here for its own records.
    for (VxChange* r : dropped) {
        // The unit is already being destroyed, so freeing the record must not reach it through
        // unitArg.
        if (r->unitArg == unit) r->unitArg = nullptr;
        Free(r);
    }
}

VxChange* VxUndoStack::Pop() {
    if (Count() == 0) return nullptr;
    VxChange* r = Top();
    Extract(Count() - 1);
    return r;
}

// Needs a non-null record. On false the caller still owns it, whether it was merged or cancelled
// an empty group.
bool VxUndoStack::Push(VxChange* n, int32_t sizeLimit) {
    VxChange* t = Top();
    if (t != nullptr && n->code == kChangeGroupBegin && t->code == kChangeGroupEnd) {
        // An empty compound change leaves nothing.
        Delete(Count() - 1);
        return false;
    }
    // Only the top record is a candidate, so a group marker between two changes keeps them apart.
    // Two markers of one code also match here, but fall to the default and stay separate.
    if (t != nullptr && t->unit == n->unit && t->code == n->code) {
        bool merged = true;
        switch (n->code) {
        case kChangeMoveInFrame:
        case kChangeOffset:
            // The old size comes off before the fields change and the new one goes on after,
            // keeping totalSize_ in step with Size().
            totalSize_ -= t->Size();
            t->x += n->x;
            t->y += n->y;
            totalSize_ += t->Size();
            break;
        case kChangeTextInsert:
            merged = t->intArg == n->intArg;
            if (merged) {
                totalSize_ -= t->Size();
                t->text = t->text.value_or(std::u16string()) + n->text.value_or(std::u16string());
                totalSize_ += t->Size();
            }
            break;
        case kChangeTextDelete:
            // Merges only when the new record starts where the older one ends: intArg 5 with
            // ptrArg 3 accepts intArg 8 with ptrArg 2 and becomes 5 with 5.
            merged = t->intArg + t->ptrArg == n->intArg;
            if (merged) t->ptrArg += n->ptrArg;
            break;
        case kChangeLeft:
        case kChangeTop:
        case kChangeRight:
        case kChangeBottom:
        case kChangeRotateBy:
            t->x += n->x;
            break;
        case kChangeMovePoint:
        case kChangeShapeNode:
            merged = t->intArg == n->intArg;  // the older position is kept
            break;
        default:
            merged = false;
        }
        if (merged) return false;
    }
    // Tested before n is added, so the stack may pass the limit by its latest records. An open
    // group blocks eviction, which would otherwise cut into the group being recorded.
    if (static_cast<uint64_t>(totalSize_) > static_cast<uint32_t>(sizeLimit) && openGroups_ == 0) {
        // Everything older than the oldest complete compound change goes, and that
        // compound change itself; a stack without compound changes is emptied.
        while (!items_.empty()) {
            // With R, begin, a, end, begin, b, end, deleting R leaves the count at 0 and deleting
            // the begin makes it -1. The second loop then removes a and the end, returning to 0,
            // and the last group stays.
            Delete(0);
            if (openGroups_ != 0) break;
        }
        while (!items_.empty() && openGroups_ < 0) Delete(0);
    }
    Add(n);
    return true;
}

VxUndoBuffer::VxUndoBuffer(VxDocument* document) : document_(document) {}

void VxUndoBuffer::Record(VxChange* record) {
    int32_t limit = SystemParams().undoBufferSize;
    bool kept = false;
    if (limit > 0) {
        switch (mode_) {
        case kUndoRecording:
            kept = undoStack_.Push(record, limit);
            // Runs even when the record was merged, because the redo records no longer fit the
            // changed document.
            redoStack_.Clear(true);
            break;
        case kUndoUndoing:
            kept = redoStack_.Push(record, limit);
            break;
        case kUndoRedoing:
            // Redo is not cleared here: its remaining records can still be replayed.
            kept = undoStack_.Push(record, limit);
            break;
        default:
            break;
        }
    }
    if (!kept) {
        record->Clear();
        delete record;
    }
}

void VxUndoBuffer::BeginGroup() { Record(new VxChange(nullptr, kChangeGroupEnd)); }

void VxUndoBuffer::EndGroup() { Record(new VxChange(nullptr, kChangeGroupBegin)); }

VxChange* VxUndoBuffer::Pop() {
    return mode_ == kUndoRedoing ? redoStack_.Pop() : undoStack_.Pop();
}

// Held stacks are included because GiveBackRedo may put them back into use.
void VxUndoBuffer::Forget(const VxUnit* unit) {
    undoStack_.Forget(unit);
    redoStack_.Forget(unit);
    for (const std::unique_ptr<VxUndoStack>& held : heldRedo_) held->Forget(unit);
}

void VxUndoBuffer::HoldRedo() {
    auto held = std::make_unique<VxUndoStack>();
    held->Swap(redoStack_);
    heldRedo_.push_back(std::move(held));
}

void VxUndoBuffer::GiveBackRedo(bool restore) {
    if (heldRedo_.empty()) return;
    std::unique_ptr<VxUndoStack> held = std::move(heldRedo_.back());
    heldRedo_.pop_back();
    // The swap leaves the records made since the hold in held, which frees them on return. Without
    // restore it frees the set-aside ones instead.
    if (restore) redoStack_.Swap(*held);
}

void VxUndoBuffer::Reset() {
    undoStack_.Clear(true);
    redoStack_.Clear(true);
    // Emptied but left in the list, so each pending GiveBackRedo still matches its own hold.
    for (const std::unique_ptr<VxUndoStack>& held : heldRedo_) held->Clear(true);
}

}  // namespace vx
