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
  char screenMark;         // 'P' before the screen number in the dump name, 'F' for kind 4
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
  if (!e) return {};
  char tail[64];
  std::snprintf(tail, sizeof tail, "_%c%04d_I%04d_%04d.bin", e->screenMark, screen, kind, count);
  return e->word + std::string(tail);
}

EncodedPart EncodePart(int32_t kind, std::span<const std::string> lines, const LinkSettings* links,
                       int32_t screen, int32_t slot, AddressConverters& converters, RecordDump* dump) {
  const int32_t count = dump ? dump->Count() : 0;
  EncodedPart part;
  const KindEncoding* e = FindEncoding(kind);
  if (!e) return part;
  const std::string name = lines.empty() ? std::string() : gbk::ToUtf8(lines[0]);
  AddressEncoder addresses(links, converters);
  RecordBuilder builder(lines, addresses,
                        "画面" + std::to_string(screen) + " 部件" + std::to_string(slot) + " \"" + name +
                            "\"(" + e->word + ")");
  e->encode(builder);
  if (!builder.Error().empty()) {
    part.error = builder.Error();
    return part;
  }
  part.record = builder.Record();
  // A dump that cannot be written changes nothing of the compile.
  if (dump) dump->Write(RecordDumpName(kind, screen, count), part.record);
  return part;
}

}  // namespace kv::compiler
