// A small outside library for the EXTERN tests: plain C exports of each parameter kind.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int vx_add3(int a, int b, int c) { return a + b + c; }
EXPORT double vx_scale(double x, int k) { return x * k; }
EXPORT int vx_len(const char16_t* s) {
    int n = 0;
    while (s && s[n]) ++n;
    return s ? n : -1;
}
EXPORT void vx_store(int* p, int v) { *p = v; }
EXPORT void vx_store_double(double* p, double v) { *p = v; }
EXPORT int vx_is_true(int b) { return b ? 7 : 3; }
EXPORT const char16_t* vx_greeting() { return u"hi"; }
EXPORT int vx_sum16(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9,
                    int a10, int a11, int a12, int a13, int a14, int a15, int a16) {
    // Weighted, so a parameter passed in the wrong place changes the sum.
    return a1 * 1 + a2 * 2 + a3 * 3 + a4 * 4 + a5 * 5 + a6 * 6 + a7 * 7 + a8 * 8 + a9 * 9 +
           a10 * 10 + a11 * 11 + a12 * 12 + a13 * 13 + a14 * 14 + a15 * 15 + a16 * 16;
}
