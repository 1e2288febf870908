// ASCII letter folding shared by the file layer: names on disk, pack entries, INI sections and
// keys, and wildcard patterns all compare letters A-Z and a-z as equal and every other byte as is.
#pragma once

#include <cstddef>

// The byte with A-Z folded to a-z; every other byte unchanged.
constexpr unsigned char foldAsciiCase(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// True when the two NUL-terminated texts are equal with ASCII letters folded.
inline bool equalIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = foldAsciiCase(static_cast<unsigned char>(*a));
    if (x != foldAsciiCase(static_cast<unsigned char>(*b))) return false;
    if (x == 0) return true;
  }
}

// True when the first n bytes of a equal the NUL-terminated text b with ASCII letters folded.
inline bool equalIgnoringAsciiCase(const char* a, size_t n, const char* b) {
  for (size_t i = 0; i < n; ++i, ++b) {
    if (*b == '\0' || foldAsciiCase(static_cast<unsigned char>(a[i])) != foldAsciiCase(static_cast<unsigned char>(*b)))
      return false;
  }
  return *b == '\0';
}
