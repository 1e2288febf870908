// The HTTP fetch against a real HTTP server (Python's http.server, started here on 127.0.0.1) and a
// scripted server that sends its response in chosen pieces and ends it in a chosen way; the target
// file on success and on every kind of failure; and the header skipper on its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands/net/HttpCommands.h"
#include "commands/net/NetCommands.h"
#include "net/HttpFetch.h"
#include "net/NetService.h"
#include "registry/Services.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::set<std::string> entriesOf(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A listening TCP socket on a free loopback port.
int listenOnFreePort(uint16_t& port, int backlog = 4) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at));
  socklen_t size = sizeof(at);
  getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  listen(fd, backlog);
  port = ntohs(at.sin_port);
  return fd;
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/net-http-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

// Python's http.server serving a directory on 127.0.0.1.
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const fs::path& root) {
    int probe = listenOnFreePort(port);
    close(probe);
    pid = fork();
    if (pid == 0) {
      std::string portText = std::to_string(port);
      freopen("/dev/null", "w", stderr);
      execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1", "--directory",
             root.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 500 && !ready(); ++i) usleep(10000);
  }
  ~PythonHttpServer() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  bool ready() const {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
    close(fd);
    return ok;
  }
  uint16_t port = 0;
  pid_t pid = -1;
};

// How a scripted server ends its response: closing the connection (the one ending that counts as a
// complete transfer), resetting it, or going silent while keeping it open until the client leaves.
enum class Ending { close, reset, stall };

// Accepts one connection, reads the request, sends the pieces with pauses between them (so that
// they arrive in separate reads), then ends as told.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<std::string> pieces, Ending ending = Ending::close) {
    listener = listenOnFreePort(port);
    thread = std::thread([this, ending, pieces = std::move(pieces)] {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) return;
      int fd = accept(listener, nullptr, nullptr);
      accepted = true;
      int yes = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
      }
      for (const std::string& piece : pieces) {
        send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
      }
      if (ending == Ending::reset) {
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
      } else if (ending == Ending::stall) {
        pollfd gone{fd, POLLIN, 0};
        while (poll(&gone, 1, 10000) > 0 && recv(fd, buffer, sizeof(buffer), 0) > 0) {
        }
      }
      close(fd);
    });
  }
  ~ScriptedServer() {
    if (thread.joinable()) thread.join();
    close(listener);
  }
  void finish() {
    if (thread.joinable()) thread.join();
  }
  uint16_t port = 0;
  std::string request;
  bool accepted = false;

 private:
  int listener;
  std::thread thread;
};

class HttpFetch : public ::testing::Test {
 protected:
  TempDir served;
  TempDir downloads;
  std::string target(const char* name) { return (downloads.path / name).string(); }
};

}  // namespace

TEST_F(HttpFetch, BodiesFromARealServerByteForByte) {
  std::string small = "0123456789";
  std::string large(1 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : large) c = static_cast<char>(random());
  std::ofstream(served.path / "small.bin", std::ios::binary) << small;
  std::ofstream(served.path / "large.bin", std::ios::binary) << large;
  PythonHttpServer server(served.path);
  ASSERT_TRUE(server.ready());

  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/small.bin", server.port, target("small").c_str()), 1.0);
  EXPECT_EQ(readFile(target("small")), small);
  EXPECT_EQ(cmdHttpGet("localhost", "/large.bin", server.port, target("large").c_str()), 1.0);
  EXPECT_EQ(readFile(target("large")), large);
  // A 404 page is a body like any other.
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/missing.bin", server.port, target("missing").c_str()), 1.0);
  EXPECT_NE(readFile(target("missing")).find("404"), std::string::npos);
}

struct Scripted {
  const char* name;
  std::vector<std::string> pieces;
  std::string body;
};

class HttpScripted : public HttpFetch, public ::testing::WithParamInterface<Scripted> {};

TEST_P(HttpScripted, HeadersAreSkippedWhereverTheReadsSplit) {
  ScriptedServer server(GetParam().pieces);
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/file", server.port, target("out").c_str()), 1.0);
  server.finish();
  EXPECT_EQ(readFile(target("out")), GetParam().body);
  EXPECT_EQ(server.request, "GET /file HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\nUser-Agent: Vantiro game\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpScripted,
    ::testing::Values(Scripted{"crlf", {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody"}, "body"},
                      Scripted{"bareLineFeeds", {"HTTP/1.0 200 OK\nA: b\n\nbody"}, "body"},
                      Scripted{"blankLineSplitAcrossReads", {"HTTP/1.0 200 OK\r\nA: b\r\n", "\r\nbody"}, "body"},
                      Scripted{"splitInsideCrLf", {"HTTP/1.0 200 OK\r\n\r", "\n", "bo", "dy"}, "body"},
                      Scripted{"carriageReturnBetweenLineFeeds", {"H\n\r\n\n\nkept"}, "\n\nkept"},
                      Scripted{"blankLinesInTheBodyAreKept", {"H\r\n\r\nline1\r\n\r\nline2"}, "line1\r\n\r\nline2"},
                      Scripted{"noEmptyLineWritesNothing", {"HTTP/1.0 200 OK\r\nA: b\r\nbody"}, ""},
                      Scripted{"emptyBody", {"HTTP/1.0 204 No Content\r\n\r\n"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpFetch, LineBreaksInHostOrPathAreRefusedBeforeConnecting) {
  for (auto [host, path] : {std::pair{"127.0.0.1", "/a HTTP/1.0\r\nX-Injected: 1\r\n\r\nGET /b"},
                            {"127.0.0.1", "/a\n"},
                            {"127.0.0.1\r\nX: y", "/a"}}) {
    SCOPED_TRACE(path);
    ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nbody"});
    EXPECT_EQ(cmdHttpGet(host, path, server.port, target("out").c_str()), 0.0);
    server.finish();
    EXPECT_FALSE(server.accepted);
  }
}

TEST_F(HttpFetch, FailuresGiveZero) {
  EXPECT_EQ(cmdHttpGet("no-such-host.invalid", "/", 80, target("a").c_str()), 0.0);
  uint16_t closedPort;
  close(listenOnFreePort(closedPort));
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", closedPort, target("b").c_str()), 0.0);
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", 0, target("c").c_str()), 0.0);
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", 70000, target("c").c_str()), 0.0);
}

TEST_F(HttpFetch, UnwritableFileStillTransfers) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nbody"});
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", server.port, (downloads.path / "no/such/dir/file").c_str()), 1.0);
}

struct NamedHost {
  const char* name;
  const char* host;
};
void PrintTo(const NamedHost& row, std::ostream* out) { *out << row.host; }

class HttpLocalhost : public HttpFetch, public ::testing::WithParamInterface<NamedHost> {};

// The loopback names need no hosts file and no name server (a fresh minimal system has neither that
// knows them).
TEST_P(HttpLocalhost, NamesTheLoopbackAddress) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nbody"});
  EXPECT_EQ(cmdHttpGet(GetParam().host, "/", server.port, target("out").c_str()), 1.0);
  server.finish();
  EXPECT_TRUE(server.accepted);
  EXPECT_EQ(readFile(target("out")), "body");
}

INSTANTIATE_TEST_SUITE_P(Table, HttpLocalhost,
                         ::testing::Values(NamedHost{"plain", "localhost"}, NamedHost{"mixedCase", "LocalHost"},
                                           NamedHost{"finalDot", "localhost."},
                                           NamedHost{"nameUnderIt", "game.localhost"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A listener whose accept queue is full: the system drops further connection requests unanswered,
// so a connect without a limit would wait through minutes of retries.
TEST_F(HttpFetch, ConnectGivesUpOnAServerThatNeverAccepts) {
  uint16_t port;
  int listener = listenOnFreePort(port, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(port);
  std::vector<int> queued;
  bool full = false;
  for (int i = 0; i < 16 && !full; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    queued.push_back(fd);
    pollfd p{fd, POLLOUT, 0};
    full = poll(&p, 1, 300) == 0;
  }
  ASSERT_TRUE(full) << "the accept queue never filled";

  auto fetch = std::async(std::launch::async, [&] {
    return httpGet("127.0.0.1", "/", port, target("out").c_str(), HttpLimits{300, 1000});
  });
  const bool finished = fetch.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  close(listener);  // refuses the retries, so that an unbounded connect ends too
  EXPECT_TRUE(finished);
  EXPECT_FALSE(fetch.get());
  EXPECT_FALSE(fs::exists(target("out")));
  for (int fd : queued) close(fd);
}

TEST_F(HttpFetch, ABodyThatCannotBeWrittenGivesZero) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\n" + std::string(50000, 'x')});
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", server.port, "/dev/full"), 0.0);
}

// A pipe where the body should go would hold the fetch in its open until some program reads the
// pipe. It is refused as the file layer refuses it: the body goes nowhere and the pipe stays.
TEST_F(HttpFetch, APipeAsTheTargetIsRefusedWithoutWaitingForAReader) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nbody"});
  const std::string pipe = target("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  auto fetch = std::async(std::launch::async, [&] { return cmdHttpGet("127.0.0.1", "/", server.port, pipe.c_str()); });
  const bool ended = fetch.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_TRUE(ended) << "the fetch waits for a reader of the pipe";
  if (!ended) {
    // Lets the stuck fetch go: a reader that takes whatever comes until the fetch is done.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    char sink[256];
    while (fetch.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
      while (read(reader, sink, sizeof(sink)) > 0) {
      }
    }
    close(reader);
  }
  EXPECT_EQ(fetch.get(), 1.0);
  struct stat status;
  ASSERT_EQ(lstat(pipe.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

struct FailedFetch {
  const char* name;
  Ending ending;
  rlim_t fileSizeLimit;  // bytes a file of this process may hold; 0: no limit
};
void PrintTo(const FailedFetch& row, std::ostream* out) { *out << row.name; }

class HttpFailedFetch : public HttpFetch, public ::testing::WithParamInterface<FailedFetch> {};

// A fetch that fails after part of the body arrived, or whose body cannot be written whole (the file
// size limit stands in for a full disk), answers 0 and leaves the file it was to replace untouched,
// with nothing else left in its folder.
TEST_P(HttpFailedFetch, LeavesTheOldFileAsItWas) {
  const std::string old = "the contents before the fetch\n";
  std::ofstream(target("file"), std::ios::binary) << old;
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\n" + std::string(50000, 'x')}, GetParam().ending);
  const HttpLimits limits{2000, 300};
  int result;
  if (GetParam().fileSizeLimit == 0) {
    result = httpGet("127.0.0.1", "/", server.port, target("file").c_str(), limits) ? 1 : 0;
  } else {
    pid_t child = fork();
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails as one on a full disk does
      rlimit limit{GetParam().fileSizeLimit, GetParam().fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
      _exit(httpGet("127.0.0.1", "/", server.port, target("file").c_str(), limits) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    result = WEXITSTATUS(status);
  }
  server.finish();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(readFile(target("file")), old);
  EXPECT_EQ(entriesOf(downloads.path), std::set<std::string>{"file"});
}

INSTANTIATE_TEST_SUITE_P(Table, HttpFailedFetch,
                         ::testing::Values(FailedFetch{"connectionReset", Ending::reset, 0},
                                           FailedFetch{"serverStalls", Ending::stall, 0},
                                           FailedFetch{"diskFull", Ending::close, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The body replaces the file the name finds: one in another letter case keeps its name and mode, and
// a link stays a link to the file that gets the body.
TEST_F(HttpFetch, TheBodyReplacesTheFileTheNameFinds) {
  const fs::path real = downloads.path / "Data.TXT";
  std::ofstream(real, std::ios::binary) << "older and longer contents";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("Data.TXT", downloads.path / "link");

  ScriptedServer first({"HTTP/1.0 200 OK\r\n\r\nnew"});
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", first.port, target("data.txt").c_str()), 1.0);
  first.finish();
  EXPECT_EQ(readFile(real), "new");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ScriptedServer second({"HTTP/1.0 200 OK\r\n\r\nthrough the link"});
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", second.port, target("link").c_str()), 1.0);
  second.finish();
  EXPECT_TRUE(fs::is_symlink(downloads.path / "link"));
  EXPECT_EQ(readFile(real), "through the link");
  EXPECT_EQ(entriesOf(downloads.path), (std::set<std::string>{"Data.TXT", "link"}));
}

// A folder where no new file can be made (so no temporary file either): the file itself takes the
// body, as it would without the temporary file.
TEST_F(HttpFetch, AFileInAFolderClosedToNewFilesIsWrittenInPlace) {
  std::ofstream(target("file"), std::ios::binary) << "old";
  const auto readWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  fs::permissions(target("file"), readWrite);
  fs::permissions(downloads.path,
                  fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nnew body"});
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);  // root could make files in the folder anyway
    _exit(httpGet("127.0.0.1", "/", server.port, target("file").c_str()) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  server.finish();
  fs::permissions(downloads.path, fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(readFile(target("file")), "new body");
  EXPECT_EQ(entriesOf(downloads.path), std::set<std::string>{"file"});
}

TEST_F(HttpFetch, LeavesTheMessageServiceRunning) {
  NetService service;
  netService = &service;
  ASSERT_EQ(cmdNetHost("27220"), 1.0);
  ASSERT_EQ(std::string(cmdNetCreatePlayer("before").cStr()), "101");
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nbody"});
  EXPECT_EQ(cmdHttpGet("127.0.0.1", "/", server.port, target("out").c_str()), 1.0);
  EXPECT_EQ(std::string(cmdNetCreatePlayer("after").cStr()), "102");
  EXPECT_EQ(cmdNetPlayerCount(), 2.0);
  // Sockets the service opens after a fetch do not block its worker (a new server counts from 101).
  ASSERT_EQ(cmdNetHost("27221"), 1.0);
  EXPECT_EQ(std::string(cmdNetCreatePlayer("again").cStr()), "101");
  service.shutdown();
  netService = nullptr;
}

TEST(HttpHeaderSkipper, FindsTheBodyAcrossChunks) {
  struct Case {
    std::vector<std::string> chunks;
    std::string body;
  };
  const Case cases[] = {
      {{"A\r\n\r\nB"}, "B"},         {{"A\r\n", "\r\n", "B"}, "B"}, {{"A\n", "\nB", "C"}, "BC"}, {{"\n\nB"}, "B"},
      {{"A\r\nx\r\n", "B\r\n"}, ""}, {{"A\r\r\r\n\r\r\nB"}, "B"},   {{"", "A\n\n"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunks.front());
    HttpHeaderSkipper skipper;
    std::string body;
    for (const std::string& chunk : c.chunks) {
      size_t from = skipper.bodyOffset(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size());
      if (skipper.inBody()) body += chunk.substr(from);
    }
    EXPECT_EQ(body, c.body);
  }
}
