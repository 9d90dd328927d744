#pragma once
// The network's uniform random numbers: single-precision values in [0, 1).
//
// Every network has a seed, and its seed alone decides every number it ever
// draws. The seed comes from the clock unless the user asks to repeat one.
// Starting weights and thresholds draw from stream 0 of the seed; each epoch
// re-seeds the generator to the next stream (1, 2, ...) before it draws its
// pattern order. So the same seed, settings and patterns give the same run to
// the last bit, and the generator's position (seed, stream, draws into the
// stream) is three whole numbers that a saved network keeps and a loaded one
// takes up again exactly.
//
// Each stream is a SplitMix64 sequence: with Mix the SplitMix64 finaliser,
//   key(seed, stream) = Mix(Mix(seed + 0x9E3779B97F4A7C15) + stream * 0xD1B54A32D192ED03)
//   draw n (n = 1, 2, ...) = top 24 bits of Mix(key + n * 0x9E3779B97F4A7C15), times 2^-24.
// Seeding is a couple of multiplications, so re-seeding every epoch costs
// nothing even for the smallest networks, and any position is reached at once.

#include <cstdint>
#include <optional>

namespace tolvane {

// A network's seed: any whole number from 0 to 4,294,967,295.
using Seed = std::uint32_t;

// Where a generator stands: the draws so far into one stream of one seed.
struct RandomPosition {
    Seed RunSeed = 0;
    std::uint64_t Stream = 0;
    std::uint64_t Draws = 0;
    bool operator==(const RandomPosition&) const = default;
};

class RandomGenerator {
public:
    // Stream 0 of a seed from the clock.
    RandomGenerator();

    // Next value r with 0 <= r < 1 (24 random bits, exactly representable).
    float Next();

    // Stream 0 of seed, or of a fresh seed from the clock (a pinned seed, if
    // any, stands in for the clock).
    void StartRun(std::optional<Seed> seed = std::nullopt);

    // The start of the next stream of the same seed: the re-seed of every epoch.
    void NextStream();

    Seed RunSeed() const { return position_.RunSeed; }
    const RandomPosition& Position() const { return position_; }
    void MoveTo(const RandomPosition& position);

    // For tests: from now on the clock's seeds are replaced by this one, and
    // the generator starts over from it.
    void PinSeed(Seed seed);
    bool IsPinned() const { return pinned_.has_value(); }

    // A fresh seed from a high-resolution clock mixed with a per-process
    // counter and the system's entropy source.
    static Seed ClockSeed();

private:
    void Rekey();

    RandomPosition position_;
    std::uint64_t key_ = 0;
    std::optional<Seed> pinned_;
};

}   // namespace tolvane
