/*
 * Checks how VxPrinter takes its settings from a printer system and passes them on: the default
 * entry is split into device, driver and port, a paper number is looked up for given sizes, and
 * the names are packed into a byte block. The fixture installs a fake printer system before a test
 * and removes it afterwards. The fake's public members are the inputs, so they have to be set
 * before the VxPrinter that reads them is built. The last test works without the fake, on the
 * built-in printer.
 */
#include "engine/model/vx_printer_settings.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// A host printer list the tests control.
class FakePrinters final : public VxPrinterSystem {
public:
    std::u16string entry = u"Office,winspool,LPT1:";
    bool opens = true;
    bool listsPapers = true;
    std::vector<VxPaper> papers{{1, u"Letter", 2159, 2794}, {9, u"A4", 2100, 2969}};

    std::u16string DefaultDeviceEntry() override { return entry; }
    std::optional<VxDevMode> OpenPrinter(const std::u16string& device) override {
        if (!opens) return std::nullopt;
        VxDevMode mode;
        mode.deviceName = device;
        // No field bits are set here, so the kPageFields bits that the tests find later must have
        // been added by VxPrinter itself.
        mode.fields = 0;
        return mode;
    }
    std::optional<std::vector<VxPaper>> Papers(const std::u16string&) override {
        if (!listsPapers) return std::nullopt;
        return papers;
    }
};

class PrinterSettings : public ::testing::Test {
protected:
    void SetUp() override { SetPrinterSystem(&fake); }
    // The fake is a member of the fixture and was handed over by address, so it has to be unhooked
    // before the fixture is destroyed. Null selects the built-in printer.
    void TearDown() override { SetPrinterSystem(nullptr); }
    FakePrinters fake;
};

TEST_F(PrinterSettings, DefaultPrinterNeedsNameDriverAndPort) {
    struct Case {
        const char* name;
        std::u16string entry;
        bool opens;
        bool empty;
    };
    const Case cases[] = {
        {"complete entry", u"Office,winspool,LPT1:", true, false},
        {"name only", u"Office", true, true},
        {"name and driver", u"Office,winspool", true, true},
        {"empty driver", u"Office,,LPT1:", true, true},
        {"no entry", u"", true, true},
        {"printer does not open", u"Office,winspool,LPT1:", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.entry = c.entry;
        fake.opens = c.opens;
        VxPrinter printer;
        EXPECT_EQ(printer.IsEmpty(), c.empty);
        EXPECT_EQ(printer.Device().has_value(), !c.empty);
        if (!c.empty) {
            EXPECT_EQ(*printer.Device(), u"Office");
            EXPECT_EQ(*printer.Driver(), u"winspool");
            EXPECT_EQ(*printer.Port(), u"LPT1:");
            EXPECT_EQ(printer.DevMode()->fields & VxDevMode::kPageFields, VxDevMode::kPageFields);
        }
    }
}

TEST_F(PrinterSettings, EmptySettingsIgnorePaperAndColour) {
    fake.entry = u"Office";
    VxPrinter printer;
    printer.SetPaper(1, 2100, 2969);
    printer.SetColor(true);
    EXPECT_TRUE(printer.IsEmpty());
    EXPECT_TRUE(printer.GetDevNames().empty());
}

TEST_F(PrinterSettings, PaperIsMatchedInEitherOrientation) {
    struct Case {
        const char* name;
        int orientation;
        int32_t width, length;
        bool listsPapers;
        int16_t paper;
    };
    // Paper 9 measures 2100 x 2969. Under orientation 2 it matches with the sides swapped, so 2969
    // x 2100 gives 9 and 2100 x 2969 gives 256, the number for no match. Sizes and orientation are
    // stored as requested even when no paper matches.
    const Case cases[] = {
        {"A4 portrait", 1, 2100, 2969, true, 9},
        {"A4 landscape", 2, 2969, 2100, true, 9},
        {"A4 sizes in portrait order but landscape", 2, 2100, 2969, true, 256},
        {"no such paper", 1, 1000, 1000, true, 256},
        {"orientation neither 1 nor 2", 3, 2100, 2969, true, 256},
        {"paper list unreadable", 1, 2100, 2969, false, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.listsPapers = c.listsPapers;
        VxPrinter printer;
        printer.SetPaper(c.orientation, c.width, c.length);
        ASSERT_TRUE(printer.DevMode());
        EXPECT_EQ(printer.DevMode()->paperSize, c.paper);
        EXPECT_EQ(printer.DevMode()->orientation, c.orientation);
        EXPECT_EQ(printer.DevMode()->paperWidth, c.width);
        EXPECT_EQ(printer.DevMode()->paperLength, c.length);
    }
    VxPrinter printer;
    printer.SetColor(false);
    EXPECT_EQ(printer.DevMode()->color, VxDevMode::kMonochrome);
    printer.SetColor(true);
    EXPECT_EQ(printer.DevMode()->color, VxDevMode::kColorPrint);
}

TEST_F(PrinterSettings, DevNamesBlockLayout) {
    VxPrinter printer;
    printer.Set(u"P", u"Drv12345", u"COM1:", VxDevMode{});
    const std::vector<uint8_t> block = printer.GetDevNames();
    // Four header words, then the driver (8 characters and a null), the device (1 and a null) and
    // the port (5 and a null): 4 + 9 + 2 + 6 = 21 words, or 42 bytes. The same sums give the
    // offsets 4, 13 and 15 below.
    ASSERT_EQ(block.size(), 42u);
    auto word = [&](size_t at) { return block[at] | (block[at + 1] << 8); };
    EXPECT_EQ(word(0), 4);
    EXPECT_EQ(word(2), 13);
    EXPECT_EQ(word(4), 15);
    EXPECT_EQ(word(6), 0);
    // Offsets in the block count 16-bit words, hence the doubling to reach a byte index. A name
    // runs up to its null word.
    auto name = [&](int offset) {
        std::u16string s;
        for (size_t at = offset * 2u; word(at) != 0; at += 2) s.push_back(static_cast<char16_t>(word(at)));
        return s;
    };
    EXPECT_EQ(name(4), u"Drv12345");
    EXPECT_EQ(name(13), u"P");
    EXPECT_EQ(name(15), u"COM1:");
    EXPECT_EQ(printer.DevMode()->fields & VxDevMode::kPageFields, VxDevMode::kPageFields);
}

TEST_F(PrinterSettings, PapersAreListedInTheDriversOrder) {
    VxPrinter printer;
    std::vector<std::u16string> names;
    auto collect = [](const std::u16string& name, int32_t w, int32_t l, void* user) {
        // The digit is 1 when the width exceeds the length, so ":0" shows that the sizes arrive in
        // portrait order.
        static_cast<std::vector<std::u16string>*>(user)->push_back(name + u":" + std::u16string(1, char16_t(u'0' + (w > l))));
    };
    EXPECT_EQ(printer.EnumPapers(collect, &names), 2);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Letter:0", u"A4:0"}));
}

TEST(BuiltInPrinter, OffersAPdfPrinterOnA4) {
    SetPrinterSystem(nullptr);
    VxPrinter printer;
    ASSERT_FALSE(printer.IsEmpty());
    EXPECT_EQ(*printer.Device(), u"Kestrun PDF");
    printer.SetPaper(2, 2970, 2100);
    EXPECT_EQ(printer.DevMode()->paperSize, 9);
}

}  // namespace
}  // namespace vx
