// A host and two clients in separate processes (net_test_peer), on loopback: the whole message
// service between programs, a client killed without its end sequence, and clean ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// A peer process with its standard input and output on pipes.
class Peer {
 public:
  Peer() {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execl(NET_TEST_PEER, NET_TEST_PEER, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = fdopen(toChild[1], "w");
    out = fdopen(fromChild[0], "r");
  }
  ~Peer() {
    if (in) fclose(in);
    if (out) fclose(out);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Sends one command and returns its answer line.
  std::string operator()(const std::string& command) {
    fprintf(in, "%s\n", command.c_str());
    fflush(in);
    char line[4096];
    if (fgets(line, sizeof(line), out) == nullptr) return "<no answer>";
    std::string answer(line);
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  }
  // Kills the process the hard way: no end sequence, no goodbye.
  void killHard() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
  // The exit status after "end".
  int endAndWait() {
    std::string answer = (*this)("end");
    int status = -1;
    waitpid(pid, &status, 0);
    pid = -1;
    return answer == "ended" && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
};

}  // namespace

TEST(NetBetweenProcesses, HostAndTwoClients) {
  Peer host, anna, bert;
  ASSERT_EQ(host("host 27300"), "1");
  ASSERT_EQ(host("create hostess"), "101");
  ASSERT_EQ(anna("join 127.0.0.1 27300"), "1");
  ASSERT_EQ(bert("join 127.0.0.1 27300"), "1");
  // Each join's connection player took an id (102, 103) and left again.
  ASSERT_EQ(anna("create anna"), "104");
  ASSERT_EQ(bert("create bert"), "105");
  ASSERT_EQ(bert("create bruno"), "106");

  EXPECT_EQ(anna("count"), "4");
  EXPECT_EQ(bert("id 0"), "101");
  EXPECT_EQ(bert("id 1"), "104");
  EXPECT_EQ(bert("id 3"), "106");
  EXPECT_EQ(anna("name 106"), "bruno");
  EXPECT_EQ(host("name 104"), "anna");

  // Point to point, between clients and to and from the host.
  EXPECT_EQ(anna("send 104 105 hello bert"), "1");
  EXPECT_EQ(bert("waitget 105 2000"), "hello bert");
  EXPECT_EQ(bert("last"), "104");
  EXPECT_EQ(bert("get 106"), "");
  EXPECT_EQ(host("send 101 104 from the host"), "1");
  EXPECT_EQ(anna("waitget 104 2000"), "from the host");
  EXPECT_EQ(anna("last"), "101");
  EXPECT_EQ(bert("send 106 101 to the host"), "1");
  EXPECT_EQ(host("waitget 101 2000"), "to the host");
  EXPECT_EQ(host("last"), "106");

  // A program speaks and leaves only for its own players: the server drops the rest.
  const char* forgeries[] = {"send 104 101 as anna", "send 101 104 as the hostess", "remove 104", "remove 101"};
  for (const char* forgery : forgeries) EXPECT_EQ(bert(forgery), "1") << forgery;
  EXPECT_EQ(host("send 105 104 as bert"), "1");
  EXPECT_EQ(host("remove 105"), "1");
  EXPECT_EQ(host("waitget 101 300"), "");
  EXPECT_EQ(anna("get 104"), "");
  EXPECT_EQ(anna("count"), "4");

  // Broadcast: every local player of every program, once each.
  EXPECT_EQ(anna("send 104 0 to all"), "1");
  for (auto [peer, id] : {std::pair{&host, "101"}, {&anna, "104"}, {&bert, "105"}, {&bert, "106"}}) {
    SCOPED_TRACE(id);
    EXPECT_EQ((*peer)(std::string("waitget ") + id + " 2000"), "to all");
    EXPECT_EQ((*peer)("last"), "104");
    EXPECT_EQ((*peer)(std::string("waitget ") + id + " 100"), "");
  }

  // A removed player leaves the count; a removed player's program can still ask.
  EXPECT_EQ(bert("remove 106"), "1");
  EXPECT_EQ(bert("waitcount 3 2000").substr(0, 2), "3 ");
  EXPECT_EQ(bert("id 2"), "105");

  // A client killed without its end sequence disappears from the count.
  bert.killHard();
  auto killedAt = std::chrono::steady_clock::now();
  std::string waited = anna("waitcount 2 5000");
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killedAt);
  EXPECT_EQ(waited.substr(0, 2), "2 ");
  RecordProperty("killed_client_gone_ms", static_cast<int>(took.count()));
  std::printf("killed client gone after %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_LT(took.count(), 3000);

  // The end sequence: the client's players leave at once; both programs end with status 0.
  EXPECT_EQ(anna.endAndWait(), 0);
  EXPECT_EQ(host("waitcount 1 2000").substr(0, 2), "1 ");
  EXPECT_EQ(host.endAndWait(), 0);
}

namespace {

struct EndCase {
  const char* scenario;
  const char* name;
  const char* port;  // one per case: CTest may run the cases at the same time
};

class NetEndSequence : public ::testing::TestWithParam<EndCase> {};

// Runs the probe program to its end; its standard output.
std::string runProbe(const char* port, const char* scenario, int& status) {
  std::string command = std::string(NET_STARTUP_PROBE) + " " + port + " " + scenario;
  FILE* out = popen(command.c_str(), "r");
  std::string text;
  char buffer[256];
  while (fgets(buffer, sizeof(buffer), out) != nullptr) text += buffer;
  status = pclose(out);
  return text;
}

}  // namespace

TEST_P(NetEndSequence, StopsTheWorkerAndItsPlayersLeaveAtOnce) {
  Peer host;
  ASSERT_EQ(host(std::string("host ") + GetParam().port), "1");
  ASSERT_EQ(host("create hostess"), "101");
  int status = -1;
  auto start = std::chrono::steady_clock::now();
  std::string out = runProbe(GetParam().port, GetParam().scenario, status);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(out.find("joined 1\nplayer 103\n"), std::string::npos) << out;
  EXPECT_NE(out.find("end program"), std::string::npos) << out;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_LT(took, std::chrono::seconds(5));
  // The leave records of the end sequence, not the silence of a dead connection, remove the player.
  std::string waited = host("waitcount 1 1000");
  EXPECT_EQ(waited.substr(0, 2), "1 ");
  EXPECT_LT(std::stoi(waited.substr(2)), 500);
}

INSTANTIATE_TEST_SUITE_P(Table, NetEndSequence,
                         ::testing::Values(EndCase{"return", "mainReturns", "27310"},
                                           EndCase{"error", "runtimeError", "27311"}),
                         [](const auto& info) { return std::string(info.param.name); });
