// RuntimeArray: the game's one- to four-dimensional arrays of Number or RuntimeString.
//
// Elements are stored first index fastest; every access is checked against the extents and a bad
// access ends the program (runtime error 8 before dimensioning, 9 for a bad index). Capacities grow
// in steps of 8 elements and never shrink; Number arrays of up to 16 elements live in the
// descriptor. Extents come from the game as Numbers and are truncated; an element count that
// cannot be represented is an allocation failure (runtime error 7), never a smaller block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "runtime/Number.h"
#include "runtime/RuntimeError.h"
#include "runtime/RuntimeString.h"

template <typename Element>
class RuntimeArray {
  static_assert(std::is_same_v<Element, Number> || std::is_same_v<Element, RuntimeString>,
                "runtime arrays hold Numbers or RuntimeStrings");
  static constexpr bool kHasInlineStore = std::is_same_v<Element, Number>;
  static constexpr int32_t kInlineCapacity = 16;
  // Largest element count we agree to allocate: keeps every size computation inside int32.
  static constexpr Number kLargestCount = 0x7FFFFFF0;

 public:
  RuntimeArray() = default;
  RuntimeArray(const RuntimeArray& other) { copyFrom(other); }
  RuntimeArray& operator=(const RuntimeArray& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }
  ~RuntimeArray() { releaseStorage(); }

  // (Re)creates the array with the given extents (0 where a dimension is not used); every element
  // becomes 0 or empty.
  void dimension(Number d0, Number d1 = 0, Number d2 = 0, Number d3 = 0) {
    const bool forceNewBlock = !(d0 >= 1);
    const Number count = forceNewBlock ? 0.0 : std::trunc(d0 * atLeastOne(d1) * atLeastOne(d2) * atLeastOne(d3));
    if (!(count <= kLargestCount)) raiseRuntimeError(kAllocationError);  // also catches NaN
    const int32_t needed = (static_cast<int32_t>(count) & ~7) + 8;

    if (forceNewBlock || capacity < needed) {
      releaseStorage();
      allocate(needed);
      constructFresh();
    } else {
      clearReused(needed);
    }

    dimensionCount = d3 != 0 ? 4 : d2 != 0 ? 3 : d1 != 0 ? 2 : 1;
    size0 = forceNewBlock ? 0 : toInt32(d0);
    size1 = toInt32(d1);
    size2 = toInt32(d2);
    size3 = toInt32(d3);
    // A negative extent makes every access fail, so its strides are never used; wrap instead of
    // overflowing.
    stride1 = size0;
    stride2 = wrappingProduct(size0, size1);
    stride3 = wrappingProduct(stride2, size2);
    updateLimits();
  }

  // Changes the extents, keeping every element whose index lies inside both the old and the new
  // extents.
  void redimension(Number d0, Number d1 = 0, Number d2 = 0, Number d3 = 0) {
    RuntimeArray resized;
    resized.dimension(d0, d1, d2, d3);
    const int32_t copy[4] = {std::min(resized.size0, size0), std::min(resized.size1, size1),
                             std::min(resized.size2, size2), std::min(resized.size3, size3)};
    if (copy[0] > 0 && elements != nullptr) {
      // A dimension with copy extent 0 contributes index 0 only and ends the nesting there.
      const int32_t l1 = copy[1] > 0 ? copy[1] : 1;
      const int32_t l2 = copy[1] > 0 && copy[2] > 0 ? copy[2] : 1;
      const int32_t l3 = copy[1] > 0 && copy[2] > 0 && copy[3] > 0 ? copy[3] : 1;
      for (int32_t l = 0; l < l3; ++l)
        for (int32_t k = 0; k < l2; ++k)
          for (int32_t j = 0; j < l1; ++j)
            for (int32_t i = 0; i < copy[0]; ++i)
              resized.elements[resized.position(i, j, k, l)] = elements[position(i, j, k, l)];
    }
    takeOver(resized);
  }

  // The element at (i, j, k, l) after the bounds checks; ends the program on a bad access.
  //
  // Fast path: every index truncates to an integer inside [0, limit), so the element exists.
  // Anything else (NaN, out of range, an undimensioned array) takes the full conversion and checks
  // of at(). The one- and two-index forms compare only the dimensions they are given: index 0 of
  // any other dimension is inside whenever limit[0] is not 0 (see updateLimits).
  Element& element(Number i) {
    const uint64_t ii = truncatedIndex(i);
    if (ii < limit[0]) return elements[ii];
    return at(toInt32(i));
  }
  Element& element(Number i, Number j) {
    const uint64_t ii = truncatedIndex(i), jj = truncatedIndex(j);
    if (ii < limit[0] && jj < limit[1]) return elements[ii + jj * stride1];
    return at(toInt32(i), toInt32(j));
  }
  Element& element(Number i, Number j, Number k, Number l = 0) {
    const uint64_t ii = truncatedIndex(i), jj = truncatedIndex(j), kk = truncatedIndex(k), ll = truncatedIndex(l);
    if (ii < limit[0] && jj < limit[1] && kk < limit[2] && ll < limit[3])
      return elements[ii + jj * stride1 + kk * stride2 + ll * stride3];
    return at(toInt32(i), toInt32(j), toInt32(k), toInt32(l));
  }
  Element& operator()(Number i) { return element(i); }
  Element& operator()(Number i, Number j) { return element(i, j); }
  Element& operator()(Number i, Number j, Number k, Number l = 0) { return element(i, j, k, l); }

  Element& at(int32_t i, int32_t j = 0, int32_t k = 0, int32_t l = 0) {
    if (size0 == 0) raiseRuntimeError(kNotDimensioned);
    if ((i | j | k | l) < 0 || elements == nullptr) raiseRuntimeError(kIndexOutOfRange);
    if (i >= size0 || outside(j, size1) || outside(k, size2) || outside(l, size3)) raiseRuntimeError(kIndexOutOfRange);
    return elements[position(i, j, k, l)];
  }

  // Extent of dimension 0 ... 3; any other dimension number gives 0.
  Number bounds(Number dimensionNumber) const {
    switch (toInt32(dimensionNumber)) {
      case 0:
        return size0;
      case 1:
        return size1;
      case 2:
        return size2;
      case 3:
        return size3;
      default:
        return 0;
    }
  }

  // Takes the source's extents and a copy of its elements.
  void copyFrom(const RuntimeArray& source) {
    if (source.dimensionCount < 0) {
      releaseStorage();
      resetDescriptor();
      return;
    }
    dimension(source.size0, source.size1, source.size2, source.size3);
    const int64_t count = static_cast<int64_t>(source.size0) * std::max(source.size1, 1) * std::max(source.size2, 1) *
                          std::max(source.size3, 1);
    for (int64_t n = 0; n < count && n < capacity; ++n) elements[n] = source.elements[n];
  }

  // dimension(count), then element n = values[n].
  void fillFromList(std::initializer_list<Element> values) {
    dimension(static_cast<Number>(values.size()));
    int32_t n = 0;
    for (const Element& value : values) elements[n++] = value;
  }

  int32_t dimensions() const { return dimensionCount; }
  int32_t allocatedCapacity() const { return capacity; }
  int32_t extent(int n) const { return n == 0 ? size0 : n == 1 ? size1 : n == 2 ? size2 : n == 3 ? size3 : 0; }
  // Storage in element order, for code that fills a whole array (directory lists, paths).
  Element* storage() { return elements; }
  const Element* storage() const { return elements; }

 private:
  static int32_t wrappingProduct(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  }

  // max(x, 1) where a NaN extent, which converts to an unused dimension, also counts as 1.
  static Number atLeastOne(Number x) { return x > 1.0 ? x : 1.0; }

  // An index truncated toward zero, as an unsigned number: a negative index, NaN or one beyond
  // int32 comes out at 2^31 or above, past every limit. On x86-64 the conversion instruction does
  // this by itself (NaN and out-of-range values give INT64_MIN); elsewhere two comparisons do.
  static uint64_t truncatedIndex(Number index) {
#if defined(__x86_64__)
    return static_cast<uint64_t>(_mm_cvttsd_si64(_mm_set_sd(index)));
#else
    return index > -1.0 && index < 2147483648.0 ? static_cast<uint64_t>(index) : uint64_t{1} << 63;
#endif
  }

  static bool outside(int32_t index, int32_t extent) { return extent != 0 ? index >= extent : index != 0; }

  int32_t position(int32_t i, int32_t j, int32_t k, int32_t l) const {
    return i + j * stride1 + k * stride2 + l * stride3;
  }

  bool usesInlineStore() const {
    if constexpr (kHasInlineStore) return elements == inlineStore;
    return false;
  }

  void allocate(int32_t needed) {
    if constexpr (kHasInlineStore) {
      if (needed <= kInlineCapacity) {
        elements = inlineStore;
        capacity = needed;
        return;
      }
      elements = new (std::nothrow) Number[static_cast<size_t>(needed)];
    } else {
      elements = new (std::nothrow) RuntimeString[static_cast<size_t>(needed)];
    }
    if (elements == nullptr) {
      resetDescriptor();
      raiseRuntimeError(kAllocationError);
    }
    capacity = needed;
  }

  void constructFresh() {
    // Strings are constructed empty by new[]; Numbers are cleared here.
    if constexpr (kHasInlineStore) std::fill(elements, elements + capacity, 0.0);
  }

  void clearReused(int32_t needed) {
    if constexpr (kHasInlineStore) {
      std::fill(elements, elements + capacity, 0.0);
    } else {
      for (int32_t n = 0; n < needed; ++n) elements[n] = RuntimeString();
    }
  }

  void releaseStorage() {
    if (elements != nullptr && !usesInlineStore()) delete[] elements;
    elements = nullptr;
    capacity = 0;
  }

  // The exclusive index limits of the fast path: the extent, 1 for an unused dimension (index 0
  // only), 0 for a negative extent or an undimensioned array (no index at all). limit[0] is 0
  // whenever any access must fail, so a fast path that checks only the leading indices is sound.
  void updateLimits() {
    const int32_t sizes[4] = {size0, size1, size2, size3};
    for (int n = 0; n < 4; ++n) limit[n] = sizes[n] > 0 ? sizes[n] : sizes[n] == 0 && n > 0 ? 1 : 0;
    if (elements == nullptr || size0 <= 0 || limit[1] == 0 || limit[2] == 0 || limit[3] == 0) limit[0] = 0;
  }

  void resetDescriptor() {
    elements = nullptr;
    stride1 = stride2 = stride3 = 0;
    size0 = size1 = size2 = size3 = 0;
    dimensionCount = -1;
    capacity = 0;
    limit[0] = limit[1] = limit[2] = limit[3] = 0;
  }

  // Takes over another array's extents and storage, leaving it empty.
  void takeOver(RuntimeArray& other) {
    if (other.usesInlineStore()) {
      copyFrom(other);
      return;
    }
    releaseStorage();
    elements = other.elements;
    capacity = other.capacity;
    stride1 = other.stride1, stride2 = other.stride2, stride3 = other.stride3;
    size0 = other.size0, size1 = other.size1, size2 = other.size2, size3 = other.size3;
    dimensionCount = other.dimensionCount;
    updateLimits();
    other.resetDescriptor();
  }

  Element* elements = nullptr;
  std::conditional_t<kHasInlineStore, Number[kInlineCapacity], char[1]> inlineStore{};
  int32_t stride1 = 0;
  int32_t stride2 = 0;
  int32_t stride3 = 0;
  int32_t size0 = 0;
  int32_t size1 = 0;
  int32_t size2 = 0;
  int32_t size3 = 0;
  int32_t dimensionCount = -1;
  int32_t capacity = 0;
  // Derived from the extents for the fast path of element(); see updateLimits.
  uint64_t limit[4] = {0, 0, 0, 0};
};

using NumberArray = RuntimeArray<Number>;
using StringArray = RuntimeArray<RuntimeString>;
