#pragma once
// The settings check that runs before training starts or continues: it reads
// the setup page's boxes, refuses what cannot be trained with, and writes the
// settings into the state. The page hands in the boxes' texts and shows what
// comes back; nothing here knows about windows.

#include "NetworkState.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The setup page's inputs as the user left them.
struct SettingsBoxes {
    bool StopAtMaxEpochs = true;   // first stopping check box
    bool StopOnAllHits = true;     // second stopping check box
    std::string Sweeps;            // maximum number of epochs (further epochs when continuing)
    std::string PrintSweeps;       // epochs between printouts
    std::string MinError;          // hit criterion; empty keeps the previous one
    std::string LearningRate;
    std::string HiddenUnits;
    bool operator==(const SettingsBoxes&) const = default;
};

enum class SettingsVerdict {
    Accepted,
    Refused,        // Message and Title say why (shown with an exclamation icon)
    RunTimeError,   // Message is the error report (shown with OK and the program's title)
};

struct SettingsResult {
    SettingsVerdict Verdict = SettingsVerdict::Accepted;
    std::string Message;   // lines separated by a carriage return
    std::string Title;
    SettingsBoxes Boxes;   // what the boxes show afterwards
};

// A box's text as a number: blanks around it are ignored, the decimal separator
// may be the system's or a point, a sign and an exponent are allowed. Nothing
// when the text is not a number.
std::optional<double> BoxNumber(std::string_view text, std::string_view decimalSeparator);

// Checks the boxes in order, writing each accepted setting into the state as it
// goes (the learning rate even when a later check refuses). With FreshStart set
// the hidden layer is dimensioned afresh for the new count, once every check
// has passed. contact is the maintainers' address named by the error report.
SettingsResult ValidateSettings(NetworkState& state, SettingsBoxes boxes, std::string_view decimalSeparator,
                                std::string_view contact);

// The run-time error report in its two fixed forms.
std::string OutOfMemoryReport();
std::string RunTimeErrorReport(std::string_view description, std::string_view contact);

}   // namespace tolvane
