// The message service's commands over the process-wide NetService.
#include "commands/net/NetCommands.h"

#include "net/NetService.h"
#include "registry/Services.h"

namespace {

// The from of the last text taken; process-wide, as the language sees it.
int32_t lastSender = 0;

// Ids arrive as text: parseNumber reads the text, then toInt32 converts the result.
int32_t idOf(const RuntimeString& text) { return toInt32(parseNumber(text)); }

int portOf(const RuntimeString& text) {
  int32_t parsed = idOf(text);
  // Only positive values are masked to 16 bits, so 70000 gives 4464. A masked result of 0 (for
  // example 65536) and any non-positive value fall back to kDefaultNetPort.
  int port = parsed > 0 ? (parsed & 0xFFFF) : 0;
  return port > 0 ? port : kDefaultNetPort;
}

}  // namespace

RuntimeString cmdNetLocalAddresses() {
  return withNet([](NetService& net) { return RuntimeString(net.localAddresses().c_str()); });
}

Number cmdNetHost(const RuntimeString& port) {
  return withNet(kFalse, [&](NetService& net) { return toTruth(net.host(portOf(port))); });
}

Number cmdNetJoin(const RuntimeString& hostName, const RuntimeString& port) {
  return withNet(kFalse, [&](NetService& net) { return toTruth(net.join(hostName.cStr(), portOf(port))); });
}

RuntimeString cmdNetCreatePlayer(const RuntimeString& name) {
  // Without a service the id is -1, which formatNumber turns into "-1".
  const int32_t id = withNet(-1, [&](NetService& net) { return net.createPlayer(name.cStr()); });
  return formatNumber(id);
}

Number cmdNetRemovePlayer(const RuntimeString& id) {
  // The service's answer is not looked at, so this returns kTrue even without a service.
  withNet([&](NetService& net) { net.removePlayer(idOf(id)); });
  return kTrue;
}

Number cmdNetSendMessage(const RuntimeString& from, const RuntimeString& to, const RuntimeString& message) {
  return withNet(kFalse,
                 [&](NetService& net) { return toTruth(net.sendMessage(idOf(from), idOf(to), message.cStr())); });
}

RuntimeString cmdNetGetMessage(const RuntimeString& id) {
  return withNet([&](NetService& net) {
    // lastSender is handed to takeMessage and is what cmdNetLastSender later formats. A missing
    // text gives empty text.
    auto text = net.takeMessage(idOf(id), lastSender);
    return text ? RuntimeString(text->c_str()) : RuntimeString();
  });
}

RuntimeString cmdNetLastSender() { return formatNumber(lastSender); }

Number cmdNetPlayerCount() {
  // This withNet form yields an optional, so no service gives a count of 0.
  auto count = withNet([](NetService& net) { return net.playerCount(); });
  return count.value_or(0);
}

Number cmdNetPlayerId(Number index) {
  // The index is converted with toInt32 before the lookup; no answer gives id 0.
  auto id = withNet([&](NetService& net) { return net.playerId(toInt32(index)); });
  return id.value_or(0);
}

RuntimeString cmdNetPlayerName(const RuntimeString& id) {
  auto name = withNet([&](NetService& net) { return net.playerName(idOf(id)); });
  // A missing name becomes the literal "NO_DATA" rather than empty text.
  return name ? RuntimeString(name->c_str()) : RuntimeString("NO_DATA");
}
