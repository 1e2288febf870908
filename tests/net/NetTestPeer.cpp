// A message service program driven line by line from standard input, one answer line per command,
// for tests that need a host and clients in separate processes.
//
//   host PORT | join HOST PORT | create NAME | remove ID | send FROM TO TEXT... | get ID | last
//   count | id INDEX | name ID | waitget ID MILLIS | waitcount N MILLIS | waitsend FROM TO MILLIS
//   sendmany FROM TO N | limit MILLIS | end
//
// "waitget" polls for a text; "waitcount" polls the player count until it equals N and answers the
// count and the milliseconds it took; "waitsend" sends a text until a send answers 0 and answers
// the last result; "sendmany" sends N texts and answers how many sends answered 1. "limit" sets the link time limit of
// the next host or join. "end" runs the service's end sequence and exits.
#include <chrono>
#include <iostream>
#include <sstream>
#include <string>

#include "commands/net/NetCommands.h"
#include "net/NetService.h"
#include "registry/Services.h"

int main() {
  std::ios::sync_with_stdio(false);
  netService = new NetService;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command, a, b;
    in >> command;
    std::string answer;
    if (command == "host") {
      in >> a;
      answer = formatNumber(cmdNetHost(a.c_str())).cStr();
    } else if (command == "join") {
      in >> a >> b;
      answer = formatNumber(cmdNetJoin(a.c_str(), b.c_str())).cStr();
    } else if (command == "create") {
      in >> a;
      answer = cmdNetCreatePlayer(a.c_str()).cStr();
    } else if (command == "remove") {
      in >> a;
      answer = formatNumber(cmdNetRemovePlayer(a.c_str())).cStr();
    } else if (command == "send") {
      in >> a >> b;
      std::string text;
      std::getline(in >> std::ws, text);
      answer = formatNumber(cmdNetSendMessage(a.c_str(), b.c_str(), text.c_str())).cStr();
    } else if (command == "get") {
      in >> a;
      answer = cmdNetGetMessage(a.c_str()).cStr();
    } else if (command == "last") {
      answer = cmdNetLastSender().cStr();
    } else if (command == "count") {
      answer = formatNumber(cmdNetPlayerCount()).cStr();
    } else if (command == "id") {
      in >> a;
      answer = formatNumber(cmdNetPlayerId(parseNumber(a.c_str()))).cStr();
    } else if (command == "name") {
      in >> a;
      answer = cmdNetPlayerName(a.c_str()).cStr();
    } else if (command == "waitget") {
      int millis = 0;
      in >> a >> millis;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
      do {
        answer = cmdNetGetMessage(a.c_str()).cStr();
        if (!answer.empty()) break;
        nlThreadSleep(1);
      } while (std::chrono::steady_clock::now() < deadline);
    } else if (command == "waitcount") {
      int wanted = 0, millis = 0;
      in >> wanted >> millis;
      auto start = std::chrono::steady_clock::now();
      Number count = 0;
      do {
        count = cmdNetPlayerCount();
        if (count == wanted) break;
        nlThreadSleep(20);
      } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(millis));
      auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      answer = std::string(formatNumber(count).cStr()) + " " + std::to_string(took.count());
    } else if (command == "waitsend") {
      int millis = 0;
      in >> a >> b >> millis;
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
      Number sent = 0;
      do {
        sent = cmdNetSendMessage(a.c_str(), b.c_str(), "are you there");
        if (sent == 0) break;
        nlThreadSleep(20);
      } while (std::chrono::steady_clock::now() < deadline);
      answer = formatNumber(sent).cStr();
    } else if (command == "sendmany") {
      int count = 0, taken = 0;
      in >> a >> b >> count;
      for (int i = 0; i < count; ++i) {
        if (cmdNetSendMessage(a.c_str(), b.c_str(), ("text " + std::to_string(i)).c_str()) == 1) ++taken;
      }
      answer = std::to_string(taken);
    } else if (command == "limit") {
      int millis = 0;
      in >> millis;
      netService->linkTimeoutMillis = millis;
      answer = "ok";
    } else if (command == "end") {
      netService->shutdown();
      delete netService;
      netService = nullptr;
      std::cout << "ended" << std::endl;
      return 0;
    } else {
      answer = "?";
    }
    std::cout << answer << std::endl;
  }
  return 0;
}
