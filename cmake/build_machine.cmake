# The plug-in's host-independent modules built for the build machine
# (x86-64 Linux, clang) under AddressSanitizer and UndefinedBehaviorSanitizer,
# with their unit tests, the inspector's checks, the libFuzzer targets
# (fuzz/) and the explorer. The sources are the plug-in's own, unchanged;
# only the host layer is the stand-in (host/host_posix.cpp,
# platform_posix.cpp). Included by the top CMakeLists.txt when
# PALRING_BUILD_MACHINE is on (scripts/configure.sh --native).
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(ROOT "${PROJECT_SOURCE_DIR}")

option(PALRING_COVERAGE "instrument the core for llvm-cov" OFF)
# PALRING_BENCH: only the drawing benchmark, optimised and without sanitizers
# (scripts/bench.sh configures it in a folder of its own).
option(PALRING_BENCH "build the native drawing benchmark" OFF)
if(PALRING_BENCH)
  add_compile_options(-O2 -g -D__cdecl=)
  add_executable(bench_overlay_native ${ROOT}/bench/bench_native_main.cpp ${ROOT}/bench/bench_overlay.cpp
    ${ROOT}/overlay/glyphs.cpp ${ROOT}/overlay/ring_mask.cpp
    ${ROOT}/overlay/painter.cpp)
  target_include_directories(bench_overlay_native PRIVATE ${ROOT})
  # The inspector over a large roster, with the stand-in for the system.
  add_executable(bench_roster_native ${ROOT}/bench/bench_roster.cpp
    ${ROOT}/tools/inspect/checks.cpp ${ROOT}/tools/inspect/mend.cpp ${ROOT}/tools/inspect/text_diff.cpp
    ${ROOT}/tools/inspect/problems.cpp ${ROOT}/tools/inspect/wording.cpp ${ROOT}/tests/inspect/system_posix.cpp
    ${ROOT}/tools/palette_formats/palette_files.cpp ${ROOT}/tools/palette_formats/indexed_image.cpp
    ${ROOT}/standin/memory_posix.cpp
    ${ROOT}/palettes/definition.cpp ${ROOT}/palettes/library.cpp ${ROOT}/host/records.cpp
    ${ROOT}/host/host_posix.cpp ${ROOT}/host/platform_posix.cpp)
  target_include_directories(bench_roster_native PRIVATE ${ROOT})
  target_include_directories(bench_roster_native SYSTEM PRIVATE /usr/include/stb)
  return()
endif()
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
# __cdecl names the host's calling convention, which x86-64 has only one of.
add_compile_options(-g -O1 -fno-omit-frame-pointer ${SANITIZE} -D__cdecl= -Wall -Wno-unused-function)
add_link_options(${SANITIZE})

set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(CORE_SOURCES ${PALRING_CORE_SOURCES} ${ROOT}/host/host_posix.cpp ${ROOT}/host/platform_posix.cpp)
# The plug-in's own room: its one state record and the hooks' entry points.
# Only whole-plug-in programs (the explorer) link it; the layers' tests and
# the benchmark do not.
set(PLUGIN_SOURCES
  ${ROOT}/plugin/state.cpp
  ${ROOT}/plugin/hooks.cpp
  ${ROOT}/tests/support/plugin_state.cpp
)
add_library(core_native STATIC ${CORE_SOURCES})
target_include_directories(core_native PUBLIC ${ROOT})
if(PALRING_COVERAGE)
  target_compile_options(core_native PRIVATE -fprofile-instr-generate -fcoverage-mapping)
  add_link_options(-fprofile-instr-generate)
endif()

# The oracles and hostile memory, shared by the unit tests and the fuzz
# targets. The clock and keyboard seams go into each program, after the core
# that calls them.
set(ORACLE_SOURCES
  ${ROOT}/standin/memory_posix.cpp
  ${ROOT}/tests/palettes/definition_model.cpp
  ${ROOT}/tests/overlay/reference_ring_mask.cpp
  ${ROOT}/tests/overlay/reference_painter.cpp
)
add_library(native_support STATIC ${ORACLE_SOURCES}
  ${ROOT}/standin/host.cpp
  ${ROOT}/standin/host_posix.cpp
  ${ROOT}/tests/support/layer_state.cpp
  ${ROOT}/tests/overlay/canvas.cpp
)
target_link_libraries(native_support PUBLIC core_native)
target_include_directories(native_support SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(native_support PRIVATE PALRING_GOLDEN_DIR="${ROOT}/tests/golden")
target_compile_options(native_support PRIVATE -w)

# The tools' palette and image readers: what an author's folder may hold.
set(PALETTE_FORMAT_SOURCES
  ${ROOT}/tools/palette_formats/palette_files.cpp
  ${ROOT}/tools/palette_formats/indexed_image.cpp
)
add_library(palette_formats STATIC ${PALETTE_FORMAT_SOURCES})
target_include_directories(palette_formats PUBLIC ${ROOT})
target_include_directories(palette_formats SYSTEM PRIVATE /usr/include/stb)
if(PALRING_COVERAGE)
  target_compile_options(palette_formats PRIVATE -fprofile-instr-generate -fcoverage-mapping)
endif()

# The inspector's checks, with the stand-in for the system they meet
# (the code page, POSIX files): what palring-inspect finds in a character.
set(INSPECT_CHECK_SOURCES
  ${ROOT}/tools/inspect/checks.cpp
  ${ROOT}/tools/inspect/mend.cpp
  ${ROOT}/tools/inspect/text_diff.cpp
  ${ROOT}/tools/inspect/problems.cpp
  ${ROOT}/tools/inspect/wording.cpp
  ${ROOT}/tests/inspect/system_posix.cpp
)
add_library(inspect_checks STATIC ${INSPECT_CHECK_SOURCES})
target_link_libraries(inspect_checks PUBLIC palette_formats core_native)
if(PALRING_COVERAGE)
  target_compile_options(inspect_checks PRIVATE -fprofile-instr-generate -fcoverage-mapping)
endif()

enable_testing()
add_executable(native_tests
  ${ROOT}/tests/support/test_main.cpp
  ${ROOT}/tests/picker/select_hook_test.cpp
  ${ROOT}/tests/picker/keyboard_test.cpp
  ${ROOT}/tests/picker/placement_test.cpp
  ${ROOT}/tests/palettes/definition_test.cpp
  ${ROOT}/tests/overlay/glyphs_test.cpp
  ${ROOT}/tests/overlay/ring_mask_test.cpp
  ${ROOT}/tests/overlay/painter_test.cpp
  ${ROOT}/tests/picker/navigation_test.cpp
  ${ROOT}/tests/explore/directions.cpp
  ${ROOT}/tests/explore/directions_test.cpp
  ${ROOT}/standin/fake_input.cpp
  ${ROOT}/tests/tools/indexed_image_test.cpp
  ${ROOT}/tests/tools/palette_files_test.cpp
  ${ROOT}/tests/bytes/bytes_test.cpp
  ${ROOT}/tests/palettes/library_pages_test.cpp
  ${ROOT}/tests/inspect/checks_test.cpp
  ${ROOT}/tests/inspect/mend_test.cpp
  ${ROOT}/tests/inspect/text_diff_test.cpp
)
target_link_libraries(native_tests PRIVATE native_support inspect_checks gtest)
target_compile_definitions(native_tests PRIVATE PALRING_FIXTURES_DIR="${ROOT}/tests/tools/palettes")
add_test(NAME native_tests COMMAND native_tests --gtest_brief=1)
if(PALRING_COVERAGE)
  # The tests' own files too: the byte cursor's inline reads are kept from
  # whichever file the linker takes them, and that one must count them.
  target_compile_options(native_tests PRIVATE -fprofile-instr-generate -fcoverage-mapping)
endif()

# libFuzzer targets: the core again, instrumented for the fuzzer's coverage.
add_library(core_fuzz STATIC ${CORE_SOURCES})
target_include_directories(core_fuzz PUBLIC ${ROOT})
target_compile_options(core_fuzz PRIVATE -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp)
add_library(fuzz_support STATIC ${ORACLE_SOURCES})
target_link_libraries(fuzz_support PUBLIC core_fuzz)
add_library(palette_formats_fuzz STATIC ${PALETTE_FORMAT_SOURCES} ${ROOT}/standin/memory_posix.cpp)
target_include_directories(palette_formats_fuzz PUBLIC ${ROOT})
target_include_directories(palette_formats_fuzz SYSTEM PRIVATE /usr/include/stb)
target_compile_options(palette_formats_fuzz PRIVATE -fsanitize=fuzzer-no-link)
# The inspector's checks and mends, over the stand-in for the system.
add_library(inspect_checks_fuzz STATIC ${INSPECT_CHECK_SOURCES})
target_link_libraries(inspect_checks_fuzz PUBLIC palette_formats_fuzz core_fuzz)
target_compile_options(inspect_checks_fuzz PRIVATE -fsanitize=fuzzer-no-link)
file(STRINGS ${ROOT}/fuzz/targets FUZZ_LINES REGEX "^[a-z_]+ ")
foreach(line ${FUZZ_LINES})
  string(REGEX MATCH "^[a-z_]+" name "${line}")
  set(target fuzz_${name})
  add_executable(${target} ${ROOT}/fuzz/${target}.cpp)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  # The image readers are the tools' own, the mends the inspector's; the
  # rest is the plug-in's core.
  if(name STREQUAL "mend")
    target_link_libraries(${target} PRIVATE inspect_checks_fuzz)
  elseif(name STREQUAL "image")
    target_link_libraries(${target} PRIVATE palette_formats_fuzz)
    target_include_directories(${target} SYSTEM PRIVATE /usr/include/stb)
  else()
    target_sources(${target} PRIVATE ${ROOT}/standin/fake_input.cpp)
    target_link_libraries(${target} PRIVATE fuzz_support)
  endif()
endforeach()

# The picker's explorer: every situation the real hooks can reach from a clean
# load, against a model of the rules (scripts/explore.sh).
add_executable(explore
  ${ROOT}/tests/explore/explore_main.cpp
  ${ROOT}/tests/explore/explorer.cpp
  ${ROOT}/tests/explore/configurations.cpp
  ${ROOT}/tests/explore/situation.cpp
  ${ROOT}/tests/explore/bridge.cpp
  ${ROOT}/tests/explore/directions.cpp
  ${ROOT}/tests/explore/inputs.cpp
  ${ROOT}/tests/explore/picker_model.cpp
  ${ROOT}/tests/explore/promises.cpp
  ${ROOT}/standin/fake_input.cpp
  ${PLUGIN_SOURCES}
)
target_link_libraries(explore PRIVATE native_support)
# Its own code runs millions of times a minute: optimised, still sanitized.
target_compile_options(explore PRIVATE -O2)
