// The standard table of part kinds.
#include "compiler/part_kinds.h"

#include "compiler/part_pictures.h"
#include "compiler/part_properties.h"
#include "records/part_record_encoder.h"

namespace kv::compiler {

namespace {

std::string EncodeWithRecords(const PartJob& job, PartRecord& record) {
  const HistoryCollector& collector = job.project->historyCollector;
  RecordContext context;
  context.trendGroups = job.trendGroups;
  context.historyItems = collector.exists ? collector.sampleLength : 0;
  context.compiledMacros = int32_t(job.project->compiledMacros.size());
  const EncodedPart encoded =
      EncodePart(job.kind == 29 ? 28 : job.kind, *job.lines, job.project->linkSettings.data(), job.screen, job.slot,
                 *job.converters, job.dump, context);
  record = encoded.record;
  return encoded.error;
}

PictureStatus EmptyPicture(PartJob& job) {
  job.pictures->AddEmptyPartPicture();
  return PictureStatus::Ok;
}

}  // namespace

PartKindTable PartKindTable::Standard() {
  PartKindTable table;
  for (int32_t kind = 1; kind <= 82; ++kind) {
    if (!IsCompiledKind(kind)) continue;
    PartKindEntry entry;
    entry.encode = EncodeWithRecords;
    entry.render = kind == 23 || kind == 24 || kind == 81 ? PartRenderer(EmptyPicture) : StateRendererOf(kind);
    table.Set(kind, std::move(entry));
  }
  AddScreenPasses(table);
  return table;
}

const PartKindEntry* PartKindTable::Find(int32_t kind) const {
  auto it = entries_.find(kind);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace kv::compiler
