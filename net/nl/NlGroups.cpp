// Socket groups of the layer: sets of sockets polled at once for what can be read without waiting
// (nlPollGroup is the platform's: NlGroupPoll.cpp on the desktop, web/NlSockets.cpp in a page).
// Owns the groups only: the sockets are the table's, and a closed socket leaves every group through
// removeFromGroups.
#include <algorithm>

#include "net/nl/NlSocketTable.h"

namespace nlsockets {

void removeFromGroups(Layer& l, NLsocket socket) {
  for (auto& [id, group] : l.groups) std::erase(group.members, socket);
}

}  // namespace nlsockets

using namespace nlsockets;

NLint nlGroupCreate() {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  if (!l.ready) return fail(NL_NO_NETWORK, NL_INVALID);
  NLint id = l.nextGroup++;
  l.groups[id];
  return id;
}

bool nlGroupDestroy(NLint group) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  return l.groups.erase(group) == 1 ? true : fail(NL_INVALID_SOCKET, false);
}

bool nlGroupAddSocket(NLint group, NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  auto found = l.groups.find(group);
  if (found == l.groups.end() || !findSocket(l, socket)) return fail(NL_INVALID_SOCKET, false);
  std::vector<NLsocket>& members = found->second.members;
  if (std::find(members.begin(), members.end(), socket) == members.end()) members.push_back(socket);
  return true;
}

bool nlGroupDeleteSocket(NLint group, NLsocket socket) {
  Layer& l = layer();
  std::lock_guard guard(l.mutex);
  auto found = l.groups.find(group);
  if (found == l.groups.end()) return fail(NL_INVALID_SOCKET, false);
  std::erase(found->second.members, socket);
  return true;
}
