// The owning list of named script values.
#include <gtest/gtest.h>

#include "engine/model/vx_list.h"
#include "engine/script/vx_script_value.h"

using namespace vx;

TEST(VxOwnedListTest, SortsByNameWithoutCaseAndMissingNamesFirst) {
    VxOwnedList list(2, true);
    int one = 1;
    list.Add(new VxScriptValue(u"beta", &one, kVxInt));
    list.Add(new VxScriptValue(u"Alpha", &one, kVxInt));
    list.Add(new VxScriptValue(nullptr, &one, kVxInt));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.At(0)->Name(), nullptr);
    EXPECT_EQ(VxStringView(list.At(1)->Name()), u"Alpha");
    // The lookup ignores case too. "beta" was added first but sits at index 2, because the null
    // name and "Alpha" sort ahead of it.
    EXPECT_EQ(list.FindValue(u"BETA"), list.At(2));
    EXPECT_EQ(list.FindValue(u"gamma"), nullptr);
    // Deleting index 0 takes out the entry with the null name, leaving two.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
}
