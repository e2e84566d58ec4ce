// Whether the build runs under AddressSanitizer: the engine's pools of records and units
// then give every object a heap block of its own, so that a use after free is still caught.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VX_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_ADDRESS_SANITIZED 1
#endif
#endif
#ifndef VX_ADDRESS_SANITIZED
#define VX_ADDRESS_SANITIZED 0
#endif
