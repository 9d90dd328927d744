#pragma once
// The block of text the probe page adds for one presented pattern: its
// inputs, the network's output activities, the desired outputs and the errors,
// each value in the signed two-decimal form, TAB after every value, CR LF line
// ends, a rule of 15 hyphens under the inputs and 45 equals signs at the end.
// Standard library only.

#include <string>
#include <string_view>

namespace tolvane {

struct NetworkState;

// For the pattern last presented with PresentPattern(state, pattern).
// typedPattern: the pattern number as the user typed it.
std::string ProbeBlock(const NetworkState& state, int pattern, std::string_view typedPattern,
                       std::string_view decimalSeparator = ".");

// The title line of the printout, for the pattern file probed.
std::string ProbePrintTitle(std::string_view patternFileName);

}   // namespace tolvane
