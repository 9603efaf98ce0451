// XBoard loop: any sequence of lines never crashes, hangs or leaves the game or the searched
// position failing its checks. The real XBoardLoop reads the input as its standard input
// (protocol_harness.h), after a "protover 2" line unless the input's first byte is 0xFF (then
// the input's own first line must pass the version test). quit or the end of the input end the
// session; searches are bounded by the harness.
// A line that starts with byte 0x01 stands for a long line (ExpandLongLine).
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/xboard.h"
#include "protocol_harness.h"
#include "protocol/frontend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FrontEnd* engine = nullptr;
  if (engine == nullptr) {
    SetUpProtocolFuzzing();
    xboard_ignore_interrupt = false;  // the fuzzer must stay stoppable
    engine = CreateFrontEnd();
  }
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && static_cast<unsigned char>(bytes[0]) == 0xFF) {
    bytes.erase(0, 1);
  } else {
    bytes.insert(0, "protover 2\n");
  }
  RunSession(engine, ExpandLongLine(bytes), [](FrontEnd* e) { XBoardLoop(e, 0); });
  return 0;
}
