// RQmca: multi-copy's address counting, exported by name for the editor; Multicpy is the
// older name of the same entry.
#include "address/multicopy.h"

#define QV_EXPORT extern "C" __attribute__((visibility("default")))

QV_EXPORT void qv_multicpy(const QvLineWriter* lines, const kv::LinkSettings* links, int32_t* counter1,
                           int32_t* counter2, int32_t link, const char* kind, const char* number, int32_t step,
                           int32_t numberLine, int32_t mode) {
  kv::address::MultiCopyAddress(lines, links, counter1, counter2, link, kind, number, step, numberLine, mode);
}

QV_EXPORT void Multicpy(const QvLineWriter* lines, const kv::LinkSettings* links, int32_t* counter1,
                        int32_t* counter2, int32_t link, const char* kind, const char* number, int32_t step,
                        int32_t numberLine, int32_t mode) {
  kv::address::MultiCopyAddress(lines, links, counter1, counter2, link, kind, number, step, numberLine, mode);
}
