/*
 * Hands each libFuzzer input to the service session; 0 accepts it.
 */
#include "tests/room/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    roomfuzz::FuzzService(data, size);
    return 0;
}
