#include "eval/nnue_embedded.h"

#if !defined(ZARN_DEFAULT_NET_FILE) || !defined(ZARN_DEFAULT_NET_NAME)
#error "the build names the default network: ZARN_DEFAULT_NET_FILE and ZARN_DEFAULT_NET_NAME"
#endif

// The assembler copies the file's bytes into read-only data: no generated source, nothing
// to run at build time but the compiler.
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl zarn_embedded_net\n"
    ".hidden zarn_embedded_net\n"
    ".globl zarn_embedded_net_end\n"
    ".hidden zarn_embedded_net_end\n"
    ".type zarn_embedded_net, @object\n"
    "zarn_embedded_net:\n"
    ".incbin \"" ZARN_DEFAULT_NET_FILE "\"\n"
    "zarn_embedded_net_end:\n"
    ".size zarn_embedded_net, zarn_embedded_net_end - zarn_embedded_net\n"
    ".previous\n");

extern "C" [[gnu::visibility("hidden")]] const uint8_t zarn_embedded_net[];
extern "C" [[gnu::visibility("hidden")]] const uint8_t zarn_embedded_net_end[];

const uint8_t* EmbeddedNetworkData() { return zarn_embedded_net; }
size_t EmbeddedNetworkSize() { return static_cast<size_t>(zarn_embedded_net_end - zarn_embedded_net); }
const char* EmbeddedNetworkFileName() { return ZARN_DEFAULT_NET_NAME; }
