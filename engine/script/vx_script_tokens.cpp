// The token cache: the tokens of each script text that ran, shared by every engine that
// runs the same text, found by the text's contents.
#include "engine/script/vx_script_tokens.h"

#include <unordered_map>

namespace vx::script_internal {

namespace {

// What the kept texts may add up to (UTF-16 units) before the unused ones are dropped.
constexpr std::size_t kKeptCharacters = std::size_t(4) << 20;
constexpr std::size_t kKeptTexts = 4096;

struct Cache {
    // Keys view the text each entry holds.
    std::unordered_map<std::u16string_view, std::shared_ptr<VxScriptTokens>> texts;
    std::size_t characters = 0;
};

Cache& TheCache() {
    static Cache* cache = new Cache;
    return *cache;
}

}  // namespace

VxScriptTokens::VxScriptTokens(std::u16string_view text) : text_(text), slots_(text.size() + 1, 0) {}

const VxToken& VxScriptTokens::Read(std::size_t pos) {
    VxToken token = VxLexToken(text_, pos);
    // Reading from the blanks before a token or from its first character gives the same one.
    uint32_t& at = slots_[token.start];
    if (at == 0) {
        tokens_.push_back(token);
        at = static_cast<uint32_t>(tokens_.size());
    }
    slots_[pos] = at;
    return tokens_[at - 1];
}

VxPlan& VxScriptTokens::NewPlan(std::size_t pos) {
    if (planSlots_.empty()) planSlots_.assign(text_.size() + 1, 0);
    plans_.push_back(std::make_unique<VxPlan>());
    planSlots_[pos] = static_cast<uint32_t>(plans_.size());
    return *plans_.back();
}

std::shared_ptr<VxScriptTokens> VxScriptTokens::For(std::u16string_view text) {
    Cache& cache = TheCache();
    auto found = cache.texts.find(text);
    if (found != cache.texts.end()) return found->second;
    if (cache.characters + text.size() > kKeptCharacters || cache.texts.size() >= kKeptTexts) DropUnused();
    auto tokens = std::make_shared<VxScriptTokens>(text);
    cache.texts.emplace(std::u16string_view(tokens->Text()), tokens);
    cache.characters += text.size();
    return tokens;
}

void VxScriptTokens::DropUnused() {
    Cache& cache = TheCache();
    for (auto it = cache.texts.begin(); it != cache.texts.end();) {
        if (it->second.use_count() == 1) {
            cache.characters -= it->second->Text().size();
            it = cache.texts.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vx::script_internal
