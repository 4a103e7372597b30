#pragma once
// SDL's large blocks kept off the main thread. The first touch of the fresh
// pages a full-screen texture takes costs the main thread more than copying
// the picture into them, and giving them back costs a millisecond or more:
// a picture's texture memory is made and touched beside its decoding and
// handed to SDL when it makes the texture, and SDL's large blocks are freed
// by a thread of their own.
#include <cstddef>

namespace ond::gfx::texture_memory {

// Routes SDL's allocations through here (once; safe at any time: whatever
// was not allocated here goes back to SDL's own functions).
void install();
// A block for a texture of `bytes` pixel bytes, its pages touched; any thread.
void* make(size_t bytes);
// Frees a block made by make() and never taken.
void release(void* block);
// The next SDL allocation on this thread of a texture of `bytes` takes the
// block; withdraw() ends the offer and says whether it was taken (if not,
// the block is released).
void offer(void* block, size_t bytes);
bool withdraw();
// How many blocks made here SDL has taken so far.
size_t blocks_taken();

}  // namespace ond::gfx::texture_memory
