// Fuzz target of the pattern-file reader. The first byte of an input chooses
// how the state is set up before the read (a kept hidden count or not); the
// rest is the file. Checks what must hold for every file:
// - a refused file leaves the problem and the network exactly as they were,
//   and its message says something;
// - an accepted file gives sizes and arrays that agree with each other;
// - the visible form of any text has nothing left to make visible.

#include "PatternFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tolvane {
namespace {

// Small enough that a header asking for much is refused as too large, as it
// would be on a machine with little memory.
constexpr std::uint64_t FuzzMemory = 64u << 20;

void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "pattern-file fuzz: %s\n", what);
    std::abort();
}

NetworkState StartingState(bool keepHidden)
{
    NetworkState state;
    state.NumOutputs = 2;
    state.NumHidden = 3;
    state.NumInputs = 2;
    state.NumPatterns = 1;
    state.NumTargets = 2;
    state.InputPatterns.Dimension(1, 2);
    state.InputPatterns(1, 2) = 0.5;
    state.DesiredOutputs.Dimension(1, 2);
    state.DesiredOutputs(1, 1) = 1;
    state.OutputResponses.Dimension(1, 2);
    state.HiddenResponses.Dimension(1, 3);
    state.HiddenResponses(1, 3) = 0.25;
    state.PatternOrder = {0, 1};
    state.HiddenUnits = Layer(4);
    state.HiddenUnits[2].Threshold = -1;
    state.InputHiddenWeights.Dimension(2, 3);
    state.InputHiddenWeights(1, 1) = 0.125;
    state.KeepHiddenCount = keepHidden;
    state.PatternFileName = "before.net";
    return state;
}

bool SameProblemAndNetwork(const NetworkState& a, const NetworkState& b)
{
    return a.NumOutputs == b.NumOutputs && a.NumHidden == b.NumHidden && a.NumInputs == b.NumInputs
        && a.NumPatterns == b.NumPatterns && a.NumTargets == b.NumTargets
        && a.InputPatterns == b.InputPatterns && a.DesiredOutputs == b.DesiredOutputs
        && a.OutputResponses == b.OutputResponses && a.HiddenResponses == b.HiddenResponses
        && a.PatternOrder == b.PatternOrder && a.HiddenUnits == b.HiddenUnits
        && a.InputHiddenWeights == b.InputHiddenWeights && a.KeepHiddenCount == b.KeepHiddenCount
        && a.PatternFileName == b.PatternFileName;
}

void CheckAccepted(const NetworkState& state, const NetworkState& before)
{
    const int patterns = state.NumPatterns;
    Require(state.NumTargets == state.NumOutputs * patterns, "NumTargets is not outputs x patterns");
    Require(state.NumTargets <= MaxSize, "more desired outputs than hits can count");
    Require(state.InputPatterns.LastRow() == patterns && state.InputPatterns.LastColumn() == state.NumInputs,
            "InputPatterns has the wrong shape");
    Require(state.DesiredOutputs.LastRow() == patterns
                && state.DesiredOutputs.LastColumn() == state.NumOutputs,
            "DesiredOutputs has the wrong shape");
    Require(state.OutputResponses.LastRow() == patterns
                && state.OutputResponses.LastColumn() == state.NumOutputs,
            "OutputResponses has the wrong shape");
    const int responseHidden = before.KeepHiddenCount ? before.NumHidden : 0;
    Require(state.HiddenResponses.LastRow() == patterns
                && state.HiddenResponses.LastColumn() == responseHidden,
            "HiddenResponses is sized from the wrong hidden count");
    Require(!before.KeepHiddenCount || state.NumHidden == before.NumHidden, "a kept hidden count changed");
    Require(state.PatternOrder.size() == static_cast<std::size_t>(patterns) + 1,
            "PatternOrder has the wrong size");
    Require(state.HiddenUnits == before.HiddenUnits && state.InputHiddenWeights == before.InputHiddenWeights
                && state.PatternFileName == before.PatternFileName,
            "the read touched the network or the file name");
}

}   // namespace
}   // namespace tolvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolvane;
    if (size == 0) return 0;
    const bool keepHidden = (data[0] & 1) != 0;
    const std::string_view contents(reinterpret_cast<const char*>(data) + 1, size - 1);

    NetworkState state = StartingState(keepHidden);
    const NetworkState before = StartingState(keepHidden);
    const auto error = ReadPatternText(state, contents, "fuzz.net", FuzzMemory);
    if (error) {
        Require(!error->Message.empty(), "a refusal without a message");
        Require(SameProblemAndNetwork(state, before), "a refused file changed the state");
    } else {
        CheckAccepted(state, before);
    }

    const std::string visible = VisibleText(contents);
    Require(VisibleText(visible) == visible, "the visible form still holds something invisible");
    return 0;
}
