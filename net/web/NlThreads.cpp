// Threads and mutexes in the browser build. A page has one thread: a task in passes runs each pass
// as a timer event of the page, and waiting (nlThreadSleep, joining such a task) gives the page back
// to the browser (emscripten's asynchronous unwinding), so that its events, the passes and the
// WebSocket's messages among them, run meanwhile. Mutexes cost nothing and never wait.
#include <emscripten.h>

#include <map>
#include <memory>

#include "net/nl/Nl.h"

namespace {

struct PassTask {
  NLpassFunction pass;
  void* data;
  int pauseMillis;
  bool running = true;
};

// Tasks by the handle given out for them (a thread object that runs nothing).
std::map<const std::thread*, std::unique_ptr<PassTask>>& tasks() {
  static std::map<const std::thread*, std::unique_ptr<PassTask>> table;
  return table;
}

void runPass(void* raw) {
  auto* task = static_cast<PassTask*>(raw);
  if (!task->running) return;
  task->running = task->pass(task->data);
  if (task->running) emscripten_async_call(runPass, task, task->pauseMillis);
}

}  // namespace

// A page cannot start a thread.
NLthread nlThreadCreate(NLthreadFunction, void*, bool) { return nullptr; }

NLthread nlPassesCreate(NLpassFunction pass, NLthreadFunction, void* data, int pauseMillis) {
  auto handle = std::make_unique<std::thread>();
  auto task = std::make_unique<PassTask>(PassTask{pass, data, pauseMillis < 1 ? 1 : pauseMillis});
  emscripten_async_call(runPass, task.get(), 0);
  tasks()[handle.get()] = std::move(task);
  return handle;
}

void nlThreadJoin(NLthread& thread) {
  if (!thread) return;
  auto found = tasks().find(thread.get());
  if (found != tasks().end()) {
    while (found->second->running) emscripten_sleep(1);
    tasks().erase(found);
  }
  thread.reset();
}

void nlThreadSleep(int milliseconds) { emscripten_sleep(milliseconds > 0 ? static_cast<unsigned>(milliseconds) : 0); }

bool nlMutexInit(NLmutex* mutex) {
  if (mutex == nullptr) return false;
  mutex->mutex = std::make_unique<std::mutex>();
  return true;
}

void nlMutexLock(NLmutex* mutex) { mutex->mutex->lock(); }

void nlMutexUnlock(NLmutex* mutex) { mutex->mutex->unlock(); }

void nlMutexDestroy(NLmutex* mutex) {
  if (mutex != nullptr) mutex->mutex.reset();
}
