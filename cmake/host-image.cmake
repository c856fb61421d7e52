# Test executables stand in for the host game, so they must own the host's
# address range 0x401000-0x4BFFFF. We take the toolchain's default linker
# script and put a NOLOAD section of that size right after the headers; the
# executable's own code follows it. The script is generated at configure time
# so it always matches the installed binutils.
set(HOST_IMAGE_LD "${CMAKE_BINARY_DIR}/host-image.ld")
execute_process(
  COMMAND i686-w64-mingw32-ld --verbose
  OUTPUT_VARIABLE _ld_verbose
  RESULT_VARIABLE _ld_rc)
if(NOT _ld_rc EQUAL 0)
  message(FATAL_ERROR "i686-w64-mingw32-ld --verbose failed")
endif()
string(FIND "${_ld_verbose}" "==================================================" _first)
math(EXPR _start "${_first} + 50")
string(SUBSTRING "${_ld_verbose}" ${_start} -1 _rest)
string(FIND "${_rest}" "==================================================" _end)
string(SUBSTRING "${_rest}" 0 ${_end} _script)
set(_text_line ".text  __image_base__ + ( __section_alignment__ < 0x1000 ? . : __section_alignment__ ) :")
string(FIND "${_script}" "${_text_line}" _text_at)
if(_text_at EQUAL -1)
  message(FATAL_ERROR "default linker script has an unexpected .text line")
endif()
string(REPLACE "${_text_line}"
  ".hostimg __image_base__ + 0x1000 (NOLOAD) : { . = . + 0xBF000; }\n  .text ALIGN(__section_alignment__) :"
  _empty_script "${_script}")
# Written only when its text changes (configure_file leaves an equal file
# alone): a linker script with a new time stamp relinks every test program.
file(WRITE "${HOST_IMAGE_LD}.new" "${_empty_script}")
configure_file("${HOST_IMAGE_LD}.new" "${HOST_IMAGE_LD}" COPYONLY)

# The same range filled from input sections named .hostimg: the demo host's
# code at the patch sites is then in the image when the process starts, as a
# game's code is, before anything (a launcher's plug-in) can look at it.
set(HOST_IMAGE_LOADED_LD "${CMAKE_BINARY_DIR}/host-image-loaded.ld")
string(REPLACE "${_text_line}"
  ".hostimg __image_base__ + 0x1000 : { KEEP(*(.hostimg)) . = 0xBF000; }\n  .text ALIGN(__section_alignment__) :"
  _loaded_script "${_script}")
file(WRITE "${HOST_IMAGE_LOADED_LD}.new" "${_loaded_script}")
configure_file("${HOST_IMAGE_LOADED_LD}.new" "${HOST_IMAGE_LOADED_LD}" COPYONLY)

# Links an executable so that it owns the host image range. The image must
# stay at its base: no address-space randomisation.
function(own_host_image target)
  target_link_options(${target} PRIVATE "-Wl,-T,${HOST_IMAGE_LD}" "-Wl,--image-base,0x400000"
    "-Wl,--disable-dynamicbase")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${HOST_IMAGE_LD}")
endfunction()

function(own_loaded_host_image target)
  target_link_options(${target} PRIVATE "-Wl,-T,${HOST_IMAGE_LOADED_LD}" "-Wl,--image-base,0x400000"
    "-Wl,--disable-dynamicbase")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${HOST_IMAGE_LOADED_LD}")
endfunction()
