// The chat itself, over the message service's commands.
#include "ChatSession.h"

#include <cstdio>
#include <map>

#include "commands/net/NetCommands.h"
#include "net/NetService.h"
#include "registry/Services.h"

namespace {

// Maps each player id to its name. startChat adds this program's own player, and nameOf adds the
// others as they are looked up.
std::map<std::string, std::string> knownNames;
bool sessionOver = false;

std::string nameOf(const std::string& id) {
  auto known = knownNames.find(id);
  if (known != knownNames.end()) return known->second;
  std::string name = cmdNetPlayerName(id.c_str()).cStr();
  // "NO_DATA" is returned but not cached, so a later call asks the service again and can still get
  // the real name.
  if (name != "NO_DATA") knownNames[id] = name;
  return name;
}

void listPlayers() {
  int count = static_cast<int>(cmdNetPlayerCount());
  std::printf("* %d player(s):", count);
  for (int i = 0; i < count; ++i) {
    // Player ids come back as numbers and are formatted here, to match the string ids used as keys
    // in knownNames.
    std::string id = formatNumber(cmdNetPlayerId(i)).cStr();
    std::printf(" %s (%s)", nameOf(id).c_str(), id.c_str());
  }
  std::printf("\n");
}

// Says why a text was not sent: the host refused it, or the session is over (the host is gone or
// was out of reach too long; this program's own player then no longer counts).
void notSent() {
  // A count of zero means the session is over, because this program's own player no longer counts.
  if (cmdNetPlayerCount() == 0) {
    std::printf("* not sent: the connection to the host is lost; start again to rejoin\n");
  } else {
    std::printf("* not sent\n");
  }
}

}  // namespace

std::string startChat(bool hosting, const std::string& host, const std::string& port, const std::string& name) {
  // This sets the shared netService; endChat deletes it and sets it back to null.
  netService = new NetService;  // what start-up does for a program
  if (hosting) {
    if (cmdNetHost(port.c_str()) == 0) {
      std::fprintf(stderr, "cannot serve on port %s\n", port.c_str());
      return {};
    }
    // Hosting goes on anyway; only browser pages are shut out.
    if (!netService->servesWebSockets) {
      std::printf("* note: TCP port %s is taken; browser pages cannot join this chat\n", port.c_str());
    }
  } else if (cmdNetJoin(host.c_str(), port.c_str()) == 0) {
    std::fprintf(stderr, "no chat answers at %s port %s\n", host.c_str(), port.c_str());
    return {};
  }
  std::string me = cmdNetCreatePlayer(name.c_str()).cStr();
  if (me == "-1") {
    std::fprintf(stderr, "the server gave no player id\n");
    return {};
  }
  knownNames[me] = name;
  std::printf("* you are %s (%s); /who, /to ID TEXT, /quit\n", name.c_str(), me.c_str());
  std::fflush(stdout);
  return me;
}

bool handleChatLine(const std::string& me, const std::string& line) {
  if (line == "/quit") return false;
  if (line == "/who") {
    listPlayers();
  } else if (line.rfind("/to ", 0) == 0) {
    // For "/to 7 hi there" this gives to = "7" and text = "hi there"; "/to 7" alone sends an empty
    // text.
    size_t space = line.find(' ', 4);
    std::string to = line.substr(4, space == std::string::npos ? std::string::npos : space - 4);
    std::string text = space == std::string::npos ? "" : line.substr(space + 1);
    if (cmdNetSendMessage(me.c_str(), to.c_str(), text.c_str()) == 0) notSent();
  } else if (!line.empty()) {
    // A plain line is sent to recipient "0", the case used for a text to everyone.
    if (cmdNetSendMessage(me.c_str(), "0", line.c_str()) == 0) notSent();
  }
  std::fflush(stdout);
  return true;
}

bool showArrivals(const std::string& me) {
  for (std::string text = cmdNetGetMessage(me.c_str()).cStr(); !text.empty();
       text = cmdNetGetMessage(me.c_str()).cStr()) {
    // The sender is read right after each message, so it belongs to that message.
    std::string from = cmdNetLastSender().cStr();
    std::printf("[%s] %s\n", nameOf(from).c_str(), text.c_str());
  }
  // sessionOver latches, so the notice prints only once and every later call returns false.
  if (!sessionOver && !netService->inSession()) {
    sessionOver = true;
    std::printf("* the session has ended: the host left or was out of reach too long\n");
  }
  std::fflush(stdout);
  return !sessionOver;
}

void endChat() {
  netService->shutdown();
  delete netService;
  netService = nullptr;
  std::printf("* bye\n");
  std::fflush(stdout);
}
