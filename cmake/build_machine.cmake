# The plug-in's host-independent modules built for the build machine
# (x86-64 Linux, clang) under AddressSanitizer and UndefinedBehaviorSanitizer:
# the libraries the native tests (tests/CMakeLists.txt lists them), the
# libFuzzer targets (fuzz/) and the explorer link. The sources are the
# plug-in's own, from cmake/sources.cmake, unchanged; only the host layer is
# the stand-in (host/host_posix.cpp, platform_posix.cpp). Included by the top
# CMakeLists.txt when PALRING_BUILD_MACHINE is on (scripts/configure.sh
# --native).
#
# Each library is compiled once for each way it is instrumented: plainly
# (tests, explorer), and with the fuzzer's coverage for the fuzz targets.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(ROOT "${PROJECT_SOURCE_DIR}")
set(POSIX_EDGE_SOURCES ${ROOT}/host/host_posix.cpp ${ROOT}/host/platform_posix.cpp)

option(PALRING_COVERAGE "instrument the core for llvm-cov" OFF)
# The flags for llvm-cov's line and branch counts, on the targets named;
# whatever links them links the profile runtime too.
function(palring_coverage)
  if(PALRING_COVERAGE)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -fprofile-instr-generate -fcoverage-mapping)
      target_link_options(${target} PUBLIC -fprofile-instr-generate)
    endforeach()
  endif()
endfunction()

# PALRING_BENCH: only the benchmarks, optimised and without sanitizers
# (scripts/bench.sh configures it in a folder of its own).
option(PALRING_BENCH "build the native benchmarks" OFF)
# PALRING_BENCH_AGAINST: another checkout's tree, whose painter is timed
# beside this one's in one program (scripts/bench-against.sh).
set(PALRING_BENCH_AGAINST "" CACHE PATH "a tree whose painter bench_against times beside this one's")
if(PALRING_BENCH)
  add_compile_options(-O2 -g -D__cdecl=)
  add_executable(bench_overlay_native ${ROOT}/bench/bench_native_main.cpp ${BENCH_OVERLAY_SOURCES}
    ${PALRING_PAINTING_SOURCES})
  target_include_directories(bench_overlay_native PRIVATE ${ROOT})
  # The inspector over a large roster, with the stand-in for the system.
  add_executable(bench_roster_native ${ROOT}/bench/bench_roster.cpp ${INSPECT_CHECK_SOURCES} ${PALETTE_FORMAT_SOURCES}
    ${INSPECT_SYSTEM_POSIX_SOURCES} ${NATIVE_MEMORY_SOURCES} ${PALRING_LIBRARY_SOURCES} ${POSIX_EDGE_SOURCES})
  target_include_directories(bench_roster_native PRIVATE ${ROOT})
  target_include_directories(bench_roster_native SYSTEM PRIVATE /usr/include/stb)
  if(PALRING_BENCH_AGAINST)
    # Each side's painter in a shared library that shows nothing but the
    # side's entry point, so that the two live in one program. The other
    # tree may be older than this list, so its painting sources are found as
    # they lie: every overlay source but the surface views.
    file(GLOB before_sources ${PALRING_BENCH_AGAINST}/overlay/*.cpp)
    list(FILTER before_sources EXCLUDE REGEX "/surface\\.cpp$")
    foreach(side before now)
      if(side STREQUAL before)
        set(tree ${PALRING_BENCH_AGAINST})
        set(sources ${before_sources})
        set(entry BenchBefore)
      else()
        set(tree ${ROOT})
        set(sources ${PALRING_PAINTING_SOURCES})
        set(entry BenchNow)
      endif()
      file(WRITE ${CMAKE_BINARY_DIR}/bench_${side}.map "{ global: ${entry}; local: *; };\n")
      add_library(bench_${side} SHARED ${sources} ${ROOT}/bench/bench_frames_side.cpp)
      target_include_directories(bench_${side} PRIVATE ${tree})
      target_compile_definitions(bench_${side} PRIVATE BENCH_SIDE=${entry})
      target_link_options(bench_${side} PRIVATE -Wl,--version-script=${CMAKE_BINARY_DIR}/bench_${side}.map)
    endforeach()
    add_executable(bench_against ${ROOT}/bench/bench_against_main.cpp)
    target_link_libraries(bench_against PRIVATE bench_before bench_now)
  endif()
  return()
endif()
set(SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
# __cdecl names the host's calling convention, which x86-64 has only one of.
add_compile_options(-g -O1 -fno-omit-frame-pointer ${SANITIZE} -D__cdecl= -Wall -Wno-unused-function)
add_link_options(${SANITIZE})

add_library(core_native STATIC ${PALRING_CORE_SOURCES} ${POSIX_EDGE_SOURCES})
target_include_directories(core_native PUBLIC ${ROOT})

# Hostile memory, and the oracles, shared by the unit tests and the fuzz
# targets; neither calls the core, so both link with either build of it.
add_library(native_memory STATIC ${NATIVE_MEMORY_SOURCES})
target_include_directories(native_memory PUBLIC ${ROOT})
add_library(native_oracles STATIC ${TEST_ORACLE_SOURCES})
target_include_directories(native_oracles PUBLIC ${ROOT})
target_include_directories(native_oracles SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(native_oracles PRIVATE PALRING_GOLDEN_DIR="${ROOT}/tests/golden")
target_compile_options(native_oracles PRIVATE -w)
# The clock and keyboard seams, as objects: each program that links them
# has them whatever order its libraries come in.
add_library(native_input OBJECT ${STANDIN_INPUT_SOURCES})
target_include_directories(native_input PRIVATE ${ROOT})
# The stand-in host and the layers' state record, for the unit tests and
# the explorer.
add_library(native_support STATIC ${STANDIN_HOST_SOURCES} ${ROOT}/standin/host_posix.cpp ${LAYER_STATE_SOURCES})
target_link_libraries(native_support PUBLIC native_oracles native_memory core_native)

add_library(palette_formats STATIC ${PALETTE_FORMAT_SOURCES})
target_include_directories(palette_formats PUBLIC ${ROOT})
target_include_directories(palette_formats SYSTEM PRIVATE /usr/include/stb)

# The inspector's checks, with the stand-in for the system they meet:
# what palring-inspect finds in a character.
add_library(inspect_system_posix STATIC ${INSPECT_SYSTEM_POSIX_SOURCES})
target_include_directories(inspect_system_posix PUBLIC ${ROOT})
add_library(inspect_checks STATIC ${INSPECT_CHECK_SOURCES})
target_link_libraries(inspect_checks PUBLIC palette_formats inspect_system_posix core_native)
palring_coverage(core_native palette_formats inspect_checks)

# libFuzzer targets: the core, the readers and the checks again, instrumented
# for the fuzzer's coverage.
add_library(core_fuzz STATIC ${PALRING_CORE_SOURCES} ${POSIX_EDGE_SOURCES})
target_include_directories(core_fuzz PUBLIC ${ROOT})
target_compile_options(core_fuzz PRIVATE -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp)
add_library(palette_formats_fuzz STATIC ${PALETTE_FORMAT_SOURCES})
target_include_directories(palette_formats_fuzz PUBLIC ${ROOT})
target_include_directories(palette_formats_fuzz SYSTEM PRIVATE /usr/include/stb)
target_compile_options(palette_formats_fuzz PRIVATE -fsanitize=fuzzer-no-link)
target_link_libraries(palette_formats_fuzz PUBLIC native_memory)
add_library(inspect_checks_fuzz STATIC ${INSPECT_CHECK_SOURCES})
target_link_libraries(inspect_checks_fuzz PUBLIC palette_formats_fuzz inspect_system_posix core_fuzz)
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
    # zlib: a witness of PNG's checks that shares no code with ours.
    target_link_libraries(${target} PRIVATE palette_formats_fuzz z)
    target_include_directories(${target} SYSTEM PRIVATE /usr/include/stb)
  else()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:native_input>)
    target_link_libraries(${target} PRIVATE native_oracles native_memory core_fuzz)
  endif()
endforeach()

# The tests, and the explorer, beside the others in tests/.
enable_testing()
add_subdirectory(${ROOT}/tests ${CMAKE_BINARY_DIR}/tests)
