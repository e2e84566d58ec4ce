# The target "programs": what an install lays into the program folder and nothing else, so
# that scripts/run on a fresh machine builds the programs, their modules and the data files
# they read, and leaves out the test programs, the benchmarks, the fuzz targets and the
# helpers only tests start.
#
# It is worked out from the build's own targets rather than kept as a list beside the
# install rules: every program, loadable module, shared library and generated-data target
# that the default build makes belongs to it, except a target that is a test's:
#   - made by kv_add_test or kv_add_fuzz, or a TEST_ONLY module (property KV_NOT_SHIPPED);
#   - defined under bench/;
#   - built from a source in a tests/ folder or written into the build's tests/ folder.
# The libraries they link follow from their own dependencies.

function(kv_not_shipped target)
  set_property(TARGET ${target} PROPERTY KV_NOT_SHIPPED ON)
endfunction()

function(kv_is_shipped target out)
  set(${out} OFF PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY|UTILITY)$")
    return()
  endif()
  get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
  get_target_property(not_shipped ${target} KV_NOT_SHIPPED)
  if(excluded OR not_shipped)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  if(rel MATCHES "^bench(/|$)" OR "/${rel}/" MATCHES "/tests/")
    return()
  endif()
  if(NOT type STREQUAL "UTILITY")
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      if("/${source}" MATCHES "/tests/")
        return()
      endif()
    endforeach()
    get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(output STREQUAL "${CMAKE_BINARY_DIR}/tests")
      return()
    endif()
  endif()
  set(${out} ON PARENT_SCOPE)
endfunction()

# Called once, at the end of the top-level CMakeLists.
function(kv_add_programs_target)
  kv_unity_targets(${CMAKE_SOURCE_DIR} targets)
  set(shipped)
  foreach(target IN LISTS targets)
    kv_is_shipped(${target} shipped_one)
    if(shipped_one)
      list(APPEND shipped ${target})
    endif()
  endforeach()
  add_custom_target(programs)
  if(shipped)
    add_dependencies(programs ${shipped})
  endif()
endfunction()
