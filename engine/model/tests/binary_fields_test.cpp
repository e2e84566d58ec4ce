// Fields of binary unit records read through the class chain: a class reads its own tags
// and hands the others down to its base, a tag no class knows and a field cut short each
// give their error.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_binary_cursor.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

// Drives the reading of tagged fields into text, shape and line units, first one field at a time,
// then as whole runs. Record lays out tags and values as 16-bit units, Make supplies a fresh unit,
// and a VxBinaryCursor over the laid-out string feeds ReadBinaryAttribute, ReadBinary or
// ReadBinaryFields. A read is judged by the returned code, by where the cursor stands and by the
// state of the unit. The last test sends the same data, damaged data included, along two reading
// paths and asks for equal results.
enum Kind { kText, kShape, kLine };

// Builds a new unit without a parent, so that nothing read in one case can show up in the next.
// kLine leaves the switch and shares the final return, which gives the function a value on every
// path.
std::unique_ptr<VxUnit> Make(Kind kind) {
    switch (kind) {
    case kText: return std::make_unique<VxText>(nullptr);
    case kShape: return std::make_unique<VxShape>(nullptr);
    case kLine: break;
    }
    return std::make_unique<VxLine>(nullptr);
}

// Units built from words, ints, doubles and texts in the record's own layout.
struct Record {
    VxStringBuffer b;
    // The comma expression appends first and then yields *this, which lets a whole record be
    // chained in one expression. An int takes two units and a double four.
    Record& Word(int v) { return b.AppendWord(v), *this; }
    Record& Int(int32_t v) { return b.AppendInt(v), *this; }
    Record& Double(double v) { return b.AppendDouble(v), *this; }
    // A text goes in as its length in 16-bit units, then the units themselves with no closing
    // zero: "Arial" takes 2 + 5 = 7 units.
    Record& Text(std::u16string_view t) { return b.AppendInt(static_cast<int32_t>(t.size())), b.Append(t), *this; }
    // The units without the last n.
    std::u16string Cut(size_t n) const {
        // n counts 16-bit units, not bytes or fields. Cut(1) after a double therefore leaves three
        // of its four units, a value begun but not finished, while Cut(0) returns the whole
        // record.
        std::u16string t = b.Text();
        return t.substr(0, t.size() - n);
    }
};

TEST(BinaryFields, EachClassReadsItsTagsAndHandsTheRestToItsBase) {
    using Check = std::function<bool(VxUnit&)>;
    // rc is the expected answer. A case that expects an error has no check, because its unit is
    // not looked at afterwards.
    struct Case {
        const char* name;
        Kind kind;
        std::u16string data;
        int rc;
        Check check;
    };
    // These casts are not checked at run time, so a check may use text() with kText alone, and
    // filled() with a kind derived from VxFilledUnit, as text and shape are.
    auto text = [](VxUnit& u) -> VxText& { return static_cast<VxText&>(u); };
    auto filled = [](VxUnit& u) -> VxFilledUnit& { return static_cast<VxFilledUnit&>(u); };
    const double nan = std::nan("");
    const Case cases[] = {
        {"text: its own font name", kText, Record().Word(59).Text(u"Arial").Cut(0), 0,
         [&](VxUnit& u) { return text(u).FontName() == u"Arial"; }},
        {"text: a filled unit's line colour", kText, Record().Word(48).Int(0x123456).Cut(0), 0,
         [&](VxUnit& u) { return filled(u).LineColor() == 0x123456; }},
        {"text: a unit's name, two classes down", kText, Record().Word(36).Text(u"caption").Cut(0), 0,
         [](VxUnit& u) { return u.Name() == u"caption"; }},
        {"shape: a filled unit's line width", kShape, Record().Word(47).Double(2.5).Cut(0), 0,
         [&](VxUnit& u) { return filled(u).LineWidth() == 2.5; }},
        {"shape: a unit's name", kShape, Record().Word(36).Text(u"box").Cut(0), 0,
         [](VxUnit& u) { return u.Name() == u"box"; }},
        {"line: its own offset", kLine, Record().Word(78).Double(1.5).Cut(0), 0,
         [](VxUnit& u) {
             // Starts at a value other than the expected 1.5, so a getter that sets nothing fails
             // the check.
             double v = 0;
             static_cast<VxLine&>(u).GetLineOffset(v);
             return v == 1.5;
         }},
        {"line: three points", kLine,
         Record()
             .Word(77)
             .Int(3)
             .Double(0)
             .Double(0)
             .Word(0)
             .Double(5)
             .Double(6)
             .Word(1)
             .Double(7)
             .Double(8)
             .Word(1)
             .Cut(0),
         0, [](VxUnit& u) { return static_cast<VxLine&>(u).PointCount() == 3; }},
        {"line: a unit's name", kLine, Record().Word(36).Text(u"pipe").Cut(0), 0,
         [](VxUnit& u) { return u.Name() == u"pipe"; }},
        {"shape: a name longer than a name may be is cut", kShape, Record().Word(36).Text(std::u16string(40, u'n')).Cut(0),
         0, [](VxUnit& u) { return u.Name() == std::u16string(kVxMaxNameLength, u'n'); }},
        {"shape: bounds", kShape, Record().Word(9).Double(1).Double(-2).Double(1e9).Double(4).Cut(0), 0,
         [](VxUnit& u) { return u.Left() == 1 && u.Top() == -2 && u.Right() == 1e9 && u.Bottom() == 4; }},
        {"text: bounds with a side beyond the sheet are passed over", kText,
         Record().Word(9).Double(1).Double(2).Double(3).Double(-1.5e9).Cut(0), 0,
         [](VxUnit& u) { return u.Left() == 0 && u.Top() == 0 && u.Right() == 0 && u.Bottom() == 0; }},
        {"shape: bounds with a side that is not a number are passed over", kShape,
         Record().Word(9).Double(1).Double(nan).Double(3).Double(4).Cut(0), 0,
         [](VxUnit& u) { return u.Left() == 0 && u.Right() == 0; }},
        {"shape: an angle, brought into one turn", kShape, Record().Word(28).Double(-90).Cut(0), 0,
         [](VxUnit& u) { return u.Angle() == 270; }},
        {"text: a description", kText, Record().Word(30).Text(u"about").Cut(0), 0,
         [](VxUnit& u) { return u.Description() == u"about"; }},
        {"line: a hint", kLine, Record().Word(32).Text(u"tip").Cut(0), 0, [](VxUnit& u) { return u.Hint() == u"tip"; }},

        {"text: a tag no class reads", kText, Record().Word(7).Word(0).Cut(0), kErrUnknownNode, nullptr},
        {"shape: a text's tag", kShape, Record().Word(59).Text(u"Arial").Cut(0), kErrUnknownNode, nullptr},
        {"shape: a line's tag", kShape, Record().Word(78).Double(1).Cut(0), kErrUnknownNode, nullptr},
        {"line: a text's tag", kLine, Record().Word(60).Word(12).Cut(0), kErrUnknownNode, nullptr},

        {"text: its own field cut short", kText, Record().Word(59).Text(u"Arial").Cut(1), kErrReadFileFail, nullptr},
        {"text: a filled unit's field cut short", kText, Record().Word(47).Double(2).Cut(1), kErrReadFileFail, nullptr},
        {"text: a unit's field cut short", kText, Record().Word(9).Double(1).Double(2).Double(3).Double(4).Cut(1),
         kErrReadFileFail, nullptr},
        {"shape: a unit's field cut short", kShape, Record().Word(42).Int(5).Cut(1), kErrReadFileFail, nullptr},
        {"line: a word field without its word", kLine, Record().Word(69).Cut(0), kErrReadFileFail, nullptr},
        {"line: offset cut short", kLine, Record().Word(78).Double(1).Cut(2), kErrReadFileFail, nullptr},
        {"line: the last point cut short", kLine,
         Record().Word(77).Int(2).Double(1).Double(2).Word(0).Double(3).Double(4).Cut(0), kErrReadFileFail, nullptr},
        {"line: a point that is not a number", kLine, Record().Word(77).Int(1).Double(nan).Double(2).Word(0).Cut(0),
         kErrReadFileFail, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<VxUnit> unit = Make(c.kind);
        VxBinaryCursor cursor(c.data);
        EXPECT_EQ(unit->ReadBinaryAttribute(cursor), c.rc) << c.name;
        // The loop must go on to the next case here: calling the empty check of a failing case
        // would throw std::bad_function_call.
        if (c.rc != 0) {
            // The position goes back to before the tag, however much was read by then. For the
            // last point cut short, the tag, the count, one full point and two doubles make 1 + 2
            // + 9 + 8 = 20 units, and the cursor must still stand at 0.
            EXPECT_EQ(cursor.Position(), 0u) << c.name << ": a failed field leaves the cursor where it was";
            continue;
        }
        // A right value is not enough: a field that leaves units behind would have its remainder
        // taken for the next tag.
        EXPECT_TRUE(cursor.AtEnd()) << c.name << ": the whole field is read";
        EXPECT_TRUE(c.check(*unit)) << c.name;
    }
}

// A whole record: the attribute run of every class's fields in any order, its zero, an
// empty child run; a damaged field anywhere in the run fails the record with its error.
TEST(BinaryFields, RecordOfMixedFieldsReadsInOnePass) {
    Record run;
    // The name (36) and the int of tag 42 are fields of the base unit, the colour (48) belongs to
    // the filled unit, and the font name and size (59, 60) are the text's own. Mixing them shows
    // that the run needs no order by class.
    run.Word(36).Text(u"label1").Word(59).Text(u"Courier").Word(48).Int(0xFF).Word(42).Int(9).Word(60).Word(20);
    const std::u16string fields = run.Cut(0);
    // Two zero units: the first stands where the next tag would and ends the attribute run, the
    // second ends the child run, which is empty here.
    const std::u16string ends = std::u16string(2, u'\0');
    VxText text(nullptr);
    const std::u16string record = fields + ends;
    VxBinaryCursor cursor(record);
    ASSERT_EQ(text.ReadBinary(cursor), 0);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(text.Name(), u"label1");
    EXPECT_EQ(text.FontName(), u"Courier");
    EXPECT_EQ(text.LineColor(), 0xFF);
    int32_t size = 0;
    text.GetFontSize(size);
    EXPECT_EQ(size, 20);
    // An empty font name in a later field brings back the default.
    const std::u16string noFont = Record().Word(59).Text(u"").Cut(0);
    // Read into the same unit, whose font is Courier by now, so the default can come from this
    // field alone.
    VxBinaryCursor again(noFont);
    ASSERT_EQ(text.ReadBinaryAttribute(again), 0);
    EXPECT_EQ(text.FontName(), kVxDefaultFontName);

    // The good fields come first in these cases, so the failure has to be carried out of the
    // middle or the end of a run. Tag 77 holds a line's points, which a text does not read. Taking
    // one unit off the end leaves tag 60 without its word.
    struct Case {
        const char* name;
        std::u16string data;
        int rc;
    } cases[] = {
        {"an unknown tag after good fields", fields + Record().Word(77).Int(1).Cut(0) + ends, kErrUnknownNode},
        {"the run cut inside its last field", fields.substr(0, fields.size() - 1), kErrReadFileFail},
        {"the run without its zero", fields, kErrReadFileFail},
        {"the child run without its zero", fields + u'\0', kErrReadFileFail},
    };
    for (const Case& c : cases) {
        VxText t(nullptr);
        VxBinaryCursor in(c.data);
        EXPECT_EQ(t.ReadBinary(in), c.rc) << c.name;
    }
}

// Texts, shapes and lines read their attribute run in one loop with every field inline; the
// base reads it field by field through the virtual reader. Both must give the same answer,
// leave the cursor at the same place and the unit in the same state, for a run of every
// class's fields cut at each unit and with each unit replaced by values that make tags,
// counts and damage of it.
TEST(BinaryFields, RunReadInOneLoopMatchesFieldByField) {
    // Fields for the base classes, shared by the three kinds below. The text and line runs are put
    // after it, so damage to an early field also shows how the reader gets on with the fields
    // behind it.
    Record base;
    base.Word(36).Text(u"u1").Word(9).Double(1).Double(2).Double(30).Double(40).Word(15).Word(50).Word(29).Int(3);
    base.Word(30).Text(u"about").Word(37).Double(5).Double(6).Word(28).Double(45).Word(42).Int(7).Word(43).Word(0);
    base.Word(255).Text(u"motor").Text(u"M1").Word(24).Text(u"a,b").Word(82).Double(2).Word(85).Int(0x102030);
    base.Word(46).Word(2).Word(47).Double(2.5).Word(48).Int(0xFF).Word(16).Int(0xAA).Word(18).Word(3);
    base.Word(19).Text(u"none.bmp");
    Record text, line;
    text.Word(59).Text(u"Arial").Word(60).Word(12).Word(53).Text(u"hello").Word(66).Word(3).Word(64).Word(0);
    text.Word(57).Word(7).Word(63).Int(20);
    line.Word(69).Word(1).Word(78).Double(1.5).Word(77).Int(2).Double(0).Double(0).Word(6).Double(5).Double(5);
    line.Word(2).Word(76).Word(2);
    const struct {
        Kind kind;
        const char* name;
        std::u16string run;
    } classes[] = {{kText, "text", base.Cut(0) + text.Cut(0)},
                   {kShape, "shape", base.Cut(0)},
                   {kLine, "line", base.Cut(0) + line.Cut(0)}};
    // Writes the unit back out as binary attributes and uses that string as its state, so two
    // units can be compared without naming their fields. A field that is not written would go
    // unnoticed.
    auto state = [](const VxUnit& unit) {
        VxStringBuffer b;
        unit.WriteBinaryAttributes(b);
        return b.Text();
    };
    int checked = 0, failed = 0;
    auto compare = [&](Kind kind, const std::u16string& data, const std::string& what) {
        std::unique_ptr<VxUnit> one = Make(kind), each = Make(kind);
        VxBinaryCursor a(data), b(data);
        // This call goes through the virtual function and reaches the reader of the unit's own
        // class. The qualified VxUnit:: call after it switches virtual dispatch off and runs the
        // base's loop on a unit of the same kind.
        const int rc = one->ReadBinaryFields(a);
        EXPECT_EQ(rc, each->VxUnit::ReadBinaryFields(b)) << what;
        EXPECT_EQ(a.Position(), b.Position()) << what;
        // The states are compared after a failure too: the fields read before the damage must be
        // the same on both sides.
        EXPECT_EQ(state(*one), state(*each)) << what;
        ++checked;
        failed += rc != 0;
    };
    // Zero ends a run, and 9, 36, 59 and 77 are tags used above. In the high half of an int,
    // 0x7FFF makes a huge count and 0xFFFF a negative one; in the top unit of a double, both make
    // a NaN.
    const char16_t values[] = {0, 1, 2, 9, 36, 59, 77, 0x7FFF, 0xFFFF};
    for (const auto& c : classes) {
        const std::u16string record = c.run + u'\0';
        // Runs from the empty string at n = 0 up to the uncut record at n = size, hence the <=.
        for (size_t n = 0; n <= record.size(); ++n)
            compare(c.kind, record.substr(0, n), std::string(c.name) + " cut at " + std::to_string(n));
        for (size_t i = 0; i < record.size(); ++i)
            for (char16_t v : values) {
                // A new copy for each value keeps the damage to a single unit. With nine values, a
                // record of n units gives 9n changed runs besides its n + 1 cuts.
                std::u16string changed = record;
                changed[i] = v;
                compare(c.kind, changed, std::string(c.name) + " unit " + std::to_string(i) + " = " + std::to_string(v));
            }
    }
    // Both kinds of answer were met.
    EXPECT_GT(failed, 0);
    // If every run failed, the comparison would say little about fields read well, so at least one
    // has to succeed.
    EXPECT_LT(failed, checked);
}

}  // namespace
}  // namespace vx
