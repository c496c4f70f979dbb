/*
 * Copies from the front of the span and shrinks it, so that an exhausted span reads as 0.
 */
#include "png/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace vexilo {

std::ptrdiff_t MemorySource::read(void* out, std::size_t size) {
    std::size_t n = std::min(size, bytes_.size());
    if (n > 0) std::memcpy(out, bytes_.data(), n);
    bytes_ = bytes_.subspan(n);
    return static_cast<std::ptrdiff_t>(n);
}

}  // namespace vexilo
