// The main of the tests that run the built programs as a person runs them.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/run_program.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder of the built programs> [<source tree>]\n", argv[0]);
    return 2;
  }
  Bin = argv[1];
  if (argc > 2) Source = argv[2];
  return RUN_ALL_TESTS();
}
