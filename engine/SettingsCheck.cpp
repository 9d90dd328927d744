/*
 * Turns the text of the settings boxes into numbers and, when they pass, into the network's
 * settings and arrays. ValidateSettings reads each box through BoxNumber and returns at the first
 * one that fails, with a verdict, a message and the boxes to show next. A number out of range is a
 * refusal, often with a corrected box, while text that is no number is reported as a run-time
 * error. The stopping flags and the learning rate reach the state during the checks; the other
 * settings wait until every box has passed.
 */
#include "SettingsCheck.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace tolvane {

namespace {

// Whole numbers are rounded to nearest with halves to even, the rounding of
// the desktop tools this page imitates (2.5 hidden units become 2).
double Rounded(double value) { return std::nearbyint(value); }

SettingsResult Refuse(std::string message, std::string title, SettingsBoxes boxes)
{
    return {SettingsVerdict::Refused, std::move(message), std::move(title), std::move(boxes)};
}

// The text may view a string inside the caller's boxes, so callers pass those boxes by copy;
// moving them could leave the view pointing at an emptied string.
SettingsResult NotANumber(std::string_view what, std::string_view text, std::string_view contact,
                          SettingsBoxes boxes)
{
    const std::string description =
        "The box for " + std::string(what) + " does not hold a number: \"" + std::string(text) + "\".";
    return {SettingsVerdict::RunTimeError, RunTimeErrorReport(description, contact), "", std::move(boxes)};
}

}   // namespace

// Gives no value for blank, malformed, overflowing or non-finite text. Only spaces and tabs around
// the number are dropped.
std::optional<double> BoxNumber(std::string_view text, std::string_view decimalSeparator)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::string plain;
    // Only the first separator becomes a point: with a comma, "2,5" reads as 2.5, while "1,2,3"
    // becomes "1.2,3" and is rejected below because parsing stops early.
    const auto at = decimalSeparator.empty() || decimalSeparator == "." ? std::string_view::npos
                                                                        : text.find(decimalSeparator);
    if (at == std::string_view::npos) {
        plain = text;
    } else {
        plain.append(text.substr(0, at));
        plain.push_back('.');
        plain.append(text.substr(at + decimalSeparator.size()));
    }
    std::string_view digits = plain;
    bool negative = false;
    // from_chars accepts no leading plus, so the sign is taken off here. A second sign, as in
    // "+-5", then fails the digit test.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan"; a box holds digits.
    if (digits.empty()
        || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character it cannot use, so "12abc" is caught only by
    // comparing the end.
    if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::string OutOfMemoryReport()
{
    return "Out of memory error: \rPlease try closing some applications and retrying.\r";
}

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

// Corrections are made in this function's own copy of the boxes, so the caller sees them only
// through the result.
SettingsResult ValidateSettings(NetworkState& state, SettingsBoxes boxes, std::string_view decimalSeparator,
                                std::string_view contact)
{
    // Stored before any check, since the tests below read the flags from the state; they stay
    // stored even if a later box is refused.
    state.StopAtMaxEpochs = boxes.StopAtMaxEpochs;
    state.StopOnAllHits = boxes.StopOnAllHits;

    const auto sweeps = BoxNumber(boxes.Sweeps, decimalSeparator);
    // The box must hold a number even when the epoch limit is off, though its value is then
    // unused.
    if (!sweeps) return NotANumber("the maximum number of training epochs", boxes.Sweeps, contact, boxes);
    if (!(*sweeps > 0) && state.StopAtMaxEpochs) {
        boxes.Sweeps = "1";
        return Refuse("Maximum number of training epochs must be greater than zero.", "Maximum Epochs",
                      boxes);
    }
    if (!state.StopAtMaxEpochs && !state.StopOnAllHits) {
        boxes.StopAtMaxEpochs = boxes.StopOnAllHits = true;
        return Refuse("At least one box for method of ending training must be checked.",
                      "No stopping method set", boxes);
    }

    const auto rate = BoxNumber(boxes.LearningRate, decimalSeparator);
    if (!rate) return NotANumber("the learning rate", boxes.LearningRate, contact, boxes);
    if (*rate < 0) {
        state.LearningRate = 0.1;
        boxes.LearningRate = "0.10";
        if (decimalSeparator != ".") boxes.LearningRate = "0" + std::string(decimalSeparator) + "10";
        return Refuse("Learning rate cannot be negative", "Learning Rate", boxes);
    }
    state.LearningRate = *rate;

    int hidden = state.NumHidden;
    // Only a fresh start reads this box; a continued run keeps its layer size.
    if (state.FreshStart) {
        const auto count = BoxNumber(boxes.HiddenUnits, decimalSeparator);
        if (!count) return NotANumber("the number of hidden units", boxes.HiddenUnits, contact, boxes);
        // The sign is tested before rounding, so -0.3 is refused although it would round to zero.
        // Testing the upper limit first also keeps the cast to int within range.
        if (*count < 0 || Rounded(*count) > MaxSize) {
            boxes.HiddenUnits = std::to_string(state.NumHidden);
            return Refuse(*count < 0 ? "Number of hidden units cannot be negative."
                                     : "Number of hidden units cannot be more than 32,767.",
                          "Hidden Units", boxes);
        }
        hidden = static_cast<int>(Rounded(*count));
    }

    const auto interval = BoxNumber(boxes.PrintSweeps, decimalSeparator);
    if (!interval)
        return NotANumber("the number of epochs between printouts", boxes.PrintSweeps, contact, boxes);
    // The epochs since the last printout are counted in 16 bits, and an
    // interval below 1 would never print.
    if (Rounded(*interval) < 1 || Rounded(*interval) > MaxSize) {
        boxes.PrintSweeps = Rounded(*interval) < 1 ? "1" : std::to_string(MaxSize);
        return Refuse("The number of epochs between printouts must be from 1 to 32,767.", "Printout Interval",
                      boxes);
    }

    double criterion = state.HitCriterion;
    // An empty box keeps the current criterion, but one holding only spaces is reported as not a
    // number.
    if (!boxes.MinError.empty()) {
        const auto minError = BoxNumber(boxes.MinError, decimalSeparator);
        if (!minError)
            return NotANumber("the minimum squared error of a hit", boxes.MinError, contact, boxes);
        criterion = *minError;
    }

    std::int32_t maxEpochs = state.MaxEpochs;
    if (state.StopAtMaxEpochs) {
        // A fresh run counts from epoch 0, a continued one from where it stands.
        const double start = state.FreshStart ? 0 : state.EpochCount;
        // The sum is rounded, not the count: half an epoch more from epoch 3 gives 3.5 and ends at
        // 4, but from epoch 2 gives 2.5, rounds back to 2 and is refused.
        const double last = Rounded(start + *sweeps);
        if (last <= start) {
            boxes.Sweeps = "1";
            return Refuse("Maximum number of training epochs must be at least 1.", "Maximum Epochs", boxes);
        }
        if (last > std::numeric_limits<std::int32_t>::max()) {
            // Offers the epochs still left: from epoch 2,147,483,000 that is 647.
            boxes.Sweeps =
                std::to_string(std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(start));
            return Refuse("A run cannot go past epoch 2,147,483,647.", "Maximum Epochs", boxes);
        }
        maxEpochs = static_cast<std::int32_t>(last);
    }

    // These three stay changed even if the allocation below fails.
    state.PrintInterval = static_cast<std::int32_t>(Rounded(*interval));
    state.HitCriterion = criterion;
    state.MaxEpochs = maxEpochs;
    if (state.FreshStart) {
        // Built aside first, so a failed allocation leaves the network whole.
        try {
            Layer units;
            DimensionLayer(units, hidden);
            Array2D<double> inputHidden, hiddenOutput, responses;
            inputHidden.Dimension(state.NumInputs, hidden);
            hiddenOutput.Dimension(hidden, state.NumOutputs);
            responses.Dimension(state.NumPatterns, hidden);
            // The size changes only after every allocation has succeeded, so it keeps matching the
            // arrays.
            state.NumHidden = hidden;
            state.HiddenUnits = std::move(units);
            state.InputHiddenWeights = std::move(inputHidden);
            state.HiddenOutputWeights = std::move(hiddenOutput);
            state.HiddenResponses = std::move(responses);
        } catch (const std::bad_alloc&) {
            return {SettingsVerdict::RunTimeError, OutOfMemoryReport(), "", boxes};
        }
    }
    return {SettingsVerdict::Accepted, "", "", boxes};
}

}   // namespace tolvane
