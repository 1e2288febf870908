// The file channel commands (sequential reads and writes on 8 numbered channels) and the
// line-addressed commands (line N of a named text file).
//
// Thin: they convert Numbers as the runtime does (truncation toward zero, saturation) and call
// FileChannels or LineDocument. Channel items are little-endian; numbers are 8-byte doubles
// stored high 32-bit word first.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeString.h"

// Closes the channel, then opens fileName on it for reading (forReading non-zero) or writing.
// 1 when the file opened, 0 when not.
// On failure: 0; the channel is left empty (a channel outside 0 ... 7 ends the program, runtime error 7).
Number cmdOpenFile(Number channel, const RuntimeString& fileName, Number forReading);
// Closes the channel; an empty channel is left alone.
// On failure: an empty channel is left alone.
void cmdCloseFile(Number channel);

// Write the low 8, 16 or 32 bits of the value converted to an unsigned 32-bit integer.
// On failure: a write on an empty channel or one that fails ends the program (runtime error 3); a channel outside 0 ...
// 7, runtime error 7.
void cmdWriteByte(Number channel, Number value);
void cmdWriteWord(Number channel, Number value);
void cmdWriteLong(Number channel, Number value);
// Writes the value as an 8-byte number.
// On failure: a write on an empty channel or one that fails ends the program (runtime error 3).
void cmdWriteNumber(Number channel, Number value);
// Writes the text's bytes, no terminator and no line end.
// On failure: a write on an empty channel or one that fails ends the program (runtime error 3).
void cmdWriteString(Number channel, const RuntimeString& text);

// Read an unsigned 8, 16 or 32-bit value.
// On failure: a short read or a read on an empty channel ends the program (runtime error 3); a channel outside 0 ... 7,
// runtime error 7.
Number cmdReadByte(Number channel);
Number cmdReadWord(Number channel);
Number cmdReadLong(Number channel);
// Reads an 8-byte number.
// On failure: a short read or a read on an empty channel ends the program (runtime error 3).
Number cmdReadNumber(Number channel);
// Reads one line without its line end; end of file ends the program with error 3.
// On failure: the end of the file ends the program with runtime error 3.
RuntimeString cmdReadLine(Number channel);
// Reads one line and converts it with parseNumber.
// On failure: the end of the file ends the program with runtime error 3; 0 for a line without a number.
Number cmdReadLineNumber(Number channel);

// Line line (0 to 255) of fileName: its text, "NO_DATA" when empty or out of range, "NO_FILE"
// when the file cannot be read.
// On failure: "NO_FILE" when the file cannot be read; "NO_DATA" for an empty line or one outside 0 ... 255.
RuntimeString cmdReadFileLine(const RuntimeString& fileName, Number line);
// cmdReadFileLine converted with parseNumber ("NO_DATA" and "NO_FILE" give 0).
// On failure: 0 (for "NO_FILE" and "NO_DATA").
Number cmdReadFileLineNumber(const RuntimeString& fileName, Number line);
// Replaces line line (0 to 255) of fileName with text; the file is written when another file is
// selected or at exit.
// On failure: nothing for a line outside 0 ... 255 (error code 7, the program goes on); if the write-back cannot open
// the file the change is lost.
void cmdWriteFileLine(const RuntimeString& fileName, Number line, const RuntimeString& text);
// cmdWriteFileLine with the value's text form.
// On failure: as cmdWriteFileLine.
void cmdWriteFileLineNumber(const RuntimeString& fileName, Number line, Number value);
