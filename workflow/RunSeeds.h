#pragma once
// Repeating a run: the seed a user types, and going back to the starting
// values of the network in place. The seed itself and the generator's
// position live in the engine (RandomGenerator.h); this is what the setup
// page and the batch trainer do with them.

#include "PublicStuff.h"

#include <optional>
#include <string_view>

namespace tolvane {

// A seed as typed: a whole number from 0 to 4,294,967,295 in plain decimal
// digits, blanks around it allowed; anything else is none.
std::optional<Seed> ParseSeed(std::string_view text);

// "Reset To The Same Starting Weights": the network in place gets the
// weights and thresholds it started with again, and the generator the
// position it had then, so training it again repeats its run; the epoch count
// goes back to 0, FreshStart is cleared and the network is measured, the
// history restarting with its total SSE. False, changing nothing, when no
// network has been started; a fault of the measurement leaves the network
// unmeasured (as a run's fault does) and comes back.
struct ResetOutcome {
    bool Reset = false;
    MaybeFault Fault;
};
ResetOutcome ResetToStartingValues(NetworkState& state);

}   // namespace tolvane
