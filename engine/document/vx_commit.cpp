// The commit guard of a command's edits (vx_commit.h).
#include "engine/document/vx_commit.h"

#include <cstdio>

namespace vx {

namespace {

int UndoCount(const VxDocument* document) {
    const VxUndoBuffer* undo = document->UndoBuffer();
    return undo ? undo->UndoStack().Count() : 0;
}

}  // namespace

VxCommit::VxCommit(VxDocument* document, bool holdUpdates)
    : document_(document), holdUpdates_(holdUpdates), open_(document != nullptr) {
    if (!open_) return;
    if (holdUpdates_) document_->BeginUpdate();
    // What can be redone stays so when the command is taken back or records nothing.
    if (VxUndoBuffer* undo = document_->UndoBuffer()) undo->HoldRedo();
    document_->NotifyChange(VxChange(nullptr, kChangeGroupBegin));
    // The begin marker is on top now (when the document records): everything the command
    // records comes above it.
    recordsAtBegin_ = UndoCount(document_);
}

VxCommit::~VxCommit() {
    if (!open_) return;
    bool recorded = Close();
#ifndef NDEBUG
    if (recorded) std::fprintf(stderr, "VxCommit: a command ended without Push(); its changes were taken back\n");
#endif
    if (recorded) document_->RevertLast();
    GiveBackRedo(true);
    if (holdUpdates_) document_->EndUpdate();
}

void VxCommit::GiveBackRedo(bool restore) {
    if (VxUndoBuffer* undo = document_->UndoBuffer()) undo->GiveBackRedo(restore);
}

bool VxCommit::Close() {
    open_ = false;
    document_->NotifyChange(VxChange(nullptr, kChangeGroupEnd));
    // An empty compound change leaves nothing on the list; one that recorded something
    // stands on top, its end marker above its records.
    return UndoCount(document_) > recordsAtBegin_;
}

void VxCommit::Push() {
    if (!open_) return;
    GiveBackRedo(!Close());
    if (holdUpdates_) document_->EndUpdate();
}

void VxCommit::Revert() {
    if (!open_) return;
    if (Close()) document_->RevertLast();
    GiveBackRedo(true);
    if (holdUpdates_) document_->EndUpdate();
}

}  // namespace vx
