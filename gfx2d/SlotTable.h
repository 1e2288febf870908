// SlotTable: a fixed number of slots, every one starting as a copy of the table's blank value, whose
// storage is made a page of slots at a time on first use. A program that uses a few slots of a
// large table touches a few pages of memory; reading through a const table never makes a page.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/EngineAssert.h"

template <typename T, int32_t kCount, int32_t kPageSlots = 256>
class SlotTable {
  static_assert(kCount > 0 && kPageSlots > 0 && kCount % kPageSlots == 0);

 public:
  static constexpr int32_t kPageCount = kCount / kPageSlots;

  explicit SlotTable(const T& blankValue = T{}) : blank(blankValue) {}
  SlotTable(const SlotTable&) = delete;
  SlotTable& operator=(const SlotTable&) = delete;

  static constexpr int32_t size() { return kCount; }

  // Slot n, 0 ... kCount - 1 (callers check the range); its page is made on first use.
  T& operator[](int64_t n) {
    assertInRange(n);
    std::unique_ptr<T[]>& page = pages[n / kPageSlots];
    if (!page) {
      page = std::make_unique<T[]>(kPageSlots);
      for (int32_t i = 0; i < kPageSlots; ++i) page[i] = blank;
    }
    return page[n % kPageSlots];
  }
  // Slot n as it stands; the blank value while its page has not been made.
  const T& operator[](int64_t n) const {
    assertInRange(n);
    const std::unique_ptr<T[]>& page = pages[n / kPageSlots];
    return page ? page[n % kPageSlots] : blank;
  }
  // Slot n when its page has been made, else null (the slot is still blank).
  T* findMade(int64_t n) {
    assertInRange(n);
    const std::unique_ptr<T[]>& page = pages[n / kPageSlots];
    return page ? &page[n % kPageSlots] : nullptr;
  }

  // Calls visit(n, slot) for every slot of every page made so far, in slot order.
  template <typename Visit>
  void forEachMade(Visit&& visit) {
    for (int32_t p = 0; p < kPageCount; ++p) {
      if (!pages[p]) continue;
      for (int32_t i = 0; i < kPageSlots; ++i) visit(p * kPageSlots + i, pages[p][i]);
    }
  }

 private:
  // A slot number outside the table would index past the page array: the callers' range check is
  // what keeps it in.
  static void assertInRange(int64_t n) {
    ENGINE_ASSERT(n >= 0 && n < kCount, "slot numbers are checked against the table's size before use");
  }

  T blank;
  std::unique_ptr<T[]> pages[kPageCount];
};
