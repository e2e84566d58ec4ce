// The headers the panel firmware shares with the editor, compiled on their own by the
// panel's compiler, which has no C++ library: a standard header added to one of them fails
// here before it fails the panel's build.
#include "common/part_kind_codes.h"
#include "common/part_record_layout.h"

int panel_part_kind_byte() { return kv::part_kind_slider; }
int panel_part_field() { return kv::page_slot::record + kv::part_record::graph::visibility; }
