// Where encoded bytes go and where bytes to decode come from, so that the
// PNG code needs no files of its own: the callers bring their safe writes
// and their checked inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vexilo {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not all be written; the sink keeps the reason.
    virtual bool write(const void* data, std::size_t size) = 0;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes into out; 0 at the end; -1 on a failure, whose
    // reason the source keeps.
    virtual std::ptrdiff_t read(void* out, std::size_t size) = 0;
};

// Bytes already in memory.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::ptrdiff_t read(void* out, std::size_t size) override;

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace vexilo
