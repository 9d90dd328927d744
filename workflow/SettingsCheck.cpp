/*
 * Decides whether training may start or continue, and with what settings. The checks run in a
 * fixed order over the typed inputs and collect their results in a local Accepted, so the first
 * failure returns with the state as it was, apart from a negative learning rate. A fresh network
 * then gets its arrays, direct weights before hidden layer, and only after both succeed are the
 * settings written. The three public entry points share this path and differ in who decides that
 * the start is fresh and whether direct connections are chosen.
 */
#include "SettingsCheck.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace tolvane {

namespace {

// Whole numbers are rounded to nearest with halves to even, the rounding of
// the desktop tools this page imitates (2.5 hidden units become 2).
double Rounded(double value) { return std::nearbyint(value); }

// The default setBack of 0 serves the stopping rules, which have no number to show again.
SettingsResult Refuse(SettingsOutcome outcome, SettingsBox box, double setBack = 0)
{
    return {outcome, box, setBack, {}};
}

SettingsResult NotANumber(SettingsBox box) { return {SettingsOutcome::NotANumber, box, 0, {}}; }

// Expects an outcome other than Done: whatever is not TooLarge is reported as out of memory. The
// whole outcome travels along so that the message can quote its figures.
SettingsResult MemoryRefusal(const DimensionOutcome& outcome)
{
    const SettingsOutcome code = outcome.Status == DimensionStatus::TooLarge ? SettingsOutcome::TooLarge
                                                                             : SettingsOutcome::OutOfMemory;
    return {code, SettingsBox::None, 0, outcome};
}

// The settings the checks accepted, written into the state only when all passed.
struct Accepted {
    bool StopAtMaxEpochs = true;
    bool StopOnAllHits = true;
    double LearningRate = 0;
    // Handed to TryDimensionHiddenLayer on a fresh start; WriteSettings leaves it out.
    int Hidden = 0;
    std::int32_t PrintInterval = 0;
    double HitCriterion = 0;
    std::int32_t MaxEpochs = 0;
};

// Every check of the inputs, in order, for a fresh network or the one in place.
SettingsResult CheckInputs(NetworkState& state, const SettingsInput& input, bool freshStart, Accepted& out)
{
    out.StopAtMaxEpochs = input.StopAtMaxEpochs;
    out.StopOnAllHits = input.StopOnAllHits;

    const auto sweeps = input.Sweeps.Number;
    // The box must hold a number even when the maximum is not a stopping rule; only the test for
    // being above zero depends on that rule.
    if (!sweeps) return NotANumber(SettingsBox::Sweeps);
    if (!(*sweeps > 0) && out.StopAtMaxEpochs)
        return Refuse(SettingsOutcome::NoEpochs, SettingsBox::Sweeps, 1);
    if (!out.StopAtMaxEpochs && !out.StopOnAllHits)
        return Refuse(SettingsOutcome::NoStoppingRule, SettingsBox::StoppingRules);

    const auto rate = input.LearningRate.Number;
    if (!rate) return NotANumber(SettingsBox::LearningRate);
    // The one place where a refusal changes the state: the rate is replaced at once, not through
    // Accepted.
    if (*rate < 0) {
        state.LearningRate = 0.1;
        return Refuse(SettingsOutcome::NegativeRate, SettingsBox::LearningRate, 0.1);
    }
    out.LearningRate = *rate;

    // A continued run keeps its hidden layer, so its hidden units box is not even read.
    out.Hidden = state.NumHidden;
    if (freshStart) {
        const auto count = input.HiddenUnits.Number;
        if (!count) return NotANumber(SettingsBox::HiddenUnits);
        // The sign is tested before rounding, so -0.3 is refused although it would round to 0. The
        // upper limit is tested after rounding, so 32767.4 passes as 32767. Zero hidden units are
        // accepted.
        if (*count < 0)
            return Refuse(SettingsOutcome::NegativeHidden, SettingsBox::HiddenUnits, state.NumHidden);
        if (Rounded(*count) > MaxSize)
            return Refuse(SettingsOutcome::TooManyHidden, SettingsBox::HiddenUnits, state.NumHidden);
        out.Hidden = static_cast<int>(Rounded(*count));
    }

    const auto interval = input.PrintSweeps.Number;
    if (!interval) return NotANumber(SettingsBox::PrintSweeps);
    // The epochs since the last printout are counted in 16 bits, and an
    // interval below 1 would never print.
    if (Rounded(*interval) < 1 || Rounded(*interval) > MaxSize)
        return Refuse(SettingsOutcome::PrintIntervalOutOfRange, SettingsBox::PrintSweeps,
                      Rounded(*interval) < 1 ? 1 : MaxSize);
    // The range test above used the rounded value, so the cast cannot overflow: 1.5 becomes 2,
    // while 0.5 rounds to 0 and was refused with 1 as the set-back.
    out.PrintInterval = static_cast<std::int32_t>(Rounded(*interval));

    out.HitCriterion = state.HitCriterion;
    // The text decides here, not the number: an empty box keeps the state's criterion, while a
    // text that holds no number is an error.
    if (!input.MinError.Text.empty()) {
        const auto minError = input.MinError.Number;
        if (!minError) return NotANumber(SettingsBox::MinError);
        out.HitCriterion = *minError;
    }

    out.MaxEpochs = state.MaxEpochs;
    if (out.StopAtMaxEpochs) {
        // A fresh run counts from epoch 0, a continued one from where it stands.
        const double start = freshStart ? 0 : state.EpochCount;
        // The sum is rounded, not the box's number, so halves depend on the start: 0.5 further
        // epochs from epoch 3 give 3.5, rounded to 4 and accepted, but from epoch 4 they give 4.5,
        // rounded back to 4 and refused.
        const double last = Rounded(start + *sweeps);
        if (last <= start) return Refuse(SettingsOutcome::EpochsRoundToNone, SettingsBox::Sweeps, 1);
        constexpr double lastEpoch = std::numeric_limits<std::int32_t>::max();
        // Must precede the cast to 32 bits. The set-back is what still fits: from epoch 1000 it is
        // 2,147,482,647.
        if (last > lastEpoch)
            return Refuse(SettingsOutcome::PastLastEpoch, SettingsBox::Sweeps, lastEpoch - start);
        out.MaxEpochs = static_cast<std::int32_t>(last);
    }
    return {};
}

void WriteSettings(NetworkState& state, const Accepted& accepted)
{
    state.StopAtMaxEpochs = accepted.StopAtMaxEpochs;
    state.StopOnAllHits = accepted.StopOnAllHits;
    state.LearningRate = accepted.LearningRate;
    state.PrintInterval = accepted.PrintInterval;
    state.HitCriterion = accepted.HitCriterion;
    state.MaxEpochs = accepted.MaxEpochs;
}

// Without a given figure, memory is measured anew at each call, so the hidden layer is judged by a
// reading taken after the direct weights were made. A given figure is used unchanged for both.
std::uint64_t Measured(std::optional<std::uint64_t> bytesAvailable)
{
    return bytesAvailable ? *bytesAvailable : AvailableMemory();
}

// The whole check: the inputs, then the arrays of a fresh network (direct
// connections first when chosen, then the hidden layer), each made aside so
// that a refusal at any point leaves the network whole.
SettingsResult Validate(NetworkState& state, const SettingsInput& input, bool freshStart,
                        std::optional<bool> directConnections, std::optional<std::uint64_t> bytesAvailable)
{
    Accepted accepted;
    if (const SettingsResult result = CheckInputs(state, input, freshStart, accepted);
        result.Outcome != SettingsOutcome::Accepted)
        return result;
    // Continuing dimensions nothing, so the settings can be written at once.
    if (!freshStart) {
        WriteSettings(state, accepted);
        return {};
    }

    const bool direct = directConnections.value_or(false);
    Array2D<double> previousDirect;
    if (direct) {
        // Parks the old weights in the local array while new ones are made in the state. They stay
        // alive until this function returns, so a later failure can still bring them back.
        std::swap(previousDirect, state.InputOutputWeights);
        const DimensionOutcome outcome = TryDimensionDirectConnections(state, Measured(bytesAvailable));
        if (outcome.Status != DimensionStatus::Done) {
            std::swap(previousDirect, state.InputOutputWeights);
            return MemoryRefusal(outcome);
        }
    }
    const DimensionOutcome outcome =
        TryDimensionHiddenLayer(state, accepted.Hidden, Measured(bytesAvailable));
    if (outcome.Status != DimensionStatus::Done) {
        // The direct weights were already replaced, so they must be undone too. Without the test
        // for direct, the swap would put the empty local array in place of weights that were never
        // parked.
        if (direct) std::swap(previousDirect, state.InputOutputWeights);
        return MemoryRefusal(outcome);
    }
    // With no choice given the flag stays as it is. A choice of false clears it but leaves
    // InputOutputWeights alone.
    if (directConnections) state.DirectConnections = direct;
    WriteSettings(state, accepted);
    return {};
}

}   // namespace

// Separates refusals from run-time errors; TooLarge counts as a refusal, OutOfMemory does not.
bool IsRefusal(SettingsOutcome outcome)
{
    return outcome != SettingsOutcome::Accepted && outcome != SettingsOutcome::NotANumber
        && outcome != SettingsOutcome::OutOfMemory;
}

// Takes FreshStart from the state and leaves it unchanged, and passes no choice of direct
// connections.
SettingsResult ValidateSettings(NetworkState& state, const SettingsInput& input,
                                std::optional<std::uint64_t> bytesAvailable)
{
    return Validate(state, input, state.FreshStart, std::nullopt, bytesAvailable);
}

// Passes true instead of setting FreshStart beforehand, so a failed check has no flag to restore.
// TrainingRun::Begin later zeroes the epoch count when it finds the flag set, which matches the
// start of 0 used for the epoch limit.
SettingsResult CheckStart(NetworkState& state, const SettingsInput& input, bool directConnections,
                          std::optional<std::uint64_t> bytesAvailable)
{
    const SettingsResult result = Validate(state, input, true, directConnections, bytesAvailable);
    if (result.Outcome == SettingsOutcome::Accepted) state.FreshStart = true;
    return result;
}

// The continued path returns before any memory is measured, so no figure needs to be passed.
SettingsResult CheckContinue(NetworkState& state, const SettingsInput& input)
{
    const SettingsResult result = Validate(state, input, false, std::nullopt, std::nullopt);
    if (result.Outcome == SettingsOutcome::Accepted) state.FreshStart = false;
    return result;
}

}   // namespace tolvane
