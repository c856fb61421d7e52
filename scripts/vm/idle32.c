/* The smallest 32-bit Windows program there is to try a Wine with.
 *   idle32.exe          exits at once with 42: Wine ran 32-bit code here
 *   idle32.exe --stay   sleeps until it is killed: while it lives, the Wine
 *                       session (wineserver and its services) stays up, so
 *                       every other program of the run starts warm. */
#include <windows.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--stay") == 0) Sleep(INFINITE);
  return 42;
}
