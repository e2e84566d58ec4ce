// The hashed name lookup the attribute readers use: case folding as EqualNoCase folds,
// and no name found that the index lacks.
#include <gtest/gtest.h>

#include <string>

#include "engine/model/vx_name_index.h"

namespace vx {
namespace {

TEST(NameIndexTest, FindsNamesWithoutRegardToAsciiCaseOnly) {
    // Enough names to fill several probe sequences of the table.
    const VxNameIndex index{{u"name", 1},     {u"type", 2},         {u"linecolor", 3}, {u"backcolor", 4},
                            {u"fontname", 5}, {u"fontsize", 6},     {u"bounds", 7},    {u"origin", 8},
                            {u"picture", 9},  {u"picturedata", 10}, {u"a", 11},        {u"\u00e9t\u00e9", 12}};
    const struct {
        const char* row;
        std::u16string name;
        int id;
    } kCases[] = {
        {"exact", u"linecolor", 3},
        {"upper", u"LINECOLOR", 3},
        {"mixed", u"BackColor", 4},
        {"one letter", u"A", 11},
        {"a name that starts another", u"picture", 9},
        {"the longer one", u"PictureData", 10},
        {"prefix of a name", u"font", -1},
        {"name with a tail", u"names", -1},
        {"empty", u"", -1},
        {"non-ASCII as written", u"\u00e9t\u00e9", 12},
        {"non-ASCII letters do not fold", u"\u00c9T\u00c9", -1},
        {"same length, other letters", u"fontsiza", -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(index.Find(c.name), c.id) << c.row;
    EXPECT_EQ(index.Find(u"unknown", 99), 99) << "the caller's none";
}

}  // namespace
}  // namespace vx
