// The message service's commands over the process-wide NetService.
#include "net/NetCommands.h"

#include "engine/Services.h"
#include "net/NetService.h"

namespace {

// The from of the last text taken; process-wide, as the language sees it.
int32_t lastSender = 0;

// Ids arrive from the language as text; this turns them into an int32 through parseNumber and
// toInt32.
int32_t idOf(const RuntimeString& text) { return toInt32(parseNumber(text)); }

// Only a positive value is kept, and it is cut to its low 16 bits; a result of 0 falls back to
// kDefaultNetPort. For example, 70000 gives 4464, while 65536, 0 and -5 all give the default port.
int portOf(const RuntimeString& text) {
  int32_t parsed = idOf(text);
  int port = parsed > 0 ? (parsed & 0xFFFF) : 0;
  return port > 0 ? port : kDefaultNetPort;
}

}  // namespace

// Without a service the answer is an empty text.
RuntimeString cmdNetLocalAddresses() {
  if (netService == nullptr) return RuntimeString();
  return RuntimeString(netService->localAddresses().c_str());
}

Number cmdNetHost(const RuntimeString& port) {
  return toTruth(netService != nullptr && netService->host(portOf(port)));
}

Number cmdNetJoin(const RuntimeString& hostName, const RuntimeString& port) {
  return toTruth(netService != nullptr && netService->join(hostName.cStr(), portOf(port)));
}

// The id is returned as text; -1 means there is no service, or that the player got no id in time.
RuntimeString cmdNetCreatePlayer(const RuntimeString& name) {
  int32_t id = netService != nullptr ? netService->createPlayer(name.cStr()) : -1;
  return formatNumber(id);
}

// The result is true in every case, even without a service or for an unknown id.
Number cmdNetRemovePlayer(const RuntimeString& id) {
  if (netService != nullptr) netService->removePlayer(idOf(id));
  return kTrue;
}

Number cmdNetSendMessage(const RuntimeString& from, const RuntimeString& to, const RuntimeString& message) {
  return toTruth(netService != nullptr && netService->sendMessage(idOf(from), idOf(to), message.cStr()));
}

// lastSender changes only when a text is taken; an empty inbox leaves it at the previous sender.
RuntimeString cmdNetGetMessage(const RuntimeString& id) {
  if (netService == nullptr) return RuntimeString();
  auto text = netService->takeMessage(idOf(id), lastSender);
  return text ? RuntimeString(text->c_str()) : RuntimeString();
}

// This is the sender of the last text taken for any id, not for one particular player.
RuntimeString cmdNetLastSender() { return formatNumber(lastSender); }

// An unanswered query and a server with no visible players both come back as 0.
Number cmdNetPlayerCount() {
  auto count = netService != nullptr ? netService->playerCount() : std::nullopt;
  return count.value_or(0);
}

Number cmdNetPlayerId(Number index) {
  auto id = netService != nullptr ? netService->playerId(toInt32(index)) : std::nullopt;
  return id.value_or(0);
}

// "NO_DATA" means no reply came; an id the server does not know comes back as an empty name
// instead.
RuntimeString cmdNetPlayerName(const RuntimeString& id) {
  auto name = netService != nullptr ? netService->playerName(idOf(id)) : std::nullopt;
  return name ? RuntimeString(name->c_str()) : RuntimeString("NO_DATA");
}
