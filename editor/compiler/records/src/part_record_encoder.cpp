// The part record encoder: the kinds with an encoding, and the run of one encoding.
#include "records/part_record_encoder.h"

#include <cstdio>

#include "common/gbk.h"
#include "common/part_kind_codes.h"
#include "records/plc_address.h"
#include "record_builder.h"

namespace kv::compiler {
namespace {

// Turns one part's property lines into its record by looking up the part's kind in a table of
// encode functions. EncodePart gives a RecordBuilder the lines, an address encoder and an error
// label, runs the function of the matching row, then takes either the builder's kept error or its
// finished record. The same table tells whether a kind can be encoded and supplies the word and
// mark of dump file names. Place has to come before the encode function, because the graph
// encoders copy screen and slot into their sampling group.
struct KindEncoding {
  int32_t kind;
  const char* word;        // names the kind in dump files and errors
  char screenMark;         // before the screen number in the dump name; 0: no dump
  void (*encode)(RecordBuilder&);
};

// The search takes the first match, so a second row for a kind would never be reached. The tank
// runs the bar graph's function and differs from it only in the word shown in errors.
constexpr KindEncoding kEncodings[] = {
    {part_kind_bit_button, "位按钮", 'P', EncodeBitButton},
    {part_kind_word_button, "字按钮", 'P', EncodeWordButton},
    {part_kind_screen_button, "画面按钮", 'P', EncodeScreenButton},
    {part_kind_function_button, "功能按钮", 'F', EncodeFunctionButton},
    {part_kind_multi_state_button, "多状态按钮", 'P', EncodeMultiStateButton},
    {part_kind_message_display, "消息显示", 'P', EncodeMessageDisplay},
    {part_kind_numeric_entry, "数字输入", 'P', EncodeNumericInput},
    {part_kind_ascii_entry, "ASC输入", 'P', EncodeAsciiInput},
    {part_kind_bit_lamp, "位指示灯", 'P', EncodeBitLamp},
    {part_kind_multi_state_lamp, "多状态指示灯", 'P', EncodeMultiStateLamp},
    {part_kind_numeric_display, "数值显示", 'P', EncodeNumericDisplay},
    {part_kind_ascii_display, "ASC显示", 'P', EncodeAsciiDisplay},
    {part_kind_meter, "仪表", 'P', EncodeMeter},
    {part_kind_time_display, "时间显示", 0, EncodeTimeDisplay},
    {part_kind_date_display, "日期显示", 0, EncodeDateDisplay},
    {part_kind_weekday_display, "星期显示", 0, EncodeWeekdayDisplay},
    {part_kind_dynamic_circle, "动态圆", 0, EncodeDynamicCircle},
    {part_kind_dynamic_rectangle, "动态矩形", 0, EncodeDynamicRectangle},
    {part_kind_gif_display, "GIF显示器", 0, EncodeGifDisplay},
    {part_kind_picture_display, "图片显示器", 0, EncodePictureDisplay},
    {part_kind_graphic_move, "图形移动", 0, EncodeGraphicMove},
    {part_kind_bar_graph, "柱状图", 0, EncodeBarGraph},
    {part_kind_tank, "储槽", 0, EncodeBarGraph},
    {part_kind_xy_graph, "XY-曲线图", 0, EncodeXyGraph},
    {part_kind_trend_graph, "趋势图", 0, EncodeTrendGraph},
    {part_kind_alarm_control, "报警显示器", 0, EncodeAlarmControl},
    {part_kind_alarm_bar, "动态报警条", 0, EncodeAlarmBar},
    {part_kind_history_alarms, "历史报警显示器", 0, EncodeHistoryAlarms},
    {part_kind_history_data, "历史数据显示器", 0, EncodeHistoryData},
    {part_kind_multi_function_key, "多功能键", 0, EncodeMultiFunctionKey},
    {part_kind_flow_block, "流动块", 'L', EncodeFlowBlock},
    {part_kind_history_trend, "历史趋势图", 0, EncodeHistoryTrend},
    {part_kind_timer, "定时器", 0, EncodeTimer},
    {part_kind_slider, "滑块模拟量开关", 0, EncodeSlider},
};

// The pointer leads into the static table and needs no release; null means that no row has this
// kind.
const KindEncoding* FindEncoding(int32_t kind) {
  for (const KindEncoding& e : kEncodings)
    if (e.kind == kind) return &e;
  return nullptr;
}

}  // namespace

bool HasPartEncoding(int32_t kind) { return FindEncoding(kind) != nullptr; }

// Kind 1 on screen 3 with count 12 gives "位按钮_P0003_I0001_0012.bin". The name is empty for a kind
// without a row or without a mark.
std::string RecordDumpName(int32_t kind, int32_t screen, int32_t count) {
  const KindEncoding* e = FindEncoding(kind);
  if (!e || e->screenMark == 0) return {};
  // Three numbers of 11 characters make a tail of 42, so 64 bytes hold it for all int32_t values.
  char tail[64];
  std::snprintf(tail, sizeof tail, "_%c%04d_I%04d_%04d.bin", e->screenMark, screen, kind, count);
  return e->word + std::string(tail);
}

EncodedPart EncodePart(int32_t kind, std::span<const std::string> lines, const LinkSettings* links,
                       int32_t screen, int32_t slot, AddressConverters& converters, RecordDump* dump,
                       const RecordContext& context) {
  // Taken before the encoding and the write, so the file name carries the count as it stood before
  // this record.
  const int32_t count = dump ? dump->Count() : 0;
  EncodedPart part;
  const KindEncoding* e = FindEncoding(kind);
  // A kind without a row sets no error text here; HasPartEncoding tells the two cases apart.
  if (!e) return part;
  const std::string name = lines.empty() ? std::string() : gbk::ToUtf8(lines[0]);
  AddressEncoder addresses(links, converters);
  RecordBuilder builder(lines, addresses,
                        "画面" + std::to_string(screen) + " 部件" + std::to_string(slot) + " \"" + name +
                            "\"(" + e->word + ")",
                        context);
  builder.Place(screen, slot);
  e->encode(builder);
  // Fields after a failure were still written, so the bytes are a mixture; leaving here keeps them
  // out of the result and out of the dump.
  if (!builder.Error().empty()) {
    part.error = builder.Error();
    return part;
  }
  part.record = builder.Record();
  // A dump that cannot be written changes nothing of the compile.
  if (dump && e->screenMark != 0) dump->Write(RecordDumpName(kind, screen, count), part.record);
  return part;
}

}  // namespace kv::compiler
