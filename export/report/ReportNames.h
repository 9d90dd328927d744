#pragma once
// The names a user types for a new report file or a new directory. Both are a
// name within the directory shown, never a path: a name that would reach
// elsewhere, or that the file system cannot hold, is refused with the reason.
// Standard library only; names are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Why the name cannot be used, in words for the user; none when it can.
std::optional<std::string> NameProblem(std::string_view name);

// The typed name as the report is saved: ".txt" is added unless the name ends
// in exactly ".txt" (so "RESULTS.TXT" becomes "RESULTS.TXT.txt").
std::string ReportFileName(std::string_view typed);

}   // namespace tolvane
