// The line-addressed text document: one cached file of up to 256 lines that programs read and
// replace by line number.
//
// Owns the cache and its write-back; the cmd... functions live in FileChannelCommands.h. The
// document is loaded when a command names a file other than the cached one, and a changed
// document is written back before it is replaced. The process-wide document (lineDocument) is a
// static object whose destructor, the exit clean-up, writes a changed document back.
#pragma once

#include <array>
#include <cstdio>
#include <string>

class LineDocument {
 public:
  static constexpr int kLineCount = 256;
  static constexpr size_t kLineLength = 1023;

  LineDocument() = default;
  ~LineDocument();
  LineDocument(const LineDocument&) = delete;
  LineDocument& operator=(const LineDocument&) = delete;

  // Makes name the cached document: keeps it when the name is the same (case-sensitive), else
  // writes a changed document back and loads name. False when name cannot be resolved or opened;
  // the document is then empty but carries the new name.
  bool select(const char* name);

  // Appends lines read from an open stream, from slot 0, up to 256 (the loader; see the .cpp).
  void loadFrom(FILE* file);

  // Writes lines 0 to lastLine, each ended by CR LF, to fileName when changed is set, replacing
  // the file whole or not at all. Refused when the file holds text the slots do not
  // (keepsUnreadText). A refusal or a failed write notes error code 3 (the program goes on) and
  // leaves the file as it was; false then, and when the file cannot be opened at all.
  bool writeBack() const;

  // Stores text (cut to 1023 characters) as line index, which must be 0 to 255.
  void setLine(int index, const char* text);

  // Drops the document without writing it back.
  void clear();

  std::string fileName;
  // The working folder when fileName was selected: the write-back goes there, wherever the
  // working folder is by then.
  std::string selectFolder;
  std::array<std::string, kLineCount> lines;
  int lastLine = 0;
  bool changed = false;
  // The file under fileName holds more than the slots took (more than 256 lines, a line longer
  // than a slot, a NUL byte), or exists but could not be read: writing the slots back would lose
  // the rest, so the document is never written back.
  bool keepsUnreadText = false;
};

// The process-wide line document that the commands work on.
extern LineDocument lineDocument;
