// Names for a test's scratch files in the shared temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// A file name in the temporary folder that belongs to the running test alone: CTest runs the tests
// in parallel processes, and two of them writing one fixed name would read each other's files.
inline std::string testTempPath(const std::string& name) {
  std::string owner = "test";
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    owner = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(owner.begin(), owner.end(), '/', '_');  // parameterised tests are named Prefix/Suite.Test/0
  return ::testing::TempDir() + owner + "." + name;
}
