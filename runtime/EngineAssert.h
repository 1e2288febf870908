// Assertions for the engine's own invariants.
//
// ENGINE_ASSERT(condition, "why") states something our own code guarantees: a caller has clipped,
// a pointer came from the allocator. When ENGINE_ASSERTIONS is defined (debug, test and sanitizer
// builds; see the top CMakeLists.txt) a false condition prints "file:line: assertion failed:
// condition: why" on standard error and aborts. In the release game and the benchmarks it compiles
// to nothing and the condition is not evaluated, so it must have no side effect.
//
// Not for input from outside or from the game: bad arguments at a command are answered there (0, an
// empty slot, nothing drawn). Code that must stay safe in release builds keeps its own guard after
// the assertion.
#pragma once

// Prints where and why an assertion failed, then aborts. Never returns.
[[noreturn]] void engineAssertionFailed(const char* file, int line, const char* condition, const char* why);

#ifdef ENGINE_ASSERTIONS
#define ENGINE_ASSERT(condition, why) \
  ((condition) ? static_cast<void>(0) : engineAssertionFailed(__FILE__, __LINE__, #condition, why))
#else
#define ENGINE_ASSERT(condition, why) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
