/*
 * Hands every OutputLock the same mutex.
 */
#include "protocol/output.h"

std::mutex& OutputMutex() {
  // Not recursive: a thread holding it must not lock again.
  static std::mutex mutex;
  return mutex;
}
