#pragma once
// Picture files decoded ahead on a worker thread, so that the room a fade
// leads to finds its pictures ready and only their upload is left.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/draw.h"

namespace ond::gfx::preload {

// Decodes with `decode` (called on the worker thread) from now on.
void start(Decoded (*decode)(const std::string& path));
// Stops the worker and frees what it holds.
void stop();
bool running();

// Queues a file (a full path) for decoding; nothing if it is queued,
// being decoded or decoded already.
void request(const std::string& path);
// Hands over the decoded picture of a requested file: waits while it is being
// decoded, decodes it here if the worker has not started on it. False (and
// nothing done) if it was never requested.
bool take(const std::string& path, Decoded& out);
// Files decoded and waiting to be taken, oldest first.
std::vector<std::string> ready();
// Drops a request, decoded or not.
void forget(const std::string& path);
// Bytes of decoded pictures held for taking.
size_t held_bytes();
// Nothing queued, being decoded or waiting to be taken.
bool idle();

}  // namespace ond::gfx::preload
