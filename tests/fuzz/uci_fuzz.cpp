// UCI loop: any sequence of lines (keywords, numbers, garbage, long lines, option settings,
// positions with broken FENs and move lists, searches) never crashes, hangs or leaves a
// position that fails its checks. The input is the engine's standard input and the real
// UciLoop reads it, so lines after a go arrive during the search through PollInput as a
// GUI's would, and quit or the end of the input end the session (protocol_harness.h says what
// the harness bounds: searches, table sizes).
// A line that starts with byte 0x01 stands for a long line (ExpandLongLine).
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/uci.h"
#include "protocol_harness.h"
#include "protocol/frontend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FrontEnd* engine = nullptr;
  if (engine == nullptr) {
    SetUpProtocolFuzzing();
    engine = CreateFrontEnd();
  }
  RunSession(engine, ExpandLongLine(std::string(reinterpret_cast<const char*>(data), size)), UciLoop);
  return 0;
}
