// A host and two clients in separate processes (net_test_peer), on loopback: the whole message
// service between programs, a client killed without its end sequence, and clean ends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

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
  // Stops and resumes the process: to the other programs it is out of contact meanwhile.
  void pause() { kill(pid, SIGSTOP); }
  void resume() { kill(pid, SIGCONT); }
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
  // A text the server would drop is refused where it is sent.
  const char* forgeries[] = {"send 104 101 as anna", "send 101 104 as the hostess"};
  for (const char* forgery : forgeries) EXPECT_EQ(bert(forgery), "0") << forgery;
  EXPECT_EQ(host("send 105 104 as bert"), "0");
  EXPECT_EQ(bert("remove 104"), "1");
  EXPECT_EQ(bert("remove 101"), "1");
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

namespace {

struct OutageCase {
  const char* name;
  bool hostStops;  // else the client stops
  int limitMillis;
  int outageMillis;
  bool survives;
  const char* port;
};

class NetOutage : public ::testing::TestWithParam<OutageCase> {};

}  // namespace

// A program out of contact for less than the link time limit loses nothing; after a longer outage
// the client learns that its session is over, and can join again.
TEST_P(NetOutage, ShortOutagesLoseNothingLongOnesAreLearned) {
  const OutageCase& c = GetParam();
  const std::string limit = "limit " + std::to_string(c.limitMillis);
  const std::string port = c.port;
  Peer host, anna;
  ASSERT_EQ(host(limit), "ok");
  ASSERT_EQ(anna(limit), "ok");
  ASSERT_EQ(host("host " + port), "1");
  ASSERT_EQ(host("create hostess"), "101");
  ASSERT_EQ(anna("join 127.0.0.1 " + port), "1");
  ASSERT_EQ(anna("create anna"), "103");

  Peer& stopped = c.hostStops ? host : anna;
  stopped.pause();
  if (c.hostStops) {
    EXPECT_EQ(anna("send 103 101 while you were away"), "1");
  } else {
    EXPECT_EQ(host("send 101 103 while you were away"), "1");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(c.outageMillis));
  stopped.resume();

  if (c.survives) {
    EXPECT_EQ(c.hostStops ? host("waitget 101 2000") : anna("waitget 103 2000"), "while you were away");
    EXPECT_EQ(anna("send 103 101 back again"), "1");
    EXPECT_EQ(host("waitget 101 2000"), "back again");
    EXPECT_EQ(host("send 101 103 welcome back"), "1");
    EXPECT_EQ(anna("waitget 103 2000"), "welcome back");
    EXPECT_EQ(anna("count"), "2");
    EXPECT_EQ(host("count"), "2");
    return;
  }
  // The client's sends, new players and queries answer failure once it knows.
  EXPECT_EQ(anna("waitsend 103 101 3000"), "0");
  EXPECT_EQ(anna("count"), "0");
  EXPECT_EQ(anna("name 101"), "NO_DATA");
  EXPECT_EQ(anna("create anna"), "-1");
  EXPECT_EQ(host("waitcount 1 3000").substr(0, 2), "1 ");
  // A new session works.
  ASSERT_EQ(anna("join 127.0.0.1 " + port), "1");
  std::string id = anna("create anna");
  EXPECT_NE(id, "-1");
  EXPECT_EQ(anna("send " + id + " 101 here again"), "1");
  std::string got = host("waitget 101 2000");
  // A stopped host still takes what reached it before the client gave up.
  if (got == "while you were away") got = host("waitget 101 2000");
  EXPECT_EQ(got, "here again");
  EXPECT_EQ(anna("count"), "2");
}

INSTANTIATE_TEST_SUITE_P(Table, NetOutage,
                         ::testing::Values(OutageCase{"clientAwayShorterThanTheLimit", false, 4000, 2000, true,
                                                      "27320"},
                                           OutageCase{"hostAwayShorterThanTheLimit", true, 4000, 2000, true, "27321"},
                                           OutageCase{"clientAwayLongerThanTheLimit", false, 500, 1500, false, "27322"},
                                           OutageCase{"hostAwayLongerThanTheLimit", true, 500, 1500, false, "27323"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetBetweenProcesses, ClientLearnsThatItsHostIsGoneAndJoinsAnother) {
  Peer anna;
  {
    Peer host;
    ASSERT_EQ(host("host 27324"), "1");
    ASSERT_EQ(host("create hostess"), "101");
    ASSERT_EQ(anna("join 127.0.0.1 27324"), "1");
    ASSERT_EQ(anna("create anna"), "103");
    host.killHard();
  }
  // Well within the link time limit: the system reports the host's port closed.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(anna("waitsend 103 101 3000"), "0");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_EQ(anna("count"), "0");
  EXPECT_EQ(anna("create bert"), "-1");

  Peer second;
  ASSERT_EQ(second("host 27325"), "1");
  ASSERT_EQ(second("create hostess"), "101");
  ASSERT_EQ(anna("join 127.0.0.1 27325"), "1");
  EXPECT_EQ(anna("create anna"), "103");
  EXPECT_EQ(anna("count"), "2");
}

// A host that stalls while a client creates a player answers that join late, after the client
// stopped waiting (-1). The late acceptance is not handed to the client's next player, and the
// player it made at the host leaves again.
TEST(NetBetweenProcesses, ALateAcceptanceAfterAHostStallGoesToTheJoinItAnswers) {
  Peer host, anna;
  ASSERT_EQ(host("host 27326"), "1");
  ASSERT_EQ(host("create hostess"), "101");
  ASSERT_EQ(anna("join 127.0.0.1 27326"), "1");
  host.pause();
  EXPECT_EQ(anna("create early"), "-1");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  host.resume();
  std::string bob = anna("create bob");
  ASSERT_NE(bob, "-1");
  EXPECT_EQ(host("name " + bob), "bob");
  EXPECT_EQ(anna("name " + bob), "bob");
  // No ghost of the early player stays at the host.
  EXPECT_EQ(host("waitcount 2 3000").substr(0, 2), "2 ");
  EXPECT_EQ(anna("count"), "2");
  EXPECT_EQ(host("send 101 " + bob + " for bob"), "1");
  EXPECT_EQ(anna("waitget " + bob + " 2000"), "for bob");
}

// The chat serves on the default port, the one the message service probes for its address list:
// what it tells others to join must still be this machine's addresses, not loopback.
TEST(NetChatExample, ServingShowsThisMachinesAddresses) {
  std::set<std::string> expected, loopback;
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof(text));
    ((entry->ifa_flags & IFF_LOOPBACK) ? loopback : expected).insert(text);
  }
  freeifaddrs(list);
  if (expected.empty()) expected = loopback;

  const std::string prefix = "* serving; others join with: net-chat join ";
  std::set<std::string> shown;
  std::string out;
  // Another test may hold the default port for a moment.
  for (int attempt = 0; attempt < 20 && shown.empty(); ++attempt) {
    FILE* chat = popen((std::string("echo /quit | ") + NET_CHAT + " host tester 2>&1").c_str(), "r");
    ASSERT_NE(chat, nullptr);
    char line[512];
    out.clear();
    while (fgets(line, sizeof(line), chat) != nullptr) {
      out += line;
      std::string text(line);
      if (text.rfind(prefix, 0) == 0)
        shown.insert(text.substr(prefix.size(), text.find(' ', prefix.size()) - prefix.size()));
    }
    pclose(chat);
    if (shown.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(shown, expected) << out;
}
