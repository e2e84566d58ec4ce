// What the engine library exports. RQKestrun is built with hidden visibility, so only its
// public face leaves it: the headers engine/api/ includes, and the engine headers their
// declarations expose, each opening its namespace as
//   namespace vx VX_PUBLIC {
// A header that does not is the engine's own. The engine's tests, fuzz targets and
// benchmarks, which reach further, link the same objects as RQKestrun_static.
#pragma once

#define VX_PUBLIC __attribute__((visibility("default")))
