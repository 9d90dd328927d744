#pragma once
// Saving the network in place and opening a saved one, as the pages and the
// menus offer them: the file dialogs, the search for the pattern file a saved
// network names, and the messages. The format itself is netfile/.
//
// Opening never touches the state until everything has been read and
// checked: a damaged network file, a pattern file that cannot be read or has
// another shape, or a cancelled question leave the problem, the network and
// every page as they were.

#include "NetworkFile.h"

#include <QString>

#include <optional>

namespace tolvane {

struct PageServices;
struct NetworkState;

// Asks where to save the network in the state and saves it there (".tolnet"
// is added to a name without it); a failure is shown with its reason. The
// path saved to, or empty when the user cancelled or the save failed.
QString SaveNetworkAs(const PageServices& services, const NetworkState& state);

// A saved network read with its patterns, checked and ready to take up.
struct OpenedNetwork {
    SavedNetwork Saved;
    TrainingSet Patterns;
    std::string PatternPath;
};

// Asks for a saved network (when path is empty) and reads it with its
// patterns: the pattern file it names, else one of that name beside it, else
// one the user chooses. Patterns of the same shape with other values are
// taken only when the user accepts them; another shape is refused. Empty,
// with the reason shown, when nothing can be opened or the user cancelled.
std::optional<OpenedNetwork> ReadNetworkToOpen(const PageServices& services, QString path = {});

// The seed of the network in place, as the setup and post-training pages show it.
QString SeedText(const NetworkState& state);

}   // namespace tolvane
