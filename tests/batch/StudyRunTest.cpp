// A run of a study is the run the desktop program makes for the same pattern
// file, settings and seed: the same steps through the pattern reader and the
// workflow library (load, the setup page's defaults and choices, "Start
// Training"'s check, the starting draw, the training run), taken here one by
// one, give the same epochs, total SSE to the bit, hits and misses.

#include "ConditionRun.h"
#include "MemoryBudget.h"
#include "PatternFile.h"
#include "PublicStuff.h"
#include "ResultsTable.h"
#include "RunPool.h"
#include "SettingsCheck.h"
#include "Study.h"
#include "TrainingRun.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <string>

namespace tolvane::batch {
namespace {

// Makes the same training runs in two ways and compares them bit for bit. ByHand drives the engine
// step by step from a DesktopSetup, while StudyOf writes that setup as study text, which is read,
// run by the pool and returned as records. A setting therefore has to reach both functions, or
// unlike runs are compared. Two further tests call MakeRun directly, for a run told to stop and
// for one that meets an arithmetic fault.
struct DesktopSetup {
    std::string File;
    std::string Type;
    int Hidden;
    double Rate;
    bool Direct;
    bool AllHitsStop;
    int MaxEpochs;
    // Random and Freeze stand last with the setup page's defaults, so rows of the table can leave
    // them out.
    bool Random = true;
    bool Freeze = false;
};

struct DesktopRun {
    std::int32_t Epochs = 0;
    double TotalSSE = 0;
    int Hits = 0;
    int Misses = 0;
};

BoxEntry Typed(double value, const std::string& text) { return {value, text}; }

// What a user does on the pages: open the file on the load page, go on to the
// setup page, choose, and press "Start Training" with the seed typed in
// "Repeat A Run".
DesktopRun ByHand(const DesktopSetup& setup, Seed seed)
{
    NetworkState state;
    const std::string path = std::string(TOLVANE_EXAMPLES) + "/" + setup.File;
    // EXPECT is used throughout because GoogleTest's ASSERT macros return without a value and do
    // not compile in a function that returns one.
    EXPECT_FALSE(ReadPatternFile(state, path));
    state.PatternFileName = setup.File;
    state.FreshStart = true;
    EXPECT_EQ(TryDimensionLayers(state).Status, DimensionStatus::Done);
    state.NetworkType = setup.Type;
    state.RandomizeOrder = setup.Random;
    state.FreezeThresholds = setup.Freeze;
    // The draws below are passed no range or sign, so these must be in the state first. They
    // repeat the defaults that StudyOf leaves to the reader: weights from 0 to 0.1, thresholds 0,
    // both signs.
    state.MinStartWeight = 0;
    state.MaxStartWeight = 0.1;
    state.WeightSign = "Both";
    state.MinStartBias = 0;
    state.MaxStartBias = 0;
    state.BiasSign = "Both";
    // 100 epochs between printouts and a hit criterion of 0.01 are also reader defaults that
    // StudyOf does not write. If a default changes, it has to change here too.
    const SettingsInput input{true,
                              setup.AllHitsStop,
                              Typed(setup.MaxEpochs, std::to_string(setup.MaxEpochs)),
                              Typed(100, "100"),
                              Typed(0.01, "0.01"),
                              Typed(setup.Rate, "rate"),
                              Typed(setup.Hidden, std::to_string(setup.Hidden))};
    EXPECT_EQ(CheckStart(state, input, setup.Direct).Outcome, SettingsOutcome::Accepted);
    // Only the weight draw takes the seed, so it must come before the thresholds.
    RandomizeWeights(state, seed);
    RandomizeThresholds(state);
    TrainingRun run(state);
    EXPECT_FALSE(run.Begin());
    while (!run.Stopped()) EXPECT_FALSE(run.RunEpoch());
    run.Finish();
    return {state.EpochCount, state.TotalSSE, state.HitCount, state.NumTargets - state.HitCount};
}

// The rate goes through ExactText because a rounded one would train a slightly different network
// and break the comparison of bits. The [replications] table comes last so that no setting falls
// into it.
std::string StudyOf(const DesktopSetup& s, const std::string& seeds)
{
    return "patterns = \"" + s.File + "\"\nnetwork_type = \"" + s.Type
        + "\"\nhidden_units = " + std::to_string(s.Hidden) + "\nlearning_rate = " + ExactText(s.Rate)
        + "\ndirect_connections = " + (s.Direct ? "true" : "false") + "\nstop_on_all_hits = "
        + (s.AllHitsStop ? "true" : "false") + "\nrandomize_order = " + (s.Random ? "true" : "false")
        + "\nfreeze_thresholds = " + (s.Freeze ? "true" : "false")
        + "\nmax_epochs = " + std::to_string(s.MaxEpochs) + "\n[replications]\nseeds = " + seeds + "\n";
}

class SameAsTheDesktop : public testing::TestWithParam<DesktopSetup> {};

TEST_P(SameAsTheDesktop, RunForRun)
{
    const DesktopSetup& setup = GetParam();
    // The same seeds, in the same order, as the list in the study text below: the loop pairs
    // seeds[i] with the record of run i + 1.
    const std::vector<Seed> seeds{1, 2, 3, 77, 4000000000u};
    const StudyResult read =
        ReadStudyText(StudyOf(setup, "[1, 2, 3, 77, 4000000000]"), "s.toml", TOLVANE_EXAMPLES);
    ASSERT_TRUE(read.Read) << read.Problem->Message;
    const Study& study = *read.Read;
    ASSERT_EQ(study.RunCount(), 5);

    // Through the pool of two threads, as the program makes them.
    std::vector<RunRecord> records(5);
    PoolControl control;
    control.Threads = 2;
    // With two threads the runs may finish in any order, so each record is stored by its run
    // number, run 1 in slot 0. The vector has its full size beforehand.
    RunPool(study, {1, 2, 3, 4, 5}, control,
            [&](const RunRecord& record) { records[std::size_t(record.Id - 1)] = record; });

    bool someReachedAllHits = false;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(seeds[i]));
        const DesktopRun expected = ByHand(setup, seeds[i]);
        const RunRecord& got = records[i];
        EXPECT_EQ(got.RunSeed, seeds[i]);
        EXPECT_EQ(got.Epochs, expected.Epochs);
        ASSERT_TRUE(got.FinalSSE);
        // Comparing the bit patterns allows no rounding difference at all, not even in the last
        // digit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*got.FinalSSE),
                  std::bit_cast<std::uint64_t>(expected.TotalSSE));
        EXPECT_EQ(got.Hits, expected.Hits);
        EXPECT_EQ(got.Misses, expected.Misses);
        // All hits takes precedence: a run that gets its last hit in the final permitted epoch is
        // still expected to report AllHits.
        const bool allHits = setup.AllHitsStop && expected.Misses == 0;
        EXPECT_EQ(got.Stopped, allHits ? StopReason::AllHits : StopReason::MaxEpochs);
        someReachedAllHits = someReachedAllHits || allHits;

        // The row's text of the total SSE reads back as the same double.
        const auto fields = SplitCsvLine(ResultLine(study, got).substr(0, ResultLine(study, got).size() - 1));
        ASSERT_TRUE(fields);
        // Columns are looked up by name, so the test does not depend on their order in the row.
        const std::string& sse = (*fields)[ColumnIndex("final_sse")];
        double back = 0;
        std::from_chars(sse.data(), sse.data() + sse.size(), back);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(expected.TotalSSE));
        EXPECT_EQ((*fields)[ColumnIndex("epochs")], std::to_string(expected.Epochs));
        EXPECT_EQ((*fields)[ColumnIndex("seed")], std::to_string(seeds[i]));
    }
    // Without this check a row whose seeds all ran to the epoch limit would pass without ever
    // trying the early stop.
    if (setup.AllHitsStop) { EXPECT_TRUE(someReachedAllHits) << "no run tested the all-hits stop"; }
}

// Rows with the all-hits stop need enough epochs for at least one of the five seeds to succeed, or
// the last check of the test fails.
INSTANTIATE_TEST_SUITE_P(
    XorAndEncoder, SameAsTheDesktop,
    testing::Values(DesktopSetup{"xor.net", "IntDev", 2, 0.5, false, true, 3000},
                    DesktopSetup{"xor.net", "Hybrid2", 3, 0.5, true, true, 800},
                    DesktopSetup{"xor.net", "Value", 2, 0.01, false, false, 300, false, true},
                    DesktopSetup{"encoder838.net", "IntDev", 3, 0.5, false, true, 3000},
                    DesktopSetup{"encoder838.net", "Hybrid1", 3, 0.01, true, false, 200}),
    [](const testing::TestParamInfo<DesktopSetup>& info) {
        // Gives names such as xorIntDevAllHits. Random and Freeze are not part of them, so two
        // rows that differ only there would clash.
        return info.param.File.substr(0, 3) + info.param.Type + (info.param.Direct ? "Direct" : "")
            + (info.param.AllHitsStop ? "AllHits" : "MaxEpochs");
    });

TEST(StudyRun, AnAbandonedRunEndsAtOnceAndIsMarkedSo)
{
    const StudyResult read = ReadStudyText("patterns = \"xor.net\"\nstop_on_all_hits = false\nmax_epochs = "
                                           "100000\n[replications]\nseeds = [1]\n",
                                           "s.toml", TOLVANE_EXAMPLES);
    ASSERT_TRUE(read.Read);
    // Already set before the run starts, so the outcome does not depend on timing. With the
    // all-hits stop off, only this flag can end the run short of 100000 epochs.
    const std::atomic<bool> abandon{true};
    const TrainedRun run = MakeRun(*read.Read, RunOfStudy(*read.Read, 1), &abandon);
    EXPECT_EQ(run.Record.Stopped, StopReason::Abandoned);
    EXPECT_LT(run.Record.Epochs, 100000);
}

TEST(StudyRun, AFaultIsARowWithItsText)
{
    // Inputs this large overflow the logistic of the hidden units at once.
    const std::string folder = testing::TempDir();
    const std::string path = folder + "/huge.net";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("1 1 1 2\n1e300 -1e300\n0 1\n", file);
    std::fclose(file);
    // Weights of at least 1 in size keep each product with an input at 1e300 or more, while the
    // logistic already overflows for arguments below about -709.
    const StudyResult read = ReadStudyText("patterns = \"huge.net\"\nweight_min = 1\nweight_max = 2\n"
                                           "[replications]\nseeds = [1]\n",
                                           "s.toml", folder);
    // The text and the pattern file are valid in themselves; the fault arises only in training, so
    // reading must succeed.
    ASSERT_TRUE(read.Read) << read.Problem->Message;
    const TrainedRun run = MakeRun(*read.Read, RunOfStudy(*read.Read, 1));
    EXPECT_EQ(run.Record.Stopped, StopReason::Fault);
    EXPECT_NE(run.Record.Fault.find("Overflow"), std::string::npos) << run.Record.Fault;
    // The fault text goes into a row of the results table, so it must not carry a carriage return.
    EXPECT_EQ(run.Record.Fault.find('\r'), std::string::npos);
    EXPECT_FALSE(run.Record.FinalSSE);
    const std::string line = ResultLine(*read.Read, run.Record);
    // The commas on both sides make the match a whole field, not the word somewhere inside the
    // fault's text.
    EXPECT_NE(line.find(",fault,"), std::string::npos) << line;
}

}   // namespace
}   // namespace tolvane::batch
