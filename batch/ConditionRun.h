#pragma once
// One run of a study, made exactly as the desktop program makes it: the
// patterns put in place as the load page reads them, the setup page created
// over them with its defaults, the study's choices made on it, the settings
// check of "Start Training", the starting weights and thresholds drawn from
// the run's seed, and the training run to its end. Only the seed differs:
// the desktop program draws one from the clock, a study gives it.

#include "Study.h"
#include "TrainingRun.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace tolvane::batch {

// Why a run ended.
enum class StopReason { AllHits, MaxEpochs, Fault, Abandoned };
std::string StopReasonText(StopReason reason);   // "all hits", "maximum epochs", "fault", "abandoned"

struct RunRecord {
    std::int64_t Id = 0;
    int Condition = 0;
    Seed RunSeed = 0;
    std::int32_t Epochs = 0;
    StopReason Stopped = StopReason::MaxEpochs;
    std::string Fault;                // the fault's text when Stopped is Fault
    std::optional<double> FinalSSE;   // empty when the run left the network unmeasured
    int Hits = 0;
    int Misses = 0;
    double Seconds = 0;   // wall-clock time of the run
};

struct TrainedRun {
    RunRecord Record;
    NetworkState State;   // the network as the run left it
};

// The message the desktop program would show for this condition, or nothing
// when its settings are accepted. The network is built as for a run.
std::optional<std::string> CheckCondition(const Study& study, const Condition& condition);

// Makes the run. abandon, when given and set, ends it at the next epoch
// boundary as "abandoned" (its record is not a result). bytesAvailable is
// the memory the run may take, measured when not given.
TrainedRun MakeRun(const Study& study, const PlannedRun& run, const std::atomic<bool>* abandon = nullptr,
                   std::optional<std::uint64_t> bytesAvailable = std::nullopt);

}   // namespace tolvane::batch
