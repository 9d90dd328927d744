#pragma once
// The recursive search for a file by name below one folder. It stays on the
// folder's own file system (so never wanders into /proc or a mounted disk),
// never follows a symbolic link, and passes over folders it cannot read.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tolvane::uninstall {

// The first regular file named exactly fileName (letter case counts) below
// root, in the order the folders are read. progress runs every few hundred
// entries, so a caller can keep its window alive.
std::optional<std::filesystem::path> SearchTreeForFile(const std::filesystem::path& root,
                                                       const std::string& fileName,
                                                       const std::function<void()>& progress = {});

}   // namespace tolvane::uninstall
