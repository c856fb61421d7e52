// The definition reader's ASCII comparison against the system's own
// (CompareStringA), under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "palettes/palettes.h"

// The stand-in comparison must agree with CompareStringA on ASCII wherever the
// plug-in uses it: against "[files" and against every key.
TEST(DefinitionSystem, AsciiComparisonAgreesWithTheSystem) {
  const char* patterns[] = {"[files", "pal1", "pal96", "pal0", "pal42"};
  for (const char* pattern : patterns) {
    int length = static_cast<int>(std::strlen(pattern));
    for (int position = 0; position < length; ++position) {
      for (int byte = 1; byte < 128; ++byte) {
        char text[8];
        std::memcpy(text, pattern, length);
        text[position] = static_cast<char>(byte);
        int system = CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text, length, pattern, length) == CSTR_EQUAL;
        int ours = AsciiEqualIgnoreCase(reinterpret_cast<const uint8_t*>(text), pattern, length);
        EXPECT_EQ(system, ours) << pattern << " with byte " << byte << " at " << position;
      }
    }
  }
}

