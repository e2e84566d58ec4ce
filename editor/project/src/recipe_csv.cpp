// The recipe's CSV file.
#include "project/recipe_csv.h"

#include <array>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "project/recipe_values.h"

namespace kv::project {

namespace {

// The position in this list is the line number in the file and the index into `values` when
// writing and `header` when reading. Moving or adding a key means changing all three together. The
// keys are UTF-8 here and are turned into GBK before use.
constexpr std::array<const char*, 10> kCsvKeys = {
    "配方名称:", "描述:", "配方长度:", "配方总数:", "数据类别:", "是否写配方到PLC:", "写出地址:",
    "是否从PLC读取配方:", "读取地址与写入地址是否相同:", "读取地址:"};
// The index is the recipe's dataType, 0 to 4, so the order must not change.
constexpr std::array<const char*, 5> kCsvTypes = {"16位正整数", "32位正整数", "16位整数", "32位整数", "浮点数"};
constexpr size_t kHeaderBytes = 95, kCellBytes = 27;
constexpr int kCsvMaxLength = 4096, kCsvMaxCount = 200;

std::string Gbk(const char* utf8) { return gbk::FromUtf8(utf8); }

// [+-]digits[.digits]: what a spreadsheet reads as a number, never as a formula.
bool IsPlainNumber(std::string_view text) {
  // One leading sign is skipped; without one the digits start at 0.
  size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // At least one digit must come before the point, so "-" and ".5" are no plain numbers.
  if (i == digits) return false;
  if (i < text.size() && text[i] == '.') {
    const size_t fraction = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == fraction) return false;
  }
  return i == text.size();
}

// Tells the texts that need a guard from signed numbers: "-5" passes as it is, while "-5+A1" and
// "=1" count as formulas.
bool RunsAsFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos && !IsPlainNumber(text);
}

// Every comma-separated piece from piece `first` on, guarded.
std::string GuardPieces(std::string_view text, size_t first) {
  std::string out;
  // A comma inside the text starts a new cell in the file, so each piece is tested by itself. With
  // `first` 0, "a,=1" becomes "a,'=1"; with `first` 1, piece 0 is never guarded.
  size_t piece = 0, start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (piece >= first && RunsAsFormula(part)) out += '\'';
    out += part;
    if (comma == std::string_view::npos) return out;
    out += ',';
    start = comma + 1;
    ++piece;
  }
}

// A cell as it was before its guard.
std::string Unguard(std::string_view cell) {
  // The apostrophe goes only when the rest would have been given a guard. "'=1" becomes "=1", but
  // "'abc" keeps the apostrophe the user typed.
  if (cell.size() >= 2 && cell[0] == '\'' && RunsAsFormula(cell.substr(1))) cell.remove_prefix(1);
  return std::string(cell);
}

// The file line by line: each line without its LF and one CR before it.
class CsvLines {
 public:
  // Keeps a view, not a copy, so the bytes must outlive this object and every line or cell cut
  // from them.
  explicit CsvLines(std::string_view bytes) : rest_(bytes) {}
  bool Next(std::string_view* line) {
    // A last line without LF is still delivered, while an LF at the very end adds no further empty
    // line.
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    *line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    return true;
  }

 private:
  std::string_view rest_;
};

// A line's cells; a comma that ends the line starts no cell.
std::vector<std::string_view> SplitCells(std::string_view line) {
  std::vector<std::string_view> cells;
  // An empty line has no cells at all, not one empty cell.
  if (line.empty()) return cells;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, comma - start));
    start = comma + 1;
    // The writer ends each cell with a comma, so "a,b," is two cells. Only the last comma is
    // dropped this way: "a,," gives "a" and one empty cell.
    if (start == line.size()) return cells;
  }
}

bool AllEmpty(const std::vector<std::string_view>& cells, size_t from) {
  for (size_t i = from; i < cells.size(); ++i)
    if (!cells[i].empty()) return false;
  return true;
}

// 1 to `maximum`, digits only; 0 when it is none.
int CountValue(std::string_view text, int maximum) {
  // At most five digits keeps the sum at 99999 or less, so it cannot overflow an int.
  if (text.empty() || text.size() > 5) return 0;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  // A typed "0" also gives 0, so the caller refuses it along with unreadable text.
  return v <= maximum ? v : 0;
}

// "是" 1, "否" 0, anything else -1.
int YesNo(std::string_view text) { return text == Gbk("是") ? 1 : text == Gbk("否") ? 0 : -1; }

// "D 100" as the field takes it, "D100"; false for a text without the space and a
// character after it.
bool FieldAddress(std::string_view value, std::string* out) {
  // An empty address is allowed and stays empty.
  if (value.empty()) {
    out->clear();
    return true;
  }
  const size_t space = value.find(' ');
  if (space == std::string_view::npos) return false;
  // Skips a whole run of blanks, so "D  100" becomes "D100" too.
  const size_t rest = value.find_first_not_of(' ', space);
  if (rest == std::string_view::npos) return false;
  *out = std::string(value.substr(0, space)) + std::string(value.substr(rest));
  return true;
}

// Accepts a value only if bounding would leave it unchanged, so an out-of-range value is refused
// and not silently corrected. For type 0, "70000" would be bounded to "65535" and fails; an empty
// cell would become "0" and fails as well.
bool ValueOfType(int32_t type, std::string_view text) {
  const bool number = type == 4 ? IsRealNumberText(text) : IsIntegerText(text);
  return number && BoundRecipeText(type, text) == text;
}

}  // namespace

const char* RecipeCsvReadText(RecipeCsvRead result) {
  switch (result) {
    case RecipeCsvRead::kOk: return "";
    case RecipeCsvRead::kBroken: return "文件已损坏，无法读取！";
    case RecipeCsvRead::kBadValue: return "文件已损坏,无法读取！";
  }
  return "";
}

// Puts one blank between kind and number, the blank at which FieldAddress later splits: "D" and
// "100" on link 2 give "2/D 100". A link outside 0 to 2, or two empty parts, gives an empty text.
std::string RecipeCsvAddress(int32_t link, std::string_view kind, std::string_view number) {
  if (link < 0 || link > 2 || (kind.empty() && number.empty())) return "";
  return (link == 2 ? "2/" : "") + std::string(kind) + " " + std::string(number);
}

std::string GuardCsvCell(std::string_view text) { return GuardPieces(text, 0); }

std::string WriteRecipeCsv(const RecipeCsv& csv) {
  const std::string yes = Gbk("是"), no = Gbk("否");
  // A type outside the list is written as type 0, which keeps the index into kCsvTypes in range.
  const int32_t type = csv.dataType >= 0 && csv.dataType <= 4 ? csv.dataType : 0;
  const std::string values[] = {csv.name,
                                csv.description,
                                std::to_string(csv.length),
                                std::to_string(csv.count),
                                Gbk(kCsvTypes[size_t(type)]),
                                csv.writeToPlc ? yes : no,
                                csv.writeAddress,
                                csv.readFromPlc ? yes : no,
                                csv.sameAddress ? yes : no,
                                csv.readAddress};
  std::string out;
  for (size_t i = 0; i < kCsvKeys.size(); ++i) {
    // The line's first cell starts with its key; a comma in the value starts another.
    out += GuardPieces(Gbk(kCsvKeys[i]) + values[i], 1);
    // Header and name lines end in LF and value rows in CRLF; CsvLines takes both.
    out += '\n';
  }
  // Each name gets a comma after it, the last one included, and SplitCells does not count that
  // final comma as a cell.
  for (const std::string& name : csv.names) out += GuardCsvCell(name) + ",";
  out += '\n';
  for (const std::vector<std::string>& row : csv.cells) {
    for (const std::string& cell : row) out += GuardCsvCell(cell) + ",";
    out += "\r\n";
  }
  return out;
}

// file -> header{10} names row{1} value row{L} (empty lines)
// header -> key value [, ...]    row -> cell {, cell} [,]
RecipeCsvRead ReadRecipeCsv(std::string_view bytes, RecipeCsv* out) {
  // The size is tested first, so oversized input is never decoded. The whole file must be valid
  // GBK before any line is looked at.
  if (bytes.size() > kRecipeCsvLimit || !gbk::ToUtf16Checked(bytes)) return RecipeCsvRead::kBroken;
  CsvLines lines(bytes);
  std::string_view line;
  std::array<std::string, kCsvKeys.size()> header;
  for (size_t i = 0; i < kCsvKeys.size(); ++i) {
    const std::string key = Gbk(kCsvKeys[i]);
    // The ten keys must come in exactly this order, each at the start of its line.
    if (!lines.Next(&line) || line.substr(0, key.size()) != key) return RecipeCsvRead::kBroken;
    // The value ends at the first comma, so the padding a spreadsheet adds is dropped, and so is
    // the rest of a name that holds a comma. Without a comma, npos minus the key's size is still
    // larger than the line, and substr stops at its end.
    const std::string_view value = line.substr(key.size(), line.find(',', key.size()) - key.size());
    header[i] = std::string(gbk::CutToBytes(value, kHeaderBytes));
  }
  // The result is collected here and moved to `out` only at the very end, so a failed read leaves
  // the caller's recipe unchanged.
  RecipeCsv csv;
  csv.name = Unguard(header[0]);
  csv.description = Unguard(header[1]);
  csv.length = CountValue(header[2], kCsvMaxLength);
  csv.count = CountValue(header[3], kCsvMaxCount);
  csv.dataType = -1;
  for (size_t t = 0; t < kCsvTypes.size(); ++t)
    if (header[4] == Gbk(kCsvTypes[t])) csv.dataType = int32_t(t);
  const int write = YesNo(header[5]), read = YesNo(header[7]), same = YesNo(header[8]);
  // These tests come before the names and rows are read, because length, count and dataType decide
  // how many lines and cells follow and how each value is checked.
  if (csv.length == 0 || csv.count == 0 || csv.dataType < 0 || write < 0 || read < 0 || same < 0 ||
      !FieldAddress(header[6], &csv.writeAddress) || !FieldAddress(header[9], &csv.readAddress))
    return RecipeCsvRead::kBadValue;
  csv.writeToPlc = write == 1, csv.readFromPlc = read == 1, csv.sameAddress = same == 1;
  const size_t count = size_t(csv.count);
  // The names: a name that held a comma shifts the ones after it.
  if (!lines.Next(&line)) return RecipeCsvRead::kBroken;
  const std::vector<std::string_view> names = SplitCells(line);
  // Surplus names are ignored, since a comma within a name makes extra cells.
  if (names.size() < count) return RecipeCsvRead::kBroken;
  for (size_t k = 0; k < count; ++k) csv.names.push_back(Unguard(gbk::CutToBytes(names[k], kCellBytes)));
  csv.cells.reserve(size_t(csv.length));
  for (int i = 0; i < csv.length; ++i) {
    if (!lines.Next(&line)) return RecipeCsvRead::kBroken;
    const std::vector<std::string_view> cells = SplitCells(line);
    // A value never holds a comma, so here, unlike in the name line, a filled cell past the count
    // means the file is broken.
    if (cells.size() < count || !AllEmpty(cells, count)) return RecipeCsvRead::kBroken;
    std::vector<std::string> row;
    row.reserve(count);
    for (size_t k = 0; k < count; ++k) {
      std::string cell = Unguard(gbk::CutToBytes(cells[k], kCellBytes));
      // The guard is removed before the test, as the apostrophe would keep the cell from being
      // read as a number. One bad value refuses the whole file.
      if (!ValueOfType(csv.dataType, cell)) return RecipeCsvRead::kBadValue;
      row.push_back(std::move(cell));
    }
    csv.cells.push_back(std::move(row));
  }
  // Past the rows only empty lines (a spreadsheet pads them with commas).
  while (lines.Next(&line))
    if (!AllEmpty(SplitCells(line), 0)) return RecipeCsvRead::kBroken;
  *out = std::move(csv);
  return RecipeCsvRead::kOk;
}

}  // namespace kv::project
