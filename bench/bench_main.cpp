// palring_bench: the performance figures of the plug-in, measured side by
// side in one run. Run through ./scripts/bench.sh.
#include <cstdio>
#include <cstring>

void BenchPalettes();
void BenchOverlay();
void BenchFrame();

int main(int argc, char** argv) {
  const char* only = argc > 1 ? argv[1] : "";
  if (argc > 2 || (*only && std::strcmp(only, "palettes") && std::strcmp(only, "overlay") && std::strcmp(only, "frame"))) {
    std::fprintf(stderr, "usage: palring_bench [palettes|overlay|frame]\n");
    return 2;
  }
  std::printf("palring benchmark (Wine, one run; lower is better)\n");
  if (!*only || !std::strcmp(only, "palettes")) BenchPalettes();
  if (!*only || !std::strcmp(only, "overlay")) BenchOverlay();
  if (!*only || !std::strcmp(only, "frame")) BenchFrame();
  return 0;
}
