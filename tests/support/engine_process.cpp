/*
 * Starts a program with its standard input and output on two pipes, sends it bytes and reads its
 * output against time limits on a steady clock. Output passes through buffer_, from which ReadLine
 * cuts lines; ReadUntil is built on ReadLine, and ReadChunk hands out what the buffer holds before
 * it reads the pipe, so the calls can be mixed without losing bytes. The end of output is
 * remembered in eof_. A child that Wait has not collected is reaped by the destructor.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One of the processors this process may run on, the same for every engine that one test
// process starts (they share it, as on a loaded machine), chosen by the test's process id so
// that tests run in parallel spread over the processors.
void PinToOneCpu() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int count = CPU_COUNT(&allowed);
  if (count <= 1) return;
  // This runs in the forked child, so the parent id is the test's. With processors 2, 3 and 6
  // allowed and parent 100, pick is 1: processor 2 is passed over and 3 is taken.
  int pick = static_cast<int>(getppid() % count);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed) || pick-- > 0) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
    return;
  }
}
}  // namespace

EngineProcess::EngineProcess(const std::string& binary) { Start(binary, false); }

EngineProcess::EngineProcess(const std::string& binary, OneCpu) { Start(binary, true); }

void EngineProcess::Start(const std::string& binary, bool one_cpu) {
  // Without this, writing to an engine that has exited would kill the test process instead of
  // making write fail.
  signal(SIGPIPE, SIG_IGN);
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    // Done before exec, which keeps the mask; threads the engine starts inherit it.
    if (one_cpu) PinToOneCpu();
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop the child's ends: while it held the write end of out_pipe, read would
  // never report the end of output.
  close(in_pipe[0]);
  close(out_pipe[1]);
  to_child_ = in_pipe[1];
  from_child_ = out_pipe[0];
}

EngineProcess::~EngineProcess() {
  CloseInput();
  if (from_child_ >= 0) close(from_child_);
  if (pid_ > 0) {
    int status = 0;
    // Zero means the child is still running, so it is killed and then waited for, leaving no
    // zombie.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
}

void EngineProcess::SendRaw(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && to_child_ >= 0) {
    const ssize_t n = write(to_child_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void EngineProcess::Send(const std::string& line) { SendRaw(line + "\n"); }

void EngineProcess::CloseInput() {
  if (to_child_ >= 0) close(to_child_);
  to_child_ = -1;
}

bool EngineProcess::ReadLine(std::string* line, int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  for (;;) {
    const size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      *line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return true;
    }
    if (eof_) return false;
    const long long left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd pfd{from_child_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check above decides.
    if (poll(&pfd, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[65536];
    const ssize_t n = read(from_child_, chunk, sizeof chunk);
    if (n <= 0) {
      eof_ = true;
      // A last line without a line end is still delivered; the next call returns false.
      if (!buffer_.empty()) {
        *line = buffer_;
        buffer_.clear();
        return true;
      }
      return false;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

bool EngineProcess::ReadChunk(std::string* chunk, int timeout_ms) {
  if (!buffer_.empty()) {
    chunk->swap(buffer_);
    buffer_.clear();
    return true;
  }
  if (eof_) return false;
  pollfd pfd{from_child_, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) <= 0) return false;
  char data[65536];
  const ssize_t n = read(from_child_, data, sizeof data);
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  chunk->assign(data, static_cast<size_t>(n));
  return true;
}

std::vector<std::string> EngineProcess::ReadUntil(const std::string& prefix, bool* found, int timeout_ms) {
  std::vector<std::string> lines;
  const long long deadline = NowMs() + timeout_ms;
  *found = false;
  std::string line;
  // Once time is up, ReadLine gets 0 and still returns complete lines already buffered.
  while (ReadLine(&line, static_cast<int>(std::max(0LL, deadline - NowMs())))) {
    lines.push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) {
      *found = true;
      break;
    }
  }
  return lines;
}

int EngineProcess::Wait(int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  int status = 0;
  while (NowMs() < deadline) {
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      // Death by signal follows the shell's convention: SIGKILL (9) gives 137. A failed exec shows
      // as 127.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(2000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}
