// Runs a real engine binary as a child process over pipes, as a GUI would.
#pragma once

#include <string>
#include <vector>

class EngineProcess {
 public:
  explicit EngineProcess(const std::string& binary);
  // The engine and every thread it starts on one processor, the one that every engine started
  // so by this test process shares, as on a loaded machine: faults of timing and of threads
  // that many free cores hide then show.
  struct OneCpu {};
  EngineProcess(const std::string& binary, OneCpu);
  ~EngineProcess();
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Writes text followed by a line end.
  void Send(const std::string& line);
  // Writes raw bytes as they are.
  void SendRaw(const std::string& bytes);
  // Closes the engine's standard input (end of input).
  void CloseInput();
  // Next output line without its line end; false on timeout or end of output.
  bool ReadLine(std::string* line, int timeout_ms = 10000);
  // The bytes of the next read(2) of the engine's output as they arrived, or what ReadLine
  // left unread; false on timeout or end of output. Shows how the engine cut its output.
  bool ReadChunk(std::string* chunk, int timeout_ms = 10000);
  // Reads lines until one starts with prefix; returns all lines read, the match last.
  // found is false when the timeout or end of output came first.
  std::vector<std::string> ReadUntil(const std::string& prefix, bool* found, int timeout_ms = 10000);
  // Waits for the process to end; returns its exit status, or -1 on timeout (then kills it).
  int Wait(int timeout_ms = 10000);

 private:
  void Start(const std::string& binary, bool one_cpu);

  int pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string buffer_;
  bool eof_ = false;
};
