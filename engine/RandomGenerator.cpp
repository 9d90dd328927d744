#include "RandomGenerator.h"

#include <atomic>
#include <chrono>

namespace tolvane {

namespace {

std::uint32_t ClockSeed()
{
    static std::atomic<std::uint64_t> counter{0};
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    std::random_device entropy;
    const std::uint64_t mixed = ticks ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull)
        ^ (static_cast<std::uint64_t>(entropy()) << 32);
    return static_cast<std::uint32_t>(mixed ^ (mixed >> 32));
}

}   // namespace

RandomGenerator::RandomGenerator() : engine_(ClockSeed()) {}

float RandomGenerator::Next()
{
    // The top 24 bits of a 32-bit draw scaled by 2^-24: at most 1 - 2^-24, so
    // never 1.0, whatever rounding a float distribution might do.
    return static_cast<float>(engine_() >> 8) * 0x1p-24f;
}

void RandomGenerator::SeedFromClock()
{
    if (!pinned_) engine_.seed(ClockSeed());
}

void RandomGenerator::PinSeed(std::uint32_t seed)
{
    engine_.seed(seed);
    pinned_ = true;
}

}   // namespace tolvane
