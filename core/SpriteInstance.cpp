#include "core/SpriteInstance.h"

#include <atomic>

namespace kelv {

namespace {

// Starts at 1 and is advanced before use, so identifiers start at 2; 0 and below never name a
// record.
std::atomic<int> gUniqueIDCounter{1};

}  // namespace

SpriteInstance::SpriteInstance() : mUniqueID(gUniqueIDCounter.fetch_add(1) + 1) {}

}  // namespace kelv
