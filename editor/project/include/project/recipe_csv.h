// The recipe's CSV file, which the recipe sheet exports ("配方导出") and imports ("配方导入")
// for a spreadsheet program. Ten key-value lines of the settings, each ending in LF:
//
//   配方名称:<name>  描述:<description>  配方长度:<L>  配方总数:<C>  数据类别:<type text>
//   是否写配方到PLC:<是|否>  写出地址:<address>  是否从PLC读取配方:<是|否>
//   读取地址与写入地址是否相同:<是|否>  读取地址:<address>
//
// then the C recipe names, each followed by ",", ending in LF, then L rows of C values,
// each followed by ",", ending in CR LF. Texts are GBK bytes. An address is its register
// kind, a space and its number ("D 100"), after "2/" on link 2.
//
// A text a spreadsheet would run as a formula (one starting with "=", "+", "-", "@", a tab
// or a CR that is no plain number) is written after a "'", which keeps it text there; the
// reader takes the "'" off again.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::project {

struct RecipeCsv {
  std::string name, description;  // GBK
  int length = 0, count = 0;      // L and C
  int32_t dataType = 0;           // 0 to 4
  bool writeToPlc = false, readFromPlc = false, sameAddress = false;
  // Export: "D 100" as the file holds it; import: "D100" as the address field takes it.
  std::string writeAddress, readAddress;
  std::vector<std::string> names;               // C names
  std::vector<std::vector<std::string>> cells;  // L rows of C values
};

// Why a file was refused. A header line without its key, a file that ends before its rows,
// a row of another shape, text that is no GBK: kBroken ("文件已损坏，无法读取！"); a header
// value or a value that is not what its key or the data type allows: kBadValue
// ("文件已损坏,无法读取！").
enum class RecipeCsvRead { kOk, kBroken, kBadValue };
const char* RecipeCsvReadText(RecipeCsvRead result);

// The largest file the import reads: every cell of the largest recipe at its longest.
inline constexpr size_t kRecipeCsvLimit = size_t(32) << 20;

// The file's bytes.
std::string WriteRecipeCsv(const RecipeCsv& csv);
// The file read whole into `out`; `out` is untouched unless the result is kOk.
RecipeCsvRead ReadRecipeCsv(std::string_view bytes, RecipeCsv* out);

// An address as the file writes it: link 0 or 1 "D 100", link 2 "2/D 100", any other link
// or an empty slot "".
std::string RecipeCsvAddress(int32_t link, std::string_view kind, std::string_view number);
// A text as it goes into a cell: after a "'" when a spreadsheet would run it.
std::string GuardCsvCell(std::string_view text);

}  // namespace kv::project
