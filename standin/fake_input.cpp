// The clock and keyboard seams as unit tests set them, in both builds.
#include <cstring>

#include "host/host.h"
#include "standin/fake_input.h"

namespace fakeinput {
uint32_t Now;
uint32_t StepPerRead;
uint32_t StepAfterNextRead;
int Foreground;
int ForegroundQueries;
bool KeyDown[256];
void Reset() {
  Now = 100000;
  StepPerRead = 0;
  StepAfterNextRead = 0;
  Foreground = 1;
  ForegroundQueries = 0;
  std::memset(KeyDown, 0, sizeof KeyDown);
}
}  // namespace fakeinput

// The seams: the plug-in's clock and keyboard, as the tests set them.
uint32_t PlatformTickCount() {
  const uint32_t now = fakeinput::Now;
  fakeinput::Now += fakeinput::StepPerRead + fakeinput::StepAfterNextRead;
  fakeinput::StepAfterNextRead = 0;
  return now;
}
int PlatformForegroundIsOurs() {
  ++fakeinput::ForegroundQueries;
  return fakeinput::Foreground;
}
int16_t PlatformKeyState(int virtualKey) {
  return (virtualKey >= 0 && virtualKey < 256 && fakeinput::KeyDown[virtualKey]) ? int16_t(-32768) : int16_t(0);
}
