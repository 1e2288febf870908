// RuntimeString storage and growth, the text form of Numbers, and the mixed operators.
#include "runtime/RuntimeString.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/RuntimeError.h"

namespace {

// The shared buffer of empty strings that own nothing. Never written: its capacity is 0, so any
// write first reserves a buffer of its own.
char sharedEmptyBuffer[16] = {};
const char kEmptyText[] = "";

constexpr uint32_t kGrowthStep = 512;
// The largest request whose grown capacity still fits the int32 capacity field.
constexpr uint32_t kLargestRequest = 0x7FFFFFFFu - kGrowthStep;

locale_t posixLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

// A default string points at the shared empty buffer with capacity 0, so it owns no storage and
// its first write allocates.
RuntimeString::RuntimeString() noexcept : data(sharedEmptyBuffer), capacity(0), length(0) {}

RuntimeString::RuntimeString(const char* text) : RuntimeString() { *this = text; }

RuntimeString::RuntimeString(const RuntimeString& other) : RuntimeString() { *this = other; }

// The source is left as a valid empty string on the shared buffer, so its destructor frees
// nothing.
RuntimeString::RuntimeString(RuntimeString&& other) noexcept
    : data(other.data), capacity(other.capacity), length(other.length) {
  other.data = sharedEmptyBuffer;
  other.capacity = 0;
  other.length = 0;
}

// reserve(64) yields a 512-byte buffer, and "%d" of any int32 needs at most 11 characters plus the
// NUL.
RuntimeString::RuntimeString(int32_t value) : RuntimeString() {
  reserve(64);
  std::snprintf(data, 64, "%d", value);
  syncLength();
}

// formatNumberInto writes at most 64 bytes, so the 512-byte buffer from reserve(64) holds it.
RuntimeString::RuntimeString(Number value) : RuntimeString() {
  reserve(64);
  formatNumberInto(value, data);
  syncLength();
}

RuntimeString::~RuntimeString() { release(); }

// The shared buffer is never freed. Afterwards data is null, and cStr still returns empty text
// because length is 0.
void RuntimeString::release() noexcept {
  if (data != sharedEmptyBuffer) std::free(data);
  data = nullptr;
  capacity = 0;
  length = 0;
}

// A null pointer is taken as empty text, so assigning nullptr clears the string.
RuntimeString& RuntimeString::operator=(const char* text) {
  if (text == nullptr) text = kEmptyText;
  assignBytes(text, static_cast<uint32_t>(std::strlen(text)));
  return *this;
}

RuntimeString& RuntimeString::operator=(const RuntimeString& other) {
  if (this != &other) assignBytes(other.cStr(), static_cast<uint32_t>(other.length));
  return *this;
}

// The old buffer is freed before taking the other's. The source then points at the shared empty
// buffer and owns nothing.
RuntimeString& RuntimeString::operator=(RuntimeString&& other) noexcept {
  if (this != &other) {
    release();
    data = other.data;
    capacity = other.capacity;
    length = other.length;
    other.data = sharedEmptyBuffer;
    other.capacity = 0;
    other.length = 0;
  }
  return *this;
}

void RuntimeString::assignBytes(const char* text, uint32_t count) {
  // text may point into our own buffer; reserve never moves a buffer that is big enough.
  reserve(count);
  // memmove, not memcpy, because text may overlap this string's own buffer, for example when
  // assigning a suffix of itself.
  std::memmove(data, text, count);
  data[count] = '\0';
  length = static_cast<int32_t>(count);
}

// Capacity always stays strictly above the longest text, which leaves room for the NUL.
void RuntimeString::reserve(uint32_t n) {
  // The capacity > 0 test makes the shared empty buffer (capacity 0) always be replaced on the
  // first reserve.
  if (capacity > 0 && static_cast<uint32_t>(capacity) > n) return;
  if (n > kLargestRequest) raiseRuntimeError(kAllocationError);
  // The request is rounded down to a multiple of 512 and one step is added. For example, n = 100
  // gives 512, n = 511 gives 512, and n = 512 gives 1024.
  const uint32_t newCapacity = (n & ~(kGrowthStep - 1)) + kGrowthStep;
  const bool ownsBuffer = data != sharedEmptyBuffer && data != nullptr;
  // realloc keeps the text and may grow the block where it lies, sparing the copy.
  char* grown = static_cast<char*>(ownsBuffer ? std::realloc(data, newCapacity) : std::malloc(newCapacity));
  if (grown == nullptr) raiseRuntimeError(kAllocationError);
  // A fresh malloc block starts as empty text, while realloc keeps the old text.
  if (!ownsBuffer) grown[0] = '\0';
  data = grown;
  capacity = static_cast<int32_t>(newCapacity);
}

void RuntimeString::append(const char* text) {
  if (text == nullptr) text = kEmptyText;
  append(text, static_cast<uint32_t>(std::strlen(text)));
}

void RuntimeString::append(const char* text, uint32_t added) {
  if (text == nullptr) {
    text = kEmptyText;
    added = 0;
  }
  // The sum is done in 64 bits so that a huge added count cannot wrap around before the limit
  // check.
  const uint64_t newLength = static_cast<uint64_t>(length) + added;
  if (newLength > kLargestRequest) raiseRuntimeError(kAllocationError);
  // Appending our own text: remember where it is relative to the buffer, which may move.
  const bool fromSelf = data != nullptr && text >= data && text < data + (capacity > 0 ? capacity : 0);
  const size_t selfOffset = fromSelf ? static_cast<size_t>(text - data) : 0;
  reserve(static_cast<uint32_t>(newLength));
  if (fromSelf) text = data + selfOffset;
  // memmove is needed because the source may lie inside this buffer.
  std::memmove(data + length, text, added);
  length = static_cast<int32_t>(newLength);
  data[length] = '\0';
}

void RuntimeString::append(const RuntimeString& other) { append(other.cStr(), static_cast<uint32_t>(other.length)); }

char* RuntimeString::writableBuffer(uint32_t n) {
  reserve(n);
  return data;
}

void RuntimeString::syncLength() {
  // An empty string with no buffer of its own, or a released one, has length 0.
  if (capacity <= 0 || data == nullptr) {
    length = 0;
    return;
  }
  const void* nul = std::memchr(data, '\0', static_cast<size_t>(capacity));
  length = nul != nullptr ? static_cast<int32_t>(static_cast<const char*>(nul) - data) : capacity - 1;
  if (nul == nullptr) data[length] = '\0';  // outside code filled the whole buffer: keep the NUL
}

void RuntimeString::truncateAt(int32_t p) {
  // Positions outside 0 … capacity-1 are ignored, so truncating past the buffer is a no-op.
  if (capacity <= 0 || p < 0 || p >= capacity) return;
  data[p] = '\0';
  syncLength();
}

// Empty strings return kEmptyText, never data, which can be null after release.
const char* RuntimeString::cStr() const { return length != 0 ? data : kEmptyText; }

char* formatNumberInto(Number value, char* out) {
  char printed[64];
  // The thread's locale is switched to "C" only for this call, so the decimal point is always '.'
  // whatever the process locale is.
  const locale_t previous = uselocale(posixLocale());
  // '#' keeps the point and the trailing zeros, so the trimming below always sees the same form.
  // For example, 2 prints "2.000000000".
  std::snprintf(printed, sizeof printed, "%-#.*g", 10, value);
  uselocale(previous);

  // Work on the text after an optional sign; the sign is put back at the end.
  const bool negative = printed[0] == '-';
  char* text = printed + (negative ? 1 : 0);
  // A leading zero before the point is dropped: "0.5000000000" becomes ".5000000000".
  if (text[0] == '0' && text[1] == '.') std::memmove(text, text + 1, std::strlen(text));
  size_t length = std::strlen(text);
  char* exponent = std::strchr(text, 'e');
  // Without an exponent, trailing zeros are stripped down to two characters and then a bare point
  // is dropped. For example, "1.250000000" becomes "1.25" and "2.000000000" becomes "2".
  if (exponent == nullptr) {
    while (length > 2 && text[length - 1] == '0') text[--length] = '\0';
    if (length > 0 && text[length - 1] == '.') text[--length] = '\0';
  } else if (exponent > text && exponent[-1] == '.') {
    // A point right before the exponent is removed, as in "1.e+10" becoming "1e+10".
    std::memmove(exponent - 1, exponent, std::strlen(exponent) + 1);
    length = std::strlen(text);
  }
  // Zero reaches here as ".0", because the zero-stripping stops at two characters; it is printed
  // as "0".
  if (std::strcmp(text, ".0") == 0) {
    std::strcpy(text, "0");
  } else if (length > 0 && text[length - 1] == '.') {
    text[length - 1] = '\0';
  }
  // The sign removed at the start is put back; out must hold 64 bytes.
  std::snprintf(out, 64, "%s%s", negative ? "-" : "", text);
  return out;
}

RuntimeString formatNumber(Number value) { return RuntimeString(value); }

Number parseNumber(const char* text) {
  if (text == nullptr) return 0.0;
  // Parsing stops at the first character that cannot continue a number: "12abc" gives 12 and "abc"
  // gives 0.
  return strtod_l(text, nullptr, posixLocale());
}

// ---------------------------------------------------------------------------------------------
// Concatenation

namespace {

// A null b is appended as empty text, so joined never reads through a null pointer.
RuntimeString joined(const char* a, const char* b) {
  RuntimeString result(a);
  result.append(b);
  return result;
}

// The number's text is formatted into a stack buffer, so no RuntimeString is built just for the
// operand.
struct NumberText {
  char text[64];
  explicit NumberText(Number value) { formatNumberInto(value, text); }
  explicit NumberText(int32_t value) { std::snprintf(text, sizeof text, "%d", value); }
};

}  // namespace

RuntimeString operator+(const RuntimeString& a, const RuntimeString& b) { return joined(a.cStr(), b.cStr()); }
RuntimeString operator+(const RuntimeString& a, const char* b) { return joined(a.cStr(), b); }
RuntimeString operator+(const char* a, const RuntimeString& b) { return joined(a, b.cStr()); }
RuntimeString operator+(const RuntimeString& a, Number b) { return joined(a.cStr(), NumberText(b).text); }
RuntimeString operator+(Number a, const RuntimeString& b) { return joined(NumberText(a).text, b.cStr()); }
// A float is widened to Number and then formatted exactly like a Number.
RuntimeString operator+(const RuntimeString& a, float b) { return a + static_cast<Number>(b); }
RuntimeString operator+(float a, const RuntimeString& b) { return static_cast<Number>(a) + b; }
RuntimeString operator+(const RuntimeString& a, int32_t b) { return joined(a.cStr(), NumberText(b).text); }
RuntimeString operator+(int32_t a, const RuntimeString& b) { return joined(NumberText(a).text, b.cStr()); }

// ---------------------------------------------------------------------------------------------
// Comparison

int compareText(const char* a, const char* b) {
  // A null pointer compares as the empty string, so null equals "".
  return std::strcmp(a != nullptr ? a : kEmptyText, b != nullptr ? b : kEmptyText);
}

int compareTextWithNumber(const RuntimeString& text, Number value) {
  // Text that holds no number parses to 0, so "abc" compares equal to 0.
  const Number parsed = parseNumber(text);
  if (parsed < value) return -1;
  if (parsed > value) return 1;
  return 0;
}

namespace {

// Numeric comparison where NaN makes everything false except "not equal".
struct NumericOrder {
  // When either value is NaN, the built-in operators make eq, lt, gt, le and ge false and ne true.
  Number a, b;
  Number eq() const { return toTruth(a == b); }
  Number ne() const { return toTruth(a != b); }
  Number lt() const { return toTruth(a < b); }
  Number gt() const { return toTruth(a > b); }
  Number le() const { return toTruth(a <= b); }
  Number ge() const { return toTruth(a >= b); }
};

// sign is a strcmp-style result, where only its sign counts.
struct TextOrder {
  int sign;
  Number eq() const { return toTruth(sign == 0); }
  Number ne() const { return toTruth(sign != 0); }
  Number lt() const { return toTruth(sign < 0); }
  Number gt() const { return toTruth(sign > 0); }
  Number le() const { return toTruth(sign <= 0); }
  Number ge() const { return toTruth(sign >= 0); }
};

}  // namespace

// The macro defines all six operators for one operand pair; order is evaluated inside each
// operator from that operator's a and b.
#define DEFINE_COMPARISONS(Left, Right, order)                \
  Number operator==(Left a, Right b) { return (order).eq(); } \
  Number operator!=(Left a, Right b) { return (order).ne(); } \
  Number operator<(Left a, Right b) { return (order).lt(); }  \
  Number operator>(Left a, Right b) { return (order).gt(); }  \
  Number operator<=(Left a, Right b) { return (order).le(); } \
  Number operator>=(Left a, Right b) { return (order).ge(); }

// Text compares with text byte by byte, while text compared with a number is parsed and compared
// numerically.
DEFINE_COMPARISONS(const RuntimeString&, const RuntimeString&, (TextOrder{compareText(a.cStr(), b.cStr())}))
DEFINE_COMPARISONS(const RuntimeString&, const char*, (TextOrder{compareText(a.cStr(), b)}))
DEFINE_COMPARISONS(const char*, const RuntimeString&, (TextOrder{compareText(a, b.cStr())}))
DEFINE_COMPARISONS(const RuntimeString&, Number, (NumericOrder{parseNumber(a), b}))
DEFINE_COMPARISONS(Number, const RuntimeString&, (NumericOrder{a, parseNumber(b)}))
DEFINE_COMPARISONS(const RuntimeString&, float, (NumericOrder{parseNumber(a), static_cast<Number>(b)}))
DEFINE_COMPARISONS(float, const RuntimeString&, (NumericOrder{static_cast<Number>(a), parseNumber(b)}))
DEFINE_COMPARISONS(const RuntimeString&, int32_t, (NumericOrder{parseNumber(a), static_cast<Number>(b)}))
DEFINE_COMPARISONS(int32_t, const RuntimeString&, (NumericOrder{static_cast<Number>(a), parseNumber(b)}))
#undef DEFINE_COMPARISONS
