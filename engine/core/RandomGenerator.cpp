/*
 * Draws random numbers by hashing a counter instead of advancing a hidden state. Seed, stream and
 * draw count therefore fix the next value, and MoveTo can resume any position without replaying
 * draws. Changes of seed or stream go through MoveTo, which keeps the key in step.
 */
#include "RandomGenerator.h"

#include <atomic>
#include <chrono>
#include <random>

namespace tolvane {

namespace {

constexpr std::uint64_t Golden = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t StreamStep = 0xD1B54A32D192ED03ull;

// The SplitMix64 finaliser.
constexpr std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}   // namespace

Seed RandomGenerator::ClockSeed()
{
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::random_device entropy;
    const std::uint64_t mixed =
        Mix(ticks ^ (counter.fetch_add(1) * Golden) ^ (static_cast<std::uint64_t>(entropy()) << 32));
    return static_cast<Seed>(mixed ^ (mixed >> 32));
}

RandomGenerator::RandomGenerator() { StartRun(); }

float RandomGenerator::Next()
{
    // Counted before use: the first draw hashes 1, and a position restored with Draws at 5 yields
    // the sixth.
    ++position_.Draws;
    // The top 24 bits scaled by 2^-24: at most 1 - 2^-24, so never 1.0.
    return static_cast<float>(Mix(key_ + position_.Draws * Golden) >> 40) * 0x1p-24f;
}

void RandomGenerator::StartRun(std::optional<Seed> seed)
{
    // An explicit seed wins over the pinned one without clearing it; the clock serves when neither
    // exists.
    const Seed chosen = seed ? *seed : pinned_ ? *pinned_ : ClockSeed();
    MoveTo({chosen, 0, 0});
}

// The new stream does not depend on how many draws the old one used.
void RandomGenerator::NextStream() { MoveTo({position_.RunSeed, position_.Stream + 1, 0}); }

void RandomGenerator::MoveTo(const RandomPosition& position)
{
    position_ = position;
    Rekey();
}

void RandomGenerator::Rekey() { key_ = Mix(Mix(position_.RunSeed + Golden) + position_.Stream * StreamStep); }

void RandomGenerator::PinSeed(Seed seed)
{
    pinned_ = seed;
    StartRun();
}

}   // namespace tolvane
