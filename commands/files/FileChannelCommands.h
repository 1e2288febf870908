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
Number cmdOpenFile(Number channel, const RuntimeString& fileName, Number forReading);
// Closes the channel; an empty channel is left alone.
void cmdCloseFile(Number channel);

// Write the low 8, 16 or 32 bits of the value converted to an unsigned 32-bit integer.
void cmdWriteByte(Number channel, Number value);
void cmdWriteWord(Number channel, Number value);
void cmdWriteLong(Number channel, Number value);
// Writes the value as an 8-byte number.
void cmdWriteNumber(Number channel, Number value);
// Writes the text's bytes, no terminator and no line end.
void cmdWriteString(Number channel, const RuntimeString& text);

// Read an unsigned 8, 16 or 32-bit value.
Number cmdReadByte(Number channel);
Number cmdReadWord(Number channel);
Number cmdReadLong(Number channel);
// Reads an 8-byte number.
Number cmdReadNumber(Number channel);
// Reads one line without its line end; end of file ends the program with error 3.
RuntimeString cmdReadLine(Number channel);
// Reads one line and converts it with parseNumber.
Number cmdReadLineNumber(Number channel);

// Line line (0 to 255) of fileName: its text, "NO_DATA" when empty or out of range, "NO_FILE"
// when the file cannot be read.
RuntimeString cmdReadFileLine(const RuntimeString& fileName, Number line);
// cmdReadFileLine converted with parseNumber ("NO_DATA" and "NO_FILE" give 0).
Number cmdReadFileLineNumber(const RuntimeString& fileName, Number line);
// Replaces line line (0 to 255) of fileName with text; the file is written when another file is
// selected or at exit.
void cmdWriteFileLine(const RuntimeString& fileName, Number line, const RuntimeString& text);
// cmdWriteFileLine with the value's text form.
void cmdWriteFileLineNumber(const RuntimeString& fileName, Number line, Number value);
