#pragma once
// Finding the way below the prefix without being led out of it. The prefix is
// opened once, without following a link, and every logged path is reached
// from it a folder at a time, each opened through the one before without
// following a link; the removal then works inside the last one. So neither a
// link among the logged paths nor a folder swapped for a link while the
// removal runs can lead it anywhere else.

#include "Descriptor.h"
#include "RemoveInstallation.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane::removal {

// Which file a path or a descriptor leads to, as the file system knows it.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& status);
std::optional<FileIdentity> IdentityOf(int descriptor);

struct OpenedFolder {
    Descriptor Folder;
    std::string Refusal;   // why it cannot be used, as the end of a sentence
};

// The prefix folder; refused when it is a symbolic link or no folder.
OpenedFolder OpenPrefix(const std::filesystem::path& prefix);

bool IsRootFolder(int folder);

// True when the file `file`, found at `path`, lies inside the folder
// `prefix`: the folders above it, as the file system links them (not as the
// path's text says), reach the prefix.
bool LiesInside(const std::filesystem::path& path, const FileIdentity& file, int prefix);

// The folder that holds `path`, reached from the open prefix folder.
struct FolderOnTheWay {
    Descriptor Folder;
    std::string Refusal;   // why the path may not be removed
    bool Gone = false;     // a folder on the way no longer exists
};
FolderOnTheWay OpenFolderHolding(int prefixFolder, const std::filesystem::path& prefix,
                                 const std::filesystem::path& path);

// What stands at `name` in `folder` keeps a folder line from being removed:
// the step to report, or none when it is a real folder.
std::optional<RemovalStep> FolderStepWithoutRemoval(int folder, const char* name,
                                                    const std::filesystem::path& path);

// `name` in the open folder `folder` (AT_FDCWD: the path itself).
RemovalStep RemoveFile(int folder, const char* name, const std::filesystem::path& path);
RemovalStep RemoveFolder(int folder, const char* name, const std::filesystem::path& path);

}   // namespace tolvane::removal
