/*
 * Turns the outcome codes and numbers of the settings check and the training run into the texts
 * the user sees, without changing either. A settings result is sorted by outcome: plain refusals
 * take a fixed text and title from a table, memory problems go through MemoryProblemMessage, and
 * run-time errors become a report with an empty title. Lines within a message are separated by a
 * carriage return alone.
 */
#include "WorkflowText.h"

#include <cmath>
#include <cstdint>
#include <utility>

#ifndef TOLVANE_CONTACT
#error "The build names the maintainers' contact address (TOLVANE_CONTACT)."
#endif

namespace tolvane {

namespace {

struct Refusal {
    const char* Text;
    const char* Title;
};

// Holds only the refusals whose wording is fixed. SettingsMessageOf deals with Accepted,
// NotANumber, OutOfMemory and TooLarge before it comes here.
Refusal RefusalOf(SettingsOutcome outcome)
{
    switch (outcome) {
    case SettingsOutcome::NoEpochs:
        return {"Maximum number of training epochs must be greater than zero.", "Maximum Epochs"};
    case SettingsOutcome::NoStoppingRule:
        return {"At least one box for method of ending training must be checked.", "No stopping method set"};
    case SettingsOutcome::NegativeRate:
        return {"Learning rate cannot be negative", "Learning Rate"};
    case SettingsOutcome::NegativeHidden:
        return {"Number of hidden units cannot be negative.", "Hidden Units"};
    case SettingsOutcome::TooManyHidden:
        return {"Number of hidden units cannot be more than 32,767.", "Hidden Units"};
    case SettingsOutcome::PrintIntervalOutOfRange:
        return {"The number of epochs between printouts must be from 1 to 32,767.", "Printout Interval"};
    case SettingsOutcome::EpochsRoundToNone:
        return {"Maximum number of training epochs must be at least 1.", "Maximum Epochs"};
    case SettingsOutcome::PastLastEpoch:
        return {"A run cannot go past epoch 2,147,483,647.", "Maximum Epochs"};
    // A new refusal needs its own case above; otherwise its text comes out empty, which callers
    // take to mean accepted.
    default:
        return {"", ""};
    }
}

// What the error report calls a box, and the text it held.
std::pair<const char*, const BoxEntry*> BoxOf(SettingsBox box, const SettingsInput& input)
{
    // The returned pointer refers into input, so it is valid only as long as input is.
    switch (box) {
    case SettingsBox::Sweeps:
        return {"the maximum number of training epochs", &input.Sweeps};
    case SettingsBox::PrintSweeps:
        return {"the number of epochs between printouts", &input.PrintSweeps};
    case SettingsBox::MinError:
        return {"the minimum squared error of a hit", &input.MinError};
    case SettingsBox::LearningRate:
        return {"the learning rate", &input.LearningRate};
    case SettingsBox::HiddenUnits:
        return {"the number of hidden units", &input.HiddenUnits};
    // None and StoppingRules have no number box, hence no entry to quote.
    default:
        return {"", nullptr};
    }
}

std::string NotANumberReport(SettingsBox box, const SettingsInput& input, std::string_view contact)
{
    const auto [what, entry] = BoxOf(box, input);
    // Quotes the text as typed: "abc" in the epochs box gives: The box for the maximum number of
    // training epochs does not hold a number: "abc".
    const std::string text = entry ? entry->Text : std::string();
    return RunTimeErrorReport(
        "The box for " + std::string(what) + " does not hold a number: \"" + text + "\".", contact);
}

}   // namespace

StatusLines StatusText(const RunStatus& status, const NumberSeparators& separators)
{
    const auto standard = [&separators](double value) {
        return FormatStandard(value, separators.Decimal, separators.Group);
    };
    // Lines start out empty, so index 0 and an absent change need no handling.
    StatusLines lines;
    lines[1] = "Epochs: " + std::to_string(status.Epochs);
    // NaN is the mark TrainingRun leaves after a fault, so it is tested before any formatting.
    lines[2] = "Total SSE: "
        + (std::isnan(status.TotalSSE) ? std::string("not measured") : standard(status.TotalSSE));
    if (status.Change) lines[3] = "Change in SSE: " + FormatScientific(*status.Change, separators.Decimal);
    // The two leading spaces make this label as wide as "Misses: " below.
    lines[4] = "  Hits: " + standard(status.Hits);
    lines[5] = "Misses: " + standard(status.Misses);
    return lines;
}

std::string RunFaultMessage(const RunFault& fault)
{
    // The epoch can be 0, when a fresh network already fails its first measurement in
    // TrainingRun::Begin.
    const std::string stopped =
        "Training stopped at epoch " + std::to_string(fault.Epoch) + ": " + fault.Fault.Describe();
    // Arrays that do not fit the network are no matter of the values in them.
    if (!fault.Fault.Arithmetic()) return stopped;
    // TrainingRun sets SmallerRateMayHelp only for a fault met while learning with a rate above 0;
    // otherwise the advice points to the values themselves.
    return stopped + "\r"
        + (fault.SmallerRateMayHelp
               ? "A smaller learning rate may help."
               : "The values of the patterns or the weights may be too large to compute with.");
}

std::string_view MaintainersContact() { return TOLVANE_CONTACT; }

// Needs the same input the check was given: the result names only the box, and the typed text is
// looked up here.
SettingsMessage SettingsMessageOf(const SettingsResult& result, const SettingsInput& input,
                                  std::string_view contact)
{
    switch (result.Outcome) {
    case SettingsOutcome::Accepted:
        return {};
    case SettingsOutcome::NotANumber:
        return {true, NotANumberReport(result.Box, input, contact), ""};
    case SettingsOutcome::OutOfMemory:
        return {true, OutOfMemoryReport(), ""};
    case SettingsOutcome::TooLarge:
        // The whole DimensionOutcome is passed on, since this message depends on its figures and
        // not on the code alone.
        return MemoryProblemMessage(result.Memory, "this network");
    default: {
        const Refusal refusal = RefusalOf(result.Outcome);
        return {false, refusal.Text, refusal.Title};
    }
    }
}

// Whole numbers pass through a 64-bit integer because std::to_string on a double would add six
// decimals: 32767 would read "32767.000000". Only the learning rate uses the separators.
std::string SetBackText(const SettingsResult& result, const NumberSeparators& separators)
{
    if (result.Box == SettingsBox::LearningRate)
        return FormatStandard(result.SetBack, separators.Decimal, separators.Group);
    return std::to_string(static_cast<std::int64_t>(result.SetBack));
}

// Meant for failed outcomes only: any status but OutOfMemory is worded as a shortage of memory.
SettingsMessage MemoryProblemMessage(const DimensionOutcome& outcome, const std::string& what)
{
    if (outcome.Status == DimensionStatus::OutOfMemory) return {true, OutOfMemoryReport(), ""};
    return {false, MemoryMessage(outcome, what), "Not Enough Memory"};
}

std::string OutOfMemoryReport()
{
    return "Out of memory error: \rPlease try closing some applications and retrying.\r";
}

// Both views are copied into std::string before joining, so the result does not depend on the
// caller's buffers.
std::string RunTimeErrorReport(std::string_view description, std::string_view contact)
{
    return "This version of the code has encountered an error.\r"
           "It would be helpful if you could report this error to "
        + std::string(contact)
        + "\r"
          "Please include the following error message as well as\r"
          "where the error occured and what version of windows you are using:\r"
        + std::string(description) + " \r";
}

}   // namespace tolvane
