# googletest from Debian's source package, built with the build's compiler:
# the cross compiler for the Windows tests, clang for the native ones.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "googletest sources")
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
