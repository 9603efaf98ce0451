// Standard output shared by the front end's thread and the search's: a line is written whole
// by one of them. The front end holds the lock while it handles a command, the search's
// reports while they print.
#pragma once

#include <mutex>

std::mutex& OutputMutex();

class OutputLock {
 public:
  OutputLock() : lock_(OutputMutex()) {}

 private:
  std::lock_guard<std::mutex> lock_;
};
