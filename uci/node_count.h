// The engine counts a search's nodes in 32 bits, which a long analysis passes (2^32 nodes take
// about 25 minutes at 3 million a second). The front end reads the count often (at every root
// move and every second), far more often than 2^31 nodes pass, so it widens each reading to 64
// bits by how far it lies ahead of the last one modulo 2^32. A reading that lies behind (the
// published count trails the search's own by a few thousand nodes) leaves the count as it is.
#pragma once

#include <cstdint>

namespace varnek::uci {

class WideNodeCount {
public:
    // The count after a new reading of the engine's 32-bit counter.
    uint64_t update(uint32_t reading) {
        const uint32_t ahead = reading - static_cast<uint32_t>(count_);
        if (ahead < HALF_RANGE) count_ += ahead;
        return count_;
    }
    uint64_t value() const { return count_; }
    void reset() { count_ = 0; }

private:
    static constexpr uint32_t HALF_RANGE = 1u << 31;
    uint64_t count_ = 0;  // nodes of the current search; its low 32 bits are the last reading taken
};

}  // namespace varnek::uci
