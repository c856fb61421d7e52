# Every source list of the build, written once, for both builds: the
# plug-in's for Windows and the build machine's under sanitizers (and its
# benchmarks). Each build adds its own edge with the system: host/host.cpp
# and host/platform.cpp for Windows, host/host_posix.cpp and
# host/platform_posix.cpp on the build machine.
set(PALRING_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")

# The ring's drawing: glyphs, the ring's raster and the painter (without the
# surface views, which read the host's memory).
set(PALRING_PAINTING_SOURCES
  overlay/glyphs.cpp
  overlay/ring_mask.cpp
  overlay/painter.cpp
)
# The palette library: the definition reader and palette loading, over the
# host's records (the inspector's roster benchmark links these alone).
set(PALRING_LIBRARY_SOURCES
  host/records.cpp
  palettes/definition.cpp
  palettes/library.cpp
)
# The layers.
set(PALRING_CORE_SOURCES
  ${PALRING_LIBRARY_SOURCES}
  picker/select_hook.cpp
  picker/navigation.cpp
  picker/placement.cpp
  picker/keyboard.cpp
  keys/key_settings.cpp
  overlay/surface.cpp
  ${PALRING_PAINTING_SOURCES}
  frame/frame_hook.cpp
)
# The plug-in's own room as the explorer runs it too: its one state record
# and the hooks' entry points (the patch pass and the assembly hooks are the
# DLL's alone).
set(PLUGIN_ROOM_SOURCES
  plugin/state.cpp
  plugin/hooks.cpp
)
# The tools' palette and image readers: what an author's folder may hold.
set(PALETTE_FORMAT_SOURCES
  tools/palette_formats/palette_files.cpp
  tools/palette_formats/indexed_image.cpp
)
# The inspector's checks and mends, which meet the system only through
# tools/inspect/system.h (so that they build natively too).
set(INSPECT_CHECK_SOURCES
  tools/inspect/checks.cpp
  tools/inspect/mend.cpp
  tools/inspect/text_diff.cpp
  tools/inspect/problem_table.cpp
  tools/inspect/wording.cpp
  tools/inspect/fact_words.cpp
)
# The rest of the inspector: its commands, views and edge with Windows.
set(INSPECT_COMMAND_SOURCES
  tools/inspect/main.cpp
  tools/inspect/roster.cpp
  tools/inspect/character.cpp
  tools/inspect/fix_command.cpp
  tools/inspect/text_view.cpp
  tools/inspect/json_view.cpp
  tools/inspect/ci_views.cpp
  tools/inspect/pictures_view.cpp
  tools/inspect/convert_command.cpp
  tools/inspect/image.cpp
  tools/inspect/system_win32.cpp
)
# The drawing benchmark's cases, run by the Windows benchmark and natively.
# The launcher's verdicts on a game and an install: plain computation over
# what it read, so the native tests judge installs too.
set(LAUNCHER_JUDGING_SOURCES
  tools/launcher/verdict.cpp
  tools/launcher/install.cpp
)
# The launcher's reading of a program's file (Windows only: the system's
# headers give its layout), in the launcher and the program fuzz run.
set(LAUNCHER_READING_SOURCES tools/launcher/program_file.cpp)
set(BENCH_OVERLAY_SOURCES bench/bench_overlay.cpp)

# What the tests of both builds share. The oracles are written from the
# rules and share no code with what they check; the canvas reads and writes
# golden images.
set(TEST_ORACLE_SOURCES
  tests/palettes/definition_model.cpp
  tests/overlay/reference_ring_mask.cpp
  tests/overlay/reference_painter.cpp
  tests/overlay/canvas.cpp
)
# The stand-ins: the host game's words, records and routines at its
# addresses; the clock and keyboard a test controls; the plug-in's state
# record for the layers' tests.
set(STANDIN_HOST_SOURCES standin/host.cpp)
set(STANDIN_INPUT_SOURCES standin/fake_input.cpp)
set(LAYER_STATE_SOURCES tests/support/layer_state.cpp)
# The build machine's own stand-ins: hostile memory (guard and no-access
# pages) and the inspector's system (the code page, POSIX files).
set(NATIVE_MEMORY_SOURCES standin/memory_posix.cpp)
set(INSPECT_SYSTEM_POSIX_SOURCES tests/inspect/system_posix.cpp)

foreach(list PALRING_PAINTING_SOURCES PALRING_LIBRARY_SOURCES PALRING_CORE_SOURCES PLUGIN_ROOM_SOURCES PALETTE_FORMAT_SOURCES
        INSPECT_CHECK_SOURCES INSPECT_COMMAND_SOURCES LAUNCHER_JUDGING_SOURCES LAUNCHER_READING_SOURCES BENCH_OVERLAY_SOURCES TEST_ORACLE_SOURCES STANDIN_HOST_SOURCES
        STANDIN_INPUT_SOURCES LAYER_STATE_SOURCES NATIVE_MEMORY_SOURCES INSPECT_SYSTEM_POSIX_SOURCES)
  list(TRANSFORM ${list} PREPEND "${PALRING_SOURCE_ROOT}/")
endforeach()
