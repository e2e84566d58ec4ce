// Script values: construction, text, assignment and ownership moves.
#include "engine/script/vx_script_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "engine/script/vx_script_class.h"

namespace vx {
namespace {

// The constructor takes the address of a number and copies what is there according to the type
// code, so a local or parameter is enough as the source.
std::u16string DoubleText(double d) { return VxScriptValue(nullptr, &d, kVxDouble).Text(); }

// Pins the size of the record, so a new field that makes it grow is noticed here.
TEST(ScriptValueTest, LayoutIsTwentyFourBytes) { EXPECT_EQ(sizeof(VxScriptValue), 24u); }

TEST(ScriptValueTest, TextOfEachType) {
    struct Case {
        const char* label;
        double value;
        const char16_t* text;
    };
    // Numbers are rounded to six decimals and lose trailing zeros: 0.0000001 becomes 0, and
    // 1.0000005 becomes 1.000001. The sign of negative zero stays. The text has a length limit:
    // the 31 digits of 1e30 fit, while the 41 of 1e40 give an empty text.
    const Case cases[] = {
        {"half", 2.5, u"2.5"},           {"whole", 3.0, u"3"},
        {"below six decimals", 0.0000001, u"0"},
        {"negative zero", -0.0, u"-0"},  {"too long", 1e40, u""},
        {"negative", -12.125, u"-12.125"}, {"rounded", 1.0000005, u"1.000001"},
        {"large but fits", 1e30, u"1000000000000000019884624838656"},
    };
    for (const Case& c : cases) EXPECT_EQ(DoubleText(c.value), c.text) << c.label;

    // Written as a difference because 2147483648 does not fit an int, so the smallest value cannot
    // be a plain literal.
    int32_t i = -2147483647 - 1;
    EXPECT_EQ(VxScriptValue(nullptr, &i, kVxInt).Text(), u"-2147483648");
    // Any nonzero byte must be stored as a real true, not as 7.
    uint8_t yes = 7;
    VxScriptValue b(nullptr, &yes, kVxBool);
    EXPECT_EQ(b.payload.b, true);
    EXPECT_EQ(b.Text(), u"true");
    EXPECT_EQ(VxScriptValue(nullptr, nullptr, kVxString).Text(), u"");
    EXPECT_EQ(VxScriptValue().Text(), u"");
    VxScriptValue op(nullptr, nullptr, -15);
    EXPECT_EQ(op.Text(), u"");

    auto* fn = new VxScriptFunction(u"2", '2', nullptr);
    VxScriptValue named(u"Abs", fn, kVxFunction, true);
    EXPECT_EQ(named.Text(), u"Abs");
    VxScriptValue nameless(u"", new VxScriptFunction(nullptr, '0', nullptr), kVxFunction, true);
    // An empty name is stored as null, so code that reads a name has to expect null.
    EXPECT_EQ(nameless.name, nullptr);
    EXPECT_EQ(nameless.Text(), u"");
    EXPECT_EQ(nameless.payload.fn->params, nullptr);
}

// Counts the objects it frees, so a test sees which value owned an object.
class CountingClass : public VxScriptClass {
public:
    // Registers itself as the class of the point type, which is how a value finds FreeObject when
    // it lets go of its object. The destructor must unregister it, or the registry would keep a
    // pointer to a dead local.
    CountingClass() : VxScriptClass(kVxClassPoint) { VxRegisterScriptClass(this); }
    ~CountingClass() override { VxUnregisterScriptClass(this); }
    VxScriptValue* Lookup(void*, const char16_t*, bool, bool*) override { return nullptr; }
    // Counts without deleting, which is why the test can use a plain local int as the object.
    void FreeObject(void*) override { ++freed; }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
    int freed = 0;
};

TEST(ScriptValueTest, AssignCopiesStringsAndMovesObjects) {
    // Declared outside the inner block so that it is still registered when the variable there is
    // destroyed and frees its object.
    CountingClass points;
    int object = 0;
    const int32_t objectType = kVxObjectBase + kVxClassPoint;
    {
        VxScriptValue source(nullptr, &object, objectType, true);
        VxScriptValue variable(u"v", nullptr, kVxString, false, true, true);
        // Ownership moves to the variable, which keeps its own name and flags. Assign does not
        // enforce readOnly or stringOnly; both are set here and the object is still taken.
        EXPECT_TRUE(variable.Assign(source));
        EXPECT_FALSE(source.owned);
        EXPECT_TRUE(variable.owned);
        EXPECT_STREQ(reinterpret_cast<const char*>(variable.name), reinterpret_cast<const char*>(u"v"));
        EXPECT_TRUE(variable.readOnly && variable.stringOnly);
        source.Clear();
        EXPECT_EQ(points.freed, 0);
        // The same object again: nothing happens, the variable keeps owning it.
        VxScriptValue again(nullptr, &object, objectType, true);
        EXPECT_FALSE(variable.Assign(again));
        EXPECT_TRUE(again.owned);
        // Both values claim the object at this point. Without this line each would free it, and
        // the count after the block would be 2.
        again.owned = 0;
        EXPECT_TRUE(variable.owned);
        // An object without a text of its own prints as empty, not as its address.
        EXPECT_EQ(variable.Text(), u"");
    }
    EXPECT_EQ(points.freed, 1);

    char16_t* text = VxAllocString(u"abc");
    VxScriptValue s(u"s", text, kVxString, true);
    EXPECT_FALSE(s.Assign(s));
    VxScriptValue borrowed(nullptr, text, kVxString, false);
    // The same pointer counts as the same value. Freeing the old text before copying would destroy
    // the very text to be copied.
    EXPECT_FALSE(s.Assign(borrowed));
    EXPECT_EQ(s.payload.s, text);
    VxScriptValue other(nullptr, VxAllocString(u"xyz"), kVxString, true);
    EXPECT_TRUE(s.Assign(other));
    // Unlike objects, strings are copied: both values own a buffer afterwards, and each frees its
    // own.
    EXPECT_NE(s.payload.s, other.payload.s);
    EXPECT_EQ(s.Text(), u"xyz");
    EXPECT_TRUE(other.owned);
    VxScriptValue null(nullptr, nullptr, kVxString, true);
    EXPECT_TRUE(s.Assign(null));
    EXPECT_EQ(s.payload.s, nullptr);
    // A null string leaves nothing to free, so the target ends up not owning even though the
    // source was marked as owned.
    EXPECT_FALSE(s.owned);
}

TEST(ScriptValueTest, NamesCompareWithoutCase) {
    EXPECT_EQ(VxCompareNames(u"ABS", u"abs"), 0);
    EXPECT_LT(VxCompareNames(nullptr, u""), 0);
    // Holds only when case is folded, since the code of B (66) is below that of a (97).
    EXPECT_LT(VxCompareNames(u"a", u"B"), 0);
    EXPECT_GT(VxCompareNames(u"ab", u"A"), 0);
}

// Records come from blocks and go back to a free list: records alive together are never
// the same one, however records were freed before, and each starts as a fresh one would.
TEST(ScriptValueTest, RecordsMadeAfterFreesAreDistinctAndFresh) {
    std::vector<VxScriptValue*> live;
    for (int32_t i = 0; i < 3000; ++i) live.push_back(new VxScriptValue(nullptr, &i, kVxInt));
    // Free every third one, in an order unlike the order they were made in.
    for (std::size_t i = live.size(); i-- > 0;)
        if (i % 3 == 1) {
            // Frees 1000 of the 3000 records, from 2998 down to 1. The 2500 made next can reuse
            // those at most and need new room for the rest.
            VxScriptValue::Delete(live[i]);
            live[i] = nullptr;
        }
    for (int32_t i = 0; i < 2500; ++i) {
        auto* v = new VxScriptValue(u"n", nullptr, kVxString, true);
        // A reused record may still hold the number of its former life. Left in place, it would be
        // taken for a string pointer.
        EXPECT_EQ(v->payload.bits, 0u);
        EXPECT_EQ(v->Text(), u"");
        v->payload.s = VxAllocString(u"text");
        live.push_back(v);
    }
    std::set<VxScriptValue*> distinct;
    for (VxScriptValue* v : live) {
        if (v) {
            EXPECT_TRUE(distinct.insert(v).second) << "one record handed out twice";
        }
    }
    // Only the first 3000 slots hold numbers, each equal to its index. A survivor handed out again
    // would have been overwritten.
    for (std::size_t i = 0; i < 3000; ++i) {
        if (live[i]) {
            EXPECT_EQ(live[i]->payload.i, static_cast<int32_t>(i)) << "a record freed while alive";
        }
    }
    // The list still has null entries for the records freed above, so Delete has to accept null.
    for (VxScriptValue* v : live) VxScriptValue::Delete(v);
    // The unique_ptr ends the record with a plain delete expression, which has to work as well as
    // Delete.
    auto kept = std::make_unique<VxScriptValue>(u"kept", nullptr, kVxVoid);
    EXPECT_EQ(kept->Text(), u"");
}

}  // namespace
}  // namespace vx
