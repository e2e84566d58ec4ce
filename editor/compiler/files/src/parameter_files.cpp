// The screen, trend, alarm, recipe, history and link parameter files.
#include "files/parameter_files.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <span>
#include <string_view>

#include "common/byte_order.h"
#include "common/file_io.h"
#include "common/gbk.h"
#include "project/recipe_records.h"
#include "files/file_fields.h"

namespace kv::compiler {
namespace {

// A block of zero bytes and the writes of one file; the first failure is kept.
class Block {
 public:
  // Initialises in declaration order: file_.bytes must exist before fields_ is bound to it, and
  // the vector must not be resized afterwards. The encoder may be left null for a file without
  // addresses, so a builder that calls Packed or Address has to pass one.
  Block(const char* fileName, size_t size, AddressEncoder* addresses = nullptr)
      : file_{std::vector<uint8_t>(size, 0), {}}, fields_(fileName, file_.bytes), addresses_(addresses) {}

  uint8_t* At(size_t at) { return fields_.At(at); }
  // One byte of 0..255; another value fails the file, naming the field.
  void Byte(size_t at, int64_t value, std::string_view field) { fields_.Byte(at, value, field); }
  // No field name is taken. Test value 0x1234 ends as the byte 34, while Byte would fail the file
  // on it.
  void StoredByte(size_t at, int64_t value) { fields_.StoredByte(at, value); }
  // Only the low 16 bits are kept and nothing is range-checked: 300 gives 01 2C, -1 gives FF FF.
  void Be16(size_t at, int64_t value) { WriteBe16(At(at), uint16_t(value)); }
  // The mask drops whatever is above 24 bits, so 0x1000001 is written as 00 00 01.
  void Be24(size_t at, int64_t value) { WriteBe24(At(at), uint32_t(value) & 0xFFFFFF); }
  // A negative value goes out in two's complement: -15 becomes FF FF FF F1.
  void Be32(size_t at, int64_t value) { WriteBe32(At(at), uint32_t(value)); }
  // The text's first `size` bytes, cut at a whole character; the rest of the field stays 0.
  void Text(size_t at, std::string_view text, size_t size) {
    // With 39 letters followed by a two-byte character and a size of 40, only the 39 letters are
    // taken and the last byte stays 0. A text that fills the field has no terminating zero.
    const std::string_view cut = gbk::CutToBytes(text, size);
    std::copy(cut.begin(), cut.end(), file_.bytes.begin() + long(at));
  }
  // The packed form of an address; a conversion that fails ends the file when the address
  // is in use, and leaves what the packing made when it is not.
  PackedAddress Packed(const project::StoredAddress& a, bool used, const std::string& entry) {
    PackedAddress packed{};
    const std::string why = addresses_->Pack(a.link, a.station, a.type, a.number, &packed);
    // Pack reports a failure as a non-empty text. It is passed on only for an address in use, so a
    // stale address behind a disabled option does not stop the file.
    if (!why.empty() && used) Fail(entry, why);
    return packed;
  }
  // Takes six bytes: link, station, letter, then the number in three bytes, high byte first.
  // Station 100, letter W, number 50 on link 0 gives 00 64 57 00 00 32. The bytes are copied even
  // when the conversion failed.
  void Address(size_t at, const project::StoredAddress& a, bool used, const std::string& entry) {
    const PackedAddress packed = Packed(a, used, entry);
    std::copy(packed.begin(), packed.end(), At(at));
  }

  void Fail(const std::string& entry, const std::string& why) { fields_.Fail(entry, why); }
  bool Failed() const { return fields_.Failed(); }
  // Ends the block: the bytes are moved out, so nothing may be written afterwards. They are handed
  // over even after a failure, so the caller has to look at the error before using them.
  ParameterFile Take() {
    file_.error = fields_.Error();
    return std::move(file_);
  }

 private:
  // Must stay declared before fields_, which is constructed on its bytes.
  ParameterFile file_;
  FileFields fields_;
  AddressEncoder* addresses_;
};

// The unit is repeated after both numbers: 600, "个" and 512 give "600个超过上限512个".
std::string OverLimit(int64_t count, const char* what, int64_t limit) {
  return std::to_string(count) + what + "超过上限" + std::to_string(limit) + what;
}

}  // namespace

// Widened to 64 bits before the multiplication, since the count may come from a damaged project
// and is checked only later. Ten items of two words each make 20 words.
int64_t RecipeGroupWords(const project::RecipeTable& recipes) {
  return int64_t(recipes.itemCount) * project::RecipeWordsPerItem(recipes.dataType);
}

ParameterFile BuildSheetParaFile(const ProjectView& project) {
  Block b(kSheetParaFileName, kSheetParaFileSize);
  const std::span<const project::ScreenTableEntry> screens = project.Screens();
  // Checked before the loop, because records beyond the block would be written outside its bytes.
  // With records of 69 bytes in 8000, 115 screens fit (7935 bytes).
  if (screens.size() * kSheetRecordSize > kSheetParaFileSize) {
    b.Fail("画面", OverLimit(int64_t(screens.size()), "个", kSheetParaFileSize / kSheetRecordSize));
    return b.Take();
  }
  for (size_t i = 0; i < screens.size(); ++i) {
    const project::ScreenTableEntry& s = screens[i];
    const size_t at = kSheetRecordSize * i;
    const std::string entry = "画面-第" + std::to_string(i + 1) + "项";
    b.Byte(at, s.pageKind, entry + "-页面类型");
    // The stored width and height are one more than the size the file carries: a stored 801 x 481
    // is written as 800 x 480, bytes 03 20 01 E0.
    b.Be16(at + 1, s.width - 1);
    b.Be16(at + 3, s.height - 1);
    b.Byte(at + 5, s.placement, entry + "-位置");
    b.StoredByte(at + 6, s.reserved);
    b.Be16(at + 7, s.posX);
    b.Be16(at + 9, s.posY);
    // Comparing with 0 turns any non-zero switch into 1, so this field cannot fail the range
    // check.
    b.Byte(at + 11, s.titleBar != 0, entry + "-标题栏");
    b.Byte(at + 12, s.closeButton != 0, entry + "-关闭按钮");
    // The title ends exactly at the record's end, 29 + 40 = 69. A full title therefore runs up to
    // the next record's first byte. Bytes 13 to 28 are left 0.
    b.Text(at + 29, s.title, 40);
  }
  return b.Take();
}

ParameterFile BuildTrendParaFile(const ProjectView& project, TrendGroupTable& groups, AddressEncoder& addresses) {
  Block b(kTrendParaFileName, kTrendParaFileSize, &addresses);
  // The caller's table is changed here: a count of 12 is lowered to 10 and a negative one raised
  // to 0, so code that uses the table later sees the same count as the file.
  groups.count = std::clamp(groups.count, 0, kTrendFileGroups);
  const int n = groups.count;
  for (int i = 0; i < n; ++i) {
    const TrendGroupEntry& g = groups.entries[size_t(i)];
    // Group records lie side by side from byte 0, the tenth ending at byte 239. Sampling times
    // have their own table at 400 and the transfers start at 500.
    const size_t at = 24 * size_t(i);
    const std::string entry = "趋势图-第" + std::to_string(i + 1) + "组";
    // The three addresses of a group are stored by column: links at 0 to 2, stations at 3 to 5,
    // letters at 6 to 8, and numbers at 11 to 19 in three bytes each.
    for (size_t k = 0; k < 3; ++k) {
      b.At(at + k)[0] = g.links[k];
      b.At(at + 3 + k)[0] = g.stations[k];
      b.At(at + 6 + k)[0] = g.letters[k];
      b.Be24(at + 11 + 3 * k, g.numbers[k]);
    }
    b.Byte(at + 9, g.groupCount, entry + "-数据组数");
    b.Byte(at + 10, g.dataType, entry + "-数据类型");
    b.Byte(at + 20, g.screen, entry + "-画面号");
    b.Byte(at + 21, g.partIndex, entry + "-控件序号");
    b.Byte(at + 23, g.kind, entry + "-控件类型");
    b.Be16(400 + 2 * size_t(i), g.samplingSeconds);
  }
  // The total is repeated in byte 22 of each group's record, which is why it waits for the clamped
  // count. Without groups one pass still writes 0 into the first record.
  for (int i = 0; i < std::max(n, 1); ++i) b.Byte(24 * size_t(i) + 22, n, "趋势图-组数");

  const project::DataTransferList& transfers = project.Tables().transfers;
  // The count bounds both the entries read and the bytes written below, so it is refused before
  // the first transfer.
  if (transfers.count < 0 || size_t(transfers.count) > kMaxDataTransfers) {
    b.Fail("资料传输", OverLimit(transfers.count, "个", kMaxDataTransfers));
    return b.Take();
  }
  b.Byte(500, transfers.count, "资料传输-项数");
  for (size_t k = 0; k < size_t(transfers.count); ++k) {
    const project::DataTransferEntry& t = transfers.entries[k];
    const size_t at = 501 + 24 * k;
    const std::string entry = "资料传输-第" + std::to_string(k + 1) + "项";
    b.Byte(at, t.mode, entry + "-方式");
    b.Be16(at + 1, t.intervalSeconds);
    b.Byte(at + 3, t.dataType, entry + "-数据类型");
    b.Be16(at + 4, t.count);
    b.Address(at + 6, t.sourceAddress, true, entry + "-源地址");
    b.Address(at + 12, t.targetAddress, true, entry + "-目标地址");
    // The trigger counts as in use only in mode 2. In other modes its packed bytes are still
    // written, but a refused conversion is ignored.
    b.Address(at + 18, t.triggerAddress, t.mode == 2, entry + "-触发地址");
  }
  return b.Take();
}

namespace {

// A limit as the panel keeps it: value / 10^power, negated when the sign is 1. Fraction
// digits that the 32-bit value cannot hold are dropped (the panel reads a negative value's
// magnitude below 2^31).
struct PanelLimit {
  uint32_t value = 0;
  uint32_t power = 0;
  uint8_t sign = 0;
};
// Joins the digits of both texts into one integer and counts the fraction digits as the power:
// "-12" and "250" become sign 1, value 1225 and power 2, the trailing zero being dropped.
PanelLimit AnalogLimit(const project::AnalogAlarmEntry& l) {
  auto trimmed = [](const std::string& t) {
    const size_t a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(' ') - a + 1);
  };
  std::string integer = trimmed(l.limitInteger), fraction = trimmed(l.limitFraction);
  PanelLimit p;
  // The sign is taken off first so that the digit loop starts at a digit, and so that "-0" with
  // "05" keeps its minus although the whole part is 0.
  if (!integer.empty() && integer[0] == '-') {
    p.sign = 1;
    integer.erase(0, 1);
  }
  uint64_t magnitude = 0;
  for (char c : integer) {
    if (c < '0' || c > '9') break;
    // Capped at 2^40 in each step, so a long run of digits cannot overflow the 64-bit product. The
    // cap lies far above both 32-bit limits and still counts as too large.
    magnitude = std::min<uint64_t>(magnitude * 10 + uint64_t(c - '0'), uint64_t(1) << 40);
  }
  // The search gives npos when the text is all digits, and the minimum turns that into the full
  // length. "25x" is cut to "25".
  const size_t digits = std::min(fraction.find_first_not_of("0123456789"), fraction.size());
  fraction.resize(digits);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const uint64_t limit = p.sign == 1 ? 0x7FFFFFFFu : 0xFFFFFFFFu;
  // Tries all fraction digits first, then one fewer each time, cutting without rounding.
  // 300000000.5 fits as 3000000005 with power 1. The same number with a minus is above 0x7FFFFFFF,
  // so the digit goes and 300000000 with power 0 remains.
  for (; !fraction.empty(); fraction.pop_back()) {
    uint64_t value = magnitude;
    for (char c : fraction) value = value * 10 + uint64_t(c - '0');
    if (value <= limit) {
      p.value = uint32_t(value);
      p.power = uint32_t(fraction.size());
      return p;
    }
  }
  // Reached when there is no fraction or none of it fits. A whole part above the limit is held at
  // it: 5000000000 becomes 4294967295.
  p.value = uint32_t(std::min(magnitude, limit));
  // Keeps a plain "-0" from being written as a negative zero.
  if (p.value == 0) p.sign = 0;
  return p;
}

}  // namespace

ParameterFile BuildAlarmFile(const ProjectView& project, AddressEncoder& addresses) {
  const project::DigitalAlarmArea& table = project.Tables().bitAlarms;
  const project::AnalogAlarmArea& zones = project.Tables().analogAlarms;
  const int64_t a = zones.sizeIndex;
  const int64_t n = table.sizeIndex;
  if (n < 0 || n > int64_t(kMaxBitAlarms)) {
    // A refused count must not size the block, so the error travels in an empty one.
    Block refused(kAlarmFileName, 0);
    refused.Fail("数位报警登录", OverLimit(n, "个", kMaxBitAlarms));
    return refused.Take();
  }
  if (a < 0 || a > int64_t(kMaxAnalogAlarmWords)) {
    Block refused(kAlarmFileName, 0);
    refused.Fail("类比报警登录", OverLimit(a, "个", kMaxAnalogAlarmWords));
    return refused.Take();
  }
  const size_t count = size_t(n), words = size_t(a);
  // Both within the areas' rows now: one entry per alarm, four per word.
  const std::span<const project::DigitalAlarmEntry> alarms = project.BitAlarms();
  const std::span<const project::AnalogAlarmEntry> limits = project.AnalogLimits();
  // The analog block follows the bit alarms, or byte 0 when there are none: its head of
  // 10 bytes, then 60 bytes per limit. The file keeps its length unless the block needs
  // more.
  const size_t analogAt = n > 0 ? 10 + 55 * count : 1;
  // Four limits per word. With one bit alarm and 32 words the block starts at 65 and ends at 65 +
  // 10 + 7680 = 7755.
  const size_t analogEnd = analogAt + 10 + 60 * 4 * words;
  // The usual length for one alarm and 32 words is 2176 + 55 + 2048 = 4279, less than the 7755 the
  // block needs, so the larger of the two is taken.
  Block b(kAlarmFileName, std::max(size_t(68 * a + 55 * n + 2048), analogEnd), &addresses);
  if (n > 0) {
    b.Byte(0, 1, "数位报警登录");
    b.Be16(1, n);
    b.Address(3, table.readAddress, true, "数位报警登录-读取地址");
    b.Byte(9, table.scanSeconds, "数位报警登录-扫描时间");
    for (size_t i = 0; i < count; ++i) {
      const project::DigitalAlarmEntry& e = alarms[i];
      b.Byte(10 + 51 * i, e.alarmCheckBox == 1 ? 1 : 0, "数位报警登录-使用");
      // A row is one switch byte and 50 bytes of text, so a full text runs up to the next row's
      // switch.
      b.Text(11 + 51 * i, e.alarmText, 50);
      // The screen numbers follow all the rows as two separate arrays. With three alarms the jump
      // screens start at 163 and the return screens at 169, and the analog block follows at 175.
      b.Be16(10 + 51 * count + 2 * i, e.jumpScreen);
      b.Be16(10 + 53 * count + 2 * i, e.returnScreen);
    }
  }
  if (words == 0) return b.Take();  // the analog flag stays 0
  b.Byte(analogAt, 1, "类比报警登录");
  b.Byte(analogAt + 2, a, "类比报警登录-字数");
  b.Address(analogAt + 3, zones.readAddress, true, "类比报警登录-读取地址");
  b.Byte(analogAt + 9, zones.scanSeconds, "类比报警登录-扫描时间");
  for (size_t k = 0; k < 4 * words; ++k) {
    const project::AnalogAlarmEntry& l = limits[k];
    const size_t at = analogAt + 10 + 60 * k;
    const PanelLimit p = AnalogLimit(l);
    // Four rows share a word, and errors count words from 1: rows 4 to 7 are reported as word 2.
    const std::string entry = "类比报警登录-第" + std::to_string(k / 4 + 1) + "字";
    b.Byte(at, l.limitCheckBox == 1 ? 1 : 0, entry + "-使用");
    b.Be32(at + 1, p.value);
    b.Byte(at + 5, p.sign, entry + "-符号");
    b.Be24(at + 6, p.power);
    b.Byte(at + 9, limits[k - k % 4].groupDataType, entry + "-数据类型");  // kept at the word's first row
    b.Text(at + 10, l.limitText, 50);
  }
  return b.Take();
}

ParameterFile BuildRecipeFile(const ProjectView& project, AddressEncoder& addresses) {
  const project::RecipeTable& r = project.Tables().recipes;
  // Worked out before the counts are checked, so neither result may be used until the chain below
  // has passed them.
  const int64_t groupWords = RecipeGroupWords(r), tableWords = groupWords * r.recipeCount;
  Block refused(kRecipeFileName, 0);
  if (r.itemCount < 0 || r.recipeCount < 0 || r.dataType < 0 || r.dataType > 4)
    refused.Fail("配方", "配方长度、配方总数或数据类型无效");
  else if (r.recipeCount > kMaxRecipes)
    refused.Fail("配方", OverLimit(r.recipeCount, "组", kMaxRecipes));
  else if (groupWords > project::kMaxRecipeGroupWords)
    refused.Fail("配方", "每组" + OverLimit(groupWords, "个字", project::kMaxRecipeGroupWords));
  else if (tableWords > kMaxRecipeWords)
    refused.Fail("配方", "全部配方" + OverLimit(tableWords, "个字", kMaxRecipeWords));
  // Returning here keeps negative or oversized counts out of the block size and the loops below.
  if (refused.Failed()) return refused.Take();

  const size_t recipes = size_t(r.recipeCount);
  const size_t words = size_t(tableWords);
  // Four recipes of ten two-word values take 296 + 80 + 160 = 536 bytes.
  Block b(kRecipeFileName, 296 + 20 * recipes + 2 * words, &addresses);
  b.Byte(0, 1, "配方");
  b.Text(1, r.recipeName, 20);
  b.Be16(21, r.itemCount);
  b.Byte(23, r.recipeCount, "配方-配方总数");
  b.Byte(24, r.dataType, "配方-数据类型");
  b.Byte(25, r.writeToPlc, "配方-写出到PLC");
  b.Byte(26, r.readFromPlc, "配方-从PLC读取");
  b.Byte(27, r.readSameAsWrite, "配方-读取地址同写出地址");
  // Link, number, station, letter.
  const auto put = [&b](size_t at, const PackedAddress& p) {
    // The packed order is link, station, letter, number, but this file wants the number second: 00
    // 64 57 00 00 32 is stored as 00 00 00 32 64 57.
    b.At(at)[0] = p[0];
    std::copy(p.begin() + 3, p.end(), b.At(at + 1));
    b.At(at + 4)[0] = p[1];
    b.At(at + 5)[0] = p[2];
  };
  put(28, b.Packed(r.writeAddress, r.writeToPlc == 1, "配方-配方写出地址"));
  // The read address matters only when reading is on and does not share the write address.
  // Otherwise a conversion failure is ignored.
  put(34, b.Packed(r.readAddress, r.readFromPlc == 1 && r.readSameAsWrite != 1, "配方-配方读取地址"));
  // Bounded by both the recipe count and the stored names: surplus names are left out and missing
  // ones stay 0.
  for (size_t j = 0; j < recipes && j < r.recipeNames.size(); ++j) b.Text(40 + 20 * j, r.recipeNames[j], 20);
  // The values follow the last name directly, at byte 120 for four recipes.
  const size_t data = 40 + 20 * recipes;
  for (size_t w = 0; w < words && w < r.recipeValues.size(); ++w) b.Be16(data + 2 * w, r.recipeValues[w]);
  return b.Take();
}

ParameterFile BuildHistoryFile(const ProjectView& project, AddressEncoder& addresses) {
  const project::HistoryCollector& h = project.Tables().collector;
  // Without a collector the stored settings are still written, but addresses are not required to
  // convert and byte 30 stays 0.
  const bool exists = project.CollectorExists();
  // The file has room for 32 items; a damaged project's longer sample would reach the
  // panel cut to a byte.
  if (exists && (h.sampleLength < 0 || h.sampleLength > int64_t(kHistoryItems))) {
    Block refused(kHistoryFileName, 0);
    refused.Fail("历史数据收集器", OverLimit(h.sampleLength, "个", kHistoryItems));
    return refused.Take();
  }
  Block b(kHistoryFileName, kHistoryFileSize, &addresses);
  b.Byte(0, h.sampleLength, "历史数据收集器-取样长度");
  b.Be32(1, h.sampleTotal);
  b.Byte(5, h.samplingMode, "历史数据收集器-取样方式");
  b.Be16(6, h.intervalSeconds);
  b.Be16(8, h.hourMinutes);
  b.Byte(10, h.stopWhenFull, "历史数据收集器-取满停止");
  b.Byte(11, h.notifyWhenFull, "历史数据收集器-取满通知");
  b.Address(12, h.readAddress, exists, "历史数据收集器-读取地址");
  b.Address(18, h.triggerBit, exists && h.samplingMode == 1, "历史数据收集器-取样方式-触发-触发地址");
  b.Address(24, h.notifyBit, exists && h.notifyWhenFull == 1, "历史数据收集器-取满处理-通知-通知地址");
  b.Byte(30, exists ? 1 : 0, "历史数据收集器");
  b.Byte(31, h.fullLimitPercent, "历史数据收集器-取满百分比");
  // All 32 items are written whatever the sample length says. They end at 40 + 45 * 32 = 1480,
  // inside the 2048 bytes.
  for (size_t i = 0; i < kHistoryItems; ++i) {
    const project::HistoryChannel& item = h.channels[i];
    const size_t at = 40 + 45 * i;
    const std::string entry = "历史数据收集器-第" + std::to_string(i + 1) + "项";
    b.Text(at, item.channelName, 20);
    b.Byte(at + 20, item.channelDataType, entry + "-数据类型");
    b.Byte(at + 21, item.totalDigits, entry + "-总位数");
    b.Byte(at + 22, item.decimals, entry + "-小数位数");
    b.Byte(at + 23, item.scaling, entry + "-比例转换");
    // A negative gain is given twice, as two's complement here and as a sign byte at 31: -15 gives
    // FF FF FF F1 and 1. The offset follows the same pattern.
    b.Be32(at + 24, item.gain);
    b.Be24(at + 28, item.gainDecimals);
    b.Byte(at + 31, item.gain < 0 ? 1 : 0, entry + "-增益符号");
    b.Be32(at + 32, item.offset);
    b.Be24(at + 36, item.offsetDecimals);
    b.Byte(at + 39, item.offset < 0 ? 1 : 0, entry + "-偏移符号");
  }
  return b.Take();
}

ParameterFile BuildLinkParaFile(const ProjectView& project, int link) {
  // Any number other than 2 selects the first link.
  const project::LinkSettings& s = project.Tables().links[link == 2 ? 1 : 0];
  Block b(link == 2 ? kCom2ParaFileName : kCom1ParaFileName, kLinkParaFileSize);
  std::fill_n(b.At(0), 9, uint8_t(1));
  b.Byte(9, s.baudRate, "通信口-波特率");
  b.Byte(10, s.stopBits, "通信口-停止位");
  b.Byte(11, s.parity, "通信口-校验");
  b.Byte(12, s.dataBits, "通信口-数据位");
  // An interval outside 0 to 10 is replaced by 0 and does not fail the file: both 11 and -1 give
  // 0.
  b.Byte(13, s.addressInterval >= 0 && s.addressInterval <= 10 ? s.addressInterval : 0, "通信口-地址间隔");
  b.Byte(14, s.panelStation, "通信口-人机站号");
  b.Byte(15, s.plcStation, "通信口-PLC站号");
  b.Byte(16, s.commTimeMs, "通信口-通讯时间");
  b.Byte(17, s.retries, "通信口-重试次数");
  b.Byte(18, s.deviceMaker, "通信口-PLC类型");
  b.Byte(19, s.addressMode, "通信口-地址模式");
  b.Byte(20, 0x59, "通信口-标记");
  b.Byte(21, s.deviceModel, "通信口-PLC型号");
  // Both texts are exactly 16 characters and fill bytes 25 to 40. Bytes 22 to 24 stay 0.
  b.Text(25, link == 2 ? "StartCheckCOM200" : "StartCheckCOM100", 16);
  return b.Take();
}

std::string WriteParameterFiles(const ProjectView& project, TrendGroupTable& groups,
                                AddressConverters& converters, const CalendarTime& now) {
  // The first failure ends the run, and files already written stay in the folder.
  if (std::string failed = WriteSystemParaFile(project, converters, now); !failed.empty()) return failed;
  // The encoder is given a pointer into this array, so it is kept in a variable that lives through
  // all the builds.
  const LinkRecords links = project.Links();
  AddressEncoder addresses(links.data(), converters);
  struct Step {
    const char* name;
    const char* message;  // when the file cannot be written
    // Called only when its turn comes, so nothing is built after a failure. The lambdas refer to
    // the locals of this function and must not outlive it.
    std::function<ParameterFile()> build;
  };
  const Step steps[] = {
      {kSheetParaFileName, "创建页面参数文件错误!", [&] { return BuildSheetParaFile(project); }},
      {kTrendParaFileName, "创建趋势图文件错误!", [&] { return BuildTrendParaFile(project, groups, addresses); }},
      {kAlarmFileName, "创建报警文件错误!", [&] { return BuildAlarmFile(project, addresses); }},
      {kCom1ParaFileName, "创建COM1参数错误!", [&] { return BuildLinkParaFile(project, 1); }},
      {kCom2ParaFileName, "创建COM2参数错误!", [&] { return BuildLinkParaFile(project, 2); }},
      {kRecipeFileName, "创建配方文件失败!", [&] { return BuildRecipeFile(project, addresses); }},
      {kHistoryFileName, "创建历史数据文件错误!", [&] { return BuildHistoryFile(project, addresses); }},
  };
  for (const Step& step : steps) {
    // Compared as a string_view so that the text decides and not the pointer.
    if (step.name == std::string_view(kRecipeFileName) && !project.RecipesEnabled()) continue;
    const ParameterFile file = step.build();
    if (!file.error.empty()) return file.error;
    const std::string path = project.folders.CompileFolder() + "/" + step.name;
    // Cleared so that an old error from elsewhere is not reported as the cause. If it is still 0
    // after a failed write, the message ends with the path.
    errno = 0;
    if (!WriteFileAtomically(path, file.bytes.data(), file.bytes.size(), FileSync::kCached))
      return std::string(step.message) + " (" + path + (errno != 0 ? std::string("：") + WriteErrorText(errno) : "") + ")";
  }
  return {};
}

}  // namespace kv::compiler
