// A fixture that runs each test in a fresh, empty working directory, with a temporary folder of its
// own beside it ($TMPDIR while the test runs), and small file helpers. Both are removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchDirectory : public testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    if (const char* folder = std::getenv("TMPDIR")) previousTemporaryFolder = folder;
    std::string pattern = (std::filesystem::temp_directory_path() / "files-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base = pattern;
    root = base / "work";
    temporaryFolder = base / "tmp";
    std::filesystem::create_directory(root);
    std::filesystem::create_directory(temporaryFolder);
    setenv("TMPDIR", temporaryFolder.c_str(), 1);
    std::filesystem::current_path(root);
  }

  void TearDown() override {
    std::filesystem::current_path(previous);
    if (previousTemporaryFolder.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", previousTemporaryFolder.c_str(), 1);
    }
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }

  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

  static std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static bool exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

  // Standard output of body(), with stdio's buffer flushed into the capture.
  template <typename Body>
  static std::string stdoutOf(Body body) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  std::filesystem::path previous;
  std::string previousTemporaryFolder;
  std::filesystem::path base;             // holds the two folders below
  std::filesystem::path root;             // the working directory
  std::filesystem::path temporaryFolder;  // $TMPDIR
};
