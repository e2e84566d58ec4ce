// Call frames of scripted functions and the body tokens their descriptors keep.
#include "engine/script/vx_script_frames.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/script/vx_script_internal.h"
#include "engine/script/vx_script_tokens.h"

namespace vx {

using script_internal::VxScriptTokens;

struct VxScriptBodyCache {
    std::shared_ptr<VxScriptTokens> tokens;
};

std::shared_ptr<VxScriptTokens> VxBodyTokens(VxScriptFunction& fn) {
    std::u16string_view body = VxStringView(fn.body);
    if (body.empty() && fn.body) body = fn.body;  // a text without the length in front
    if (!fn.cache) fn.cache = new VxScriptBodyCache;
    std::shared_ptr<VxScriptTokens>& tokens = fn.cache->tokens;
    // A set an engine still reads goes on living there; the descriptor takes a new one.
    if (!tokens || !script_internal::SameText(tokens->Text(), body))
        tokens = std::make_shared<VxScriptTokens>(body);
    return tokens;
}

void VxFreeBodyCache(VxScriptBodyCache* cache) { delete cache; }

namespace {

// Tables of calls that ended; as many as calls may nest, the rest are freed.
constexpr std::size_t kKeptFrames = kVxMaxEngineNesting + 1;

struct FreeFrames {
    std::vector<void*> spaces;
};

FreeFrames& Frames() {
    static auto* frames = new FreeFrames;
    return *frames;
}

}  // namespace

VxCallFrame::VxCallFrame() {
    std::vector<void*>& free = Frames().spaces;
    if (free.empty()) {
        space_ = new Space;
    } else {
        space_ = static_cast<Space*>(free.back());
        free.pop_back();
    }
}

VxScriptValue& VxCallFrame::AddParameter(const char16_t* name) {
    VxScriptValue* record;
    std::vector<VxScriptValue*>& kept = space_->kept;
    std::size_t i = space_->used.size();
    if (i < kept.size()) {
        record = kept[i];
        std::size_t n = std::char_traits<char16_t>::length(name);
        const char16_t* old = record->name;
        if (!old || VxStringLength(old) != n || std::memcmp(old, name, n * sizeof(char16_t)) != 0)
            record->SetName(name);
        kept[i] = nullptr;
    } else {
        record = new VxScriptValue(name, nullptr, kVxVoid);
    }
    space_->used.push_back(record);
    space_->locals.Add(record);
    return *record;
}

VxCallFrame::~VxCallFrame() {
    std::vector<VxScriptValue*>& used = space_->used;
    std::vector<VxScriptValue*>& kept = space_->kept;
    VxScriptTable& locals = space_->locals;
    if (locals.Count() == 1 && used.size() == 1 && locals.At(0) == used[0]) {
        // The table holds its one parameter alone: cleared and kept, as below.
        VxScriptValue* v = used[0];
        std::vector<VxScriptValue*>& values = space_->values;
        locals.TakeAll(values);
        values.clear();
        v->Clear();
        v->payload.bits = 0;
        v->type = kVxVoid;
        v->owned = v->readOnly = v->stringOnly = v->address = 0;
        if (kept.empty()) kept.push_back(v);
        else kept[0] = v;
        used.clear();
        Release();
        return;
    }
    // The values in the table's order, as a table being deleted frees them.
    std::vector<VxScriptValue*>& values = space_->values;
    space_->locals.TakeAll(values);
    std::vector<uint8_t>& inTable = space_->inTable;
    inTable.assign(used.size(), 0);
    for (VxScriptValue* v : values) {
        auto at = std::find(used.begin(), used.end(), v);
        if (at == used.end()) {
            VxScriptValue::Delete(v);
            continue;
        }
        inTable[at - used.begin()] = 1;
        v->Clear();
        v->payload.bits = 0;
        v->type = kVxVoid;
        v->owned = v->readOnly = v->stringOnly = v->address = 0;
    }
    values.clear();
    // The records for the next call in parameter order; one the call removed from its table
    // was deleted there.
    if (kept.size() < used.size()) kept.resize(used.size());
    for (std::size_t i = 0; i < used.size(); ++i) kept[i] = inTable[i] ? used[i] : nullptr;
    kept.erase(std::remove(kept.begin(), kept.end(), nullptr), kept.end());
    used.clear();
    Release();
}

// Hands the space to the calls that follow, or frees it when enough are kept.
void VxCallFrame::Release() {
    std::vector<VxScriptValue*>& kept = space_->kept;
    std::vector<void*>& free = Frames().spaces;
    if (free.size() < kKeptFrames) {
        free.push_back(space_);
        return;
    }
    for (VxScriptValue* v : kept) VxScriptValue::Delete(v);
    delete space_;
}

}  // namespace vx
