/*
 * Formats one presented pattern as tab-separated lines. ProbeBlock gives ValueLine a small
 * function for each row: two read the pattern's stored inputs and desired outputs, two read what
 * the last presentation left in the output units. If another pattern was presented since, the rows
 * would not belong together.
 */
#include "ProbeText.h"

#include "NetworkState.h"
#include "NumberText.h"

namespace tolvane {

namespace {

constexpr std::string_view NL = "\r\n";
constexpr char TAB = '\t';

// The label, then each value and a TAB, then the line end.
template <typename ValueAt>
std::string ValueLine(std::string_view label, int count, ValueAt valueAt, std::string_view decimal)
{
    std::string line(label);
    line += TAB;
    // Inputs and units count from 1, so element 0 is not read.
    for (int i = 1; i <= count; ++i) {
        line += FormatSigned2(valueAt(i), decimal);
        line += TAB;
    }
    line += NL;
    return line;
}

}   // namespace

std::string ProbeBlock(const NetworkState& state, int pattern, std::string_view typedPattern,
                       std::string_view decimalSeparator)
{
    const auto input = [&](int i) { return state.InputPatterns(pattern, i); };
    const auto activity = [&](int o) { return state.OutputUnits[static_cast<std::size_t>(o)].Activity; };
    const auto desired = [&](int o) { return state.DesiredOutputs(pattern, o); };
    const auto error = [&](int o) { return state.OutputUnits[static_cast<std::size_t>(o)].ErrorTerm; };

    std::string block =
        ValueLine(std::string("Pattern: ").append(typedPattern), state.NumInputs, input, decimalSeparator);
    block.append(15, '-').append(NL);
    // The three labels are 13 characters long, so with tab stops every 8 characters their values
    // start at column 16, as do the inputs after "Pattern: 12".
    block += ValueLine("Response (A):", state.NumOutputs, activity, decimalSeparator);
    block += ValueLine("Desired  (D):", state.NumOutputs, desired, decimalSeparator);
    block += ValueLine("Error  (D-A):", state.NumOutputs, error, decimalSeparator);
    block.append(45, '=').append(NL);
    return block;
}

std::string ProbePrintTitle(std::string_view patternFileName)
{
    return std::string("Results Of Testing Distributed Memory On ").append(patternFileName);
}

}   // namespace tolvane
