// The message service: roles (host, join), local players, texts, queries and the worker thread.
//
// [SECTION] set-up and roles   [SECTION] players and texts   [SECTION] queries
// [SECTION] worker             [SECTION] end sequence
#include "net/NetService.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

// Records taken from one socket in one worker pass, so that a flooding peer cannot stall a pass.
constexpr int kReadsPerSocketPass = 256;
// Connections accepted in one pass, and connections polled at once.
constexpr int kAcceptsPerPass = 16;
constexpr int kPollTableSize = kWorkerPollTableSize;

// Holds the service's lock for a scope.
class LockGuard {
 public:
  explicit LockGuard(NLmutex& mutex) : mutex(mutex) { nlMutexLock(&mutex); }
  ~LockGuard() { nlMutexUnlock(&mutex); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  NLmutex& mutex;
};

// Reads records from socket until none waits (or the pass budget is spent). Datagrams that are not
// records are dropped without ending the read. Returns false when the read failed, with the error.
bool readRecords(NLsocket socket, std::vector<NetRecord>& out, NLint& error) {
  uint8_t buffer[kNetRecordSize + 1];  // one byte more, so an oversized datagram shows its size
  for (int i = 0; i < kReadsPerSocketPass; ++i) {
    NLint n = nlRead(socket, buffer, sizeof(buffer));
    if (n < 0) {
      error = nlGetError();
      return false;
    }
    if (n == 0) break;
    NetRecord record;
    if (decodeRecord(buffer, n, record)) out.push_back(record);
  }
  return true;
}

}  // namespace

NetService::NetService() { nlMutexInit(&lock); }

NetService::~NetService() {
  if (!shutDown) shutdown();
}

// [SECTION] set-up and roles

void NetService::setUpLayer() {
  if (layerReady) return;
  stopWorker();
  networkKind = NL_IP;
  socketType = NL_UNRELIABLE;
  closeRoleSockets();
  layerReady = true;
  if (nlInit()) nlSelectNetwork(NL_IP);
}

void NetService::stopWorker() {
  {
    LockGuard guard(lock);
    if (!worker) return;
    stopRequested = true;
  }
  nlThreadJoin(worker);
}

void NetService::startWorker() {
  {
    LockGuard guard(lock);
    stopRequested = false;
    workerRunning = true;
  }
  beginWorker();
  worker = nlPassesCreate(&NetService::workerPassEntry, &NetService::workerPauseEntry, this, kWorkerPassMillis);
}

void NetService::startSession() {
  stopWorker();
  servesWebSockets = false;
  layerReady = false;
  closeRoleSockets();
  LockGuard guard(lock);
  lists = NetLists();
}

// A new role starts from clean sockets, so that serving again on the same port works.
void NetService::closeRoleSockets() {
  if (listenSocket != NL_INVALID) nlClose(listenSocket);
  if (clientSocket != NL_INVALID) nlClose(clientSocket);
  listenSocket = NL_INVALID;
  clientSocket = NL_INVALID;
}

std::string NetService::localAddresses() {
  // While serving or joined the layer is up; setting it up again would stop the worker.
  bool running;
  {
    LockGuard guard(lock);
    running = worker != nullptr && workerRunning;
  }
  if (!running) setUpLayer();
  NLsocket probe = nlOpen(kDefaultNetPort, NL_UNRELIABLE);
  if (probe == NL_INVALID) return {};
  NLaddress addresses[64];
  NLint count = nlGetAllLocalAddr(addresses, 64, kDefaultNetPort);
  nlClose(probe);
  // The text stays 32 bytes short of a 4096-byte buffer, as callers have always been given.
  constexpr size_t kTextLimit = 4096 - 32;
  std::string text;
  for (NLint i = 0; i < count; ++i) {
    char entry[kNlAddressTextSize];
    nlAddrToString(&addresses[i], entry);
    size_t added = std::char_traits<char>::length(entry) + (text.empty() ? 0 : 1);
    if (text.size() + added >= kTextLimit) break;
    if (!text.empty()) text += '|';
    text += entry;
  }
  return text;
}

bool NetService::host(int port) {
  setUpLayer();
  startSession();
  listenSocket = nlOpen(port, NL_UNRELIABLE);
  if (listenSocket == NL_INVALID) return false;
  if (!nlListen(listenSocket) || !nlSetLinkTimeout(listenSocket, linkTimeoutMillis) ||
      !nlSetMaxDatagram(listenSocket, kNetRecordSize)) {
    closeRoleSockets();
    return false;
  }
  // Pages join over WebSocket on the TCP port of the same number. UDP peers do not need it: when
  // that port is taken the host still serves them, and says so through servesWebSockets.
  servesWebSockets = nlListenWebSocket(listenSocket, allowedOrigins.c_str());
  clientSocket = nlOpen(0, NL_UNRELIABLE);
  // The server's connection to itself never counts as lost.
  if (clientSocket == NL_INVALID || !nlSetLinkTimeout(clientSocket, 0) ||
      !nlSetMaxDatagram(clientSocket, kNetRecordSize)) {
    closeRoleSockets();
    return false;
  }
  NLaddress self;
  if (!nlGetLocalAddr(clientSocket, &self) || !nlSetAddrPort(&self, static_cast<uint16_t>(port)) ||
      !nlConnect(clientSocket, &self)) {
    closeRoleSockets();
    return false;
  }
  isHost = true;
  startWorker();
  return true;
}

bool NetService::join(const std::string& hostName, int port) {
  setUpLayer();
  startSession();
  clientSocket = nlOpen(0, NL_UNRELIABLE);
  if (clientSocket == NL_INVALID) return false;
  if (!nlSetLinkTimeout(clientSocket, linkTimeoutMillis) || !nlSetMaxDatagram(clientSocket, kNetRecordSize)) {
    closeRoleSockets();
    return false;
  }
  NLaddress server;
  bool found = hostName.empty() ? nlGetLocalAddr(clientSocket, &server) : nlGetAddrFromName(hostName.c_str(), &server);
  if (!found || !nlSetAddrPort(&server, static_cast<uint16_t>(port)) || !nlConnect(clientSocket, &server)) {
    closeRoleSockets();
    return false;
  }
  isHost = false;
  startWorker();
  PlayerNode* joining;
  {
    LockGuard guard(lock);
    PlayerNode node;
    node.player.hidden = true;
    lists.localPlayers.push_back(std::move(node));
    joining = &lists.localPlayers.back();
  }
  int32_t id = waitForId(joining);
  NetRecord ping = makeRecord(kKindPing, kServerId, 0);
  ping.length = 4;
  bool answered = request(ping);
  if (id > 0) {
    sendRecord(clientSocket, makeRecord(kKindLeave, kServerId, id));
    // The connection player has left the server; it must not speak for this program any more.
    LockGuard guard(lock);
    joining->player.id = kIdRemove;
  }
  if (answered) return true;
  stopWorker();
  layerReady = false;
  return false;
}

// [SECTION] players and texts

int32_t NetService::waitForId(PlayerNode* node) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kIdWaitMillis);
  for (;;) {
    {
      LockGuard guard(lock);
      if (node->player.id > 0) return node->player.id;
      if (std::chrono::steady_clock::now() >= deadline || !workerRunning) {
        // An acceptance may still come for the join that was sent; it must not go to a later one.
        if (node->player.id == kIdJoinSent) abandonJoin(lists, node->player.joinTag);
        node->player.id = kIdRemove;
        return -1;
      }
    }
    nlThreadSleep(1);
  }
}

int32_t NetService::createPlayer(std::string_view name) {
  PlayerNode* node;
  {
    LockGuard guard(lock);
    if (!workerRunning) return -1;
    PlayerNode created;
    created.player.name = std::string(name.substr(0, kPlayerNameMax));
    lists.localPlayers.push_back(std::move(created));
    node = &lists.localPlayers.back();
  }
  return waitForId(node);
}

void NetService::removePlayer(int32_t id) {
  sendRecord(clientSocket, makeRecord(kKindLeave, kServerId, id));
  // A player that has left must not go on asking the server on this program's behalf.
  LockGuard guard(lock);
  for (PlayerNode& node : lists.localPlayers) {
    if (node.player.id == id && id > 0) node.player.id = kIdRemove;
  }
}

bool NetService::sendMessage(int32_t from, int32_t to, std::string_view text) {
  NetRecord record = makeRecord(kKindText, to == 0 ? kEveryone : to, from);
  setPayloadText(record, text);
  bool complete = true;
  std::vector<NLsocket> relays;
  {
    // The server drops a text whose sender is not this program's (nor, on the server, the server
    // itself): refuse it here, where the caller can be told.
    LockGuard guard(lock);
    if (!workerRunning) return false;
    bool own = (isHost && from == kServerId) ||
               std::any_of(lists.localPlayers.begin(), lists.localPlayers.end(),
                           [&](const PlayerNode& node) { return from > 0 && node.player.id == from; });
    if (!own) return false;
    // The server's own texts go straight to their addressees' connections, so that the answer says
    // whether each connection could take (or hold, while its peer is out of reach) the text: a relay
    // through the server's connection to itself could only drop it later.
    if (isHost) relays = routeServerText(lists, record, complete);
  }
  if (!isHost) return sendRecord(clientSocket, record);
  for (NLsocket relay : relays) {
    if (!sendRecord(relay, record)) complete = false;
  }
  return complete;
}

std::optional<std::string> NetService::takeMessage(int32_t id, int32_t& sender) {
  LockGuard guard(lock);
  for (PlayerNode& node : lists.localPlayers) {
    if (node.player.id != id) continue;
    if (node.inbox.empty()) return std::nullopt;
    NetRecord& oldest = node.inbox.front();
    sender = oldest.from;
    std::string text(payloadText(oldest));
    node.inbox.pop_front();
    return text;
  }
  return std::nullopt;
}

bool NetService::sendRecord(NLsocket socket, const NetRecord& record) {
  if (socket == NL_INVALID) return false;
  uint8_t wire[kNetRecordSize];
  encodeRecord(record, wire);
  return nlWrite(socket, wire, kNetRecordSize) == kNetRecordSize;
}

bool NetService::inSession() {
  LockGuard guard(lock);
  return worker != nullptr && workerRunning;
}

// [SECTION] queries

bool NetService::request(NetRecord& record) {
  {
    LockGuard guard(lock);
    auto asker = std::find_if(lists.localPlayers.rbegin(), lists.localPlayers.rend(),
                              [](const PlayerNode& node) { return node.player.id > 0; });
    if (asker == lists.localPlayers.rend() || !workerRunning) return false;
    record.from = asker->player.id;
    record.to = kServerId;
    lists.replies.clear();
  }
  if (!sendRecord(clientSocket, record)) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMillis);
  for (;;) {
    {
      LockGuard guard(lock);
      auto reply = std::find_if(lists.replies.begin(), lists.replies.end(),
                                [&](const NetRecord& r) { return r.kind == record.kind; });
      if (reply != lists.replies.end()) {
        record = *reply;
        lists.replies.erase(reply);
        return true;
      }
      if (!workerRunning) return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    nlThreadSleep(1);
  }
}

std::optional<int32_t> NetService::playerCount() {
  NetRecord query = makeRecord(kKindCount, kServerId, 0);
  query.length = 4;
  if (!request(query)) return std::nullopt;
  return payloadWord(query);
}

std::optional<int32_t> NetService::playerId(int32_t index) {
  NetRecord query = makeRecord(kKindPlayerId, kServerId, 0);
  setPayloadWord(query, index);
  if (!request(query)) return std::nullopt;
  return payloadWord(query);
}

std::optional<std::string> NetService::playerName(int32_t id) {
  NetRecord query = makeRecord(kKindPlayerName, kServerId, 0);
  setPayloadWord(query, id);
  if (!request(query)) return std::nullopt;
  return std::string(payloadText(query));
}

// [SECTION] worker

bool NetService::workerPassEntry(void* self) { return static_cast<NetService*>(self)->workerPass(); }

void NetService::workerPauseEntry(void* self) { static_cast<NetService*>(self)->pauseWorker(); }

void NetService::beginWorker() {
  WorkerState& w = workerState;
  w = WorkerState();
  w.group = nlGroupCreate();
  // The server's connection to itself, found by the address of clientSocket: it speaks for the
  // server's own players.
  w.knowsSelf = isHost && nlGetLocalAddr(clientSocket, &w.selfAddress);
  LockGuard guard(lock);
  lists.nextServerId = kFirstServerId;
}

// Waiting on the connections rather than sleeping reads a busy port promptly.
void NetService::pauseWorker() {
  if (isHost) {
    nlPollGroup(workerState.group, NL_READ_STATUS, workerState.polled, kPollTableSize, kWorkerPassMillis);
  } else {
    nlThreadSleep(kWorkerPassMillis);
  }
}

bool NetService::workerPass() {
  WorkerState& w = workerState;
  std::vector<OutgoingRecord>& outgoing = w.outgoing;
  std::vector<NetRecord>& received = w.received;
  NLsocket* polled = w.polled;
  NLsocket& selfConnection = w.selfConnection;
  bool& fatal = w.fatal;
  // Step 1: joins and removals of local players.
  outgoing.clear();
  {
    LockGuard guard(lock);
    // Players that late acceptances made after their program stopped waiting leave again.
    for (int32_t late : lists.lateLeaves) outgoing.push_back({clientSocket, makeRecord(kKindLeave, kServerId, late)});
    lists.lateLeaves.clear();
    for (auto node = lists.localPlayers.begin(); node != lists.localPlayers.end();) {
      if (node->player.id == kIdRemove) {
        outgoing.push_back({clientSocket, makeRecord(kKindLeave, kServerId, kIdRemove)});
        node = lists.localPlayers.erase(node);
        continue;
      }
      if (node->player.id == kIdNew) {
        NetRecord join = makeRecord(kKindJoin, kServerId, isHost ? kNoConnection : 0);
        node->player.joinTag = takeJoinTag(lists);
        setPayloadPlayer(join, node->player);
        if (isHost) {
          lists.incoming.push_back(join);
        } else {
          outgoing.push_back({clientSocket, join});
        }
        node->player.id = kIdJoinSent;
      }
      ++node;
    }
  }
  for (const OutgoingRecord& o : outgoing) sendRecord(o.socket, o.record);

  // Step 2: what came in on this program's own connection.
  received.clear();
  NLint error = NL_NO_ERROR;
  if (!readRecords(clientSocket, received, error) && !isHost && error == NL_SOCK_DISCONNECT) {
    fatal = true;  // the server said goodbye, went away or stayed silent too long
    return endWorker();
  }
  if (isHost) {
    // Only the server itself can reach this socket, and it never writes to it: judge it as such.
    LockGuard guard(lock);
    std::erase_if(received, [&](const NetRecord& r) { return !connectionMayAct(lists, kServerProgram, r); });
  }

  // Step 3: the server's connections.
  NLint polledCount = 0;
  if (isHost) {
    for (int i = 0; i < kAcceptsPerPass; ++i) {
      NLsocket accepted = nlAcceptConnection(listenSocket);
      if (accepted != NL_INVALID) {
        NLaddress remote;
        if (selfConnection == NL_INVALID && w.knowsSelf && nlGetRemoteAddr(accepted, &remote) &&
            remote.host == w.selfAddress.host && remote.port == w.selfAddress.port) {
          selfConnection = accepted;
          // However busy the port, the server never gives up its own program.
          nlSetLinkTimeout(selfConnection, 0);
          nlPinConnection(selfConnection);
        }
        w.connections.push_back(accepted);
        nlGroupAddSocket(w.group, accepted);
        continue;
      }
      NLint acceptError = nlGetError();
      fatal = acceptError == NL_NOT_LISTEN || acceptError == NL_SYSTEM_ERROR;
      break;
    }
    if (fatal) return endWorker();
    polledCount = std::max<NLint>(0, nlPollGroup(w.group, NL_READ_STATUS, polled, kPollTableSize, 0));
    for (NLint i = 0; i < polledCount; ++i) {
      size_t first = received.size();
      NLint readError = NL_NO_ERROR;
      bool gone = !readRecords(polled[i], received, readError) &&
                  (readError == NL_SOCK_DISCONNECT || readError == NL_MESSAGE_END);
      NLsocket origin = polled[i] == selfConnection ? kServerProgram : polled[i];
      {
        // Judged by the players the connection has before its loss takes them away, so that
        // its last words before a goodbye still count.
        LockGuard guard(lock);
        auto refused = std::remove_if(received.begin() + static_cast<std::ptrdiff_t>(first), received.end(),
                                      [&](const NetRecord& r) { return !connectionMayAct(lists, origin, r); });
        received.erase(refused, received.end());
        if (gone) removeServerPlayersOnSocket(lists, polled[i]);
      }
      if (gone) {
        nlGroupDeleteSocket(w.group, polled[i]);
        nlClose(polled[i]);
        std::erase(w.connections, polled[i]);
      }
      for (size_t r = first; r < received.size(); ++r) {
        if (received[r].kind == kKindJoin) received[r].from = i;
      }
    }
  }

  // Steps 4 to 6: delivery, the server's dispatch, answers from the server.
  {
    LockGuard guard(lock);
    lists.incoming.insert(lists.incoming.end(), received.begin(), received.end());
    deliverTexts(lists);
    if (isHost) outgoing = dispatchServerRecords(lists, std::span<const NLsocket>(polled, polledCount));
    takeServerAnswers(lists);
  }
  if (isHost) {
    for (const OutgoingRecord& o : outgoing) {
      // A connection with a player keeps its place and its larger share of the queues.
      if (o.record.kind == kKindJoinAccepted) nlPinConnection(o.socket);
      sendRecord(o.socket, o.record);
    }
  }

  {
    LockGuard guard(lock);
    if (!stopRequested) return true;
  }
  return endWorker();
}

bool NetService::endWorker() {
  WorkerState& w = workerState;
  for (NLsocket connection : w.connections) nlClose(connection);
  w.connections.clear();
  nlGroupDestroy(w.group);
  LockGuard guard(lock);
  stopRequested = true;
  workerRunning = false;
  if (w.fatal) layerReady = false;
  return false;
}

// [SECTION] end sequence

void NetService::shutdown() {
  if (shutDown) return;
  shutDown = true;
  stopWorker();
  for (const PlayerNode& node : lists.localPlayers) {
    sendRecord(clientSocket, makeRecord(kKindLeave, kServerId, node.player.id));
  }
  nlMutexDestroy(&lock);
  nlShutdown();
  listenSocket = NL_INVALID;
  clientSocket = NL_INVALID;
  lists = NetLists();
}
