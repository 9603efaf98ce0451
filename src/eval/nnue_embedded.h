// The default network's file, built into the program (CMake picks the one file in nets/).
#pragma once

#include <cstddef>
#include <cstdint>

const uint8_t* EmbeddedNetworkData();
size_t EmbeddedNetworkSize();
// The file's name in nets/, which names it by its content.
const char* EmbeddedNetworkFileName();
