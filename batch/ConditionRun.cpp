/*
 * Turns one condition of a study into a network and, for a planned run, trains it and records how
 * it ended. BuildNetwork() is shared by both entry points: CheckCondition() keeps only its message
 * and drops the network, while MakeRun() goes on to draw the starting values and train. A refusal
 * travels as one line of text, and an empty optional means the settings were accepted. Each call
 * works on a NetworkState of its own and only reads the study.
 */
#include "ConditionRun.h"

#include "MemoryBudget.h"
#include "PublicStuff.h"
#include "SettingsCheck.h"
#include "WorkflowText.h"

#include <chrono>

namespace tolvane::batch {

namespace {

// A message box's lines joined on one line, its title in front.
std::string OneLine(const std::string& title, std::string text)
{
    // Each break becomes one space, so a blank line between paragraphs leaves two. Spaces at the
    // end are dropped, and an empty title adds no colon.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return title.empty() ? text : title + ": " + text;
}

// A number box holding the value as the study wrote it.
BoxEntry Box(double value) { return {value, ExactText(value)}; }

// Equal limits pass, so a fixed starting value can be given as minimum and maximum alike. A NaN on
// either side fails the comparison and is refused.
std::optional<std::string> ReversedRange(const char* what, double minimum, double maximum)
{
    if (minimum <= maximum) return {};
    return std::string("The minimum value cannot be larger than the maximum value (") + what + " minimum "
        + ExactText(minimum) + ", maximum " + ExactText(maximum) + ").";
}

// The load page's read, the setup page created over it, the study's choices
// made on the page, and "Start Training"'s check. Empty when it accepted.
std::optional<std::string> BuildNetwork(const Study& study, const Condition& condition, NetworkState& state,
                                        std::optional<std::uint64_t> bytesAvailable)
{
    // Measuring the memory reads several files of the system: a few per cent
    // of a small network's run, so a study measures it once for its runs.
    const std::uint64_t budget = bytesAvailable ? *bytesAvailable : AvailableMemory();
    // condition.Patterns is used as an index into the study's pattern files without a check, so it
    // has to be in range already.
    const StudyPatterns& patterns = study.PatternFiles[condition.Patterns];
    TrainingSetOf(state) = patterns.Set;
    state.PatternFileName = patterns.Name;
    state.PatternFilePath = patterns.Path;
    state.FreshStart = true;
    state.KeepHiddenCount = false;

    // The layers are sized from the patterns just put in place, so those assignments have to come
    // first. If they do not fit the budget, the condition is refused before any of its own
    // settings are applied.
    const DimensionOutcome layers = TryDimensionLayers(state, budget);
    if (layers.Status != DimensionStatus::Done) {
        const SettingsMessage message = MemoryProblemMessage(layers, "this network");
        return OneLine(message.Title, message.Text);
    }

    // The start-range pages refuse a reversed range; a study has no page to
    // fall back on its default, so the condition is refused.
    if (auto reversed = ReversedRange("weights", condition.WeightMin, condition.WeightMax)) return reversed;
    if (auto reversed = ReversedRange("thresholds", condition.ThresholdMin, condition.ThresholdMax))
        return reversed;
    state.NetworkType = condition.NetworkType;
    state.RandomizeOrder = condition.RandomizeOrder;
    state.FreezeThresholds = condition.FreezeThresholds;
    state.MinStartWeight = condition.WeightMin;
    state.MaxStartWeight = condition.WeightMax;
    state.WeightSign = condition.WeightSign;
    state.MinStartBias = condition.ThresholdMin;
    state.MaxStartBias = condition.ThresholdMax;
    state.BiasSign = condition.ThresholdSign;
    state.LearningRate = condition.LearningRate;

    // The values pass through the same kind of boxes as on the page, number and text together, so
    // that a refusal can quote them. CheckStart() gets the same memory budget as the sizing above.
    const SettingsInput input{condition.StopAtMaxEpochs,   condition.StopOnAllHits,
                              Box(condition.MaxEpochs),    Box(condition.PrintInterval),
                              Box(condition.HitCriterion), Box(condition.LearningRate),
                              Box(condition.HiddenUnits)};
    const SettingsResult result = CheckStart(state, input, condition.DirectConnections, budget);
    if (result.Outcome == SettingsOutcome::Accepted) return {};
    const SettingsMessage message = SettingsMessageOf(result, input, MaintainersContact());
    return OneLine(message.Title, message.Text);
}

// For a run that ended by itself. If the last allowed epoch also brings every target to a hit, the
// reason is all hits; without StopOnAllHits a full count still reads as maximum epochs.
StopReason ReasonOf(const NetworkState& state)
{
    return state.StopOnAllHits && state.HitCount == state.NumTargets ? StopReason::AllHits
                                                                     : StopReason::MaxEpochs;
}

}   // namespace

std::string StopReasonText(StopReason reason)
{
    switch (reason) {
    case StopReason::AllHits:
        return "all hits";
    case StopReason::MaxEpochs:
        return "maximum epochs";
    case StopReason::Fault:
        return "fault";
    case StopReason::Abandoned:
        return "abandoned";
    }
    return "";
}

// Passing no memory figure makes each call measure the available memory afresh.
std::optional<std::string> CheckCondition(const Study& study, const Condition& condition)
{
    NetworkState state;
    return BuildNetwork(study, condition, state, std::nullopt);
}

TrainedRun MakeRun(const Study& study, const PlannedRun& planned, const std::atomic<bool>* abandon,
                   std::optional<std::uint64_t> bytesAvailable)
{
    // Taken before the network is built, so Seconds covers the set-up as well as the training.
    const auto started = std::chrono::steady_clock::now();
    TrainedRun out;
    RunRecord& record = out.Record;
    NetworkState& state = out.State;
    record.Id = planned.Id;
    record.Condition = planned.Of->Number;
    record.RunSeed = planned.RunSeed;

    std::optional<std::string> refusal = BuildNetwork(study, *planned.Of, state, bytesAvailable);
    MaybeRunFault fault;
    bool abandoned = false;
    // A refused condition skips drawing and training altogether, but the record below is still
    // filled from the state as it stands.
    if (!refusal) {
        RandomizeWeights(state, planned.RunSeed);
        RandomizeThresholds(state);
        TrainingRun run(state);
        fault = run.Begin();
        while (!fault && !run.Stopped()) {
            // The flag is read between epochs, so an epoch under way is always completed. Relaxed
            // order is enough because only the flag itself is read, with no other data depending
            // on it.
            if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) {
                abandoned = true;
                break;
            }
            fault = run.RunEpoch();
        }
        // Finish() is kept for runs that reached their own end; a fault or an abandoned run leaves
        // the state as the last epoch left it.
        if (!fault && !abandoned) run.Finish();
    }

    record.Epochs = state.EpochCount;
    if (refusal) {
        // A refusal is recorded as a fault too, with its message as the fault's text, and takes
        // precedence here since no training took place.
        record.Stopped = StopReason::Fault;
        record.Fault = *refusal;
    } else if (fault) {
        record.Stopped = StopReason::Fault;
        record.Fault = OneLine("", RunFaultMessage(*fault));
    } else {
        record.Stopped = abandoned ? StopReason::Abandoned : ReasonOf(state);
    }
    if (IsMeasured(state) && !refusal) record.FinalSSE = state.TotalSSE;
    record.Hits = state.HitCount;
    // With 12 targets and 9 hits, 3 misses.
    record.Misses = state.NumTargets - state.HitCount;
    record.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

}   // namespace tolvane::batch
