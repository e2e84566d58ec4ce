# Unity units for the test command: with KV_UNITY each target's C++ sources are compiled in
# batches, one unit per few files of one folder, so that the headers they share (Qt, the
# standard library, GoogleTest) are read and their templates instantiated once per batch
# instead of once per file. Off by default: the development configuration compiles file by
# file, as every worktree's shared compiler cache expects.
#
# A unit is a generated file in the target's build folder that includes its sources by a
# path relative to itself, so two clones in different folders compile identical units and
# share them in the compiler cache. Diagnostics still name the source file and line.
#
# A file whose file-local names (static functions, anonymous namespaces, macros, file-scope
# using-directives) clash with a neighbour's is listed below and compiled alone; a target
# that cannot be batched at all is named in KV_UNITY_SKIP_TARGETS or given the target
# property KV_NO_UNITY. scripts/test names the files of a unit that fails and builds them
# alone (KV_UNITY_ALONE), so that a clash does not stop the run.
option(KV_UNITY "Compile each target's sources in batches (unity units)" OFF)
set(KV_UNITY_BATCH 8 CACHE STRING "Most source files in one unity unit")
set(KV_UNITY_SKIP_TARGETS "" CACHE STRING "Targets compiled file by file even with KV_UNITY")
set(KV_UNITY_ALONE "" CACHE STRING "More source files (relative to the source root) compiled alone")

# Kinds of file that each define the same file-local names by the convention of their kind,
# so that two of them never share a unit: a property page (its class as I, its line table
# kLines), a part kind's record builders (kBuilders) and a dialog (its Template(), or
# ScreenTemplate() and the like). A file whose text matches one of these compiles alone, as
# the ones written later will.
set(kv_unity_alone_pattern
  "\nusing I = |PageLine kLines\\[\\]|KindBuilder kBuilders\\[\\]|DialogTemplate [A-Za-z]*Template\\(\\)")

# Targets compiled file by file: in units, the message boxes that the editor's wizard and
# page dialogs raise through platform/ui no longer reached the dialog service a test set
# (kv_editor_app_gui's new-project and page-dialog tests), for a cause not found yet.
set(kv_unity_file_by_file_targets kv_platform_ui)

# Source files compiled alone, relative to the source root: each defines a file-local
# helper or constant (in an anonymous namespace or static) under the name a neighbour of
# its folder gives its own, named here in brackets.
set(kv_unity_alone_files
  editor/pages/alarms/tests/history_pages_gui_test.cpp   # [Choose]
  editor/pages/buttons/tests/multifunction_gui_test.cpp  # [M]
  editor/parts/tests/default_record_golden_test.cpp      # [kGoldens]
  # Calls engine functions RQKestrun does not export: in a unit with the files a fuzz
  # target needs, it would be linked into that target, which then fails to link.
  editor/parts/src/property_path.cpp
  editor/transfer/ui/src/download_dialog.cpp             # [kCaption]
  editor/transfer/ui/src/firmware_update.cpp             # [kCaption]
  editor/transfer/ui/tests/download_dialog_gui_test.cpp  # [PressKey]
  editor/view/src/address_usage.cpp                      # [IdOf]
  editor/view/tests/canvas_input_gui_test.cpp            # [AddParts]
  editor/view/tests/edit_commands_gui_test.cpp           # [AddParts]
  editor/view/tests/part_looks_gui_test.cpp              # [Lines]
  engine/control/tests/desktop_clipboard_gui_test.cpp    # [Narrow]
  engine/control/tests/document_input_gui_test.cpp       # [Record]
  engine/control/tests/edit_tools_gui_test.cpp           # [HintShown]
  engine/document/tests/document_io_test.cpp             # [Wide]
  engine/document/tests/picture_paths_gui_test.cpp       # [kGreen, kGrey]
  engine/document/vx_document_tools.cpp                  # [kToolMove, ...]
  engine/model/tests/line_test.cpp                       # [KindsOf]
  engine/model/tests/picture_gui_test.cpp                # [kWhite, kGrey]
  engine/model/vx_unit_attributes.cpp                    # [AppendText]
  engine/script/tests/vx_script_engine_test.cpp          # [Half]
  engine/script/vx_script_members_form.cpp               # [SheetResult]
  engine/script/vx_script_members_units.cpp              # [OwnedText]
  engine/script/vx_script_object_model.cpp               # [SetPointX]
  engine/script/vx_script_table.cpp                      # [ListClass]
  platform/ui/src/grid.cpp                               # [ToQColor, FromQColor]
  simulator/firmware/calibration.cpp                     # [colour_white]
  simulator/firmware/com_link.cpp                        # [bit_letter]
  simulator/firmware/keypad.cpp                          # [key_bs, key_clr]
  simulator/firmware/render_values.cpp                   # [scaled]
  simulator/firmware/tests/lcd_text_test.cpp             # [white]
)

# Whether a source file compiles alone: listed above or in KV_UNITY_ALONE, or of a kind
# that does. The answer is kept for the other targets of the configure run.
function(kv_unity_alone path rel out)
  get_property(known GLOBAL PROPERTY KV_UNITY_ALONE_${rel} SET)
  if(known)
    get_property(alone GLOBAL PROPERTY KV_UNITY_ALONE_${rel})
    set(${out} ${alone} PARENT_SCOPE)
    return()
  endif()
  set(alone 0)
  if(rel IN_LIST kv_unity_alone_files OR rel IN_LIST KV_UNITY_ALONE)
    set(alone 1)
  else()
    file(READ ${path} text)
    if(text MATCHES "${kv_unity_alone_pattern}")
      set(alone 1)
    endif()
  endif()
  set_property(GLOBAL PROPERTY KV_UNITY_ALONE_${rel} ${alone})
  set(${out} ${alone} PARENT_SCOPE)
endfunction()

# The targets of a folder and of every folder below it.
function(kv_unity_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kv_unity_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes <file> only when its text changed, so that a new configure rebuilds nothing.
function(kv_unity_write file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# kv_unity_target(<target>): replaces the target's C++ sources by unity units of at most
# KV_UNITY_BATCH files of one folder each. Generated sources, sources in the build tree,
# sources with their own compile settings and the files compiled alone keep their place.
function(kv_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(no_unity ${target} KV_NO_UNITY)
  if(no_unity OR target IN_LIST KV_UNITY_SKIP_TARGETS OR target IN_LIST kv_unity_file_by_file_targets)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(kept)
  set(folders)
  foreach(src IN LISTS sources)
    if(src MATCHES "\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
      list(APPEND kept ${src})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
    set(own_settings)
    foreach(prop GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION)
      get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${prop})
      if(value)
        set(own_settings 1)
      endif()
    endforeach()
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} in_build)
    set(alone 0)
    if(NOT own_settings AND NOT in_build)
      kv_unity_alone(${path} ${rel} alone)
    endif()
    if(own_settings OR in_build OR alone)
      list(APPEND kept ${src})
      continue()
    endif()
    cmake_path(GET path PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT key IN_LIST folders)
      list(APPEND folders ${key})
      set(files_${key})
    endif()
    list(APPEND files_${key} ${path})
  endforeach()
  set(units)
  set(unit_dir ${binary_dir}/kv_unity)
  set(n 0)
  foreach(key IN LISTS folders)
    list(SORT files_${key})
    list(LENGTH files_${key} count)
    if(count LESS 2)
      list(APPEND kept ${files_${key}})
      continue()
    endif()
    set(i 0)
    while(i LESS count)
      set(text "// Unity unit of ${target}, written by cmake/KvUnity.cmake.\n")
      set(j 0)
      while(j LESS KV_UNITY_BATCH AND i LESS count)
        list(GET files_${key} ${i} path)
        string(MAKE_C_IDENTIFIER "${path}" member)
        set(unit_of_${member} ${unit_dir}/${target}_${n}.cpp)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${unit_dir} OUTPUT_VARIABLE rel)
        string(APPEND text "#include \"${rel}\"\n")
        math(EXPR i "${i} + 1")
        math(EXPR j "${j} + 1")
      endwhile()
      set(unit ${unit_dir}/${target}_${n}.cpp)
      kv_unity_write(${unit} "${text}")
      list(APPEND units ${unit})
      math(EXPR n "${n} + 1")
    endwhile()
  endforeach()
  if(units)
    # Each unit takes the place of its first file in the target's list and the other
    # sources keep theirs, so that objects link, and their static objects (the tests'
    # registrations among them) start, in the order they did file by file.
    set(ordered)
    foreach(src IN LISTS sources)
      set(unit)
      if(NOT src MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        string(MAKE_C_IDENTIFIER "${path}" member)
        set(unit ${unit_of_${member}})
      endif()
      if(NOT unit)
        list(APPEND ordered ${src})
      elseif(NOT unit IN_LIST ordered)
        list(APPEND ordered ${unit})
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${ordered})
    # Qt's signals and slots keywords are macros: a unit that reads Qt's headers before a
    # header with a member named "slots" would lose that name. No code here declares
    # signals or slots; Q_SIGNALS, Q_SLOTS and emit keep working.
    target_compile_definitions(${target} PRIVATE QT_NO_SIGNALS_SLOTS_KEYWORDS)
  endif()
endfunction()

# kv_unity_all(): with KV_UNITY, batches the sources of every target of the build.
function(kv_unity_all)
  if(NOT KV_UNITY)
    return()
  endif()
  kv_unity_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    kv_unity_target(${target})
  endforeach()
endfunction()
