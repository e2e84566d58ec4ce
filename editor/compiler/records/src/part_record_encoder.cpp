// The part record encoder: the kinds with an encoding, and the run of one encoding.
#include "records/part_record_encoder.h"

#include <cstdio>

#include "common/gbk.h"
#include "records/plc_address.h"
#include "record_builder.h"

namespace kv::compiler {
namespace {

struct KindEncoding {
  int32_t kind;
  const char* word;        // names the kind in dump files and errors
  char screenMark;         // before the screen number in the dump name; 0: no dump
  void (*encode)(RecordBuilder&);
};

constexpr KindEncoding kEncodings[] = {
    {1, "位按钮", 'P', EncodeBitButton},
    {2, "字按钮", 'P', EncodeWordButton},
    {3, "画面按钮", 'P', EncodeScreenButton},
    {4, "功能按钮", 'F', EncodeFunctionButton},
    {6, "多状态按钮", 'P', EncodeMultiStateButton},
    {7, "消息显示", 'P', EncodeMessageDisplay},
    {12, "数字输入", 'P', EncodeNumericInput},
    {13, "ASC输入", 'P', EncodeAsciiInput},
    {14, "位指示灯", 'P', EncodeBitLamp},
    {15, "多状态指示灯", 'P', EncodeMultiStateLamp},
    {16, "数值显示", 'P', EncodeNumericDisplay},
    {17, "ASC显示", 'P', EncodeAsciiDisplay},
    {19, "仪表", 'P', EncodeMeter},
    {20, "时间显示", 0, EncodeTimeDisplay},
    {21, "日期显示", 0, EncodeDateDisplay},
    {22, "星期显示", 0, EncodeWeekdayDisplay},
    {23, "动态圆", 0, EncodeDynamicCircle},
    {24, "动态矩形", 0, EncodeDynamicRectangle},
    {25, "GIF显示器", 0, EncodeGifDisplay},
    {26, "图片显示器", 0, EncodePictureDisplay},
    {27, "图形移动", 0, EncodeGraphicMove},
    {28, "柱状图", 0, EncodeBarGraph},
    {29, "储槽", 0, EncodeBarGraph},
    {30, "XY-曲线图", 0, EncodeXyGraph},
    {31, "趋势图", 0, EncodeTrendGraph},
    {32, "报警显示器", 0, EncodeAlarmControl},
    {33, "动态报警条", 0, EncodeAlarmBar},
    {34, "历史报警显示器", 0, EncodeHistoryAlarms},
    {77, "历史数据显示器", 0, EncodeHistoryData},
    {78, "多功能键", 0, EncodeMultiFunctionKey},
    {79, "流动块", 'L', EncodeFlowBlock},
    {80, "历史趋势图", 0, EncodeHistoryTrend},
    {81, "定时器", 0, EncodeTimer},
    {82, "滑块模拟量开关", 0, EncodeSlider},
};

const KindEncoding* FindEncoding(int32_t kind) {
  for (const KindEncoding& e : kEncodings)
    if (e.kind == kind) return &e;
  return nullptr;
}

}  // namespace

bool HasPartEncoding(int32_t kind) { return FindEncoding(kind) != nullptr; }

std::string RecordDumpName(int32_t kind, int32_t screen, int32_t count) {
  const KindEncoding* e = FindEncoding(kind);
  if (!e || e->screenMark == 0) return {};
  char tail[64];
  std::snprintf(tail, sizeof tail, "_%c%04d_I%04d_%04d.bin", e->screenMark, screen, kind, count);
  return e->word + std::string(tail);
}

EncodedPart EncodePart(int32_t kind, std::span<const std::string> lines, const LinkSettings* links,
                       int32_t screen, int32_t slot, AddressConverters& converters, RecordDump* dump,
                       const RecordContext& context) {
  const int32_t count = dump ? dump->Count() : 0;
  EncodedPart part;
  const KindEncoding* e = FindEncoding(kind);
  if (!e) return part;
  const std::string name = lines.empty() ? std::string() : gbk::ToUtf8(lines[0]);
  AddressEncoder addresses(links, converters);
  RecordBuilder builder(lines, addresses,
                        "画面" + std::to_string(screen) + " 部件" + std::to_string(slot) + " \"" + name +
                            "\"(" + e->word + ")",
                        context);
  builder.Place(screen, slot);
  e->encode(builder);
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
