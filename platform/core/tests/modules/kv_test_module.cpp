// A tiny loadable module for the dynamic-module tests: one C export and one hidden function.
extern "C" __attribute__((visibility("default"))) int kv_test_add(int a, int b) { return a + b; }
extern "C" int kv_test_hidden(int a) { return a; }
