// What the engine library exports. RQKestrun is built with hidden visibility, so only its
// public face leaves it: the headers engine/api/ includes, and the engine headers their
// declarations expose, each holding its namespace between
//   VX_PUBLIC_BEGIN
//   namespace vx {
//   ...
//   }  // namespace vx
//   VX_PUBLIC_END
// A header that does not is the engine's own. The engine's tests, fuzz targets and
// benchmarks, which reach further, link the same objects as RQKestrun_static.
//
// The visibility is a pragma around the declarations rather than an attribute of their
// namespace: every compiler gives a function defined later, in another block of the
// namespace, the visibility of its declaration here, while clang gives a namespace's own
// visibility only to what is declared inside that very block.
#pragma once

#define VX_PUBLIC __attribute__((visibility("default")))
#define VX_PUBLIC_BEGIN _Pragma("GCC visibility push(default)")
#define VX_PUBLIC_END _Pragma("GCC visibility pop")
