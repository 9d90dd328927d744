// Runs per second of tolvane-batch's path (a study's runs on a pool of worker
// threads, each run through the setup page's own steps) with one and two
// threads, against the engine alone making the same runs: the same starting
// draw and the same epochs of TrainEpoch and MeasureNetwork, with the stop
// tests, and nothing else. Best of five.
//
//   tolvane_batch_bench [EXAMPLES_DIR]
//   tolvane_batch_bench EXAMPLES_DIR xor|8-3-8 pool|alone
// The second form makes the runs once, one way, on one thread: for counting
// instructions with valgrind --tool=callgrind where timings would be noisy.

#include "PublicStuff.h"
#include "RunPool.h"
#include "Study.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

using namespace tolvane;
using namespace tolvane::batch;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The processor time of the whole process so far, every thread: on a loaded
// machine the wall clock shows the load, while the processor time per run
// shows what a second thread costs (the same per run when nothing is shared).
double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::int64_t EpochsThroughThePool(const Study& study, int threads, double& seconds)
{
    std::vector<std::int64_t> ids;
    for (std::int64_t id = 1; id <= study.RunCount(); ++id) ids.push_back(id);
    PoolControl control;
    control.Threads = threads;
    std::int64_t epochs = 0;
    const auto started = Clock::now();
    RunPool(study, ids, control, [&](const RunRecord& record) { epochs += record.Epochs; });
    seconds = Seconds(started);
    return epochs;
}

// The same runs with the engine's procedures alone, on one thread.
std::int64_t EpochsOfTheEngineAlone(const Study& study, double& seconds)
{
    std::int64_t epochs = 0;
    const auto started = Clock::now();
    for (std::int64_t id = 1; id <= study.RunCount(); ++id) {
        const PlannedRun run = RunOfStudy(study, id);
        const Condition& c = *run.Of;
        NetworkState state;
        TrainingSetOf(state) = study.PatternFiles[c.Patterns].Set;
        state.NumHidden = static_cast<std::int32_t>(c.HiddenUnits);
        DimensionLayers(state);
        state.NetworkType = c.NetworkType;
        state.LearningRate = c.LearningRate;
        state.HitCriterion = c.HitCriterion;
        state.RandomizeOrder = c.RandomizeOrder;
        state.FreezeThresholds = c.FreezeThresholds;
        RandomizeWeights(state, run.RunSeed);
        RandomizeThresholds(state);
        const LayerKeys keys = UnitTypesOfNetwork(c.NetworkType);
        SetLayerUnitType(state, keys.Output, "Out");
        SetLayerUnitType(state, keys.Hidden, "Hidden");
        if (MeasureNetwork(state)) break;
        const auto maximum = static_cast<std::int32_t>(c.MaxEpochs);
        for (std::int32_t epoch = 1; epoch <= maximum; ++epoch) {
            if (TrainEpoch(state) || MeasureNetwork(state)) break;
            ++epochs;
            if (c.StopOnAllHits && state.HitCount == state.NumTargets) break;
        }
    }
    seconds = Seconds(started);
    return epochs;
}

template <typename Measure>
double Best(Measure measure, std::int64_t& epochs)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        double seconds = 0;
        epochs = measure(seconds);
        best = std::min(best, seconds);
    }
    return best;
}

void Compare(const char* name, const std::string& text, const std::string& folder)
{
    const StudyResult read = ReadStudyText(text, name, folder);
    if (!read.Read) {
        std::fprintf(stderr, "%s\n", read.Problem->Message.c_str());
        return;
    }
    const Study& study = *read.Read;
    const auto runs = double(study.RunCount());
    std::int64_t one = 0, two = 0, alone = 0;
    const double before1 = ProcessorSeconds();
    const double t1 = Best([&](double& s) { return EpochsThroughThePool(study, 1, s); }, one);
    const double cpu1 = ProcessorSeconds() - before1;
    const double before2 = ProcessorSeconds();
    const double t2 = Best([&](double& s) { return EpochsThroughThePool(study, 2, s); }, two);
    const double cpu2 = ProcessorSeconds() - before2;
    const double te = Best([&](double& s) { return EpochsOfTheEngineAlone(study, s); }, alone);
    std::printf("%-10s %5.0f runs %9lld epochs | 1 thread %8.1f runs/s | 2 threads %8.1f runs/s (x%.2f) | "
                "engine alone %8.1f runs/s (batch path %+.1f %%)%s\n",
                name, runs, static_cast<long long>(one), runs / t1, runs / t2, t1 / t2, runs / te,
                (t1 / te - 1) * 100, one == two && one == alone ? "" : "  EPOCHS DIFFER");
    // Five rounds each: processor time per run with one thread and with two.
    std::printf("%-10s processor time per run: 1 thread %.3f ms, 2 threads %.3f ms (x%.2f)\n", name,
                cpu1 / (5 * runs) * 1e3, cpu2 / (5 * runs) * 1e3, cpu2 / cpu1);
}

}   // namespace

const char* const XorStudy =
    "patterns = \"xor.net\"\nmax_epochs = 2000\n[replications]\nfirst_seed = 1\ncount = 200\n";
const char* const EncoderStudy =
    "patterns = \"encoder838.net\"\nmax_epochs = 2000\n[replications]\nfirst_seed = 1\ncount = 20\n";

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "examples";
    if (argc > 3) {
        const std::string which = argv[2];
        const StudyResult read = ReadStudyText(which == "xor" ? XorStudy : EncoderStudy, which, folder);
        if (!read.Read) return 1;
        double seconds = 0;
        const std::int64_t epochs = std::string(argv[3]) == "pool"
            ? EpochsThroughThePool(*read.Read, 1, seconds)
            : EpochsOfTheEngineAlone(*read.Read, seconds);
        std::printf("%lld epochs\n", static_cast<long long>(epochs));
        return 0;
    }
    Compare("xor", XorStudy, folder);
    Compare("8-3-8", EncoderStudy, folder);
}
