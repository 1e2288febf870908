// RuntimeString: the owned, growable, NUL-terminated byte string of the runtime, and the text form
// of a Number (formatNumber / parseNumber).
//
// Buffers grow in 512-byte steps and never shrink; an empty string that owns nothing points at one
// shared, read-only, zero-filled buffer. The text ends at the first NUL byte. Copies never share
// buffers. A size that cannot be represented, or storage that cannot be obtained, is runtime
// error 7. Comparison operators return the Number 1.0 or 0.0, as every command result does.
#pragma once

#include <cstdint>

#include "runtime/Number.h"

class RuntimeString {
 public:
  RuntimeString() noexcept;
  RuntimeString(const char* text);  // NOLINT: strings convert implicitly, as in the game's language
  RuntimeString(const RuntimeString& other);
  RuntimeString(RuntimeString&& other) noexcept;
  explicit RuntimeString(int32_t value);
  explicit RuntimeString(Number value);
  ~RuntimeString();

  RuntimeString& operator=(const char* text);
  RuntimeString& operator=(const RuntimeString& other);
  RuntimeString& operator=(RuntimeString&& other) noexcept;

  // Ensures room for n characters and the NUL (capacity becomes a multiple of 512 above n).
  void reserve(uint32_t n);
  void append(const char* text);
  void append(const RuntimeString& other);
  // Appends count bytes of text (which must not hold a NUL among them).
  void append(const char* text, uint32_t count);
  RuntimeString& operator+=(const char* text) {
    append(text);
    return *this;
  }
  RuntimeString& operator+=(const RuntimeString& other) {
    append(other);
    return *this;
  }

  // Room for n characters that outside code writes directly; call syncLength afterwards.
  char* writableBuffer(uint32_t n);
  // length = position of the first NUL, scanning at most capacity bytes.
  void syncLength();
  // Ends the text at position p (ignored outside the buffer), then syncLength.
  void truncateAt(int32_t p);

  // The text; an empty NUL-terminated string when empty, also after destruction.
  const char* cStr() const;
  int32_t size() const { return length; }
  bool empty() const { return length == 0; }

  // The three fields, in this order; read-only views for callers and tests.
  const char* rawData() const { return data; }
  int32_t capacityBytes() const { return capacity; }

 private:
  void release() noexcept;
  void assignBytes(const char* text, uint32_t count);

  char* data;
  int32_t capacity;
  int32_t length;
};

// The text form of a Number: "%-#.*g" with ten significant digits, trimmed ("0", ".5", "1.25",
// "1.000000000e+10"). Independent of the process locale. Always fits in 64 characters.
RuntimeString formatNumber(Number value);
// Writes formatNumber's text into out (at least 64 bytes); returns out.
char* formatNumberInto(Number value, char* out);
// strtod in the POSIX locale: leading white space, sign, digits, point, exponent; no number gives 0.
Number parseNumber(const char* text);
inline Number parseNumber(const RuntimeString& text) { return parseNumber(text.cStr()); }

// Concatenation: the left operand's text followed by the right one's; numbers use formatNumber,
// integers "%d".
RuntimeString operator+(const RuntimeString& a, const RuntimeString& b);
RuntimeString operator+(const RuntimeString& a, const char* b);
RuntimeString operator+(const char* a, const RuntimeString& b);
RuntimeString operator+(const RuntimeString& a, Number b);
RuntimeString operator+(Number a, const RuntimeString& b);
RuntimeString operator+(const RuntimeString& a, float b);
RuntimeString operator+(float a, const RuntimeString& b);
RuntimeString operator+(const RuntimeString& a, int32_t b);
RuntimeString operator+(int32_t a, const RuntimeString& b);

// Byte-wise (strcmp) comparison of two texts: negative, 0 or positive.
int compareText(const char* a, const char* b);
// Three-way comparison of a text (as parseNumber) with a number: -1, 0, 1; 0 when unordered.
int compareTextWithNumber(const RuntimeString& text, Number value);

// Comparison operators. Text with text compares bytes; text with a number compares numerically.
#define RUNTIME_STRING_COMPARISONS(Left, Right) \
  Number operator==(Left a, Right b);           \
  Number operator!=(Left a, Right b);           \
  Number operator<(Left a, Right b);            \
  Number operator>(Left a, Right b);            \
  Number operator<=(Left a, Right b);           \
  Number operator>=(Left a, Right b);
RUNTIME_STRING_COMPARISONS(const RuntimeString&, const RuntimeString&)
RUNTIME_STRING_COMPARISONS(const RuntimeString&, const char*)
RUNTIME_STRING_COMPARISONS(const char*, const RuntimeString&)
RUNTIME_STRING_COMPARISONS(const RuntimeString&, Number)
RUNTIME_STRING_COMPARISONS(Number, const RuntimeString&)
RUNTIME_STRING_COMPARISONS(const RuntimeString&, float)
RUNTIME_STRING_COMPARISONS(float, const RuntimeString&)
RUNTIME_STRING_COMPARISONS(const RuntimeString&, int32_t)
RUNTIME_STRING_COMPARISONS(int32_t, const RuntimeString&)
#undef RUNTIME_STRING_COMPARISONS
