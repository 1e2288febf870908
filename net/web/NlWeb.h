// Inside the browser build's socket layer (not for its users, who include Nl.h): what its files
// call in each other. A page cannot resolve names or open UDP sockets; it reaches a host by name
// over WebSocket. Names therefore stand in addresses as entries of a small table (NlAddresses.cpp),
// and the wire of a connected datagram socket is a WebSocket (NlWebSocketWire.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "net/nl/Nl.h"

namespace nlweb {

// The name an address stands for: the table's entry, else the dotted quad.
std::string hostNameOf(uint32_t host);
// The page's own host (the machine it was served from) as an address; false outside a page.
bool pageHost(NLaddress* address);
// Closes and forgets a wire's WebSocket.
void closeWire(int handle);

}  // namespace nlweb
