#pragma once
// The network's uniform random numbers: single-precision values in [0, 1).
//
// Starting weights are drawn after a fresh seed from the clock, so runs are not
// repeatable. The pattern order of later epochs continues the same sequence
// instead of re-seeding from the clock: a fast engine finishes thousands of
// epochs within one clock tick, and re-seeding there would repeat one "random"
// order epoch after epoch. Tests pin a seed; a pinned generator is never
// re-seeded, so a pinned run is repeatable to the last bit.

#include <cstdint>
#include <random>

namespace tolvane {

class RandomGenerator {
public:
    RandomGenerator();

    // Next value r with 0 <= r < 1 (24 random bits, exactly representable).
    float Next();

    // Fresh seed from a high-resolution clock mixed with a per-process counter
    // and the system's entropy source; does nothing once a seed is pinned.
    void SeedFromClock();

    // Fixes the sequence: from now on SeedFromClock leaves it alone.
    void PinSeed(std::uint32_t seed);
    bool IsPinned() const { return pinned_; }

private:
    std::mt19937 engine_;
    bool pinned_ = false;
};

}   // namespace tolvane
