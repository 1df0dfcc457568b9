#pragma once

#include <cstddef>
#include <cstdint>

// What the fuzzers run on each input; the corpus replay test runs the same on every saved input.
namespace roomfuzz {

// One message as the server would read it from a client: every field decoded every way it can be.
void FuzzDecoder(const std::uint8_t* data, std::size_t size);

// A session of several clients against the room service: the input is a script of records,
// each [client, operation, length (2 bytes), bytes...] (operations: connect, message, disconnect,
// time passing).
void FuzzService(const std::uint8_t* data, std::size_t size);

}  // namespace roomfuzz
