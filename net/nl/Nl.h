// The socket layer the message service and the HTTP fetch are written against: sockets, socket
// groups, IPv4 addresses, threads and mutexes, over POSIX sockets and the standard thread library.
//
// Two socket types. NL_RELIABLE is a TCP stream (connect, read, write; no listening). NL_UNRELIABLE
// is a datagram socket with emulated connections: a server opens a socket on a port and listens,
// nlAcceptConnection hands out one socket per client address, and reads and writes then work per
// connection. A client opens a socket and connects it to the server's address. The layer puts a
// one-byte tag in front of every datagram so that it can carry its own small control traffic:
//
//   'C' hello        sent by nlConnect, and in place of keep-alives until the server is heard
//   'S' data         a 32-bit little-endian sequence number, then the caller's bytes
//   'A' ack          a 32-bit little-endian sequence number: every 'S' before it has arrived
//   'D' plain data   the caller's bytes follow; taken as they come (the layer itself sends 'S')
//   'K' keep-alive   either end sends one when it has sent nothing for kNlKeepAliveMillis
//   'X' goodbye      sent by nlClose on either end; the server also answers it to a datagram from an
//                    address it has no connection for, so a client it gave up learns it
//
// Data travels reliably and in order while the connection lasts: each end keeps what it sent until
// the other acknowledges it, resends it when no acknowledgement comes, and takes only the next
// datagram in order. A link outage shorter than the link time limit therefore loses nothing.
//
// Only a hello makes a connection. Either end treats the connection as gone (nlRead and nlWrite fail
// with NL_SOCK_DISCONNECT) after a goodbye, when it has heard nothing from the other end for the
// socket's link time limit (kNlPeerTimeoutMillis unless nlSetLinkTimeout says otherwise), or when the
// other end has acknowledged none of the data waiting for it for that long, however much else it
// sends; provided its program keeps calling into the layer (every message service worker pass does).
// A client also counts its server gone when the system reports the server's port closed.
//
// Datagrams without a known tag, and datagrams longer than a socket's limit (nlSetMaxDatagram), are
// dropped unread. Connections per listening socket, queued datagrams and queued bytes per connection
// and queued bytes in all are capped, so a flood costs bounded memory; connections their owner pinned
// (nlPinConnection) get the larger share, and a full table gives the oldest unpinned connection
// up for a newcomer (one not yet handed out by nlAcceptConnection is forgotten at once, so a flood
// of hellos from ever new addresses holds at most kNlMaxConnections connections). What one end sent
// and the other has not acknowledged counts against that end's own share (kNlMaxUnacknowledgedBytes),
// so a peer that never acknowledges holds up no other connection's sends.
//
// A listening datagram socket can also take peers over WebSocket (nlListenWebSocket): browser pages,
// whose every message is one datagram as above, so they are connections like any other. In a page
// (the browser build, net/web/) a datagram socket connects to its host over such a WebSocket.
//
// Not owned here: what the bytes mean. The layer is thread-safe: one thread may block in a read of a
// stream socket while others use other sockets. nlGetError is per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

using NLint = int32_t;
using NLsocket = int32_t;

// Sentinel for "no socket" and for failed reads and writes.
inline constexpr NLint NL_INVALID = -1;

// Networks and socket types.
inline constexpr NLint NL_IP = 3;
inline constexpr NLint NL_RELIABLE = 16;
inline constexpr NLint NL_UNRELIABLE = 17;

// Options for nlEnable / nlDisable.
inline constexpr NLint NL_BLOCKING_IO = 1;   // sockets opened while enabled block in reads
inline constexpr NLint NL_SOCKET_STATS = 2;  // accepted; the layer keeps no statistics

// Status asked of nlPollGroup.
inline constexpr NLint NL_READ_STATUS = 1;

// Error codes of nlGetError.
inline constexpr NLint NL_NO_ERROR = 0;
inline constexpr NLint NL_NO_NETWORK = 257;      // nlInit not called, or no such network
inline constexpr NLint NL_INVALID_SOCKET = 258;  // no open socket with this number
inline constexpr NLint NL_BAD_ADDRESS = 259;     // a name that does not resolve, or no address
inline constexpr NLint NL_WRONG_TYPE = 260;      // the operation does not suit this socket
inline constexpr NLint NL_LIMIT = 261;           // a size or count beyond what the layer allows
inline constexpr NLint NL_SYSTEM_ERROR = 262;    // a system call failed
inline constexpr NLint NL_SOCK_DISCONNECT = 263;
inline constexpr NLint NL_NOT_LISTEN = 264;
inline constexpr NLint NL_TIMED_OUT = 265;  // a blocking read or a connect ran out of time
inline constexpr NLint NL_MESSAGE_END = 268;

// Emulated connections: how often each end speaks at least, and how long an end waits before it
// gives a silent other end up (long enough for a handheld to walk out of wireless range and back).
inline constexpr int kNlKeepAliveMillis = 250;
inline constexpr int kNlPeerTimeoutMillis = 15000;
// Caps of the datagram emulation.
inline constexpr int kNlMaxConnections = 256;
inline constexpr int kNlMaxQueuedDatagrams = 1024;
inline constexpr int kNlMaxDatagram = 65507 - 5;
// Sent datagrams, and their bytes, one end of a connection keeps until the other end acknowledges
// them; beyond either nlWrite fails with NL_LIMIT.
inline constexpr size_t kNlMaxUnacknowledged = 512;
inline constexpr size_t kNlMaxUnacknowledgedBytes = 512 * 1024;
// Bytes queued per pinned and per unpinned connection, and in all.
inline constexpr size_t kNlMaxQueuedBytesPinned = 512 * 1024;
inline constexpr size_t kNlMaxQueuedBytesUnpinned = 32 * 1024;
inline constexpr size_t kNlMaxQueuedBytesTotal = 16 * 1024 * 1024;

// An IPv4 address and port; valid is false until something set it.
struct NLaddress {
  uint32_t host = 0;  // host byte order
  uint16_t port = 0;
  bool valid = false;
};

// Sets the layer up; calling it again while it is set up does nothing. Always true on this system.
bool nlInit();
// Closes every socket and group and takes the layer down.
void nlShutdown();
// Chooses the network; only NL_IP exists.
bool nlSelectNetwork(NLint network);
bool nlEnable(NLint option);
bool nlDisable(NLint option);
// The error of the last failed call on this thread.
NLint nlGetError();

// Opens a socket of type NL_RELIABLE or NL_UNRELIABLE on port (0: any free port). NL_INVALID on
// failure.
NLsocket nlOpen(NLint port, NLint type);
// Makes a datagram socket accept connections.
bool nlListen(NLsocket socket);
// A new connection on a listening socket, or NL_INVALID: with NL_NO_ERROR when none is waiting,
// NL_NOT_LISTEN when the socket is not listening, NL_SYSTEM_ERROR when its reading failed.
NLsocket nlAcceptConnection(NLsocket listenSocket);
// Connects a socket to address (a stream connects; a datagram socket sends its hello).
bool nlConnect(NLsocket socket, const NLaddress* address);
// Reads up to size bytes. Datagram sockets: one datagram (cut to size), 0 when none is waiting.
// Stream sockets: what has arrived, NL_INVALID with NL_MESSAGE_END once the peer closed.
NLint nlRead(NLsocket socket, void* buffer, NLint size);
// Sends size bytes (one datagram, or the whole run on a stream); the count sent or NL_INVALID.
NLint nlWrite(NLsocket socket, const void* buffer, NLint size);
bool nlClose(NLsocket socket);
// Limits how long a blocking read waits for its first byte (0: no limit).
bool nlSetReadTimeout(NLsocket socket, int milliseconds);
// Datagram sockets: how long an end may hear nothing from the other before the connection counts as
// gone (0: never). Set on a listening socket it holds for the connections it accepts afterwards.
bool nlSetLinkTimeout(NLsocket socket, int milliseconds);
// Datagram sockets: datagrams carrying more than bytes of data are dropped unread (on a listening
// socket: for all its connections).
bool nlSetMaxDatagram(NLsocket socket, int bytes);
// Makes a listening datagram socket accept peers over WebSocket too, on the TCP port with the same
// number (pages in a browser, which have no UDP). Each WebSocket message carries one datagram as UDP
// would, so such peers are accepted, read, written, capped and given up like UDP ones. A page's
// Origin must name the host the page connected to (its Host header), or be one of allowedOrigins
// (blank- or comma-separated, "*" for any); peers without an Origin are not pages and are let in.
// Call it after nlSetMaxDatagram: a message longer than a datagram may be closes its peer.
// Fails (NL_SYSTEM_ERROR) when the TCP port is taken or this build has no WebSocket support.
bool nlListenWebSocket(NLsocket socket, const char* allowedOrigins);
// WebSocket peers the layer holds at once, for measurements and tests.
size_t nlWebSocketPeers();
// Marks an accepted datagram connection as one its owner keeps: it is never given up for a newcomer
// and may queue more than connections that are not pinned.
bool nlPinConnection(NLsocket socket);
// Bytes the layer holds in datagram queues (received and unacknowledged), for measurements and tests.
size_t nlQueuedBytes();
// Sockets the layer holds (open, accepted or waiting to be accepted), for measurements and tests.
size_t nlOpenSockets();
// Test seam: for the next milliseconds every datagram this end of a connection sends or receives is
// lost, as on a wireless link out of range.
bool nlDropTraffic(NLsocket socket, int milliseconds);
// Limits how long a stream connect waits for the server to answer (0: no limit); a connect that
// runs out of time fails with NL_TIMED_OUT.
bool nlSetConnectTimeout(NLsocket socket, int milliseconds);

// Socket groups, for polling many connections at once.
NLint nlGroupCreate();
bool nlGroupDestroy(NLint group);
bool nlGroupAddSocket(NLint group, NLsocket socket);
bool nlGroupDeleteSocket(NLint group, NLsocket socket);
// Writes up to maxSockets sockets of the group that can be read without waiting (data queued, or
// the peer gone) into sockets; returns their count, NL_INVALID on error. Waits up to timeoutMillis
// (0: does not wait).
NLint nlPollGroup(NLint group, NLint status, NLsocket* sockets, NLint maxSockets, NLint timeoutMillis);

// Addresses.
// The address a socket is bound to; a socket bound to every interface reports 127.0.0.1.
bool nlGetLocalAddr(NLsocket socket, NLaddress* address);
// The address at the other end: the client's of an accepted datagram connection, the peer's of a
// connected socket.
bool nlGetRemoteAddr(NLsocket socket, NLaddress* address);
// The machine's IPv4 addresses except loopback, each with port; at most maxCount. Returns the count.
NLint nlGetAllLocalAddr(NLaddress* addresses, NLint maxCount, uint16_t port);
bool nlSetAddrPort(NLaddress* address, uint16_t port);
// Resolves a host name or dotted quad (IPv4).
bool nlGetAddrFromName(const char* name, NLaddress* address);
// Writes "a.b.c.d:port" into out (at least kNlAddressTextSize bytes) and returns out.
inline constexpr int kNlAddressTextSize = 32;
char* nlAddrToString(const NLaddress* address, char* out);

// Threads and mutexes.
using NLthreadFunction = void (*)(void* data);
using NLthread = std::unique_ptr<std::thread>;
// Starts function(data) on a new thread; a joinable thread is returned for nlThreadJoin, a
// detached one as null.
NLthread nlThreadCreate(NLthreadFunction function, void* data, bool joinable);
void nlThreadJoin(NLthread& thread);
// Runs a task in passes: pass(data) again and again until it returns false, with pause(data) in
// between. Where the platform has threads the task runs on one of its own; in a browser page, which
// has none, pause is never called and each pass runs as a page event pauseMillis after the last.
// The handle joins like a thread's: nlThreadJoin returns once the last pass has returned.
using NLpassFunction = bool (*)(void* data);
NLthread nlPassesCreate(NLpassFunction pass, NLthreadFunction pause, void* data, int pauseMillis);
void nlThreadSleep(int milliseconds);

struct NLmutex {
  std::unique_ptr<std::mutex> mutex;
};
bool nlMutexInit(NLmutex* mutex);
void nlMutexLock(NLmutex* mutex);
void nlMutexUnlock(NLmutex* mutex);
void nlMutexDestroy(NLmutex* mutex);
