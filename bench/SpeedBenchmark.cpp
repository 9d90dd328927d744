// Speed of the network engine against FANN, the library it has to beat.
//
// Every shape is trained three ways on the same patterns: a Tolvane network of
// integration devices ("IntDev"), one of value units ("Value"), and a FANN
// network of logistic units trained pattern by pattern (FANN's incremental
// backpropagation, the same kind of online rule as ours). Two speeds are measured:
//   Presentations - forward pass and learning step for every pattern in file
//                   order (items = pattern presentations);
//   Epochs        - an epoch as the training run does it: order the patterns,
//                   present and learn each, then measure the whole set
//                   (items = epochs).
// The Tolvane networks run once for every x86-64 level this processor can run
// (x86-64-v4, x86-64-v3, x86-64), each time as a processor whose widest level
// it is: the engine's dispatch is limited to that level and chooses within it
// as it would there (the level's own kernels, or narrower ones for a network
// that one narrow block holds). After the run one table per level gives our
// speed relative to FANN's, from the fastest of its repetitions, next to the
// speed-up the engine aims for and the kernel set each shape ran, and the last
// line counts the goals met and missed over all of them.

#include "KernelDispatch.h"
#include "NetworkState.h"
#include "PublicStuff.h"

#include <benchmark/benchmark.h>
#include <doublefann.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tolvane;

// ---------------------------------------------------------------- data

enum class DataKind { ExclusiveOr, Encoder, Synthetic };

struct Shape {
    std::string Layers;   // inputs-hidden-outputs
    int Inputs;
    int Hidden;
    int Outputs;
    int Patterns;
    DataKind Data;
    double Goal;   // smallest acceptable speed relative to FANN with AVX2 or AVX-512 kernels
    // Higher goals for whole epochs of the larger shapes, with AVX2 and with
    // AVX-512 (0: Goal holds).
    double EpochGoalV3 = 0;
    double EpochGoalV4 = 0;

    std::string Name() const { return Layers + "x" + std::to_string(Patterns); }     // in benchmark names
    std::string Label() const { return Layers + " x" + std::to_string(Patterns); }   // in the table
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"2-2-1", 2, 2, 1, 4, DataKind::ExclusiveOr, 1.3},
        {"8-3-8", 8, 3, 8, 8, DataKind::Encoder, 2.0},
        {"30-10-1", 30, 10, 1, 569, DataKind::Synthetic, 2.0},
        {"64-32-10", 64, 32, 10, 1797, DataKind::Synthetic, 5.0, 7.0, 10.0},
        {"256-128-32", 256, 128, 32, 1000, DataKind::Synthetic, 5.0, 8.0, 10.0},
    };
    return shapes;
}

// Patterns stored pattern by pattern, units counted from 0.
struct BenchData {
    int Inputs = 0;
    int Hidden = 0;
    int Outputs = 0;
    int Patterns = 0;
    std::vector<double> InputValues;
    std::vector<double> Targets;

    double& Input(int pattern, int unit) { return InputValues[Offset(pattern, unit, Inputs)]; }
    double Input(int pattern, int unit) const { return InputValues[Offset(pattern, unit, Inputs)]; }
    double& Target(int pattern, int unit) { return Targets[Offset(pattern, unit, Outputs)]; }
    double Target(int pattern, int unit) const { return Targets[Offset(pattern, unit, Outputs)]; }

private:
    static std::size_t Offset(int pattern, int unit, int width)
    {
        return static_cast<std::size_t>(pattern) * static_cast<std::size_t>(width)
            + static_cast<std::size_t>(unit);
    }
};

BenchData EmptySet(const Shape& shape)
{
    BenchData set;
    set.Inputs = shape.Inputs;
    set.Hidden = shape.Hidden;
    set.Outputs = shape.Outputs;
    set.Patterns = shape.Patterns;
    set.InputValues.assign(static_cast<std::size_t>(shape.Patterns) * shape.Inputs, 0.0);
    set.Targets.assign(static_cast<std::size_t>(shape.Patterns) * shape.Outputs, 0.0);
    return set;
}

// The four patterns of exclusive or, inputs 0/1 in binary order.
void FillExclusiveOr(BenchData& set)
{
    for (int p = 0; p < set.Patterns; ++p) {
        const int a = p / 2;
        const int b = p % 2;
        set.Input(p, 0) = a;
        set.Input(p, 1) = b;
        set.Target(p, 0) = a != b ? 1.0 : 0.0;
    }
}

// One-hot patterns that the network must reproduce through its narrow hidden layer.
void FillEncoder(BenchData& set)
{
    for (int p = 0; p < set.Patterns; ++p) {
        set.Input(p, p) = 1.0;
        set.Target(p, p) = 1.0;
    }
}

// The same numbers on every machine and every run: std::mt19937_64 is fully
// specified, and 53 of its bits make the double directly.
class UniformSource {
public:
    explicit UniformSource(std::uint64_t seed) : engine_(seed) {}
    double Next() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 engine_;
};

// Inputs uniform in [0, 1); a single output is on or off at random, several
// outputs hold one class in one-hot form.
void FillSynthetic(BenchData& set)
{
    UniformSource source(20240601u + static_cast<std::uint64_t>(set.Inputs));
    for (int p = 0; p < set.Patterns; ++p) {
        for (int i = 0; i < set.Inputs; ++i) set.Input(p, i) = source.Next();
        if (set.Outputs == 1) {
            set.Target(p, 0) = source.Next() < 0.5 ? 0.0 : 1.0;
        } else {
            const int chosen = std::min(static_cast<int>(source.Next() * set.Outputs), set.Outputs - 1);
            set.Target(p, chosen) = 1.0;
        }
    }
}

BenchData MakeTrainingSet(const Shape& shape)
{
    BenchData set = EmptySet(shape);
    switch (shape.Data) {
    case DataKind::ExclusiveOr:
        FillExclusiveOr(set);
        break;
    case DataKind::Encoder:
        FillEncoder(set);
        break;
    case DataKind::Synthetic:
        FillSynthetic(set);
        break;
    }
    return set;
}

// ---------------------------------------------------------------- Tolvane side

// What the pattern-file reader leaves behind: sizes and pattern arrays.
void LoadPatterns(NetworkState& state, const BenchData& set)
{
    state.NumInputs = set.Inputs;
    state.NumHidden = set.Hidden;
    state.NumOutputs = set.Outputs;
    state.NumPatterns = set.Patterns;
    state.NumTargets = set.Outputs * set.Patterns;
    state.InputPatterns.Dimension(set.Patterns, set.Inputs);
    state.DesiredOutputs.Dimension(set.Patterns, set.Outputs);
    state.OutputResponses.Dimension(set.Patterns, set.Outputs);
    state.HiddenResponses.Dimension(set.Patterns, set.Hidden);
    state.PatternOrder.assign(static_cast<std::size_t>(set.Patterns) + 1, 0);
    for (int p = 1; p <= set.Patterns; ++p) {
        for (int i = 1; i <= set.Inputs; ++i) state.InputPatterns(p, i) = set.Input(p - 1, i - 1);
        for (int k = 1; k <= set.Outputs; ++k) state.DesiredOutputs(p, k) = set.Target(p - 1, k - 1);
    }
}

// A fresh network set up as the start button does it, on a pinned seed so
// every repetition trains the same network.
void StartNetwork(NetworkState& state, const BenchData& set, std::string_view networkType)
{
    LoadPatterns(state, set);
    DimensionLayers(state);
    state.NetworkType = std::string(networkType);
    state.LearningRate = networkType == "Value" ? 0.01 : 0.5;
    state.HitCriterion = 0.01;
    state.RandomizeOrder = true;
    state.DirectConnections = false;
    state.Random.PinSeed(1);
    RandomizeWeights(state);
    RandomizeThresholds(state);
    const LayerKeys keys = UnitTypesOfNetwork(state.NetworkType);
    SetLayerUnitType(state, keys.Output, "Out");
    SetLayerUnitType(state, keys.Hidden, "Hidden");
}

MaybeFault PresentAndLearnEveryPattern(NetworkState& state)
{
    for (int p = 1; p <= state.NumPatterns; ++p) {
        if (MaybeFault fault = PresentPattern(state, p)) return fault;
        if (MaybeFault fault = TrainPattern(state)) return fault;
    }
    return std::nullopt;
}

MaybeFault TrainAndMeasureEpoch(NetworkState& state)
{
    if (MaybeFault fault = TrainEpoch(state)) return fault;
    return MeasureNetwork(state);
}

// The kernel set each shape ran at each level, for the tables.
std::map<std::pair<std::string, std::string>, std::string>& KernelsRan()
{
    static std::map<std::pair<std::string, std::string>, std::string> ran;
    return ran;
}

// Every Tolvane benchmark sets its level first: the benchmarks of the levels
// run interleaved.
bool UseLevel(benchmark::State& run, std::string_view level)
{
    if (LimitKernelLevel(level)) return true;
    run.SkipWithError("this processor cannot run this level");
    return false;
}

void NoteKernelsRan(const NetworkState& state, std::string_view level, const BenchData& set)
{
    const std::string layers =
        std::to_string(set.Inputs) + "-" + std::to_string(set.Hidden) + "-" + std::to_string(set.Outputs);
    KernelsRan()[{std::string(level), layers}] = std::string(ChoosePath(state).Kernels->Level);
}

void TolvanePresentations(benchmark::State& run, const BenchData& set, std::string_view networkType,
                          std::string_view level)
{
    if (!UseLevel(run, level)) return;
    auto state = std::make_unique<NetworkState>();
    StartNetwork(*state, set, networkType);
    NoteKernelsRan(*state, level, set);
    for (auto _ : run) {
        if (MaybeFault fault = PresentAndLearnEveryPattern(*state)) {
            run.SkipWithError(fault->Describe().c_str());
            break;
        }
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()) * set.Patterns);
}

void TolvaneEpochs(benchmark::State& run, const BenchData& set, std::string_view networkType,
                   std::string_view level)
{
    if (!UseLevel(run, level)) return;
    auto state = std::make_unique<NetworkState>();
    StartNetwork(*state, set, networkType);
    NoteKernelsRan(*state, level, set);
    for (auto _ : run) {
        if (MaybeFault fault = TrainAndMeasureEpoch(*state)) {
            run.SkipWithError(fault->Describe().c_str());
            break;
        }
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}

// ---------------------------------------------------------------- FANN side

struct FannRelease {
    void operator()(fann* network) const { fann_destroy(network); }
    void operator()(fann_train_data* data) const { fann_destroy_train(data); }
};
using FannNetwork = std::unique_ptr<fann, FannRelease>;
using FannData = std::unique_ptr<fann_train_data, FannRelease>;

FannData MakeFannData(const BenchData& set)
{
    FannData data(fann_create_train(static_cast<unsigned>(set.Patterns), static_cast<unsigned>(set.Inputs),
                                    static_cast<unsigned>(set.Outputs)));
    if (!data) return data;
    for (int p = 0; p < set.Patterns; ++p) {
        for (int i = 0; i < set.Inputs; ++i) data->input[p][i] = set.Input(p, i);
        for (int k = 0; k < set.Outputs; ++k) data->output[p][k] = set.Target(p, k);
    }
    return data;
}

// The closest FANN comes to our IntDev network: logistic units, plain online
// backpropagation, no momentum, the same starting range.
FannNetwork MakeFannNetwork(const BenchData& set)
{
    FannNetwork network(fann_create_standard(3, static_cast<unsigned>(set.Inputs),
                                             static_cast<unsigned>(set.Hidden),
                                             static_cast<unsigned>(set.Outputs)));
    if (!network) return network;
    fann* ann = network.get();
    // FANN's sigmoid is 1 / (1 + e^(-2sx)): steepness 0.5 makes it the logistic.
    fann_set_activation_function_hidden(ann, FANN_SIGMOID);
    fann_set_activation_function_output(ann, FANN_SIGMOID);
    fann_set_activation_steepness_hidden(ann, 0.5);
    fann_set_activation_steepness_output(ann, 0.5);
    fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
    fann_set_learning_rate(ann, 0.5f);
    fann_set_learning_momentum(ann, 0.0f);
    // The default error function stretches each output error by a logarithm;
    // the linear one learns from t - a as our rule does (and is FANN's faster path).
    fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
    // FANN draws its weights and shuffles from rand(): pin it so repetitions agree.
    std::srand(1);
    fann_randomize_weights(ann, -0.1, 0.1);
    return network;
}

bool StartFann(benchmark::State& run, const BenchData& set, FannNetwork& network, FannData& data)
{
    data = MakeFannData(set);
    network = MakeFannNetwork(set);
    if (!data || !network) {
        run.SkipWithError("FANN could not create the network or its training data");
        return false;
    }
    return true;
}

void FannPresentations(benchmark::State& run, const BenchData& set)
{
    FannNetwork network;
    FannData data;
    if (!StartFann(run, set, network, data)) return;
    for (auto _ : run) {
        for (unsigned p = 0; p < data->num_data; ++p)
            fann_train(network.get(), data->input[p], data->output[p]);
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()) * set.Patterns);
}

void FannEpochs(benchmark::State& run, const BenchData& set)
{
    FannNetwork network;
    FannData data;
    if (!StartFann(run, set, network, data)) return;
    for (auto _ : run) {
        fann_shuffle_train_data(data.get());
        float trainingError = fann_train_epoch(network.get(), data.get());
        float measuredError = fann_test_data(network.get(), data.get());
        benchmark::DoNotOptimize(trainingError);
        benchmark::DoNotOptimize(measuredError);
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}

// ---------------------------------------------------------------- registration

constexpr std::string_view Measures[] = {"Presentations", "Epochs"};
constexpr std::string_view NetworkTypes[] = {"IntDev", "Value"};

// The levels measured: every one this processor can run, widest first.
const std::vector<std::string_view>& Levels()
{
    static const std::vector<std::string_view> levels = [] {
        std::vector<std::string_view> names;
        for (const KernelSet* kernels : RunnableKernelSets()) names.push_back(kernels->Level);
        return names;
    }();
    return levels;
}

// "IntDev@x86-64-v3" for our networks, "FANN" for the peer.
std::string SystemName(std::string_view networkType, std::string_view level)
{
    return std::string(networkType) + "@" + std::string(level);
}

std::string BenchmarkName(std::string_view measure, std::string_view system, const Shape& shape)
{
    return std::string(measure) + "/" + std::string(system) + "/" + shape.Name();
}

// The largest of the repetitions' values: for items per second, the fastest
// repetition.
double Largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void RegisterOne(const std::string& name, std::function<void(benchmark::State&)> body)
{
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("max", Largest);
}

// Registers every benchmark, grouped by shape so that the systems of one
// measurement sit next to each other in the output.
void RegisterAll(const std::vector<BenchData>& sets)
{
    for (std::size_t s = 0; s < Shapes().size(); ++s) {
        const BenchData* set = &sets[s];
        for (std::string_view measure : Measures) {
            const bool epochs = measure == "Epochs";
            RegisterOne(BenchmarkName(measure, "FANN", Shapes()[s]), [set, epochs](benchmark::State& run) {
                epochs ? FannEpochs(run, *set) : FannPresentations(run, *set);
            });
            for (std::string_view level : Levels())
                for (std::string_view type : NetworkTypes)
                    RegisterOne(BenchmarkName(measure, SystemName(type, level), Shapes()[s]),
                                [set, epochs, type, level](benchmark::State& run) {
                                    epochs ? TolvaneEpochs(run, *set, type, level)
                                           : TolvanePresentations(run, *set, type, level);
                                });
        }
    }
}

// ---------------------------------------------------------------- results

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Shows everything on the console as usual and keeps each benchmark's rate
// (items per second) for the closing table: the median of the repetitions
// when the run had them, else the single measurement.
class RateKeeper final : public benchmark::BenchmarkReporter {
public:
    explicit RateKeeper(benchmark::ConsoleReporter::OutputOptions options) : console_(options) {}

    bool ReportContext(const Context& context) override { return console_.ReportContext(context); }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) Keep(run);
        console_.ReportRuns(runs);
    }

    void Finalize() override { console_.Finalize(); }

    std::optional<double> MedianRate(const std::string& name) const
    {
        if (auto median = medians_.find(name); median != medians_.end()) return median->second;
        if (auto rates = rates_.find(name); rates != rates_.end() && !rates->second.empty())
            return Median(rates->second);
        return std::nullopt;
    }

    std::optional<double> FastestRate(const std::string& name) const
    {
        if (auto fastest = fastest_.find(name); fastest != fastest_.end()) return fastest->second;
        if (auto rates = rates_.find(name); rates != rates_.end() && !rates->second.empty())
            return *std::max_element(rates->second.begin(), rates->second.end());
        return std::nullopt;
    }

    bool Failed(const std::string& name) const { return failures_.contains(name); }
    bool AnyFailed() const { return !failures_.empty(); }

private:
    void Keep(const Run& run)
    {
        const std::string& name = run.run_name.function_name;
        if (run.error_occurred) {
            failures_.insert(name);
            return;
        }
        auto rate = run.counters.find("items_per_second");
        if (rate == run.counters.end()) return;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") medians_[name] = rate->second.value;
            if (run.aggregate_name == "max") fastest_[name] = rate->second.value;
        } else {
            rates_[name].push_back(rate->second.value);
        }
    }

    benchmark::ConsoleReporter console_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> fastest_;
    std::map<std::string, std::vector<double>> rates_;
    std::set<std::string> failures_;
};

std::string RateText(std::optional<double> rate)
{
    if (!rate) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", *rate);
    return text;
}

std::optional<double> Ratio(std::optional<double> ours, std::optional<double> theirs)
{
    if (!ours || !theirs || *theirs <= 0) return std::nullopt;
    return *ours / *theirs;
}

std::string RatioText(std::optional<double> ratio)
{
    if (!ratio) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", *ratio);
    return text;
}

struct GoalCount {
    int Met = 0;
    int Missed = 0;
    int Unknown = 0;
};

// The goal of a shape at a level: the baseline x86-64 (SSE2, the oldest
// processors) only has to keep up with FANN.
double GoalAt(const Shape& shape, std::string_view measure, std::string_view level)
{
    if (level == "x86-64") return 1.0;
    const double epochGoal = level == "x86-64-v4" ? shape.EpochGoalV4 : shape.EpochGoalV3;
    return measure == "Epochs" && epochGoal > 0 ? epochGoal : shape.Goal;
}

// "yes" or "NO" against the goal, counted; "n/a" when unmeasured.
const char* Verdict(std::optional<double> ratio, double goal, GoalCount& goals)
{
    if (!ratio) {
        ++goals.Unknown;
        return "n/a";
    }
    if (*ratio >= goal) {
        ++goals.Met;
        return "yes";
    }
    ++goals.Missed;
    return "NO";
}

// Which repetition stands for a benchmark in the tables: the fastest, or the
// median one.
enum class Statistic { Fastest, Median };

std::optional<double> RateOf(const RateKeeper& rates, Statistic statistic, const std::string& name)
{
    return statistic == Statistic::Fastest ? rates.FastestRate(name) : rates.MedianRate(name);
}

// Counts one row's goals and, when `print`, prints the row.
void RatioRow(const RateKeeper& rates, Statistic statistic, const Shape& shape, std::string_view measure,
              std::string_view level, bool print, GoalCount& intDevGoals, GoalCount& valueGoals)
{
    const auto fann = RateOf(rates, statistic, BenchmarkName(measure, "FANN", shape));
    const auto intDev = RateOf(rates, statistic, BenchmarkName(measure, SystemName("IntDev", level), shape));
    const auto value = RateOf(rates, statistic, BenchmarkName(measure, SystemName("Value", level), shape));
    if (!fann && !intDev && !value) return;   // left out by a filter
    const auto intDevRatio = Ratio(intDev, fann);
    const auto valueRatio = Ratio(value, fann);
    const double target = GoalAt(shape, measure, level);
    const char* intDevVerdict = Verdict(intDevRatio, target, intDevGoals);
    const char* valueVerdict = Verdict(valueRatio, target, valueGoals);
    if (!print) return;

    char goal[16];
    std::snprintf(goal, sizeof goal, "%.1fx", target);
    const auto ran = KernelsRan().find({std::string(level), shape.Layers});
    const std::string kernels = ran == KernelsRan().end() ? "n/a" : ran->second;
    std::printf("%-17s %-13s %10s %10s %8s %6s %-4s %10s %8s %-4s %s\n", shape.Label().c_str(),
                std::string(measure).c_str(), RateText(fann).c_str(), RateText(intDev).c_str(),
                RatioText(intDevRatio).c_str(), goal, intDevVerdict, RateText(value).c_str(),
                RatioText(valueRatio).c_str(), valueVerdict, kernels.c_str());
}

void PrintGoalCount(const char* by, const GoalCount& intDevGoals, const GoalCount& valueGoals)
{
    std::printf("%s over %zu levels: IntDev goals %d met, %d missed, %d not measured; "
                "Value at the same goals %d met, %d missed, %d not measured.\n",
                by, Levels().size(), intDevGoals.Met, intDevGoals.Missed, intDevGoals.Unknown, valueGoals.Met,
                valueGoals.Missed, valueGoals.Unknown);
}

// The tables give each system's fastest repetition: on a shared machine
// other work only ever slows a repetition down, and it comes and goes in
// phases long enough to catch most repetitions of one benchmark and few of
// another, which moves medians by up to half. The goals counted by the
// medians come before the last line, for comparison.
void PrintRatioTables(const RateKeeper& rates)
{
    GoalCount intDevGoals, valueGoals;
    for (std::string_view level : Levels()) {
        std::printf("\nLevel %s (a processor whose widest level this is): Tolvane speed relative to "
                    "FANN (fastest repetitions, items per second; presentations/s or epochs/s)\n",
                    std::string(level).c_str());
        std::printf("%-17s %-13s %10s %10s %8s %6s %-4s %10s %8s %-4s %s\n", "shape", "measure", "FANN/s",
                    "IntDev/s", "IntDev", "goal", "met", "Value/s", "Value", "met", "kernels ran");
        for (const Shape& shape : Shapes())
            for (std::string_view measure : Measures)
                RatioRow(rates, Statistic::Fastest, shape, measure, level, true, intDevGoals, valueGoals);
    }
    GoalCount intDevByMedians, valueByMedians;
    for (std::string_view level : Levels())
        for (const Shape& shape : Shapes())
            for (std::string_view measure : Measures)
                RatioRow(rates, Statistic::Median, shape, measure, level, false, intDevByMedians,
                         valueByMedians);
    std::printf("\n");
    PrintGoalCount("By the medians of the repetitions instead,", intDevByMedians, valueByMedians);
    PrintGoalCount("By the fastest repetitions,", intDevGoals, valueGoals);
}

// ---------------------------------------------------------------- main

// Many short repetitions, interleaved at random across the benchmarks, so a
// burst of other work on the machine falls on all three systems alike instead
// of on one of them, and each benchmark has repetitions outside it; the whole
// run takes about two minutes. Given first, so the same flags on the command line win.
std::vector<std::string> ArgumentsWithDefaults(int argc, char** argv)
{
    std::vector<std::string> arguments = {argv[0], "--benchmark_repetitions=9", "--benchmark_min_time=0.1",
                                          "--benchmark_enable_random_interleaving=true",
                                          "--benchmark_display_aggregates_only=true"};
    for (int a = 1; a < argc; ++a) arguments.emplace_back(argv[a]);
    return arguments;
}

benchmark::ConsoleReporter::OutputOptions ConsoleOptions()
{
    return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                 : benchmark::ConsoleReporter::OO_Tabular;
}

}   // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments = ArgumentsWithDefaults(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    int count = static_cast<int>(pointers.size());
    pointers.push_back(nullptr);
    benchmark::Initialize(&count, pointers.data());
    if (benchmark::ReportUnrecognizedArguments(count, pointers.data())) return 1;

    std::printf("Levels measured:");
    for (std::string_view level : Levels()) std::printf(" %s", std::string(level).c_str());
    std::printf(" (this processor's widest: %s)\n", std::string(ActiveKernels().Level).c_str());

    std::vector<BenchData> sets;
    for (const Shape& shape : Shapes()) sets.push_back(MakeTrainingSet(shape));
    RegisterAll(sets);

    RateKeeper rates(ConsoleOptions());
    benchmark::RunSpecifiedBenchmarks(&rates);
    benchmark::Shutdown();
    PrintRatioTables(rates);
    return rates.AnyFailed() ? 1 : 0;
}
