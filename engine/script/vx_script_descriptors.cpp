// Function and property descriptors: construction, clearing and the scope words.
#include "engine/script/vx_script_descriptors.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "engine/script/vx_script_frames.h"
#include "engine/script/vx_script_value.h"

namespace vx {

// The view measures the text up to its first zero, so a null signature must bypass it, and a list
// of several zero-ended parameter names would be cut after the first.
VxScriptFunction::VxScriptFunction(const char16_t* signature, int32_t returnType_, void* callback_)
    : params(signature ? VxAllocString(std::u16string_view(signature)) : nullptr),
      returnType(returnType_),
      callback(callback_) {}

// The pointers keep their old values, so a second call would release the same memory and library
// reference again.
void VxScriptFunction::Clear() {
    VxFreeString(params);
    VxFreeString(body);
    VxFreeBodyCache(cache);
    // Each EXTERN declaration loaded its library once; this gives that reference back.
    if (library) dlclose(library);
}

void VxScriptFunction::GetScopeText(char16_t* buffer) const {
    // Any scope other than 1 or 2 reads as private.
    const char16_t* word = scope == 2 ? u"published" : scope == 1 ? u"public" : u"private";
    std::size_t n = std::char_traits<char16_t>::length(word);
    // For "published", n is 9, so 10 units (20 bytes) are copied, terminator included.
    std::memcpy(buffer, word, (n + 1) * sizeof(char16_t));
}

// A getter or setter without a name is still kept as a pointer; only its name stays null.
VxScriptProperty::VxScriptProperty(VxScriptValue* getter_, VxScriptValue* setter_)
    : getterName(getter_ && getter_->name ? VxAllocString(getter_->name) : nullptr),
      setterName(setter_ && setter_->name ? VxAllocString(setter_->name) : nullptr),
      getter(getter_),
      setter(setter_) {}

void VxScriptProperty::Clear() {
    VxFreeString(getterName);
    VxFreeString(setterName);
    VxFreeString(displayName);
    VxFreeString(editor);
}

}  // namespace vx
