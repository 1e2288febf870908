// The one reader of text lines from outside files: the file channels, the line-addressed
// documents and the INI loader all read their lines through it.
//
// Format: lines ended by LF or CR LF. Each read takes at most kLineBufferSize - 1 bytes through
// fgets into a fixed kLineBufferSize-byte buffer, so no line, however long or whatever bytes it
// holds, can make it write past that buffer; a longer line simply continues on the next read. A
// NUL byte inside a line ends the text that the caller sees. The buffer's last byte is always NUL.
#pragma once

#include <cstddef>
#include <cstdio>

// Size of the buffer a line is read into: at most kLineBufferSize - 1 characters per read.
inline constexpr size_t kLineBufferSize = 1024;

// Reads one line into line (kLineBufferSize bytes), cut at its first line feed and a carriage
// return right before it. False (and line empty) at end of file or on a read error. When lost is
// given, it is set (never cleared) when the text lost anything: a NUL byte inside what was read,
// or a line too long for one read that continues in the next.
bool readTextLine(FILE* file, char* line, bool* lost = nullptr);
