#pragma once
// The settings check that runs before training starts or continues: it takes
// the setup page's inputs, refuses what cannot be trained with, and writes the
// settings into the state. The page reads the boxes (one reader of typed
// numbers, the page's) and hands in the numbers with the texts as typed; what
// comes back is an outcome code and the number a refused box is set back to.
// WorkflowText.h makes the messages. Nothing here knows about windows.

#include "NetworkState.h"

#include <optional>
#include <string>

namespace tolvane {

// A number box as the user left it: the number read from it (empty when it
// holds none) and its text as typed, which the messages quote.
struct BoxEntry {
    std::optional<double> Number;
    std::string Text;
    bool operator==(const BoxEntry&) const = default;
};

// The setup page's inputs.
struct SettingsInput {
    bool StopAtMaxEpochs = true;   // first stopping check box
    bool StopOnAllHits = true;     // second stopping check box
    BoxEntry Sweeps;               // maximum number of epochs (further epochs when continuing)
    BoxEntry PrintSweeps;          // epochs between printouts
    BoxEntry MinError;             // hit criterion; an empty text keeps the previous one
    BoxEntry LearningRate;
    BoxEntry HiddenUnits;
};

// The input an outcome is about.
enum class SettingsBox { None, Sweeps, PrintSweeps, MinError, LearningRate, HiddenUnits, StoppingRules };

enum class SettingsOutcome {
    Accepted,
    // Refusals: Box is set back to SetBack (the stopping rules: both checked again).
    NoEpochs,         // maximum epochs not above zero
    NoStoppingRule,   // neither stopping rule checked
    NegativeRate,     // the rate is set back to 0.1 in the state too
    NegativeHidden,   // hidden units below zero
    TooManyHidden,    // hidden units above 32,767
    PrintIntervalOutOfRange,
    EpochsRoundToNone,   // the last epoch rounds to no further epoch
    PastLastEpoch,       // the run would go past epoch 2,147,483,647
    // Run-time errors.
    NotANumber,    // Box holds no number
    OutOfMemory,   // the hidden layer could not be dimensioned
};

struct SettingsResult {
    SettingsOutcome Outcome = SettingsOutcome::Accepted;
    SettingsBox Box = SettingsBox::None;
    double SetBack = 0;
    bool operator==(const SettingsResult&) const = default;
};

bool IsRefusal(SettingsOutcome outcome);

// Checks the inputs in order, writing each accepted setting into the state as
// it goes (the learning rate even when a later check refuses). With FreshStart
// set the hidden layer is dimensioned afresh for the new count, once every
// check has passed.
SettingsResult ValidateSettings(NetworkState& state, const SettingsInput& input);

}   // namespace tolvane
