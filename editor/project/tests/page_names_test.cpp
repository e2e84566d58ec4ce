// Page names: the rules of the page dialogs, the comparison and the default names; the
// device choices and link records of a new project.
#include "project/page_names.h"

#include <gtest/gtest.h>

#include <cstring>

#include "project/new_project.h"

namespace kv::project {
namespace {

// Feeds page names and a small hand-made device table through the project functions and compares
// the results. A name is accepted when the refusal text comes back empty; where a name breaks two
// rules the table pins which one speaks, as with "1 A", refused for its digit and not for its
// blank. The length cases tell bytes from characters: 20 letters, 10 Chinese characters and a "b"
// make 41 GBK bytes in 31 characters, while 33 letters are refused at only 33 bytes. MakeTable's
// records feed both device tests, so changing one can move the expectations of both.
TEST(PageNames, RulesInTheirOrder) {
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "画面名称不能为空!"},
      {"digit first", "1A", "名称首位不能为数字!"},
      {"digit before a blank", "1 A", "名称首位不能为数字!"},
      {"blank", "A B", "画面名称中不能含有空格!"},
      {"trailing blank", "画面 ", "画面名称中不能含有空格!"},
      {"no GBK character", "画面\xF0\x9F\x98\x80", "画面名称中含有不能保存的字符!"},
      {"not UTF-8", "A\xFF", "画面名称中含有不能保存的字符!"},
      {"41 GBK bytes", std::string(20, 'a') + "画面画面画面画面画面" + "b", "画面名称太长!"},
      {"33 characters", std::string(33, 'a'), "画面名称太长!"},
      {"40 GBK bytes", "画面画面画面画面画面画面画面画面画面画面", ""},
      {"plain", "画面1", ""},
      {"digit later", "A1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PageNameRefusal(c.text), c.message) << c.name;
}

TEST(PageNames, TakenIgnoresTheEditedPageAndAsciiCase) {
  const std::vector<std::string> names = {"画面1", "Main", "窗口2"};
  EXPECT_TRUE(PageNameTaken(names, "画面1"));
  // The third argument is the index of the page being edited; its own entry is passed over, so
  // keeping the old name is no clash.
  EXPECT_FALSE(PageNameTaken(names, "画面1", 0));
  EXPECT_TRUE(PageNameTaken(names, "main"));
  EXPECT_FALSE(PageNameTaken(names, "画面2"));
}

TEST(PageNames, DefaultNamesSkipTakenNumbers) {
  // A gap is not filled: with 1 and 3 taken the answer is 4, not the free 2. Likewise 4 to 6 taken
  // gives 7, not 1.
  EXPECT_EQ(MakeUniqueName({"画面1", "画面3"}, "画面"), "画面4");
  EXPECT_EQ(MakeUniqueName({"窗口4", "窗口5", "窗口6"}, "窗口"), "窗口7");
  EXPECT_EQ(MakeUniqueName({"画面1", "画面2"}, "画面"), "画面3");
  EXPECT_EQ(MakeUniqueName({}, "画面"), "画面1");
}

// A table of makers 0 and 2 (no 1), a maker 0 model without a name, and the end record.
DeviceTable MakeTable() {
  DeviceTable t{};
  // strncpy pads a short text with zeros but writes no terminator when the text is as long as the
  // field.
  auto set = [](char* field, size_t n, const char* text) { std::strncpy(field, text, n); };
  auto add = [&](int i, int maker, int model, const char* name, const char* second, const char* baud, char bits,
                 char parity, char stop, const char* station, const char* interval) {
    DeviceRecord& r = t[size_t(i)];
    r.number = maker;
    r.kind = model;
    set(r.name, sizeof r.name, name);
    set(r.secondName, sizeof r.secondName, second);
    set(r.baudRate, sizeof r.baudRate, baud);
    r.dataBits = bits;
    r.parity = parity;
    r.stopBits = stop;
    set(r.plcStation, sizeof r.plcStation, station);
    set(r.addressInterval, sizeof r.addressInterval, interval);
  };
  add(0, 0, 0, "A", "a0", "19200", '8', 'N', '2', "12", "3");
  add(1, 0, 1, "A", "", "9600", '7', 'E', '1', "", "x");
  // "7200" and "1x" are the odd values here: the serial test expects baud index 3, the same as for
  // "9600", and station -1.
  add(2, 2, 0, "C", "c0", "7200", '7', 'O', '1', "1x", "4");
  add(3, 0, 2, "A", "a2", "115200", '8', 'E', '1', "0", "11");
  t[4].number = -1;
  add(5, 3, 0, "D", "d0", "9600", '8', 'N', '1', "1", "1");  // after the end
  return t;
}

TEST(NewProjectDevices, MakersAndModelsUpToTheEnd) {
  const DeviceTable t = MakeTable();
  // The position in the list is the maker number, so the missing maker 1 leaves an empty name
  // instead of moving "C" up.
  EXPECT_EQ(DeviceMakerNames(t), (std::vector<std::string>{"A", "", "C"}));
  const auto models = DeviceModelNames(t, 0);
  ASSERT_EQ(models.size(), 2u);
  // The nameless model 1 is left out, so position and model number differ: position 1 holds model
  // 2.
  EXPECT_EQ(models[1].model, 2);
  EXPECT_EQ(models[1].name, "a2");
  EXPECT_TRUE(DeviceModelNames(t, 1).empty());
  EXPECT_TRUE(DeviceModelNames(t, 3).empty());
  EXPECT_EQ(DefaultAddressInterval(t, 0, 0), 3);
  EXPECT_EQ(DefaultAddressInterval(t, 0, 1), 0);  // not a number
  EXPECT_EQ(DefaultAddressInterval(t, 0, 2), 0);  // past the list
  EXPECT_EQ(DefaultAddressInterval(t, 1, 0), 0);  // no record
}

TEST(NewProjectDevices, SerialDefaultsAndLinks) {
  const DeviceTable t = MakeTable();
  // Expected values are the indexes of baud rate, data bits, parity and stop bits, then the
  // station itself: "19200", 8, N, 2 and "12" give 4, 1, 0, 1, 12. An empty station counts as 0,
  // but one that is not a number as -1.
  const struct {
    const char* name;
    int maker, model;
    SerialDefaults expected;
  } cases[] = {
      {"19200 8 N 2", 0, 0, {4, 1, 0, 1, 12}},
      {"empty station", 0, 1, {3, 0, 1, 0, 0}},
      {"unknown baud, station not digits", 2, 0, {3, 0, 2, 0, -1}},
      {"115200 8 E 1", 0, 2, {7, 1, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto d = TakeSerialDefaults(t, c.maker, c.model);
    ASSERT_TRUE(d.has_value()) << c.name;
    EXPECT_EQ(d->baudRate, c.expected.baudRate) << c.name;
    EXPECT_EQ(d->dataBits, c.expected.dataBits) << c.name;
    EXPECT_EQ(d->parity, c.expected.parity) << c.name;
    EXPECT_EQ(d->stopBits, c.expected.stopBits) << c.name;
    EXPECT_EQ(d->plcStation, c.expected.plcStation) << c.name;
  }
  EXPECT_FALSE(TakeSerialDefaults(t, 3, 0).has_value());  // after the end record

  // Maker 0, model 0 is the table's first record, hence baud index 4 and station 12 below.
  const LinkSettings link = NewLink1(t, {"L", 0, 0, 0, 0, 6});
  EXPECT_EQ(link.linkNumber, "1");
  EXPECT_EQ(link.baudRate, 4);
  EXPECT_EQ(link.plcStation, 12);
  EXPECT_EQ(link.commTimeMs, 20);
  // A maker without a record takes link 2's serial values.
  const LinkSettings none = NewLink1(t, {"L", 0, 1, 0, 0, 6});
  const LinkSettings com2 = NewLink2();
  EXPECT_EQ(none.baudRate, com2.baudRate);
  EXPECT_EQ(none.parity, com2.parity);
  EXPECT_EQ(com2.linkNumber, "2");
  EXPECT_EQ(com2.addressInterval, 6);
  EXPECT_EQ(com2.parity, 1);
}

}  // namespace
}  // namespace kv::project
