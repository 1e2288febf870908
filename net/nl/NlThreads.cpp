// Threads and mutexes of the layer, over the standard thread library.
#include <chrono>

#include "net/nl/Nl.h"

// Threads created with joinable false are detached and yield null, so only joinable ones can later
// be passed to nlThreadJoin.
NLthread nlThreadCreate(NLthreadFunction function, void* data, bool joinable) {
  auto thread = std::make_unique<std::thread>(function, data);
  if (!joinable) {
    thread->detach();
    return nullptr;
  }
  return thread;
}

NLthread nlPassesCreate(NLpassFunction pass, NLthreadFunction pause, void* data, int) {
  // Calls pause between passes until pass returns false; the last int argument is ignored.
  return std::make_unique<std::thread>([pass, pause, data] {
    while (pass(data)) pause(data);
  });
}

// A null handle is accepted, and resetting afterwards makes a second join do nothing.
void nlThreadJoin(NLthread& thread) {
  if (thread && thread->joinable()) thread->join();
  thread.reset();
}

void nlThreadSleep(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool nlMutexInit(NLmutex* mutex) {
  if (mutex == nullptr) return false;
  mutex->mutex = std::make_unique<std::mutex>();
  return true;
}

// Needs an earlier successful nlMutexInit, since the pointer is not checked.
void nlMutexLock(NLmutex* mutex) { mutex->mutex->lock(); }

void nlMutexUnlock(NLmutex* mutex) { mutex->mutex->unlock(); }

void nlMutexDestroy(NLmutex* mutex) {
  if (mutex != nullptr) mutex->mutex.reset();
}
