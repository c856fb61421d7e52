// The DLL's own copy, fill and compare routines under names of their own,
// built with the flags the DLL builds them with, so that a test program
// (which has the C library's) can call them.
#define memcpy RuntimeMemcpy
#define memmove RuntimeMemmove
#define memset RuntimeMemset
#define memcmp RuntimeMemcmp
#include "plugin/runtime.cpp"
