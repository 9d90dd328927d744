#pragma once
// The text report of the network in memory: the settings of the run, the
// responses and errors for every pattern, the weights and thresholds, the
// patterns and the SSE history, in sections the user chooses.
//
// The layout is fixed to the byte so that other programs can read it: lines
// end in CR LF, nearly every line carries a CR of its own just before that,
// columns are separated by TAB and every matrix entry is followed by one.
// Standard library only: the page writes the bytes, the tests compare them.

#include "NetworkState.h"
#include "NumberText.h"

#include <string>

namespace tolvane {

// Which sections the report holds; every one is written in this order.
struct ReportSections {
    bool General = true;           // settings of the run
    bool Responses = true;         // output and hidden responses
    bool Errors = true;            // total SSE and t - a for every pattern
    bool Weights = true;           // thresholds and connection weights
    bool InputPatterns = false;    // the training inputs
    bool OutputPatterns = false;   // the desired outputs
    bool SSEHistory = false;       // total SSE by sweeps
};

// What the header says about when and how the report was made: the date and
// time as the system writes them, and its number separators.
struct ReportStamp {
    std::string Date;
    std::string Time;
    NumberSeparators Separators;
};

// The whole report, ready to be written as it is.
std::string WriteReport(const NetworkState& state, const ReportSections& sections, const ReportStamp& stamp);

}   // namespace tolvane
