// The commit guard: a pushed command is one undo step; a command that fails half way, or
// forgets to push, leaves the document and the undo list as they were.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document_io.h"

using namespace vx;
using vx::testing::DocFixture;

namespace {

class CommitTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        box = AddBox(0, 0, 10, 10);
        doc.NotifyChange(VxChange(box, kChangeOffset, 0, 5, 5));  // an earlier command
        before = VxSaveDocumentBuffer(doc);
        depth = UndoDepth();
    }
    // Half a command: the box moves and a second box is added.
    void HalfACommand() {
        doc.NotifyChange(VxChange(box, kChangeOffset, 0, 100, 0));
        AddBox(20, 20, 30, 30);
    }
    void ExpectAsBefore() {
        EXPECT_EQ(VxSaveDocumentBuffer(doc), before);
        EXPECT_EQ(UndoDepth(), depth);
        EXPECT_FALSE(doc.CanRedo()) << "a cancelled command leaves no redo step";
        // The earlier command is still the one an undo takes back.
        ASSERT_EQ(doc.Undo(), 0);
        EXPECT_EQ(box->Left(), 0);
        EXPECT_EQ(sheet->UnitCount(), 1);
    }

    VxUnit* box = nullptr;
    std::u16string before;
    int depth = 0;
};

TEST_F(CommitTest, PushedCommandIsOneUndoStep) {
    {
        VxCommit commit(doc);
        HalfACommand();
        commit.Push();
        commit.Revert();  // too late: only the first counts
    }
    EXPECT_EQ(sheet->UnitCount(), 2);
    ASSERT_EQ(doc.Undo(), 0);
    EXPECT_EQ(VxSaveDocumentBuffer(doc), before);
    EXPECT_EQ(UndoDepth(), depth);
}

TEST_F(CommitTest, RevertedCommandLeavesNoTrace) {
    VxCommit commit(doc, true);
    HalfACommand();
    commit.Revert();
    EXPECT_EQ(doc.UpdateLock(), 0);
    ExpectAsBefore();
}

TEST_F(CommitTest, ForgottenPushReverts) {
    {
        VxCommit commit(doc);
        HalfACommand();
    }
    ExpectAsBefore();
}

// A command that changed nothing must not take back the command before it.
TEST_F(CommitTest, EmptyCommandRevertsNothing) {
    {
        VxCommit commit(doc);
        commit.Revert();
    }
    { VxCommit forgotten(doc); }
    ExpectAsBefore();
}

TEST_F(CommitTest, InnerCommitIsPartOfTheOuterStep) {
    {
        VxCommit outer(doc);
        {
            VxCommit inner(doc);
            doc.NotifyChange(VxChange(box, kChangeOffset, 0, 100, 0));
            inner.Push();
        }
        AddBox(20, 20, 30, 30);
        outer.Revert();
    }
    ExpectAsBefore();
}

}  // namespace
