// The message service's commands: ids and ports arrive as text and are read as numbers; results are
// numbers or text. Thin: each converts its arguments and calls the process-wide NetService. Without
// a service (before start-up, after the end sequence) they answer as a failed network would.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// The machine's addresses ("a.b.c.d:27013") joined by "|"; empty text when there are none.
RuntimeString cmdNetLocalAddresses();
// Serves on port (27013 when the text is not a positive number); 1 when serving, else 0.
Number cmdNetHost(const RuntimeString& port);
// Joins the server at hostName (this machine when empty) and port; 1 when it answered, else 0.
Number cmdNetJoin(const RuntimeString& hostName, const RuntimeString& port);
// Registers a local player; its id as text, "-1" when no id arrived.
RuntimeString cmdNetCreatePlayer(const RuntimeString& name);
// Tells the server that a player leaves; always 1.
Number cmdNetRemovePlayer(const RuntimeString& id);
// Sends a text from one id to another ("0": every player); 1 when sent, else 0.
Number cmdNetSendMessage(const RuntimeString& from, const RuntimeString& to, const RuntimeString& message);
// The next text for a local player, or empty text; remembers its sender for cmdNetLastSender.
RuntimeString cmdNetGetMessage(const RuntimeString& id);
// The sender of the last text taken with cmdNetGetMessage.
RuntimeString cmdNetLastSender();
// Number of visible players on the server; 0 without reply.
Number cmdNetPlayerCount();
// Id of the visible player at index; 0 without reply.
Number cmdNetPlayerId(Number index);
// Name of the player with that id; "NO_DATA" without reply.
RuntimeString cmdNetPlayerName(const RuntimeString& id);
