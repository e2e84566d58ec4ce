// Objects, interface ids, reference counts and automation strings.
#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/com.h"
#include "platform/com/dispatch.h"

namespace kv::com {
namespace {

// Checks the ground rules of the object layer: id parsing, interface queries, reference counts and
// the null and empty states of strings. Two of the interfaces form a chain under IDispatch and the
// third stands apart, so a query for it has to fail. Sheet counts its live instances in gLive,
// which shows whether the last release destroyed the object. The counter is shared, so a test must
// release what it creates.
class IUnitLike : public IDispatch {
 public:
  static constexpr IID kIid = Guid::Parse("{11111111-2222-3333-4444-555555555555}");
};
class ISheetLike : public IUnitLike {
 public:
  static constexpr IID kIid = Guid::Parse("{66666666-2222-3333-4444-555555555555}");
};
class IOther : public IUnknown {
 public:
  static constexpr IID kIid = Guid::Parse("{77777777-2222-3333-4444-555555555555}");
};

int gLive = 0;

class Sheet : public DispatchObject<Sheet, ISheetLike, IUnitLike> {
 public:
  Sheet() { ++gLive; }
  ~Sheet() override { --gLive; }
  static const DispatchTable<Sheet>& Table() {
    static const DispatchTable<Sheet> table;
    return table;
  }
};

TEST(Guid, ParsesTheTextFormAndRefusesMalformedOnes) {
  constexpr Guid g = Guid::Parse("{7A41C2E0-3B9D-4F62-9E15-2C8D60B4A7F3}");
  EXPECT_EQ(g.data1, 0x7A41C2E0u);
  EXPECT_EQ(g.data2, 0x3B9D);
  EXPECT_EQ(g.data3, 0x4F62);
  EXPECT_EQ(g.data4, (std::array<std::uint8_t, 8>{0x9E, 0x15, 0x2C, 0x8D, 0x60, 0xB4, 0xA7, 0xF3}));
  EXPECT_EQ(Guid::Parse("{7a41c2e0-3b9d-4f62-9e15-2c8d60b4a7f3}"), g);
  // Among the bad texts are one without braces, one with a G, one that runs on after the closing
  // brace and one with a plus for a hyphen. A refused text gives a default Guid.
  for (const char* bad : {"", "7A41C2E0-3B9D-4F62-9E15-2C8D60B4A7F3", "{7A41C2E0-3B9D-4F62-9E15-2C8D60B4A7FG}",
                          "{7A41C2E0-3B9D-4F62-9E15-2C8D60B4A7F3}x", "{7A41C2E0+3B9D-4F62-9E15-2C8D60B4A7F3}"})
    EXPECT_EQ(Guid::Parse(bad), Guid{}) << bad;
}

TEST(ComObject, AnswersItsInterfaceAndItsBasesWithOnePointer) {
  auto* sheet = new Sheet;
  EXPECT_EQ(sheet->RefCount(), 1u);
  struct Case {
    const char* name;
    IID iid;
    bool answered;
  } cases[] = {{"its own", ISheetLike::kIid, true},   {"a base", IUnitLike::kIid, true},
               {"IDispatch", IDispatch::kIid, true},  {"IUnknown", IUnknown::kIid, true},
               {"another", IOther::kIid, false}};
  for (const Case& c : cases) {
    // Starts non-null so that a refused query is seen to write null.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT hr = sheet->QueryInterface(c.iid, &out);
    EXPECT_EQ(hr, c.answered ? S_OK : E_NOINTERFACE) << c.name;
    if (c.answered) {
      // The pointer is read back as ISheetLike whichever id was asked for, which works only while
      // the whole interface chain shares one address.
      EXPECT_EQ(static_cast<IUnknown*>(static_cast<ISheetLike*>(out)), static_cast<IUnknown*>(sheet)) << c.name;
      EXPECT_EQ(sheet->Release(), 1u) << c.name;
    } else {
      EXPECT_EQ(out, nullptr) << c.name;
    }
  }
  EXPECT_EQ(sheet->QueryInterface(IUnknown::kIid, nullptr), E_POINTER);
  EXPECT_EQ(sheet->AddRef(), 2u);
  EXPECT_EQ(sheet->Release(), 1u);
  EXPECT_EQ(gLive, 1);
  EXPECT_EQ(sheet->Release(), 0u);
  EXPECT_EQ(gLive, 0);
}

TEST(ComPtr, SharesAdoptsAndConverts) {
  auto* sheet = new Sheet;
  {
    ComPtr<ISheetLike> owner = ComPtr<ISheetLike>::Adopt(sheet);  // takes the first reference
    EXPECT_EQ(sheet->RefCount(), 1u);
    ComPtr<ISheetLike> shared(sheet);
    EXPECT_EQ(sheet->RefCount(), 2u);
    ComPtr<IUnitLike> unit = owner.As<IUnitLike>();
    ASSERT_TRUE(unit);
    EXPECT_EQ(sheet->RefCount(), 3u);
    EXPECT_FALSE(owner.As<IOther>());
    ComPtr<ISheetLike> moved = std::move(shared);
    EXPECT_FALSE(shared);
    EXPECT_EQ(sheet->RefCount(), 3u);
    // Detach gives up the pointer without releasing it, so this Release takes the count from 3 to
    // 2. The block's end drops the last two, held by owner and unit.
    ISheetLike* raw = moved.Detach();
    EXPECT_EQ(raw->Release(), 2u);
  }
  EXPECT_EQ(gLive, 0);
}

TEST(Bstr, NullIsNotEmptyButReadsAsEmpty) {
  const Bstr none;
  const Bstr empty(u"");
  EXPECT_TRUE(none.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_NE(none, empty);
  EXPECT_EQ(none.Text(), u"");
  EXPECT_EQ(none.c_str(), nullptr);
  EXPECT_NE(empty.c_str(), nullptr);
  EXPECT_EQ(Bstr(static_cast<const char16_t*>(nullptr)), none);
  const Bstr text = Bstr::FromUtf8("画面1 sheet");
  EXPECT_EQ(text.Text(), u"画面1 sheet");
  // Counts UTF-16 units: two Chinese characters, a digit, a space and five letters.
  EXPECT_EQ(text.Length(), 9u);
  EXPECT_EQ(text.ToUtf8(), "画面1 sheet");
  EXPECT_TRUE(NamesEqual(u"BackColor", u"backcolor"));
  EXPECT_FALSE(NamesEqual(u"BackColor", u"BackColour"));
  EXPECT_FALSE(NamesEqual(u"画面", u"画"));
}

}  // namespace
}  // namespace kv::com
