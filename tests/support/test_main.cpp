// gtest main for every test executable that stands in for the host.
#include <gtest/gtest.h>

#include "standin/host.h"

int main(int argc, char** argv) {
  testhost::PrepareHostImage();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
