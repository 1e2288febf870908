// The browser build's socket layer: a page has no UDP or TCP sockets, so there is no network to
// select. Every call fails with NL_NO_NETWORK, so the message service and the HTTP fetch answer
// as on a machine without a network, and no worker thread is ever started.
#include "net/nl/Nl.h"

bool nlInit() { return false; }
void nlShutdown() {}
bool nlSelectNetwork(NLint) { return false; }
bool nlEnable(NLint) { return false; }
bool nlDisable(NLint) { return false; }
NLint nlGetError() { return NL_NO_NETWORK; }
NLsocket nlOpen(NLint, NLint) { return NL_INVALID; }
bool nlListen(NLsocket) { return false; }
NLsocket nlAcceptConnection(NLsocket) { return NL_INVALID; }
bool nlConnect(NLsocket, const NLaddress*) { return false; }
NLint nlRead(NLsocket, void*, NLint) { return NL_INVALID; }
NLint nlWrite(NLsocket, const void*, NLint) { return NL_INVALID; }
bool nlClose(NLsocket) { return false; }
bool nlSetReadTimeout(NLsocket, int) { return false; }
bool nlSetConnectTimeout(NLsocket, int) { return false; }
bool nlSetLinkTimeout(NLsocket, int) { return false; }
bool nlSetMaxDatagram(NLsocket, int) { return false; }
bool nlPinConnection(NLsocket) { return false; }
bool nlDropTraffic(NLsocket, int) { return false; }
size_t nlQueuedBytes() { return 0; }
size_t nlOpenSockets() { return 0; }
NLint nlGroupCreate() { return NL_INVALID; }
bool nlGroupDestroy(NLint) { return false; }
bool nlGroupAddSocket(NLint, NLsocket) { return false; }
bool nlGroupDeleteSocket(NLint, NLsocket) { return false; }
NLint nlPollGroup(NLint, NLint, NLsocket*, NLint, NLint) { return NL_INVALID; }
bool nlGetLocalAddr(NLsocket, NLaddress*) { return false; }
bool nlGetRemoteAddr(NLsocket, NLaddress*) { return false; }
