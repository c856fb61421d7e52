// The fixture of unit tests that run the plug-in's code in the test host.
#pragma once

#include "standin/host.h"

#include <gtest/gtest.h>

// Each test starts from a plug-in as loaded and a freshly built host.
class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    testhost::ResetState();
    host.Build();
  }
  void TearDown() override { testhost::ReleaseTestMemory(); }

  testhost::FakeHost host;
};
