// How much of the engine's speed a training run keeps inside the setup page:
// the 8-3-8 encoder trained with printouts every 100 epochs, once by the run
// alone and once through the page (offscreen), which repaints between slices,
// draws the error curve and listens for "Stop Training"; the page is measured
// with the curve shown and hidden. Prints the medians and their ratios, on the
// wall clock and in the processor time the process used: on a machine busy
// with other work the wall clock also counts the time the process waited.
//
// `--long` (or no argument: both) trains 2,000,000 epochs through the page
// printed every epoch, with the curve shown: the epochs a second over the
// first and the last 200,000 epochs, and the memory in use at 10 % and at
// the end, with the peak, so a run that slows down or grows shows.

#include "ControlNames.h"
#include "LiveCurve.h"
#include "Multilayer.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "ScriptedMessageService.h"
#include "TrainingRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace tolvane;

namespace {

constexpr int Epochs = 200000;
constexpr int PrintInterval = 100;
constexpr int Repetitions = 5;

// The wall clock and the processor time of the whole process, in seconds.
struct Timing {
    double wall = -1;
    double processor = -1;
};

class Stopwatch {
public:
    Stopwatch() : processor_(ProcessorSeconds()) { clock_.start(); }
    double wallSeconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }
    Timing elapsed() const { return {wallSeconds(), ProcessorSeconds() - processor_}; }

private:
    // std::clock is the processor time of the whole process on Linux.
    static double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
    QElapsedTimer clock_;
    double processor_;
};

NetworkState Encoder()
{
    NetworkState state;
    state.NumInputs = state.NumOutputs = 8;
    state.NumHidden = 3;
    state.NumPatterns = 8;
    state.NumTargets = 64;
    state.InputPatterns.Dimension(8, 8);
    state.DesiredOutputs.Dimension(8, 8);
    state.OutputResponses.Dimension(8, 8);
    state.HiddenResponses.Dimension(8, 3);
    state.PatternOrder.assign(9, 0);
    for (int p = 1; p <= 8; ++p) state.InputPatterns(p, p) = state.DesiredOutputs(p, p) = 1;
    state.PatternFileName = "encoder838.net";
    state.FreshStart = true;
    DimensionLayers(state);
    state.Random.PinSeed(5);
    return state;
}

Timing EngineAlone()
{
    NetworkState state = Encoder();
    state.LearningRate = 0.5;
    state.HitCriterion = 0;   // never all hits: the run goes to its maximum
    state.StopAtMaxEpochs = true;
    state.StopOnAllHits = true;
    state.MaxEpochs = Epochs;
    state.PrintInterval = PrintInterval;
    RandomizeWeights(state);
    RandomizeThresholds(state);
    const Stopwatch clock;
    TrainingRun run(state);
    if (run.Begin()) return {};
    while (!run.Stopped())
        if (run.RunEpoch()) return {};
    run.Finish();
    return clock.elapsed();
}

// Kilobytes of a line of /proc/self/status (VmRSS: in use now, VmHWM: the peak).
long MemoryKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Marks on the clock while a page run goes on: each slice the event loop
// comes back, and the epoch the run has reached.
struct RunClock {
    struct Mark {
        int epochs = 0;
        Timing seconds;
    };
    std::vector<Mark> marks;
    long memoryAtTenth = -1;
    long memoryAtEnd = -1;
};

Timing ThroughThePage(bool curveShown, int epochs = Epochs, int printInterval = PrintInterval,
                      RunClock* marks = nullptr)
{
    NetworkState state = Encoder();
    ScriptedMessageService messages;
    Navigator navigator;
    auto* page = navigator.load<Multilayer>(PageServices{navigator, messages}, state);
    page->showPage();
    page->curvePanel()->setCurveShown(curveShown);
    findControl<QLineEdit>(page, "SweepsBox")->setText(QString::number(epochs));
    findControl<QLineEdit>(page, "PrintSweepsBox")->setText(QString::number(printInterval));
    findControl<QLineEdit>(page, "MinErrorBox")->setText("0");
    const Stopwatch clock;
    findControl<QPushButton>(page, "StartTraining")->click();
    while (page->trainingRunning()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (marks == nullptr) continue;
        marks->marks.push_back({state.EpochCount, clock.elapsed()});
        if (marks->memoryAtTenth < 0 && state.EpochCount >= epochs / 10)
            marks->memoryAtTenth = MemoryKilobytes("VmRSS:");
    }
    const Timing timing = clock.elapsed();
    if (marks != nullptr) marks->memoryAtEnd = MemoryKilobytes("VmRSS:");
    if (state.EpochCount != epochs || !messages.messages().isEmpty()) return {};
    navigator.unload(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return timing;
}

// Epochs a second (on the wall clock and in processor time) between the
// first marks at or past two epoch counts.
Timing EpochsPerSecond(const RunClock& clock, int from, int to)
{
    const auto at = [&](int epochs) {
        return *std::find_if(clock.marks.begin(), clock.marks.end(),
                             [epochs](const RunClock::Mark& mark) { return mark.epochs >= epochs; });
    };
    const RunClock::Mark start = at(from);
    const RunClock::Mark end = at(to);
    const double epochs = end.epochs - start.epochs;
    return {epochs / (end.seconds.wall - start.seconds.wall),
            epochs / (end.seconds.processor - start.seconds.processor)};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianOf(const std::vector<Timing>& timings, double Timing::*part)
{
    std::vector<double> values;
    for (const Timing& timing : timings) values.push_back(timing.*part);
    return Median(values);
}

int CompareWithTheEngine()
{
    std::vector<Timing> alone, shown, hidden;
    for (int repetition = 0; repetition < Repetitions; ++repetition) {
        alone.push_back(EngineAlone());
        shown.push_back(ThroughThePage(true));
        hidden.push_back(ThroughThePage(false));
        if (alone.back().wall < 0 || shown.back().wall < 0 || hidden.back().wall < 0) {
            std::fprintf(stderr, "a run did not go to its end\n");
            return 1;
        }
    }
    std::printf("8-3-8 encoder, %d epochs, printouts every %d (medians of %d runs; goal: the page keeps at "
                "least 90%% of the engine's speed)\n",
                Epochs, PrintInterval, Repetitions);
    for (const auto& [clockName, part] :
         {std::pair{"wall clock", &Timing::wall}, std::pair{"processor time", &Timing::processor}}) {
        const double engineSeconds = MedianOf(alone, part);
        std::printf("  %s\n    run alone:                      %.3f s  (%.0f epochs/s)\n", clockName,
                    engineSeconds, Epochs / engineSeconds);
        for (const auto& [name, seconds] :
             {std::pair{"through the page, curve shown: ", MedianOf(shown, part)},
              std::pair{"through the page, curve hidden:", MedianOf(hidden, part)}})
            std::printf("    %s %.3f s  (%.0f epochs/s), %.1f%% of the engine's speed\n", name, seconds,
                        Epochs / seconds, 100 * engineSeconds / seconds);
    }
    return 0;
}

int LongRun()
{
    constexpr int LongEpochs = 2'000'000;
    constexpr int Tenth = LongEpochs / 10;
    constexpr int LongRepetitions = 3;
    std::printf("8-3-8 encoder, %d epochs through the page, printed every epoch, curve shown (%d runs)\n",
                LongEpochs, LongRepetitions);
    std::vector<Timing> first, last;
    for (int repetition = 0; repetition < LongRepetitions; ++repetition) {
        RunClock clock;
        const Timing timing = ThroughThePage(true, LongEpochs, 1, &clock);
        if (timing.wall < 0) {
            std::fprintf(stderr, "the long run did not go to its end\n");
            return 1;
        }
        first.push_back(EpochsPerSecond(clock, 0, Tenth));
        last.push_back(EpochsPerSecond(clock, LongEpochs - Tenth, LongEpochs));
        std::printf("  run %d: %.1f s (%.1f s of processor time); epochs/s over the first %d epochs: %.0f "
                    "(processor: %.0f), over the last: %.0f (processor: %.0f)\n",
                    repetition + 1, timing.wall, timing.processor, Tenth, first.back().wall,
                    first.back().processor, last.back().wall, last.back().processor);
        std::printf("         memory in use at %d epochs: %ld kB, at the end: %ld kB\n", Tenth,
                    clock.memoryAtTenth, clock.memoryAtEnd);
    }
    std::printf(
        "  medians: epochs/s first %.0f, last %.0f (processor: first %.0f, last %.0f); peak memory %ld kB\n",
        MedianOf(first, &Timing::wall), MedianOf(last, &Timing::wall), MedianOf(first, &Timing::processor),
        MedianOf(last, &Timing::processor), MemoryKilobytes("VmHWM:"));
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QLocale::setDefault(QLocale::c());
    const bool longOnly = argc > 1 && std::strcmp(argv[1], "--long") == 0;
    const bool shortOnly = argc > 1 && std::strcmp(argv[1], "--short") == 0;
    if (!longOnly)
        if (const int failed = CompareWithTheEngine()) return failed;
    if (!shortOnly) return LongRun();
    return 0;
}
