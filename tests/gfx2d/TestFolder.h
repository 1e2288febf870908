// A folder of the running test's own under the temporary folder: made when constructed, removed
// with everything in it when destroyed, so a test leaves no files behind and never reads another
// test's (CTest runs tests in parallel processes).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

class TestFolder {
 public:
  TestFolder() {
    std::string owner = "gfx2d-test";
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
      owner = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(owner.begin(), owner.end(), '/', '_');  // parameterised tests are named Prefix/Suite.Test/0
    std::string pattern = (std::filesystem::temp_directory_path() / (owner + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    EXPECT_FALSE(folder.empty()) << "no folder could be made for the test's files";
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder, and a file name inside it.
  const std::string& root() const { return folder; }
  std::string path(const std::string& name) const { return folder + "/" + name; }

 private:
  std::string folder;
};
