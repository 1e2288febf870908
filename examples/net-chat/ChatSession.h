// The chat of the net-chat example, shared by its terminal program (NetChat.cpp) and its browser
// page (NetChatPage.cpp): joining or hosting, typed lines, and what arrives. Output goes to standard
// output (the terminal, or the page's log).
#pragma once

#include <string>

// Serves on port, or joins host at port; then registers the player name. The player's id, or
// empty after printing why not to standard error.
std::string startChat(bool hosting, const std::string& host, const std::string& port, const std::string& name);
// Handles one typed line: a text to everyone, or /who, /to ID TEXT, /quit. False on /quit.
bool handleChatLine(const std::string& me, const std::string& line);
// Prints every text that arrived for me, and, once, that the session ended. False once it has.
bool showArrivals(const std::string& me);
// Leaves the chat: every local player leaves, the service ends.
void endChat();
