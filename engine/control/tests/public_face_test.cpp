// The engine's public face: a host that includes only engine/api/engine.h can build a
// document, edit it through a commit, save it and load it again.
#include "engine/api/engine.h"

#include <gtest/gtest.h>

namespace {

TEST(PublicFace, HostBuildsSavesAndReloadsADocument) {
    vx::VxDocument doc(true);
    vx::VxSheet* sheet = doc.AddSheet(u"main");
    ASSERT_TRUE(doc.SetActiveSheet(sheet));
    {
        vx::VxCommit commit(doc);
        ASSERT_NE(vx::VxCreateUnit(doc, sheet, u"text", 10, 20, 100, 30), nullptr);
        ASSERT_NE(vx::VxCreateUnit(doc, sheet, u"rect", 0, 0, 5, 5), nullptr);
        commit.Push();
    }
    EXPECT_EQ(sheet->UnitCount(), 2);
    const std::u16string text = vx::VxSaveDocumentBuffer(doc);
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    vx::VxDocument copy(true);
    ASSERT_EQ(vx::VxLoadDocumentBuffer(copy, bytes), vx::kErrOk);
    ASSERT_EQ(copy.GetSheetCount(), 1);
    EXPECT_EQ(copy.GetSheet(0)->UnitCount(), 2);
    EXPECT_EQ(vx::VxSaveDocumentBuffer(copy), text);
}

}  // namespace
