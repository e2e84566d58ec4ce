// VxCommit: the one road for a command's edits. Construction opens one compound change of
// the document's undo list; the command sends its changes through the change hub as usual
// and ends with Push(), which closes the compound change as one undo step, or Revert(),
// which takes back every recorded change of it and leaves the undo list as it was (what
// could be redone before stays so, as after a command that recorded nothing). A
// commit that is destroyed without either reverts (a command that returned half way must
// leave no half-made edit behind) and says so on stderr in debug builds.
//
//     VxCommit commit(&document);
//     if (!document.NotifyChange(...)) return commit.Revert(), kErrSomething;
//     ...
//     commit.Push();
//
// Commits nest: an inner commit is one part of the outer one's undo step. Only what the
// undo list records can be taken back: a document in run mode records nothing, so there
// Revert() leaves the changes made. A null document makes a commit that does nothing.
#pragma once

#include "engine/api/export.h"
#include "engine/document/vx_document.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxCommit {
public:
    // holdUpdates: the document's update lock is held until the commit ends, so the host
    // hears one selection change for the whole command.
    explicit VxCommit(VxDocument* document, bool holdUpdates = false);
    explicit VxCommit(VxDocument& document, bool holdUpdates = false) : VxCommit(&document, holdUpdates) {}
    VxCommit(const VxCommit&) = delete;
    VxCommit& operator=(const VxCommit&) = delete;
    ~VxCommit();

    // Closes the compound change as one undo step. Only the first Push or Revert counts.
    void Push();
    // Closes the compound change and takes back what it recorded, without a redo step.
    void Revert();
    bool Open() const { return open_; }

private:
    // Closes the compound change; true when it recorded something.
    bool Close();
    // The redo records set aside at the start come back (restore) or go.
    void GiveBackRedo(bool restore);

    VxDocument* document_;
    bool holdUpdates_;
    bool open_;
    int recordsAtBegin_ = 0;
};

}  // namespace vx
VX_PUBLIC_END
