// Folders a test reads from: the source tree, the program folder of the build and the
// folder of the test's own module. Every test source sees this header first (the build
// passes it with -include), so KV_SOURCE_DIR and the others read as before, but their text
// is not on the compiler's command line: an object compiles the same in every clone and a
// compiler cache shared between clones finds it. The paths themselves are compiled into one
// small generated file per test program.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
const char* kv_test_source_dir(void);
const char* kv_test_program_dir(void);
const char* kv_test_data_dir(void);
#ifdef __cplusplus
}
#endif

#define KV_SOURCE_DIR (kv_test_source_dir())
#define KV_PROGRAM_DIR (kv_test_program_dir())
#define KV_TEST_DATA_DIR (kv_test_data_dir())
