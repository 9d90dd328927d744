/*
 * Reads a typed seed strictly and puts a network back to its starting values, measured afresh.
 */
#include "RunSeeds.h"

#include <charconv>
#include <limits>

namespace tolvane {

namespace {

std::string_view Trimmed(std::string_view text)
{
    constexpr std::string_view Blanks = " \t";
    const auto first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

}   // namespace

std::optional<Seed> ParseSeed(std::string_view text)
{
    const std::string_view digits = Trimmed(text);
    // Signs and inner blanks fail here, so from_chars below can fail only on a number too large
    // for Seed.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return {};
    Seed seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (error != std::errc{} || end != digits.data() + digits.size()) return {};
    return seed;
}

ResetOutcome ResetToStartingValues(NetworkState& state)
{
    if (!RedrawStartingValues(state)) return {};
    state.EpochCount = 0;
    state.FreshStart = false;
    state.SSEHistoryCount = 0;
    // On a fault the history stays empty, its count being 0 already, yet Reset is true because the
    // values were redrawn.
    if (auto fault = MeasureNetwork(state)) {
        state.TotalSSE = std::numeric_limits<double>::quiet_NaN();
        state.HitCount = 0;
        return {true, fault};
    }
    state.SSEHistoryCount = 1;
    // The history is filled from index 1, here with epoch 0.
    state.SSEHistory[1] = {0, state.TotalSSE};
    return {true, {}};
}

}   // namespace tolvane
