// FixedDeque: a double-ended queue of fixed capacity, the open list of the tests' reference planner.
//
// Owns two equal buffers: the ring itself and a spare into which an insertion or removal in the
// middle copies the whole contents in one straight pass, leaving the ring unwrapped from slot 0.
// Operations at either end are constant time. Does not own what its elements point at.
#pragma once

#include <cassert>
#include <cstdint>
#include <new>
#include <utility>

template <typename T>
class FixedDeque {
 public:
  FixedDeque() = default;
  FixedDeque(const FixedDeque&) = delete;
  FixedDeque& operator=(const FixedDeque&) = delete;
  virtual ~FixedDeque() { freeBuffers(); }

  // Drops the contents and makes room for n elements. Returns false, leaving a deque of capacity 0,
  // when the buffers cannot be allocated.
  bool setCapacity(uint32_t n) {
    freeBuffers();
    capacity = n;
    front = back = 0;
    empty = true;
    if (n == 0) return true;
    items = new (std::nothrow) T[n];
    spare = new (std::nothrow) T[n];
    if (items == nullptr || spare == nullptr) {
      freeBuffers();
      capacity = 0;
      return false;
    }
    return true;
  }

  // Empties the deque without touching its buffers.
  void clear() {
    front = back = 0;
    empty = true;
  }

  // Number of elements held.
  uint32_t size() const {
    if (empty) return 0;
    return back > front ? back - front : back + capacity - front;
  }
  bool isEmpty() const { return empty; }
  bool isFull() const { return front == back && !empty; }

  // The element at logical position i (0 = front); i must be below size().
  T& at(uint32_t i) {
    assert(i < size() && "FixedDeque::at past the end");
    return items[wrap(uint64_t{front} + i)];
  }

  // Appends v; nothing when full.
  void pushBack(const T& v) {
    if (isFull() || capacity == 0) return;
    items[back] = v;
    back = back + 1 == capacity ? 0 : back + 1;
    empty = false;
  }

  // Removes the last element; nothing when empty.
  void popBack() {
    if (empty) return;
    back = back == 0 ? capacity - 1 : back - 1;
    empty = front == back;
  }

  // Inserts v so that it becomes logical position i. Refused (false, deque unchanged) when full or
  // when i is beyond the size.
  bool insert(uint32_t i, const T& v) {
    const uint32_t n = size();
    if (capacity == 0 || i > n) return false;
    const uint32_t p = wrap(uint64_t{front} + i);
    if (p == back) {
      if (isFull()) return false;
      items[back] = v;
      back = back + 1 == capacity ? 0 : back + 1;
      empty = false;
      return true;
    }
    if (p == front) {
      front = front == 0 ? capacity - 1 : front - 1;
      items[front] = v;
      empty = false;
      return true;
    }
    if (empty || isFull()) return false;
    copyInto(spare, 0, 0, i);
    spare[i] = v;
    copyInto(spare, i + 1, i, n - i);
    std::swap(items, spare);
    front = 0;
    back = n + 1 == capacity ? 0 : n + 1;
    empty = false;
    return true;
  }

  // Removes the element at logical position i. Refused (false) when i is not below the size.
  bool erase(uint32_t i) {
    const uint32_t n = size();
    if (empty || i >= n) return false;
    if (i == n - 1) {
      back = back == 0 ? capacity - 1 : back - 1;
      empty = front == back;
      return true;
    }
    if (i == 0) {
      front = front + 1 == capacity ? 0 : front + 1;
      empty = front == back;
      return true;
    }
    copyInto(spare, 0, 0, i);
    copyInto(spare, i, i + 1, n - i - 1);
    std::swap(items, spare);
    front = 0;
    back = n - 1;
    return true;
  }

  // Slot count and the ring positions, for callers that check the layout.
  uint32_t slotCount() const { return capacity; }
  uint32_t frontSlot() const { return front; }
  uint32_t backSlot() const { return back; }

 private:
  uint32_t wrap(uint64_t slot) const { return static_cast<uint32_t>(slot >= capacity ? slot - capacity : slot); }

  // Copies count elements starting at logical position from into target[to ...].
  void copyInto(T* target, uint32_t to, uint32_t from, uint32_t count) const {
    uint32_t slot = wrap(uint64_t{front} + from);
    for (uint32_t n = 0; n < count; ++n) {
      target[to + n] = items[slot];
      slot = slot + 1 == capacity ? 0 : slot + 1;
    }
  }

  void freeBuffers() {
    delete[] items;
    delete[] spare;
    items = spare = nullptr;
  }

  T* items = nullptr;
  T* spare = nullptr;
  uint32_t capacity = 0;
  uint32_t front = 0;
  uint32_t back = 0;
  bool empty = true;
};
