// The text commands of the game's library: length, substring, case, character codes, replace,
// split and the conversions between numbers and text.
//
// Every command returns a new string and leaves its arguments unchanged; none keeps state and
// none raises a runtime error. Numeric arguments are truncated toward zero where an integer is
// needed.
#pragma once

#include "runtime/Number.h"
#include "runtime/RuntimeArray.h"
#include "runtime/RuntimeString.h"

// The number of characters of the text.
Number cmdTextLength(const RuntimeString& text);
// count characters from the zero-based position start; empty when the range starts outside the
// text or holds nothing; a count past the end gives the rest of the text.
RuntimeString cmdMidText(const RuntimeString& text, Number start, Number count);
// 'A' ... 'Z' lowered; every other byte unchanged.
RuntimeString cmdLowerCase(const RuntimeString& text);
// 'a' ... 'z' raised; every other byte unchanged.
RuntimeString cmdUpperCase(const RuntimeString& text);
// The first byte as 0 ... 255; 0 for the empty text.
Number cmdCharCode(const RuntimeString& text);
// A one-character text of the code modulo 256; a code of 0 modulo 256 gives the empty text.
RuntimeString cmdCharFromCode(Number code);
// Every occurrence of find replaced, left to right; inserted text is never searched again. An
// empty find leaves the text unchanged.
RuntimeString cmdReplaceText(const RuntimeString& text, const RuntimeString& find, const RuntimeString& replacement);
// Splits the text at every byte that occurs in delimiters into the non-empty parts, stores them
// in parts (dimensioned to their number, 0 when there are none) and returns their number.
Number cmdSplitText(const RuntimeString& text, StringArray& parts, const RuntimeString& delimiters);
// The value in fixed-point notation with the given field width and decimals ("%6.2f" for 6 and
// 2), at most 511 characters. A negative width aligns left; negative decimals count as 0.
RuntimeString cmdFormatNumber(Number width, Number decimals, Number value);
// The value's text form (formatNumber).
RuntimeString cmdNumberToText(Number value);
// The number at the start of the text (parseNumber); 0 when there is none.
Number cmdTextToNumber(const RuntimeString& text);
