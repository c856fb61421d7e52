# The layers' sources, one list for both builds (the plug-in's for Windows,
# and the build machine's under sanitizers). Each build adds its own edge
# with the system: host/host.cpp and host/platform.cpp for Windows,
# host/host_posix.cpp and host/platform_posix.cpp on the build machine.
set(PALRING_CORE_SOURCES
  host/records.cpp
  picker/select_hook.cpp
  picker/navigation.cpp
  picker/placement.cpp
  picker/keyboard.cpp
  keys/key_settings.cpp
  palettes/definition.cpp
  palettes/library.cpp
  overlay/surface.cpp
  overlay/glyphs.cpp
  overlay/ring_mask.cpp
  overlay/painter.cpp
  frame/frame_hook.cpp
)
list(TRANSFORM PALRING_CORE_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/../")
