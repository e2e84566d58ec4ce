// The gauges' value range.
#include "pages/meters/gauge_range.h"

#include <cstdlib>
#include <iterator>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "pages/part_page.h"
#include "platform/dialog_service.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

namespace {

// Supplies default limit texts by numeric type and checks a page's minimum and maximum fields
// against each other. A type number is a position in the table. One pass of CheckGaugeRange stores
// just the end it takes first, so a caller that wants both texts kept runs it twice, once with
// each value of minimumFirst.
constexpr GaugeRange kGaugeRanges[] = {{"0", "65535"},       {"0", "1000000"}, {"-32768", "32767"},
                                       {"-1000000", "1000000"}, {"0", "9999"},  {"0", "999999"},
                                       {"-1000000000", "1000000000"}};

// A null text shows no box here and just moves the focus; the constant false lets a check refuse
// in one return statement.
bool RefuseGaugeField(ui::Dialog& page, int edit, const char* text, const char* caption) {
  if (text != nullptr) Dialogs().MessageBox(text, caption, mb::kOk | mb::kIconError);
  DialogEditField field(page, edit);
  field.Focus();
  field.Select(0, -1);
  return false;
}

}  // namespace

const GaugeRange* GaugeRangeOf(int type) {
  // Type 2 gives -32768 to 32767; -1 (no selection) and 7 or above give null.
  return type >= 0 && type < int(std::size(kGaugeRanges)) ? &kGaugeRanges[type] : nullptr;
}

bool CheckGaugeRange(PartPage& page, int type, const GaugeRangeFields& fields, bool minimumFirst) {
  const int firstEdit = minimumFirst ? fields.minEdit : fields.maxEdit;
  const int secondEdit = minimumFirst ? fields.maxEdit : fields.minEdit;
  const char* firstLabel = minimumFirst ? "最小值" : "最大值";
  const char* secondLabel = minimumFirst ? "最大值" : "最小值";
  const std::string first = gbk::FromUtf8(page.ItemText(firstEdit));
  const std::string second = gbk::FromUtf8(page.ItemText(secondEdit));
  if (first.empty())
    return RefuseGaugeField(page, firstEdit,
                            minimumFirst ? "请输入一正确数给下列项目：\n\n最小值" : "请输入一正确数给下列项目：\n\n最大值",
                            fields.caption);
  DialogEditField firstField(page, firstEdit), secondField(page, secondEdit);
  const std::string checked = CheckNumberEntry(type, first, firstLabel, &firstField);
  if (checked.empty()) return RefuseGaugeField(page, firstEdit, nullptr, fields.caption);
  if (CheckNumberEntry(type, second, secondLabel, &secondField).empty())
    return RefuseGaugeField(page, secondEdit, nullptr, fields.caption);
  const double low = std::atof((minimumFirst ? checked : second).c_str());
  const double high = std::atof((minimumFirst ? second : checked).c_str());
  // Equal ends pass: 5 and 5 is accepted, 6 and 5 is refused. The focus goes to the minimum
  // whichever end came first.
  if (low > high) return RefuseGaugeField(page, fields.minEdit, "最小值大于最大值!", fields.caption);
  page.SetTextMember(minimumFirst ? fields.minText : fields.maxText, first);
  return true;
}

}  // namespace kv::pages
