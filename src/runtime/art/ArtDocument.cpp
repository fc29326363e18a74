/*
 * Numbers documents from one atomic counter starting at 1, whichever thread creates them.
 */
#include "runtime/art/ArtDocument.hpp"

#include <atomic>

namespace rt::detail {

namespace {
std::atomic<uint64_t> nextSerial{1};
}  // namespace

ArtDocument::ArtDocument(std::string file) : file_(std::move(file)), serial_(nextSerial++) {}

}  // namespace rt::detail
