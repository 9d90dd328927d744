#pragma once
// The settings check that runs before training starts or continues: it takes
// the setup page's inputs, refuses what cannot be trained with, and writes the
// settings into the state. The page reads the boxes (one reader of typed
// numbers, the page's) and hands in the numbers with the texts as typed; what
// comes back is an outcome code and the number a refused box is set back to.
// WorkflowText.h makes the messages. Nothing here knows about windows.

#include "MemoryBudget.h"
#include "NetworkState.h"

#include <cstdint>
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
    TooLarge,            // the new network would need more memory than is available (see Memory)
    // Run-time errors.
    NotANumber,    // Box holds no number
    OutOfMemory,   // the new network could not be dimensioned
};

struct SettingsResult {
    SettingsOutcome Outcome = SettingsOutcome::Accepted;
    SettingsBox Box = SettingsBox::None;
    double SetBack = 0;
    DimensionOutcome Memory;   // TooLarge and OutOfMemory: what the network needs and what there is
    bool operator==(const SettingsResult&) const = default;
};

bool IsRefusal(SettingsOutcome outcome);

// Checks the inputs in order and writes the settings into the state only once
// every check has passed; a refusal leaves the state as it was, but for a
// negative learning rate, which is set back to 0.1 in the state as in its box.
// With FreshStart set the hidden layer is dimensioned afresh for the new count
// (TryDimensionHiddenLayer), after every other check has passed.
// bytesAvailable is measured when not given; tests give it.
SettingsResult ValidateSettings(NetworkState& state, const SettingsInput& input,
                                std::optional<std::uint64_t> bytesAvailable = std::nullopt);

// "Start Training": the check of a fresh network with direct connections as
// chosen. Only when it is accepted do FreshStart become set, DirectConnections
// follow the choice and, when chosen, InputOutputWeights get dimensioned
// afresh; a refused start leaves the network, its connections, FreshStart and
// the history untouched.
SettingsResult CheckStart(NetworkState& state, const SettingsInput& input, bool directConnections,
                          std::optional<std::uint64_t> bytesAvailable = std::nullopt);

// "Continue Training": the check for the network in place; FreshStart is
// cleared only when it is accepted.
SettingsResult CheckContinue(NetworkState& state, const SettingsInput& input);

}   // namespace tolvane
