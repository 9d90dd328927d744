// Which kernel set and path a network takes: the widest set the processor runs
// for the row paths, the narrowest set that holds a one-block network (empty
// lanes cost time), and a level forced for tests used for everything; and the
// unit kinds the choice rests on.

#include "KernelDispatch.h"
#include "NetworkBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;

struct DispatchCase {
    int Inputs, Hidden, Outputs;
    std::string Level;   // the widest level allowed, or the forced one
    bool Forced;
    std::string ExpectedLevel;
    Route ExpectedRoute;
};

void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.Inputs << "-" << c.Hidden << "-" << c.Outputs << (c.Forced ? " forced " : " within ") << c.Level;
}

bool Runnable(const std::string& level)
{
    const std::vector<const KernelSet*> sets = RunnableKernelSets();
    return std::any_of(sets.begin(), sets.end(), [&](const KernelSet* set) { return set->Level == level; });
}

class Dispatch : public ::testing::TestWithParam<DispatchCase> {
protected:
    void TearDown() override { LimitKernelLevel(RunnableKernelSets().front()->Level); }
};

// One block holds 8 units a layer with AVX-512 (one vector) and AVX2 (two
// vectors), 2 with SSE2; beyond it a network goes by rows, or unit by unit
// when it has at most 24 weights.
TEST_P(Dispatch, ChoosesTheKernelsAndTheRoute)
{
    const DispatchCase& c = GetParam();
    if (!Runnable(c.Level)) GTEST_SKIP() << "this processor cannot run " << c.Level;
    ASSERT_TRUE(c.Forced ? ForceKernelLevel(c.Level) : LimitKernelLevel(c.Level));
    const std::vector<std::vector<double>> inputs(1, std::vector<double>(c.Inputs, 0.5));
    const std::vector<std::vector<double>> targets(1, std::vector<double>(c.Outputs, 1.0));
    const NetworkState state = MakeNetwork(c.Inputs, c.Hidden, c.Outputs, inputs, targets, "IntDev");

    const PathChoice path = ChoosePath(state);
    EXPECT_EQ(path.Kernels->Level, c.ExpectedLevel);
    EXPECT_EQ(path.Way, c.ExpectedRoute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    ::testing::Values(DispatchCase{2, 2, 1, "x86-64-v4", false, "x86-64", Route::OneBlock},
                      DispatchCase{8, 3, 8, "x86-64-v4", false, "x86-64-v3", Route::OneBlock},
                      DispatchCase{30, 10, 1, "x86-64-v4", false, "x86-64-v4", Route::Rows},
                      DispatchCase{2, 2, 1, "x86-64-v3", false, "x86-64", Route::OneBlock},
                      DispatchCase{8, 3, 8, "x86-64-v3", false, "x86-64-v3", Route::OneBlock},
                      DispatchCase{30, 10, 1, "x86-64-v3", false, "x86-64-v3", Route::Rows},
                      DispatchCase{2, 2, 1, "x86-64", false, "x86-64", Route::OneBlock},
                      DispatchCase{8, 3, 8, "x86-64", false, "x86-64", Route::Rows},
                      DispatchCase{3, 3, 3, "x86-64", false, "x86-64", Route::FewWeights},
                      DispatchCase{2, 2, 1, "x86-64-v4", true, "x86-64-v4", Route::OneBlock},
                      DispatchCase{8, 3, 8, "x86-64-v4", true, "x86-64-v4", Route::OneBlock},
                      DispatchCase{2, 2, 1, "x86-64-v3", true, "x86-64-v3", Route::OneBlock}),
    [](const auto& info) {
        const DispatchCase& c = info.param;
        std::string level = c.Level;
        std::replace(level.begin(), level.end(), '-', '_');
        return std::to_string(c.Inputs) + "_" + std::to_string(c.Hidden) + "_" + std::to_string(c.Outputs)
            + (c.Forced ? "_forced_" : "_within_") + level;
    });

// Forcing a level: refused, with nothing changed, unless the processor runs
// it. The processors below are stand-ins, so every refusal is seen on any
// machine; only the choice is made, no kernel of theirs runs.
const ProcessorLevels Baseline{false, false};
const ProcessorLevels WithAvx2{true, false};
const ProcessorLevels WithAvx512{true, true};

struct ForceCase {
    std::string Name;
    ProcessorLevels Processor;
    std::string Level;
    std::string Granted;   // empty when refused
};

void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.Name; }

class Forcing : public ::testing::TestWithParam<ForceCase> {};

TEST_P(Forcing, GrantsOnlyWhatTheProcessorRuns)
{
    const ForceCase& c = GetParam();
    const KernelSet* granted = KernelSetToForce(c.Level, c.Processor);
    if (c.Granted.empty()) {
        EXPECT_EQ(granted, nullptr) << "granted " << granted->Level;
    } else {
        ASSERT_NE(granted, nullptr);
        EXPECT_EQ(granted->Level, c.Granted);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Forcing,
                         ::testing::Values(ForceCase{"V4OnBaseline", Baseline, "x86-64-v4", ""},
                                           ForceCase{"V3OnBaseline", Baseline, "x86-64-v3", ""},
                                           ForceCase{"BaselineOnBaseline", Baseline, "x86-64", "x86-64"},
                                           ForceCase{"V4OnAvx2", WithAvx2, "x86-64-v4", ""},
                                           ForceCase{"V3OnAvx2", WithAvx2, "x86-64-v3", "x86-64-v3"},
                                           ForceCase{"BaselineOnAvx2", WithAvx2, "x86-64", "x86-64"},
                                           ForceCase{"V4OnAvx512", WithAvx512, "x86-64-v4", "x86-64-v4"},
                                           ForceCase{"V3OnAvx512", WithAvx512, "x86-64-v3", "x86-64-v3"},
                                           ForceCase{"UnknownLevel", WithAvx512, "x86-64-v5", ""},
                                           ForceCase{"LevelInOtherCase", WithAvx512, "X86-64-V3", ""},
                                           ForceCase{"InstructionSetName", WithAvx512, "avx2", ""},
                                           ForceCase{"Empty", WithAvx512, "", ""}),
                         [](const auto& info) { return info.param.Name; });

TEST(StartingKernels, AreTheNamedSetOnlyWhenTheProcessorRunsIt)
{
    EXPECT_EQ(StartingKernels(nullptr, Baseline).Level, "x86-64");
    EXPECT_EQ(StartingKernels(nullptr, WithAvx2).Level, "x86-64-v3");
    EXPECT_EQ(StartingKernels(nullptr, WithAvx512).Level, "x86-64-v4");
    // TOLVANE_KERNELS naming a level beyond the processor falls back to its widest.
    EXPECT_EQ(StartingKernels("x86-64-v4", WithAvx2).Level, "x86-64-v3");
    EXPECT_EQ(StartingKernels("x86-64-v3", Baseline).Level, "x86-64");
    EXPECT_EQ(StartingKernels("sse2", WithAvx512).Level, "x86-64-v4");
    EXPECT_EQ(StartingKernels("x86-64", WithAvx512).Level, "x86-64");
    EXPECT_EQ(StartingKernels("x86-64-v3", WithAvx512).Level, "x86-64-v3");
}

TEST(RunnableKernelSets, AreThoseOfTheProcessorWidestFirst)
{
    const auto levels = [](const ProcessorLevels& processor) {
        std::vector<std::string_view> names;
        for (const KernelSet* set : RunnableKernelSets(processor)) names.push_back(set->Level);
        return names;
    };
    EXPECT_EQ(levels(Baseline), (std::vector<std::string_view>{"x86-64"}));
    EXPECT_EQ(levels(WithAvx2), (std::vector<std::string_view>{"x86-64-v3", "x86-64"}));
    EXPECT_EQ(levels(WithAvx512), (std::vector<std::string_view>{"x86-64-v4", "x86-64-v3", "x86-64"}));
    EXPECT_EQ(RunnableKernelSets(), RunnableKernelSets(ThisProcessor()));
}

// On this processor: a refused level leaves the set in use as it was.
TEST(ForceKernelLevel, ARefusalChangesNothing)
{
    const KernelSet* before = &ActiveKernels();
    EXPECT_FALSE(ForceKernelLevel("x86-64-v5"));
    EXPECT_EQ(&ActiveKernels(), before);
    for (const char* level : {"x86-64-v4", "x86-64-v3"}) {
        if (Runnable(level)) continue;
        EXPECT_FALSE(ForceKernelLevel(level)) << level;
        EXPECT_FALSE(LimitKernelLevel(level)) << level;
        EXPECT_EQ(&ActiveKernels(), before) << level;
    }
}

// A layer counts as one kind only when every unit is of it: one unit of
// another kind, wherever it sits, sends the network unit by unit.
TEST(KindsOf, OneOddUnitAnywhereMakesTheLayerMixed)
{
    for (int hidden = 1; hidden <= 11; ++hidden) {
        const std::vector<std::vector<double>> inputs(1, std::vector<double>(2, 0.5));
        const std::vector<std::vector<double>> targets(1, std::vector<double>(3, 1.0));
        NetworkState state = MakeNetwork(2, hidden, 3, inputs, targets, "IntDev");
        EXPECT_EQ(KindsOf(state).Hidden, UnitKind::IntDev) << hidden << " hidden units";
        for (int odd = 1; odd <= hidden; ++odd) {
            state.HiddenUnits[odd].UnitType = UnitKind::Value;
            const LayerKinds kinds = KindsOf(state);
            EXPECT_EQ(kinds.Hidden, hidden == 1 ? UnitKind::Value : UnitKind::None)
                << "unit " << odd << " of " << hidden;
            EXPECT_EQ(kinds.Output, UnitKind::IntDev);
            state.HiddenUnits[odd].UnitType = UnitKind::IntDev;
        }
    }
}

}   // namespace
}   // namespace tolvane
