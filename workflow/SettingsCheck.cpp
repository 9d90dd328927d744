#include "SettingsCheck.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace tolvane {

namespace {

// Whole numbers are rounded to nearest with halves to even, the rounding of
// the desktop tools this page imitates (2.5 hidden units become 2).
double Rounded(double value) { return std::nearbyint(value); }

SettingsResult Refuse(SettingsOutcome outcome, SettingsBox box, double setBack = 0)
{
    return {outcome, box, setBack};
}

SettingsResult NotANumber(SettingsBox box) { return {SettingsOutcome::NotANumber, box, 0}; }

// Builds the hidden layer aside first, so a failed allocation leaves the network whole.
bool DimensionHiddenLayer(NetworkState& state, int hidden)
{
    try {
        Layer units;
        DimensionLayer(units, hidden);
        Array2D<double> inputHidden, hiddenOutput, responses;
        inputHidden.Dimension(state.NumInputs, hidden);
        hiddenOutput.Dimension(hidden, state.NumOutputs);
        responses.Dimension(state.NumPatterns, hidden);
        state.NumHidden = hidden;
        state.HiddenUnits = std::move(units);
        state.InputHiddenWeights = std::move(inputHidden);
        state.HiddenOutputWeights = std::move(hiddenOutput);
        state.HiddenResponses = std::move(responses);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}   // namespace

bool IsRefusal(SettingsOutcome outcome)
{
    return outcome != SettingsOutcome::Accepted && outcome != SettingsOutcome::NotANumber
        && outcome != SettingsOutcome::OutOfMemory;
}

SettingsResult ValidateSettings(NetworkState& state, const SettingsInput& input)
{
    state.StopAtMaxEpochs = input.StopAtMaxEpochs;
    state.StopOnAllHits = input.StopOnAllHits;

    const auto sweeps = input.Sweeps.Number;
    if (!sweeps) return NotANumber(SettingsBox::Sweeps);
    if (!(*sweeps > 0) && state.StopAtMaxEpochs)
        return Refuse(SettingsOutcome::NoEpochs, SettingsBox::Sweeps, 1);
    if (!state.StopAtMaxEpochs && !state.StopOnAllHits)
        return Refuse(SettingsOutcome::NoStoppingRule, SettingsBox::StoppingRules);

    const auto rate = input.LearningRate.Number;
    if (!rate) return NotANumber(SettingsBox::LearningRate);
    if (*rate < 0) {
        state.LearningRate = 0.1;
        return Refuse(SettingsOutcome::NegativeRate, SettingsBox::LearningRate, 0.1);
    }
    state.LearningRate = *rate;

    int hidden = state.NumHidden;
    if (state.FreshStart) {
        const auto count = input.HiddenUnits.Number;
        if (!count) return NotANumber(SettingsBox::HiddenUnits);
        if (*count < 0)
            return Refuse(SettingsOutcome::NegativeHidden, SettingsBox::HiddenUnits, state.NumHidden);
        if (Rounded(*count) > MaxSize)
            return Refuse(SettingsOutcome::TooManyHidden, SettingsBox::HiddenUnits, state.NumHidden);
        hidden = static_cast<int>(Rounded(*count));
    }

    const auto interval = input.PrintSweeps.Number;
    if (!interval) return NotANumber(SettingsBox::PrintSweeps);
    // The epochs since the last printout are counted in 16 bits, and an
    // interval below 1 would never print.
    if (Rounded(*interval) < 1 || Rounded(*interval) > MaxSize)
        return Refuse(SettingsOutcome::PrintIntervalOutOfRange, SettingsBox::PrintSweeps,
                      Rounded(*interval) < 1 ? 1 : MaxSize);

    double criterion = state.HitCriterion;
    if (!input.MinError.Text.empty()) {
        const auto minError = input.MinError.Number;
        if (!minError) return NotANumber(SettingsBox::MinError);
        criterion = *minError;
    }

    std::int32_t maxEpochs = state.MaxEpochs;
    if (state.StopAtMaxEpochs) {
        // A fresh run counts from epoch 0, a continued one from where it stands.
        const double start = state.FreshStart ? 0 : state.EpochCount;
        const double last = Rounded(start + *sweeps);
        if (last <= start) return Refuse(SettingsOutcome::EpochsRoundToNone, SettingsBox::Sweeps, 1);
        constexpr double lastEpoch = std::numeric_limits<std::int32_t>::max();
        if (last > lastEpoch)
            return Refuse(SettingsOutcome::PastLastEpoch, SettingsBox::Sweeps, lastEpoch - start);
        maxEpochs = static_cast<std::int32_t>(last);
    }

    state.PrintInterval = static_cast<std::int32_t>(Rounded(*interval));
    state.HitCriterion = criterion;
    state.MaxEpochs = maxEpochs;
    if (state.FreshStart && !DimensionHiddenLayer(state, hidden)) return {SettingsOutcome::OutOfMemory};
    return {};
}

}   // namespace tolvane
