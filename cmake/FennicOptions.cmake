# Compiler flags shared by every target of the project, and the helpers that
# declare test programs, fuzz targets and precompiled headers.
#
# The test tree (scripts/test.sh, what CI runs) is one clang build: ASan and
# UBSan on every object (FENNIC_SANITIZE), libFuzzer's coverage hooks on every
# object (FENNIC_FUZZ), and the test programs, fuzz targets and benchmarks all
# linked against the same library objects.

add_compile_options(-Wall -Wextra)

# Objects name the project's files relative to the build folder, where every
# compile runs: line tables (sanitizer reports read ./../../Src/...), __FILE__
# and the compile folder say the same whatever folder the clone is in. With
# CCACHE_BASEDIR at the project root (the test command sets it, and ccache then
# hands the compiler relative paths), a clone's objects serve another's build.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
  file(RELATIVE_PATH _fennic_source_from_binary "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
  string(REGEX REPLACE "/$" "" _fennic_source_from_binary "${_fennic_source_from_binary}")
  add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  if(NOT _fennic_source_from_binary STREQUAL "")
    add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=${_fennic_source_from_binary}/)
  endif()
endif()

# The build tree's programs find the tree's shared libraries through RUNPATH
# entries relative to themselves ($ORIGIN/...): the loader splits RUNPATH at
# every colon, one in the clone's path too, and the entries then stay right
# wherever the tree is moved or reached through a link.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# fennic_build_relative(VAR PATH): PATH relative to where the build folder
# really is (build/ may be a link to another folder), for a command that runs
# there (compiles, links, the rules' commands). The path then names no folder
# of the clone, whose path may hold characters that some options cannot carry
# (CMake escapes a `$` in a link option twice).
function(fennic_build_relative out path)
  file(REAL_PATH "${CMAKE_BINARY_DIR}" build)
  file(REAL_PATH "${path}" real)
  file(RELATIVE_PATH relative "${build}" "${real}")
  set(${out} "${relative}" PARENT_SCOPE)
endfunction()

# Qt 5 wants every object that uses it built as position-independent code
# (-fPIC; -fPIE is not enough), and a precompiled header only serves objects
# built with the same code model. So every object is -fPIC: then one
# precompiled header serves libraries and programs alike.
add_compile_options(-fPIC)

if(FENNIC_FUZZ AND NOT FENNIC_SANITIZE)
  # Fuzzing without the sanitizers would miss most faults.
  set(FENNIC_SANITIZE ON)
endif()

if(FENNIC_SANITIZE)
  # UBSan stops at its first report, in tests and fuzzing alike. Two of its
  # checks stay off: object-size, whose out-of-bounds accesses AddressSanitizer
  # reports anyway, and alignment (misaligned loads, which x86-64 carries out);
  # together they took a fifth of an optimised library batch's compile time.
  # The vptr check (a member reached through an object of the wrong dynamic
  # type) stays off too: it took an eighth of a library batch's compile time
  # and a lookup on every member access of every polymorphic object at run
  # time, while AddressSanitizer still reports the reads a wrong downcast
  # makes past its object.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=object-size,alignment,vptr
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(FENNIC_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FENNIC_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  # Every object carries libFuzzer's coverage hooks, so that the fuzz targets
  # see the branches of the libraries they drive. Programs without libFuzzer
  # (tests, benchmarks) get the sanitizer runtime's empty hooks.
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(NOT FENNIC_FUZZ_TRACE_CMP)
    # The edge counters are what the short fuzz pass needs. The comparison
    # hooks (a call before every comparison) and the stack-depth tracking
    # (a thread-local update in every function) made a library batch's compile
    # a fifth slower and every test program spend its time in those calls;
    # long fuzzing runs turn them back on with FENNIC_FUZZ_TRACE_CMP.
    add_compile_options(-fno-sanitize-coverage=trace-cmp,stack-depth)
  endif()
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # lld links the sanitized test programs about twice as fast as the default
  # linker.
  string(REGEX MATCH "^[0-9]+" _fennic_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
  find_program(FENNIC_LLD NAMES ld.lld-${_fennic_clang_major} ld.lld)
  if(FENNIC_LLD)
    add_link_options(--ld-path=${FENNIC_LLD})
  endif()
endif()

# fennic_add_fuzzer(NAME SOURCE LIBS...): a libFuzzer program, built only when
# FENNIC_FUZZ is on. Its seed corpus lives in tests/fuzz/corpus/NAME/; the
# test command runs a short pass over it. The tree lists every fuzz program
# with its path in fuzz-targets.txt, so that the test command runs exactly the
# programs of the current tree.
function(fennic_add_fuzzer name source)
  if(FENNIC_FUZZ)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY FENNIC_FUZZERS "${name} $<TARGET_FILE:${name}>")
  endif()
endfunction()

function(_fennic_write_fuzz_list)
  get_property(fuzzers GLOBAL PROPERTY FENNIC_FUZZERS)
  list(JOIN fuzzers "\n" content)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzz-targets.txt" CONTENT "${content}\n")
endfunction()
if(FENNIC_FUZZ)
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _fennic_write_fuzz_list)
endif()

# Test sources carry no libFuzzer coverage hooks (no fuzzer drives test code):
# they compile a little faster. They keep AddressSanitizer, but not UBSan's
# checks, which are for the code under test: in an unoptimised test batch they
# were more than a third of its compile time (17.2 s against 10.7 s). In the sanitizer
# tree they are built without optimisation: the optimiser and code generator
# spend about two thirds of a sanitized test file's compile time (a third of
# the test tree's whole build), while the tests spend their run time in the
# libraries, which keep the tree's optimisation. Test helpers whose own work
# is heavy keep it too (fennic_optimize_test_sources).
set(FENNIC_TEST_CODE_OPTIONS)
if(FENNIC_FUZZ)
  list(APPEND FENNIC_TEST_CODE_OPTIONS -fno-sanitize=fuzzer-no-link)
endif()
if(FENNIC_SANITIZE)
  list(APPEND FENNIC_TEST_CODE_OPTIONS -O0 -fno-sanitize=undefined)
endif()

# How long the longest test programs ran (seconds, from ctest's own record of
# a cold two-core run, 2026-12-29, of an eight-job run for the longest
# ones, 2027-01-02, and of the cold two-core run of 8d756d2c for the ten
# longest; all entries of a split program added up), so that
# a fresh tree, which has no record, starts them first and a short program,
# not a long one, ends the test run (ctest takes a tree's own times once it
# has run). Programs not listed start after these, in the order they are
# declared.
set(FENNIC_TEST_COSTS
  fc_boolean_tests=1660 fennic_window_tests=995 fennic_edit_tools_window_tests=680 fc_tool_sequence_fuzz=400
  quill_print3d_back_tests=465 fennic_print_user_window_tests=370 fennic_face_selection_loop_window_tests=290
  fc_make_solid_cancel_tests=290 fennic_overhang_window_tests=283 fc_boolean_dense_tests=172
  quill_levelset_tests=150 fennic_remote_window_tests=111
  quill_quillfab_tests=110 xgm_fabrication_tests=100 fennic_brush_stroke_window_tests=95 fc_overhang_tests=86
  fennic_strength_window_tests=68
  fennic_view_tests=66 xgm_spatial_tests=56 fc_shell_tools_tests=56 xgm_mesh_core_tests=55
  fc_mirror_tests=50 quillfab_slicer_tests=41 quill_print3d_prepare_tests=41 xgm_refinement_tests=38
  fennic_slice_stability_window_tests=36 fennic_prx_tests=36 fc_multiregion_tests=35 xgm_make_solid_tests=34
  quill_print3d_thicken_tests=33 fennic_distance_analysis_window_tests=33 quillfab_mesh_tools_tests=29
  fennic_renderer_tests=27 quillfab_repair_tests=24 fennic_toolui_tests=23 quillfab_levelset_tests=22
  fennic_uimanager_tests=21 quillfab_geom_tests=20 quillfab_boolean_tests=20 fc_orientation_tests=20
  fc_volume_brush_tests=19 fc_curve_handle_tool_tests=18 xgm_rod_tests=16 fc_parts_tests=16
  fc_overhang_thread_tests=14 fc_face_transform_tools_tests=14
)
foreach(_fennic_cost IN LISTS FENNIC_TEST_COSTS)
  string(REPLACE "=" ";" _fennic_cost "${_fennic_cost}")
  list(GET _fennic_cost 0 _fennic_cost_name)
  list(GET _fennic_cost 1 FENNIC_TEST_COST_${_fennic_cost_name})
endforeach()

# The programs whose cases are split over several ctest tests (NAME/1 ..
# NAME/N, each running every Nth case through GoogleTest's sharding), so that
# the longest programs do not leave one core running them alone at the end of
# the test run. A shard is started like its whole program; every case runs in
# exactly one shard. `bash scripts/test.sh NAME` builds NAME and runs all its
# shards.
set(FENNIC_TEST_SHARDS
  fennic_window_tests=6 fennic_edit_tools_window_tests=4 fc_shell_tools_tests=3
  fc_boolean_tests=2 fc_overhang_tests=2 xgm_fabrication_tests=2 xgm_mesh_core_tests=2 quill_levelset_tests=2
  quill_quillfab_tests=2 quill_print3d_back_tests=3 fennic_overhang_window_tests=3 fc_tool_sequence_fuzz=5
)
foreach(_fennic_shards IN LISTS FENNIC_TEST_SHARDS)
  string(REPLACE "=" ";" _fennic_shards "${_fennic_shards}")
  list(GET _fennic_shards 0 _fennic_shards_name)
  list(GET _fennic_shards 1 FENNIC_TEST_SHARDS_${_fennic_shards_name})
endforeach()

# A path as one word of a SHELL: option, which CMake splits as a shell would
# (a clone's folder may hold spaces).
function(_fennic_shell_quoted out path)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()

# fennic_sanitizer_path(VAR PATH): PATH quoted as the sanitizers read a value
# in their option strings (ASAN_OPTIONS, LSAN_OPTIONS, TSAN_OPTIONS), where an
# unquoted space, colon or comma ends the value: `LSAN_OPTIONS=suppressions=${VAR}`.
# They know no escapes, so a path holding both kinds of quote cannot be given.
function(fennic_sanitizer_path out path)
  if(NOT path MATCHES "\"")
    set(${out} "\"${path}\"" PARENT_SCOPE)
  elseif(NOT path MATCHES "'")
    set(${out} "'${path}'" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "fennic_sanitizer_path: the sanitizers cannot read a path with both quotes: ${path}")
  endif()
endfunction()

# fennic_tree_paths(TARGET PUBLIC|PRIVATE NAME PATH [NAME PATH]...): TARGET's
# code (and with PUBLIC, its users') reads each PATH, a file or folder of the
# source or build tree (generator expressions allowed), as NAME, a const char*
# expression: code must not paste it to a string literal. With clang (the test
# tree) the absolute paths are compiled once per tree, into the small library
# fennic_tree_paths, so that the objects of the test programs name no folder
# of the clone and a compiler cache fills them from a clone in another folder.
# A NAME means one PATH in the whole tree. Other compilers get string literals:
# GCC uses a precompiled header only when nothing is included before it, as
# the declaration would be.
function(fennic_tree_paths target scope)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name path)
    if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR "${path}" STREQUAL "")
      message(FATAL_ERROR "fennic_tree_paths(${target}): NAME PATH pairs expected, got '${name}' '${path}'")
    endif()
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_definitions(${target} ${scope} "${name}=\"${path}\"")
      continue()
    endif()
    get_property(known GLOBAL PROPERTY FENNIC_TREE_PATH_${name} SET)
    if(known)
      get_property(earlier GLOBAL PROPERTY FENNIC_TREE_PATH_${name})
      if(NOT earlier STREQUAL path)
        message(FATAL_ERROR "fennic_tree_paths(${target}): ${name} is ${earlier} already, not ${path}")
      endif()
    else()
      set_property(GLOBAL PROPERTY FENNIC_TREE_PATH_${name} "${path}")
      set_property(GLOBAL APPEND PROPERTY FENNIC_TREE_PATH_NAMES ${name})
    endif()
    target_compile_definitions(${target} ${scope} "${name}=fennic_tree_path(\"${name}\")")
  endwhile()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    _fennic_shell_quoted(header "${CMAKE_BINARY_DIR}/fennic_tree_paths/FennicTreePaths.h")
    target_compile_options(${target} ${scope} "SHELL:-include ${header}")
    target_link_libraries(${target} ${scope} fennic_tree_paths)
  endif()
endfunction()

function(_fennic_add_tree_paths)
  get_property(names GLOBAL PROPERTY FENNIC_TREE_PATH_NAMES)
  if(NOT names)
    return()
  endif()
  set(dir "${CMAKE_BINARY_DIR}/fennic_tree_paths")
  file(CONFIGURE OUTPUT "${dir}/FennicTreePaths.h" CONTENT [[
// The paths of the tree that fennic_tree_paths (cmake/FennicOptions.cmake)
// hands the test programs: a program reads its NAME as fennic_tree_path("NAME").
#pragma once
extern "C" const char* fennic_tree_path(const char* name);
]])
  set(entries)
  foreach(name IN LISTS names)
    get_property(path GLOBAL PROPERTY FENNIC_TREE_PATH_${name})
    string(REPLACE "\\" "\\\\" path "${path}")
    string(REPLACE "\"" "\\\"" path "${path}")
    string(APPEND entries "        {\"${name}\", \"${path}\"},\n")
  endforeach()
  file(GENERATE OUTPUT "${dir}/FennicTreePaths.cpp" CONTENT "// Generated by fennic_tree_paths (cmake/FennicOptions.cmake).
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern \"C\" const char* fennic_tree_path(const char* name)
{
    static const struct {
        const char* name;
        const char* path;
    } paths[] = {
${entries}    };
    for (const auto& entry : paths) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.path;
    }
    std::fprintf(stderr, \"fennic_tree_path: no path named %s\\n\", name);
    std::abort();
}
")
  add_library(fennic_tree_paths STATIC "${dir}/FennicTreePaths.cpp")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _fennic_add_tree_paths)

# fennic_unoptimised_when_sanitized(TARGET): in the sanitizer tree, a library
# whose own code the tests spend little of their time in (the application's
# windows, panels and commands) is built without optimisation, which compiles
# it in about two thirds of the time; the geometry and tool libraries keep the
# tree's optimisation. Call it before fennic_target_pch.
function(fennic_unoptimised_when_sanitized target)
  if(FENNIC_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
    set_target_properties(${target} PROPERTIES FENNIC_UNOPTIMISED ON)
  endif()
endfunction()

# fennic_optimize_library_sources(TARGET SOURCE...): sources of a library that
# fennic_unoptimised_when_sanitized builds without optimisation, in which the
# tests still spend much of their time (every drawn frame fills the vertex
# buffers), keep the tree's optimisation there, compiled alone and without the
# library's unoptimised precompiled header; they must include what they use.
# SOURCE paths are absolute or relative to the current folder.
function(fennic_optimize_library_sources target)
  if(FENNIC_SANITIZE)
    set(paths)
    foreach(source IN LISTS ARGN)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      list(APPEND paths "${path}")
    endforeach()
    set_source_files_properties(${paths} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -O1
      SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# fennic_optimize_test_sources(SOURCE...): test sources of the current folder
# that compute heavy references themselves (CGAL's corefinement or exact
# distances) are built at -O1 after all, as the libraries are, without the
# test programs' precompiled header (built unoptimised); they must include what
# they use. A program's optimised sources are batched with each other only
# (_fennic_unity_groups), so that the headers they share are compiled once.
function(fennic_optimize_test_sources)
  if(FENNIC_SANITIZE)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -O1 SKIP_PRECOMPILE_HEADERS ON
      FENNIC_OPTIMISED ON)
  endif()
endfunction()

# fennic_cold_library_sources(TARGET LIST): the sources of an optimised
# library named in the file LIST (one path a line, relative to the current
# folder; `#` starts a comment) are built without optimisation in the
# sanitizer tree: the sources the tests and the fuzz pass hardly run (their
# profiles put at most 5 samples of 49 a second in the functions of each;
# scripts/cold_sources.py writes the lists, docs/testing.md has the figures).
# They are batched only with each other, after the library's
# optimised objects (so that the linker keeps the optimised copy of an inline
# function both define), and without the library's precompiled header (built
# optimised); they must include what they use. A source that is not in the
# library is an error, so that a list does not outlive a rename unnoticed.
# -DFENNIC_COLD_SOURCES=OFF optimises them all (for the profile that makes the lists).
option(FENNIC_COLD_SOURCES "In the sanitizer tree, build the libraries' cold sources unoptimised" ON)
function(fennic_cold_library_sources target list)
  get_filename_component(list "${list}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list}")
  if(NOT FENNIC_SANITIZE OR NOT FENNIC_COLD_SOURCES)
    return()
  endif()
  file(STRINGS "${list}" lines)
  get_target_property(sources ${target} SOURCES)
  set(known)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND known "${path}")
  endforeach()
  set(paths)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    get_filename_component(path "${line}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT path IN_LIST known)
      message(FATAL_ERROR "${list}: ${line} is not a source of ${target}")
    endif()
    list(APPEND paths "${path}")
  endforeach()
  if(FENNIC_UNITY AND FENNIC_UNITY_LIBRARIES)
    # The batches take the options (_fennic_write_batches).
    set_source_files_properties(${paths} TARGET_DIRECTORY ${target} PROPERTIES FENNIC_COLD ON)
  else()
    set_source_files_properties(${paths} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -O0
      SKIP_PRECOMPILE_HEADERS ON)
  endif()
endfunction()

# The test programs are unity builds (FENNIC_UNITY), and so are the libraries
# of more than a few sources (FENNIC_UNITY_LIBRARIES, on by default; off, only the test programs
# of FENNIC_UNITY_PROGRAMS are): their sources are compiled up to
# FENNIC_UNITY_BATCH at a time, as one file each batch, so that the headers they
# share (GoogleTest, Qt, Wild Magic, the test kits, our own) are read once a
# batch rather than once a source; the front end is most of a source's compile
# time. Sources keep their helpers file-local, often under the same names
# (WriteText, Record, V3, ToDouble), so the batches are not taken in order:
# _fennic_unity_groups reads the names each source declares at its outer level
# (lines that start in the first column: types, functions, constants, aliases,
# macros, using-declarations) and puts a source only into a batch that declares
# none of them. A source whose helper still meets a neighbour's (through a
# header the neighbour includes) is compiled on its own:
# fennic_unity_exclude(SOURCE...), in its folder; or the helper gives way to the
# shared one. A source that defines a macro before its first include
# (GL_GLEXT_PROTOTYPES) is compiled alone.
# A batch can hide a missing include (a neighbour's include serves it):
# -DFENNIC_PCH=OFF -DFENNIC_UNITY=OFF compiles every source on its own and
# without precompiled headers.
set(FENNIC_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity file")
# Unoptimised batches (fennic_cold_library_sources, and the libraries that
# fennic_unoptimised_when_sanitized builds unoptimised) spend most of their
# time in the front end, which reads the headers once a batch: they take more
# sources.
set(FENNIC_UNITY_COLD_BATCH 24 CACHE STRING "Unoptimised library sources compiled together in one unity file")
# The test programs' own sources are unoptimised too (FENNIC_TEST_CODE_OPTIONS),
# and read the test kits and GoogleTest besides: their batches take more
# sources than the libraries' optimised ones, though fewer than the cold
# library batches, so that an edited test source rebuilds a batch of about
# 20 s. Their optimised sources (fennic_optimize_test_sources) keep
# FENNIC_UNITY_BATCH; a tree whose FENNIC_UNITY_BATCH is larger (the
# thread-sanitizer tree) uses that.
set(FENNIC_UNITY_TEST_BATCH 16 CACHE STRING "Unoptimised test sources compiled together in one unity file")
# The test programs that are unity builds when the libraries are not
# (-DFENNIC_UNITY_LIBRARIES=OFF): those of the libraries.
set(FENNIC_UNITY_PROGRAMS "^(xgm|fc|quill|quillfab|vorlog)_")
function(fennic_unity_exclude)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

set(_FENNIC_IDENT "[A-Za-z_][A-Za-z0-9_]*")
set(_FENNIC_OUTER_TYPE "^(class|struct|union|enum|enum class|enum struct) (${_FENNIC_IDENT})")
set(_FENNIC_OUTER_MACRO "^#define (${_FENNIC_IDENT})")
set(_FENNIC_OUTER_USING "^using [A-Za-z0-9_:]*::(${_FENNIC_IDENT}) *;")
# A declaration that starts in the first column: a type (with qualifiers,
# template arguments, pointers), then the name, then what follows a function's
# or a variable's name.
set(_FENNIC_OUTER_DECL "^[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&](${_FENNIC_IDENT}) *([(=[{;]|$)")

# The outer-level names SOURCE declares, in NAMES_VAR, and those it brings in
# with a using-declaration (`using xgm::Name;`), in USINGS_VAR: two sources
# may bring in the same name, but not declare a name the other brings in.
# ALIASES_VAR, when given, takes the one-line type aliases (`using V3 =
# xgm::Vector3d;`) apart from the names, as NAME=KEY (KEY hashes the aliased
# type as written): two sources may declare the same alias of the same type
# (C++ allows the repeated alias; a different type would not compile), which
# nearly every test source of the geometry does. Likewise GoogleTest's PrintTo
# overloads are named by the type they print, so that PrintTo(const A&, ...)
# and PrintTo(const B&, ...) do not keep their sources apart. Without
# ALIASES_VAR (the libraries) both stay plain names.
function(_fennic_outer_names source names_var usings_var)
  set(aliases_var ${ARGV3})
  file(STRINGS "${source}" lines REGEX "^(class|struct|union|enum|#define|using|[A-Za-z_][A-Za-z0-9_:<>,*& ]*[ *&]${_FENNIC_IDENT} *([(=[{;]|$))")
  set(names)
  set(usings)
  set(aliases)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(namespace|using namespace|return|typename|template|friend|else|case) ")
      continue()
    endif()
    if(line MATCHES "${_FENNIC_OUTER_USING}")
      list(APPEND usings "${CMAKE_MATCH_1}")
    elseif(aliases_var AND line MATCHES "^using (${_FENNIC_IDENT}) *= *([^;]+);[ ]*$")
      set(alias "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "[ ]+" "" aliased "${CMAKE_MATCH_2}")
      string(MD5 key "${aliased}")
      list(APPEND aliases "${alias}=${key}")
    elseif(line MATCHES "${_FENNIC_OUTER_TYPE}")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "${_FENNIC_OUTER_MACRO}")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(aliases_var AND line MATCHES "^void PrintTo\\(const ([A-Za-z0-9_:<>, ]+)&")
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" printed)
      list(APPEND names "PrintTo_${printed}")
    elseif(line MATCHES "${_FENNIC_OUTER_DECL}" AND NOT CMAKE_MATCH_1 STREQUAL "operator")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_DUPLICATES usings)
  list(REMOVE_DUPLICATES aliases)
  set(${names_var} "${names}" PARENT_SCOPE)
  set(${usings_var} "${usings}" PARENT_SCOPE)
  if(aliases_var)
    set(${aliases_var} "${aliases}" PARENT_SCOPE)
  endif()
endfunction()

# Puts the sources of TARGET into unity batches whose sources declare no
# outer-level name twice (see FENNIC_UNITY above). Runs once every source and
# source property of the target is set. STRICT (for libraries, whose tests
# cannot show every call) also keeps a source out of a batch whose sources use
# one of its outer-level names, or declare one it uses, so that no call finds
# a neighbour's helper instead of the function it meant; and it compiles alone
# every source that defines a macro it does not undefine again or has a
# file-wide `using namespace` (either would reach the sources after it), or has
# compile settings of its own.
function(_fennic_unity_groups target)
  cmake_parse_arguments(ARG "STRICT" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  # A library built unoptimised (fennic_unoptimised_when_sanitized) spends its
  # compile in the front end, as the cold sources do: its batches are as large.
  get_target_property(unoptimised ${target} FENNIC_UNOPTIMISED)
  if(NOT unoptimised)
    set(unoptimised OFF)
  endif()
  # A batched source is left out of its target's compile by a property of the
  # folder (HEADER_FILE_ONLY), so a source that another target of the folder
  # compiles too stays an ordinary source of both.
  get_property(neighbours DIRECTORY "${source_dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(neighbour IN LISTS neighbours)
    if(neighbour STREQUAL target)
      continue()
    endif()
    get_target_property(neighbour_sources ${neighbour} SOURCES)
    foreach(source IN LISTS neighbour_sources)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      set(_shared_${path} ON)
    endforeach()
  endforeach()
  set(count 0)
  set(open)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    # Relative source paths of another folder's target are read from the
    # current folder: the properties are named by absolute path.
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_source_file_property(skip "${path}" DIRECTORY "${source_dir}" SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR _shared_${path})
      continue()
    endif()
    if(NOT EXISTS "${path}")
      continue()
    endif()
    # Compile settings of its own keep a source apart (as in CMake's unity
    # builds): a batch is compiled with the target's settings only. An
    # optimised test source's are those of its batches.
    get_source_file_property(optimised "${path}" DIRECTORY "${source_dir}" FENNIC_OPTIMISED)
    set(own_settings OFF)
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${path}" DIRECTORY "${source_dir}" ${property})
      if(value AND NOT (optimised AND property STREQUAL "COMPILE_OPTIONS"))
        set(own_settings ON)
      endif()
    endforeach()
    if(own_settings)
      continue()
    endif()
    # A macro defined before the first include sets up the headers
    # (GL_GLEXT_PROTOTYPES): a neighbour may have read them without it.
    file(STRINGS "${path}" directives REGEX "^#(define|include) ")
    if(directives MATCHES "^#define")
      continue()
    endif()
    if(ARG_STRICT)
      _fennic_outer_names("${path}" names usings)
      set(aliases)
    else()
      _fennic_outer_names("${path}" names usings aliases)
    endif()
    if(ARG_STRICT)
      set(alone OFF)
      foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_PRECOMPILE_HEADERS)
        get_source_file_property(value "${path}" DIRECTORY "${source_dir}" ${property})
        if(value)
          set(alone ON)
        endif()
      endforeach()
      # A macro the source undefines again further down reaches no source
      # after it (and, being one of its outer-level names, no neighbour that
      # uses the name shares its batch).
      file(STRINGS "${path}" spreading REGEX "^(#define|#undef|using namespace) ")
      set(spreads OFF)
      set(defined)
      foreach(line IN LISTS spreading)
        if(line MATCHES "^using namespace ")
          set(spreads ON)
        elseif(line MATCHES "^#define (${_FENNIC_IDENT})")
          list(APPEND defined "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^#undef (${_FENNIC_IDENT}) *$")
          list(REMOVE_ITEM defined "${CMAKE_MATCH_1}")
        endif()
      endforeach()
      if(alone OR spreads OR defined)
        continue()
      endif()
      file(READ "${path}" text)
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" tokens "${text}")
      list(REMOVE_DUPLICATES tokens)
      foreach(t IN LISTS tokens)
        set(_used_${t} ON)
      endforeach()
    endif()
    # Cold library sources, optimised test sources and the others are
    # batched apart: each kind's batches take its own options.
    get_source_file_property(cold "${path}" DIRECTORY "${source_dir}" FENNIC_COLD)
    if(NOT cold)
      set(cold OFF)
    endif()
    if(NOT optimised)
      set(optimised OFF)
    endif()
    set(chosen -1)
    foreach(group IN LISTS open)
      set(clash OFF)
      if(NOT cold_${group} STREQUAL cold OR NOT optimised_${group} STREQUAL optimised)
        continue()
      endif()
      foreach(n IN LISTS names)
        if(DEFINED _name_${group}_${n} OR DEFINED _using_${group}_${n} OR DEFINED _alias_${group}_${n})
          set(clash ON)
          break()
        endif()
        if(ARG_STRICT AND DEFINED _uses_${group}_${n})
          set(clash ON)
          break()
        endif()
      endforeach()
      if(NOT clash)
        foreach(n IN LISTS usings)
          if(DEFINED _name_${group}_${n} OR DEFINED _alias_${group}_${n})
            set(clash ON)
            break()
          endif()
        endforeach()
      endif()
      # An alias meets only a plain name, a using-declaration or another
      # alias of that name to another type.
      if(NOT clash)
        foreach(entry IN LISTS aliases)
          string(REPLACE "=" ";" entry "${entry}")
          list(GET entry 0 n)
          list(GET entry 1 key)
          if(DEFINED _name_${group}_${n} OR DEFINED _using_${group}_${n})
            set(clash ON)
            break()
          endif()
          if(DEFINED _alias_${group}_${n} AND NOT _alias_${group}_${n} STREQUAL key)
            set(clash ON)
            break()
          endif()
        endforeach()
      endif()
      if(NOT clash AND ARG_STRICT)
        foreach(n IN LISTS names_${group})
          if(DEFINED _used_${n})
            set(clash ON)
            break()
          endif()
        endforeach()
      endif()
      if(NOT clash)
        set(chosen ${group})
        break()
      endif()
    endforeach()
    if(chosen EQUAL -1)
      set(chosen ${count})
      math(EXPR count "${count} + 1")
      set(size_${chosen} 0)
      set(cold_${chosen} ${cold})
      set(optimised_${chosen} ${optimised})
      set(names_${chosen})
      set(members_${chosen})
      list(APPEND open ${chosen})
    endif()
    math(EXPR size_${chosen} "${size_${chosen}} + 1")
    set(limit ${FENNIC_UNITY_BATCH})
    if(cold OR unoptimised)
      set(limit ${FENNIC_UNITY_COLD_BATCH})
    elseif(NOT ARG_STRICT AND NOT optimised AND FENNIC_UNITY_TEST_BATCH GREATER limit)
      set(limit ${FENNIC_UNITY_TEST_BATCH})
    endif()
    if(NOT size_${chosen} LESS limit)
      list(REMOVE_ITEM open ${chosen})
    endif()
    list(APPEND names_${chosen} ${names})
    foreach(n IN LISTS names)
      set(_name_${chosen}_${n} ON)
    endforeach()
    foreach(n IN LISTS usings)
      set(_using_${chosen}_${n} ON)
    endforeach()
    foreach(entry IN LISTS aliases)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 n)
      list(GET entry 1 key)
      set(_alias_${chosen}_${n} ${key})
    endforeach()
    if(ARG_STRICT)
      foreach(t IN LISTS tokens)
        set(_uses_${chosen}_${t} ON)
        unset(_used_${t})
      endforeach()
    endif()
    list(APPEND members_${chosen} "${path}")
  endforeach()
  _fennic_write_batches(${target} ${count})
endfunction()

# Writes the batches _fennic_unity_groups chose for TARGET (COUNT of them,
# their sources in members_<index> of the caller) as sources of the target's
# build folder, and compiles each batch's sources through it only; a batch of
# one source stays an ordinary source. A batch names its sources by their path
# relative to it (CMake's own unity files name them by absolute path), so that
# it reads the same in every clone and a compiler cache filled in one clone
# serves another (scripts/test.sh).
function(_fennic_write_batches target count)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/${target}_batches")
  # The compiler resolves `..` in an include from where the batch really is:
  # with build/ a link to another folder, a path relative to the folder as
  # written would lead elsewhere. The two agree when nothing is a link (the
  # paths every clone's compiler cache shares).
  file(REAL_PATH "${binary_dir}" real_binary_dir)
  set(real_batch_dir "${real_binary_dir}/${target}_batches")
  set(batches)
  set(cold_batches)
  set(optimised_batches)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(group RANGE ${last})
      list(LENGTH members_${group} size)
      # A cold source is compiled through a batch even alone, so that it
      # comes after the optimised objects.
      if(size LESS 2 AND NOT cold_${group})
        continue()
      endif()
      set(content "/* Sources of ${target} compiled as one batch. */\n")
      foreach(path IN LISTS members_${group})
        file(REAL_PATH "${path}" real_path)
        file(RELATIVE_PATH relative "${real_batch_dir}" "${real_path}")
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      set(batch "${batch_dir}/batch_${group}.cpp")
      # Written only when it changes, so that a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
      if(cold_${group})
        list(APPEND cold_batches "${batch}")
      elseif(optimised_${group})
        list(APPEND optimised_batches "${batch}")
      else()
        list(APPEND batches "${batch}")
      endif()
      set_property(SOURCE ${members_${group}} DIRECTORY "${source_dir}" PROPERTY HEADER_FILE_ONLY ON)
    endforeach()
  endif()
  if(cold_batches)
    set_source_files_properties(${cold_batches} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -O0
      SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(optimised_batches)
    set_source_files_properties(${optimised_batches} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -O1
      SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(batches OR cold_batches OR optimised_batches)
    target_sources(${target} PRIVATE ${batches} ${cold_batches} ${optimised_batches})
  endif()
endfunction()

# fennic_unity_libraries(TARGET...): unity builds of libraries, batched
# strictly (see _fennic_unity_groups), when FENNIC_UNITY_LIBRARIES is on; every
# test program is then a unity build too. Called in the top folder after the
# libraries' folders.
function(fennic_unity_libraries)
  if(NOT FENNIC_UNITY OR NOT FENNIC_UNITY_LIBRARIES)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    _fennic_unity_groups(${target} STRICT)
  endforeach()
endfunction()

# Each test program runs on an X display of its own where Xvfb is installed
# (scripts/own-display.sh): window programs run side by side would otherwise
# take the keyboard focus from each other.
find_program(FENNIC_XVFB Xvfb)
find_program(FENNIC_BASH bash)
set(FENNIC_TEST_LAUNCHER)
if(FENNIC_XVFB AND FENNIC_BASH)
  set(FENNIC_TEST_LAUNCHER ${FENNIC_BASH} ${PROJECT_SOURCE_DIR}/scripts/own-display.sh)
endif()

# fennic_add_gtest(NAME [PCH kinds...] SOURCES... LIBS libs... [ENVIRONMENT VAR=value...]):
# one GoogleTest program, registered with ctest as one test named NAME that
# runs all of the program's cases in one process (a process per case would
# spend more time starting and leak-checking the sanitized program than
# running the case). Run single cases with
# `build/test/.../NAME --gtest_filter=Suite.Case`.
# The program compiles against the shared GoogleTest precompiled header; PCH
# adds more kinds to it (see fennic_target_pch), e.g. `PCH qt` for a program
# that tests Qt code.
function(fennic_add_gtest name)
  if(NOT FENNIC_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${FENNIC_TEST_CODE_OPTIONS})
  fennic_target_pch(${name} gtest ${ARG_PCH})
  if(FENNIC_UNITY AND (FENNIC_UNITY_LIBRARIES OR name MATCHES "${FENNIC_UNITY_PROGRAMS}"))
    # At the end of the top folder, once every folder has added its sources
    # (another folder's target_sources, such as the widget tests' in the tool
    # UI program, come after the end of this one).
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _fennic_unity_groups [[${name}]])")
  endif()
  # ENVIRONMENT: VAR=value settings for every case of the program; they win
  # over the caller's environment. The time limit stops a hung program; the
  # window programs take several minutes on a busy two-core machine.
  # Programs that ran long in earlier runs start first (see FENNIC_TEST_COSTS),
  # so that a short program, not a long one, ends the run; a split program
  # (FENNIC_TEST_SHARDS) gives each shard its share of the cost.
  set(shards 1)
  if(DEFINED FENNIC_TEST_SHARDS_${name})
    set(shards ${FENNIC_TEST_SHARDS_${name}})
  endif()
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test "${name}/${number}")
      add_test(NAME ${test} COMMAND ${FENNIC_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
      set(environment ${ARG_ENVIRONMENT} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
      set_tests_properties(${test} PROPERTIES TIMEOUT 1800 ENVIRONMENT "${environment}")
      if(DEFINED FENNIC_TEST_COST_${name})
        math(EXPR cost "${FENNIC_TEST_COST_${name}} / ${shards}")
        set_tests_properties(${test} PROPERTIES COST ${cost})
      endif()
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${FENNIC_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 1800 ENVIRONMENT "${ARG_ENVIRONMENT}")
    if(DEFINED FENNIC_TEST_COST_${name})
      set_tests_properties(${name} PROPERTIES COST ${FENNIC_TEST_COST_${name}})
    endif()
  endif()
endfunction()

# Precompiled headers.
#
# fennic_target_pch(TARGET KIND...) compiles TARGET against one precompiled
# header made of the outside headers of each KIND:
#   gtest  GoogleTest and GoogleMock (every fennic_add_gtest program has it)
#   qt     QtCore and the common QtGui and QtWidgets classes (no OpenGL)
#   cgal   the CGAL kernels, Surface_mesh and the Polygon Mesh Processing basics
#   std    the standard library headers that the geometry, tool and
#          fabrication geometry libraries use most (reading them is about a
#          tenth of a sanitized library batch's compile)
# TARGET must link the libraries of its kinds itself (GTest::gtest, Qt5::Core
# or more, CGAL::CGAL), as it would without the header.
# Targets that ask for the same kinds share one header, compiled once by the
# object library fennic_pch_<kinds>. Only outside headers go in: a header of
# ours in it would rebuild every user on each change. FENNIC_PCH=OFF turns
# precompiled headers off (to check that every file includes what it uses).
set(FENNIC_PCH_HEADERS_gtest <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <set> <string> <vector>)
set(FENNIC_PCH_LIBS_gtest GTest::gtest GTest::gmock)

set(FENNIC_PCH_HEADERS_std
  <algorithm> <array> <atomic> <cfloat> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <list> <map> <memory> <mutex> <random> <set> <sstream> <string> <thread> <tuple>
  <utility> <vector>)
set(FENNIC_PCH_LIBS_std)

# No OpenGL headers among them: a file may set GL macros before including its
# own (GL_GLEXT_PROTOTYPES), and umbrella headers such as <QtGui/QtGui> or
# <QtOpenGL/QtOpenGL> pull in <GL/gl.h>.
set(FENNIC_PCH_HEADERS_qt <QtCore/QtCore>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QIcon> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMatrix4x4>
  <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QVector3D>
  <QtWidgets/QAction> <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox>
  <QtWidgets/QComboBox> <QtWidgets/QDialog> <QtWidgets/QDockWidget> <QtWidgets/QFileDialog>
  <QtWidgets/QGridLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow>
  <QtWidgets/QMenu> <QtWidgets/QMenuBar> <QtWidgets/QMessageBox> <QtWidgets/QPushButton>
  <QtWidgets/QSlider> <QtWidgets/QSpinBox> <QtWidgets/QStatusBar> <QtWidgets/QTabWidget>
  <QtWidgets/QToolBar> <QtWidgets/QTreeWidget> <QtWidgets/QWidget>)
set(FENNIC_PCH_LIBS_qt Qt5::Widgets)
set(FENNIC_PCH_PACKAGE_qt Qt5 COMPONENTS Core Gui Widgets)

set(FENNIC_PCH_HEADERS_cgal
  <CGAL/Exact_predicates_inexact_constructions_kernel.h>
  <CGAL/Exact_predicates_exact_constructions_kernel.h>
  <CGAL/Surface_mesh.h>
  <CGAL/Polygon_mesh_processing/measure.h>
  <CGAL/Polygon_mesh_processing/orientation.h>
  <CGAL/Polygon_mesh_processing/repair.h>
  <CGAL/Polygon_mesh_processing/self_intersections.h>)
set(FENNIC_PCH_LIBS_cgal CGAL::CGAL)
# Test trees are Debug builds on purpose; CGAL would warn about each.
set(CGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE TRUE)
set(FENNIC_PCH_PACKAGE_cgal CGAL)

function(fennic_target_pch target)
  if(NOT FENNIC_PCH)
    return()
  endif()
  set(kinds ${ARGN})
  list(REMOVE_DUPLICATES kinds)
  list(SORT kinds)
  foreach(kind IN LISTS kinds)
    if(NOT DEFINED FENNIC_PCH_HEADERS_${kind})
      message(FATAL_ERROR "fennic_target_pch(${target}): no precompiled header kind '${kind}'")
    endif()
  endforeach()
  list(JOIN kinds _ key)
  set(owner fennic_pch_${key})
  # An unoptimised target needs a header compiled without optimisation.
  get_target_property(unoptimised ${target} FENNIC_UNOPTIMISED)
  if(unoptimised)
    set(owner ${owner}_O0)
  endif()
  # The owner is made at the end of the top folder, so that it carries the
  # project-wide flags only and never those of the folder that asked first;
  # the target is tied to it there too, once it exists. (A deferred call reads
  # its arguments when it runs: they are passed as text.)
  get_property(owners GLOBAL PROPERTY FENNIC_PCH_OWNERS)
  if(NOT owner IN_LIST owners)
    set_property(GLOBAL APPEND PROPERTY FENNIC_PCH_OWNERS ${owner})
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _fennic_add_pch_owner ${owner} ${kinds})")
  endif()
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL target_precompile_headers ${target} REUSE_FROM ${owner})")
  _fennic_pch_launcher(${target} ${owner})
endfunction()

function(_fennic_add_pch_owner owner)
  set(headers)
  set(libs)
  foreach(kind IN LISTS ARGN)
    if(DEFINED FENNIC_PCH_PACKAGE_${kind})
      find_package(${FENNIC_PCH_PACKAGE_${kind}} REQUIRED)
    endif()
    list(APPEND headers ${FENNIC_PCH_HEADERS_${kind}})
    list(APPEND libs ${FENNIC_PCH_LIBS_${kind}})
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # A compiled header of an older tree under the name the driver looks for
    # would be taken in place of the header (see CMAKE_PCH_EXTENSION below).
    file(REMOVE "${CMAKE_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx.pch")
  endif()
  set(source "${CMAKE_BINARY_DIR}/pch/${owner}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles the shared precompiled header.\n")
  add_library(${owner} OBJECT "${source}")
  set_target_properties(${owner} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  target_link_libraries(${owner} PRIVATE ${libs})
  target_precompile_headers(${owner} PRIVATE ${headers})
  if("gtest" IN_LIST ARGN)
    # Serves test programs only: built with their options.
    target_compile_options(${owner} PRIVATE ${FENNIC_TEST_CODE_OPTIONS})
  endif()
  if(owner MATCHES "_O0$")
    target_compile_options(${owner} PRIVATE -O0)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Without time stamps in it, a rebuilt header is byte-for-byte the same
    # and ccache can reuse what was compiled against it.
    target_compile_options(${owner} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  _fennic_pch_launcher(${owner} ${owner} OWNER)
  # The compiled header is made again when a file it was made from changed,
  # whatever that file's time says (cmake/pch-check.sh): its compile depends
  # on a stamp that a step run at every build touches only then. The step's
  # second output is never written, so the step always runs; the build tool
  # looks at the stamp's time again after it (restat), and an untouched stamp
  # rebuilds nothing.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
    set(pch "${CMAKE_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx${CMAKE_PCH_EXTENSION}")
    set(stamp "${CMAKE_BINARY_DIR}/pch/${owner}.checked")
    add_custom_command(OUTPUT "${stamp}" "${stamp}.always"
      COMMAND bash "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch-check.sh" "${pch}" "${stamp}"
      WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
      VERBATIM)
    target_sources(${owner} PRIVATE "${stamp}")
    set_source_files_properties("${CMAKE_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx.cxx"
      PROPERTIES OBJECT_DEPENDS "${stamp}")
  endif()
endfunction()

# ccache caches objects built with a precompiled header only when told that
# the header's macros and time stamps may be trusted.
#
# A compiled header's bytes name the folder it was made in, so ccache would
# never serve one clone's objects to another. With clang, the owner OWNER of
# TARGET's header writes a digest beside it (cmake/pch-compile.sh) of what it
# was compiled from, written the same in every folder, and ccache hashes that
# digest in place of the header's bytes: a clone in another folder compiles its
# own headers (a few steps) and reuses every object compiled against them. The
# compiled header itself is never shared: clang refuses one whose files are
# not where it was made.
#
# The owner's compile goes through cmake/pch-compile.sh with or without
# ccache: it records the files the header was made from (pch-check.sh).
function(_fennic_pch_launcher target owner)
  set(compile)
  if("${ARGN}" STREQUAL "OWNER" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang|GNU")
    set(compile bash "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/pch-compile.sh" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}")
  endif()
  if(NOT CCACHE_PROGRAM)
    if(compile)
      set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${compile})
    endif()
    return()
  endif()
  set(launcher "${CMAKE_COMMAND}" -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${compile})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(pch "CMakeFiles/${owner}.dir/cmake_pch.hxx${CMAKE_PCH_EXTENSION}")
    if(NOT "${ARGN}" STREQUAL "OWNER")
      # The digest in the hash of every lookup (direct and preprocessed), the
      # compiled header's bytes in none: the include list that direct lookups
      # check names it by its path relative to the tree (with CCACHE_BASEDIR)
      # or absolute. Both settings are lists split at `:`: the digest is named
      # from the build folder, where every compile runs, and the absolute
      # name is left out where the folder's path holds a colon.
      set(ignored "${pch}")
      if(NOT CMAKE_BINARY_DIR MATCHES ":")
        string(APPEND ignored ":${CMAKE_BINARY_DIR}/${pch}")
      endif()
      list(APPEND launcher CCACHE_PCH_EXTSUM=true "CCACHE_EXTRAFILES=${pch}.sum" "CCACHE_IGNOREHEADERS=${ignored}")
    endif()
  endif()
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER ${launcher} "${CCACHE_PROGRAM}")
endfunction()

# With clang, CMake names the header on the compile lines that use a
# precompiled header as `-Xclang -include -Xclang /absolute/path`, which ccache
# does not rewrite relative to CCACHE_BASEDIR, so every object would hash the
# clone's folder. The driver's own `-include` is rewritten, and the compiler is
# handed the same options. The driver takes HEADER.pch in place of a header
# given that way, so the compiled header is named otherwise (its making keeps
# CMake's options).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CMAKE_PCH_EXTENSION .clangpch)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE> -include <PCH_HEADER>)
endif()

# fennic_link_private(TARGET LIB...): links the libraries that TARGET's own
# code uses. Against the static library, a program gets them on its link line
# too (some tests and benchmarks call them directly: pugixml, Wild Magic, Qt's
# modules); built shared (FENNIC_SHARED_CORE) they are handed on for linking
# only, so that programs link as they do against the static library while
# their compile lines (include folders, definitions) stay the same.
function(fennic_link_private target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY")
    foreach(_lib IN LISTS ARGN)
      target_link_libraries(${target} INTERFACE "$<LINK_ONLY:${_lib}>")
    endforeach()
  endif()
endfunction()
