// Runs a program as a child process and collects its standard output, standard error and exit
// status: for tests of whole programs (start-up, the end sequence, runtime errors).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

struct ChildResult {
  std::string out;
  std::string err;
  // The exit status when the child exited normally, else -1000 - signal number.
  int status = -1;
};

// Runs program with the given arguments (argv[0] is program itself) in the current environment
// without its "_" variable, plus the extra NAME=value entries; workingDirectory "" keeps ours.
inline ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                            const std::vector<std::string>& extraEnvironment = {},
                            const std::string& workingDirectory = "") {
  char outPath[] = "/tmp/child-out-XXXXXX";
  char errPath[] = "/tmp/child-err-XXXXXX";
  const int outFd = mkstemp(outPath);
  const int errFd = mkstemp(errPath);

  std::vector<std::string> argumentText{program};
  argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argumentText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> environmentText;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "_=", 2) != 0) environmentText.emplace_back(*e);
  environmentText.insert(environmentText.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (std::string& e : environmentText) envp.push_back(e.data());
  envp.push_back(nullptr);

  ChildResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);

  auto slurp = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  close(outFd);
  close(errFd);
  unlink(outPath);
  unlink(errPath);
  return result;
}

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    char pattern[] = "/tmp/runtime-test-XXXXXX";
    path_ = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
