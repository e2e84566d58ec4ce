// The undo buffer: two stacks of change records, one to undo and one to redo. A compound
// change is stored bottom-up as a begin marker (200), its records, an end marker (201).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_change.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;

// A stack of owned change records that keeps their total size and the number of open
// compound changes (begin markers minus end markers). Kept in a deque so that evicting
// the oldest records at the size limit does not shift the whole stack.
class VxUndoStack {
public:
    VxUndoStack() = default;
    VxUndoStack(const VxUndoStack&) = delete;
    VxUndoStack& operator=(const VxUndoStack&) = delete;
    ~VxUndoStack();

    // Adds a record on top without merging or eviction (the stack owns it).
    void Add(VxChange* record);
    // Takes the record at index out without freeing it; nothing out of range.
    void Extract(int index);
    // Extracts and frees the record at index.
    void Delete(int index);
    // Empties the stack, freeing the records when asked.
    void Clear(bool deleteItems);

    // Pushes a record, merging it into the newest one where the rules allow and evicting
    // the oldest records over the size limit. Returns true when the stack kept the record;
    // false when it merged or dropped it (the caller then frees it).
    bool Push(VxChange* record, int32_t sizeLimit);
    // Removes and returns the newest record (the caller owns it); null when empty.
    VxChange* Pop();
    int Count() const { return static_cast<int>(items_.size()); }
    // Drops and frees every record that names the unit (it is being destroyed).
    void Forget(const VxUnit* unit);
    VxChange* Top() const { return items_.empty() ? nullptr : items_.back(); }
    // Exchanges the records with another stack.
    void Swap(VxUndoStack& other) noexcept {
        items_.swap(other.items_);
        mentions_.swap(other.mentions_);
        std::swap(totalSize_, other.totalSize_);
        std::swap(openGroups_, other.openGroups_);
    }
    VxChange* At(int index) const;
    int64_t TotalSize() const { return totalSize_; }
    int32_t OpenGroups() const { return openGroups_; }

private:
    void Account(const VxChange* record, int sign);
    static int OpenDelta(const VxChange* record);
    static void Free(VxChange* record);

    std::deque<VxChange*> items_;
    // How many records of the stack name each unit (as unit or argument), so that a unit
    // no record names is forgotten without a look at the stack.
    std::unordered_map<const VxUnit*, int32_t> mentions_;
    int64_t totalSize_ = 0;
    int32_t openGroups_ = 0;
};

enum VxUndoMode : int32_t {
    kUndoReplayOnly = 0,  // rolling back without recording
    kUndoRecording = 1,
    kUndoUndoing = 2,
    kUndoRedoing = 3,
};

class VxUndoBuffer {
public:
    explicit VxUndoBuffer(VxDocument* document);

    // Takes ownership of a record from the hub.
    void Record(VxChange* record);
    void BeginGroup();
    void EndGroup();
    bool CanUndo() const { return undoStack_.Count() > 0; }
    bool CanRedo() const { return redoStack_.Count() > 0; }
    // The newest record of the redo stack in redo mode, else of the undo stack.
    VxChange* Pop();
    void Reset();
    // Drops the records of a unit that is being destroyed from both stacks.
    void Forget(const VxUnit* unit);
    // A command that may be taken back sets the redo stack aside while it records (any
    // recorded change empties the redo stack) and gives it back when it is taken back or
    // recorded nothing; otherwise the held records go. Holds nest.
    void HoldRedo();
    void GiveBackRedo(bool restore);

    int32_t Mode() const { return mode_; }
    void SetMode(int32_t mode) { mode_ = mode; }
    const VxUndoStack& UndoStack() const { return undoStack_; }
    const VxUndoStack& RedoStack() const { return redoStack_; }

private:
    int32_t mode_ = kUndoRecording;
    VxDocument* document_;
    VxUndoStack undoStack_;
    VxUndoStack redoStack_;
    std::vector<std::unique_ptr<VxUndoStack>> heldRedo_;
};

}  // namespace vx
VX_PUBLIC_END
