#include "protocol/search_thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct SearchThread {
  std::mutex mutex;
  std::condition_variable wake;  // the thread waits here for a job or the end
  std::condition_variable done;  // WaitForSearch waits here for the job's end
  void (*job)(FrontEnd*) = nullptr;
  FrontEnd* engine = nullptr;
  bool running = false;  // from BeginSearch until the job has returned
  bool quit = false;
  bool unread = false;   // a byte in the pipe that WaitForSearch has not taken
  int pipe_fds[2] = {-1, -1};
  std::thread thread;
};

SearchThread& Searcher() {
  static SearchThread searcher;
  return searcher;
}

void Run(SearchThread* s) {
  std::unique_lock<std::mutex> lock(s->mutex);
  for (;;) {
    s->wake.wait(lock, [s] { return s->quit || s->job != nullptr; });
    if (s->quit) return;
    void (*job)(FrontEnd*) = s->job;
    FrontEnd* engine = s->engine;
    s->job = nullptr;
    lock.unlock();
    job(engine);
    const char byte = 1;
    while (write(s->pipe_fds[1], &byte, 1) < 0 && errno == EINTR) {
    }
    lock.lock();
    s->running = false;
    s->done.notify_all();
  }
}

}  // namespace

void BeginSearch(FrontEnd* engine, void (*job)(FrontEnd*)) {
  SearchThread& s = Searcher();
  SearchDoneDescriptor();
  if (!s.thread.joinable()) s.thread = std::thread(Run, &s);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.job = job;
    s.engine = engine;
    s.running = true;
    s.unread = true;
  }
  s.wake.notify_all();
}

void WaitForSearch() {
  SearchThread& s = Searcher();
  std::unique_lock<std::mutex> lock(s.mutex);
  s.done.wait(lock, [&s] { return !s.running; });
  if (s.unread) {
    char byte = 0;
    while (read(s.pipe_fds[0], &byte, 1) < 0 && errno == EINTR) {
    }
    s.unread = false;
  }
}

int SearchDoneDescriptor() {
  SearchThread& s = Searcher();
  if (s.pipe_fds[0] < 0 && pipe2(s.pipe_fds, O_CLOEXEC) != 0) std::abort();
  return s.pipe_fds[0];
}

void EndSearchThread() {
  SearchThread& s = Searcher();
  if (!s.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.quit = true;
  }
  s.wake.notify_all();
  s.thread.join();
  // A later BeginSearch (a program that runs its loop again, as the fuzzers do) starts anew.
  s.quit = false;
}
