// NetService: the multi-player message service. One program serves, others join it; each registers
// named players, sends texts between player ids and asks the server about its players.
//
// A worker owns every socket read and the server's dispatch (NetDispatch): a thread of its own, or
// in a browser page passes between the page's events (nlPassesCreate). The calls below run on the
// main thread and meet the worker only through the lists under `lock`. Sends happen
// outside the lock. Waits for an id or a reply poll every millisecond up to a time limit. No network
// failure is fatal: calls answer false, -1, 0 or nothing.
//
// A session (host or join) starts from empty lists. A joined program whose server says goodbye,
// closes its port or stays silent past linkTimeoutMillis has lost its session: the worker ends, and
// sends, new players and queries fail until the program joins again; texts already delivered can
// still be taken. Shorter outages lose nothing: both ends keep the connection and its players.
//
// Not owned here: the text form of arguments and results (NetCommands) and the record format
// (NetRecord).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/NetDispatch.h"
#include "net/nl/Nl.h"

inline constexpr int kDefaultNetPort = 27013;
// How long a new player waits for its id, and a query for its reply.
inline constexpr int kIdWaitMillis = 2000;
inline constexpr int kReplyWaitMillis = 1000;
// The worker's pause between passes, and how many connections a host polls at once.
inline constexpr int kWorkerPassMillis = 10;
inline constexpr int kWorkerPollTableSize = 100;

class NetService {
 public:
  NetService();
  ~NetService();
  NetService(const NetService&) = delete;
  NetService& operator=(const NetService&) = delete;

  // The machine's addresses as "a.b.c.d:27013", joined by "|"; empty when there are none or the
  // port cannot be opened.
  std::string localAddresses();
  // Serves on port; true when serving.
  bool host(int port);
  // Joins the server at hostName (this machine when empty) and port; true when the server answered.
  bool join(const std::string& hostName, int port);
  // Registers a local player; its id, or -1 when none arrived in time.
  int32_t createPlayer(std::string_view name);
  // Tells the server that player id leaves, and drops it here if it is local.
  void removePlayer(int32_t id);
  // Sends a text from one id to another (0: everyone); false when it was not sent: the socket layer
  // could not take or hold it (a connection's share of unacknowledged data is full, as while its
  // peer is out of reach), or, on the server, the addressee is unknown or its inbox full. A text to
  // everyone from the server answers true only when every addressee took it. A client's true says
  // the server has it; the server relays it when it can.
  bool sendMessage(int32_t from, int32_t to, std::string_view text);
  // The oldest text waiting for local player id, with its sender; nothing when none waits.
  std::optional<std::string> takeMessage(int32_t id, int32_t& sender);
  // Queries to the server; nothing when no reply came.
  std::optional<int32_t> playerCount();
  std::optional<int32_t> playerId(int32_t index);
  std::optional<std::string> playerName(int32_t id);
  // Whether this program serves or is joined now: false before host or join, and once a joined
  // program has lost its session (its server ended it, or stayed out of reach too long).
  bool inSession();
  // The end sequence: stops the worker, says goodbye for every local player, takes the socket
  // layer down and frees the lists. The object may be deleted afterwards.
  void shutdown();

  // How long a connection may stay silent (a handheld out of wireless range, a stopped program)
  // before it counts as lost, on the server and on a client. Read by host and join.
  int linkTimeoutMillis = kNlPeerTimeoutMillis;
  // Origins of pages allowed to join over WebSocket beyond those served by the host's own machine
  // (blank- or comma-separated, "*" for any; see nlListenWebSocket). Read by host.
  std::string allowedOrigins;
  // Whether the host also accepts pages over WebSocket, on the TCP port with the UDP port's number.
  bool servesWebSockets = false;

  bool isHost = false;
  std::atomic<bool> layerReady = false;  // the worker clears it when its listening socket fails
  NLsocket listenSocket = NL_INVALID;
  NLsocket clientSocket = NL_INVALID;
  NetLists lists;
  NLint networkKind = NL_IP;
  NLint socketType = NL_UNRELIABLE;
  bool stopRequested = false;
  bool workerRunning = false;
  NLmutex lock;

 private:
  // The worker runs in passes (nlPassesCreate): on a thread of its own, or between the page's
  // events in a browser. One pass reads, dispatches and sends; the pause waits for the next.
  struct WorkerState {
    NLint group = NL_INVALID;
    std::vector<NLsocket> connections;  // every accepted connection, to close them when the worker ends
    std::vector<OutgoingRecord> outgoing;
    std::vector<NetRecord> received;
    NLsocket polled[kWorkerPollTableSize] = {};
    bool fatal = false;  // the listening socket failed, or a client lost its server
    NLaddress selfAddress;
    bool knowsSelf = false;
    NLsocket selfConnection = NL_INVALID;
  };
  static bool workerPassEntry(void* self);
  static void workerPauseEntry(void* self);
  void beginWorker();
  bool workerPass();
  void pauseWorker();
  // Closes what the worker opened and marks it stopped; false, for the pass that ends it.
  bool endWorker();
  void setUpLayer();
  void stopWorker();
  void closeRoleSockets();
  // Stops the worker and forgets everything of the previous session.
  void startSession();
  void startWorker();
  // Waits for node's id word to become an id; on timeout marks it for removal. The id or -1.
  int32_t waitForId(PlayerNode* node);
  // Sends a query as the newest local player with an id and waits for the reply of its kind.
  bool request(NetRecord& record);
  bool sendRecord(NLsocket socket, const NetRecord& record);

  NLthread worker;
  WorkerState workerState;
  bool shutDown = false;
};
