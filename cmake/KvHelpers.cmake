# Helpers shared by every module's CMakeLists.
include(${CMAKE_CURRENT_LIST_DIR}/KvUnity.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/KvPrograms.cmake)

# Compile options of the test programs' own sources, after the build type's: the test
# command gives -O0 there (the libraries they test keep the build type's optimisation).
set(KV_TEST_COMPILE_OPTIONS "" CACHE STRING "More compile options of the test programs' sources")

# kv_add_test(<name> SOURCES ... [LIBS ...] [LABELS unit|gui|peer ...] [GUI] [NOT_RUN])
# One GoogleTest executable registered as one CTest test. GUI tests link the offscreen
# Qt test main (tests/support) instead of gtest_main. NOT_RUN builds the program with the
# rest (so it keeps compiling) without registering it: a tool that drives the program as
# the tests do, started by a script of its own.
function(kv_add_test name)
  cmake_parse_arguments(T "GUI;NOT_RUN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  # The test's folders reach it through one generated file (tests/support/test_paths.h), so
  # that no absolute path of this clone is on the command line of its other sources.
  set(KV_PATH_SOURCE ${CMAKE_SOURCE_DIR})
  set(KV_PATH_PROGRAM ${KV_PROGRAM_DIR})
  set(KV_PATH_DATA ${CMAKE_CURRENT_SOURCE_DIR})
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/${name}_paths.cpp)
  configure_file(${CMAKE_SOURCE_DIR}/tests/support/test_paths.cpp.in ${paths} @ONLY)
  add_executable(${name} ${T_SOURCES} ${paths})
  kv_not_shipped(${name})
  target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/tests/support/test_paths.h
    ${KV_TEST_COMPILE_OPTIONS})
  # A test's own code is not fuzzed: it needs no coverage counters.
  if(KV_FUZZ)
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kv_gui_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The repository root, for the shared helpers in tests/support.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(T_NOT_RUN)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  # Programs that start windows or outside tools take longest: a parallel ctest starts them
  # first (the road test, gui and peer, before either), so that none is left to run alone
  # at the end.
  set(cost 0)
  foreach(slow gui peer)
    if(slow IN_LIST labels)
      math(EXPR cost "${cost} + 1")
    endif()
  endforeach()
  # The engine library holds its own, hidden copy of the platform libraries it links, so a
  # program linking them too has two copies of their globals by design: AddressSanitizer
  # still reports two definitions of one name that differ in size.
  # Text is drawn only with the faces of the suite's own font configuration (the programs
  # set the same at their start), so the machine's other fonts change no picture. What the
  # programs keep in the user's cache folder (deflated program files) goes to the build
  # tree's, not to the user's.
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600 COST ${cost}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=1;FONTCONFIG_FILE=${KV_PROGRAM_DIR}/fontconfig/fonts.conf;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")
endfunction()

# kv_add_fuzz(<name> SOURCES ... [LIBS ...] CORPUS <dir>)
# A libFuzzer target, built only with KV_FUZZ; scripts/test runs each for a bounded time.
function(kv_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  kv_not_shipped(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY KV_FUZZ_TARGETS "${name}|${F_CORPUS}")
endfunction()

# kv_add_module(<name> SOURCES ... [TEST_ONLY]): a shared object with C exports that the suite
# loads by file name at run time ("<name>.so" in the program folder, no "lib" prefix),
# exporting nothing but its named entry points.
# TEST_ONLY modules are built for tests and not installed.
function(kv_add_module name)
  cmake_parse_arguments(M "TEST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  target_link_libraries(${name} PRIVATE ${M_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Only the entry points the module's own sources mark as exported leave it: what the
  # static libraries it links define stays inside.
  target_link_options(${name} PRIVATE "LINKER:--exclude-libs,ALL")
  if(M_TEST_ONLY)
    kv_not_shipped(${name})
  else()
    install(TARGETS ${name} LIBRARY DESTINATION .)
  endif()
endfunction()

# kv_glob_tests(<prefix> [DIR <tests folder>] LIBS ...): the test files of the current
# folder's tests/ (or DIR) by their
# ending: *_test.cpp (label unit), *_peer_test.cpp (peer: talks to an outside tool),
# *_gui_test.cpp (gui: offscreen Qt). Each group is one executable named <prefix>_<label>.
# Helpers shared by a folder's tests live in tests/*_support.cpp and go into each group.
function(kv_glob_tests prefix)
  cmake_parse_arguments(G "" "DIR" "LIBS" ${ARGN})
  if(NOT G_DIR)
    set(G_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  file(GLOB all_tests CONFIGURE_DEPENDS ${G_DIR}/*_test.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${G_DIR}/*_support.cpp)
  set(unit)
  set(peer)
  set(gui)
  foreach(f IN LISTS all_tests)
    if(f MATCHES "_peer_test\\.cpp$")
      list(APPEND peer ${f})
    elseif(f MATCHES "_gui_test\\.cpp$")
      list(APPEND gui ${f})
    else()
      list(APPEND unit ${f})
    endif()
  endforeach()
  if(unit)
    kv_add_test(${prefix}_unit SOURCES ${unit} ${support} LIBS ${G_LIBS} LABELS unit)
  endif()
  if(peer)
    kv_add_test(${prefix}_peer SOURCES ${peer} ${support} LIBS ${G_LIBS} LABELS peer)
  endif()
  if(gui AND KV_WITH_QT)
    kv_add_test(${prefix}_gui GUI SOURCES ${gui} ${support} LIBS ${G_LIBS} LABELS gui)
  endif()
endfunction()

# kv_glob_library(<name> [STATIC|SHARED] [LIBS ...]): a library of the current folder's
# src/*.cpp with include/ as its public headers, plus its tests as kv_glob_tests makes them.
function(kv_glob_library name)
  cmake_parse_arguments(L "STATIC;SHARED" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.c)
  set(kind STATIC)
  if(L_SHARED)
    set(kind SHARED)
  endif()
  add_library(${name} ${kind} ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_LIBS})
  kv_glob_tests(${name} LIBS ${name} ${L_TEST_LIBS})
endfunction()
