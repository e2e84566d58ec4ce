// The standard table of part kinds.
#include "compiler/part_kinds.h"

#include "common/part_kind_codes.h"
#include "compiler/part_pictures.h"
#include "compiler/part_properties.h"
#include "records/part_record_encoder.h"

namespace kv::compiler {

namespace {

std::string EncodeWithRecords(const PartJob& job, PartRecord& record) {
  RecordContext context;
  context.trendGroups = job.trendGroups;
  // Without a collector the sample length is not read and the history item count is 0.
  context.historyItems = job.project->CollectorExists() ? job.project->Tables().collector.sampleLength : 0;
  context.compiledMacros = int32_t(job.project->CompiledMacros().size());
  // A tank is compiled as a bar graph.
  const int32_t kind = job.kind == part_kind_tank ? part_kind_bar_graph : job.kind;
  const EncodedPart encoded = EncodePart(kind, *job.lines, job.links, job.screen, job.slot,
                                         *job.converters, job.dump, context);
  // The record is handed over even when an error text is returned, so callers must look at the
  // text.
  record = encoded.record;
  return encoded.error;
}

PictureStatus EmptyPicture(PartJob& job) {
  job.pictures->AddEmptyPartPicture();
  return PictureStatus::Ok;
}

}  // namespace

// Registers the kinds in the code range that IsCompiledKind accepts. They share one encoder and
// differ only in their renderer; the passes that paint whole state groups are added last.
PartKindTable PartKindTable::Standard() {
  PartKindTable table;
  for (int32_t kind = part_kind_bit_button; kind <= part_kind_slider; ++kind) {
    if (!IsCompiledKind(kind)) continue;
    PartKindEntry entry;
    entry.encode = EncodeWithRecords;
    const bool noPicture =
        kind == part_kind_dynamic_circle || kind == part_kind_dynamic_rectangle || kind == part_kind_timer;
    // StateRendererOf returns an empty renderer for a kind it has no case for, and the entry is
    // stored all the same.
    entry.render = noPicture ? PartRenderer(EmptyPicture) : StateRendererOf(kind);
    table.Set(kind, std::move(entry));
  }
  AddScreenPasses(table);
  return table;
}

// Gives null for an unregistered kind. The pointer refers to the table's own entry, so it must not
// outlive the table.
const PartKindEntry* PartKindTable::Find(int32_t kind) const {
  auto it = entries_.find(kind);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace kv::compiler
