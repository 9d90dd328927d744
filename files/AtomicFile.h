#pragma once
// Putting a file on disk without ever losing an earlier one: the bytes go to
// a temporary file in the same folder, which takes the file's name only once
// every byte is on the disk (written, flushed and closed without an error).
// Any failure leaves the folder as it was and says why. POSIX only, no Qt.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Writes bytes to path; the reason, in words for the user, when it could not.
// A folder or an existing file that carries no write permission at all is
// refused even where the user could write it anyway (as root does): marking
// it read-only says the user means it to stay as it is.
std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes);

// Makes the folder; the reason when it could not (it exists already, its
// parent cannot be written, ...).
std::optional<std::string> MakeFolder(const std::string& path);

}   // namespace tolvane
