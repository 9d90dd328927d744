/*
 * Reaches entries below an open prefix folder and removes them one at a time. OpenFolderHolding
 * walks from the prefix descriptor to the folder that holds a path, and the removal functions then
 * act on a name inside that folder. Both look at the entry before unlinking it and return a step
 * with the outcome and, where something stood in the way, the reason. Device and inode pairs, not
 * path texts, decide whether two descriptors lead to the same folder.
 */
#include "FolderWalk.h"

#include <fcntl.h>

#include <cerrno>
#include <iterator>
#include <system_error>
#include <utility>

namespace tolvane::removal {

namespace fs = std::filesystem;

namespace {

std::string SystemMessage(int number) { return std::generic_category().message(number); }

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}   // namespace

FileIdentity IdentityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

std::optional<FileIdentity> IdentityOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return std::nullopt;
    return IdentityOf(status);
}

OpenedFolder OpenPrefix(const fs::path& prefix)
{
    OpenedFolder result;
    result.Folder = Descriptor(::open(prefix.c_str(), FolderFlags | O_NOFOLLOW));
    if (result.Folder.Valid()) return result;
    // Saved now, because the lstat below may overwrite errno.
    const int number = errno;
    struct stat status {};
    const std::string named = "the prefix " + prefix.string();
    // The error number alone does not tell a link from another non-folder, as opening a link with
    // these flags can also give ENOTDIR, so the entry itself is looked at.
    if (::lstat(prefix.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        result.Refusal = named + " is a symbolic link, not a folder";
    else if (number == ENOTDIR)
        result.Refusal = named + " is not a folder";
    else
        result.Refusal = named + " cannot be opened: " + SystemMessage(number);
    return result;
}

// The root folder also under another name (a bind mount of it, say).
bool IsRootFolder(int folder)
{
    struct stat root {};
    const std::optional<FileIdentity> identity = IdentityOf(folder);
    // A failed lookup on either side also answers true, so a folder that cannot be told from the
    // root is treated as the root.
    return ::stat("/", &root) != 0 || !identity || *identity == IdentityOf(root);
}

bool LiesInside(const fs::path& path, const FileIdentity& file, int prefix)
{
    const std::optional<FileIdentity> prefixIdentity = IdentityOf(prefix);
    // A bare file name has no parent part; it is looked up in the current folder.
    const fs::path holder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    Descriptor folder(::open(holder.c_str(), FolderFlags));
    struct stat status {};
    // The name must still lead to the file the caller identified, or the climb would start from a
    // folder that does not hold it.
    if (!prefixIdentity || !folder.Valid()
        || ::fstatat(folder.Get(), path.filename().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || IdentityOf(status) != file)
        return false;
    // Up through "..", which the system resolves by the folders themselves;
    // the root folder is its own parent.
    for (;;) {
        const std::optional<FileIdentity> here = IdentityOf(folder.Get());
        if (!here) return false;
        // Compared before climbing, so a file directly in the prefix counts as inside. For a file
        // /p/a/b/f and the prefix /p, the loop compares b, then a, then p, and answers true.
        if (*here == *prefixIdentity) return true;
        Descriptor parent(::openat(folder.Get(), "..", FolderFlags));
        const std::optional<FileIdentity> above = parent.Valid() ? IdentityOf(parent.Get()) : std::nullopt;
        if (!above || *above == *here) return false;
        folder = std::move(parent);
    }
}

FolderOnTheWay OpenFolderHolding(int prefixFolder, const fs::path& prefix, const fs::path& path)
{
    FolderOnTheWay result;
    // Works on a duplicate, because the walk closes each folder it leaves and the caller's prefix
    // descriptor must stay open.
    Descriptor folder(::fcntl(prefixFolder, F_DUPFD_CLOEXEC, 0));
    if (!folder.Valid()) {
        result.Refusal = "the prefix " + prefix.string() + " cannot be opened: " + SystemMessage(errno);
        return result;
    }
    fs::path way = prefix;
    const fs::path relative = path.lexically_relative(prefix);
    // Stops before the last part, which is the entry itself: for the prefix /p and the path
    // /p/a/b/f it opens a, then b, and returns b. For /p/f it opens nothing and returns the
    // duplicate of the prefix.
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end(); ++part) {
        way /= *part;
        Descriptor next(::openat(folder.Get(), part->c_str(), FolderFlags | O_NOFOLLOW));
        if (!next.Valid()) {
            const int number = errno;
            struct stat status {};
            // A missing folder means that whatever the log placed below it is gone too, so this is
            // told apart from a refusal.
            if (number == ENOENT)
                result.Gone = true;
            else if (number != ELOOP && number != ENOTDIR)
                result.Refusal = way.string() + " cannot be opened: " + SystemMessage(number);
            else if (::fstatat(folder.Get(), part->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                     && S_ISLNK(status.st_mode))
                result.Refusal = "reached through the symbolic link " + way.string();
            else
                result.Refusal = way.string() + " is not a folder";
            return result;
        }
        folder = std::move(next);
    }
    result.Folder = std::move(folder);
    return result;
}

std::optional<RemovalStep> FolderStepWithoutRemoval(int folder, const char* name, const fs::path& path)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return RemovalStep{StepOutcome::AlreadyGone, path, {}};
        return RemovalStep{StepOutcome::Failed, path, SystemMessage(errno)};
    }
    if (S_ISLNK(status.st_mode))
        return RemovalStep{StepOutcome::Refused, path, "it is a symbolic link, not a folder"};
    if (!S_ISDIR(status.st_mode)) return RemovalStep{StepOutcome::Refused, path, "it is not a folder"};
    return std::nullopt;
}

RemovalStep RemoveFile(int folder, const char* name, const fs::path& path)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {StepOutcome::AlreadyGone, path, {}};
        return {StepOutcome::Failed, path, SystemMessage(errno)};
    }
    if (S_ISDIR(status.st_mode))
        return {StepOutcome::Refused, path, "it is a folder, but a file was installed there"};
    // A link the install made is removed itself; what it points to is untouched.
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return {StepOutcome::Refused, path, "it is not a regular file"};
    if (::unlinkat(folder, name, 0) != 0) return {StepOutcome::Failed, path, SystemMessage(errno)};
    return {StepOutcome::Removed, path, {}};
}

RemovalStep RemoveFolder(int folder, const char* name, const fs::path& path)
{
    // A step here means the entry is gone, unreadable or no real folder, and the removal is not
    // tried.
    if (std::optional<RemovalStep> step = FolderStepWithoutRemoval(folder, name, path)) return *step;
    // Removing a folder only ever removes an empty one, so a file added at the
    // last moment still keeps it; a folder swapped for a link is not removed
    // (removing a link as a folder fails).
    if (::unlinkat(folder, name, AT_REMOVEDIR) == 0) return {StepOutcome::Removed, path, {}};
    // POSIX lets a system report a folder that still has entries by either number.
    if (errno == ENOTEMPTY || errno == EEXIST)
        return {StepOutcome::KeptNotEmpty, path, "it holds files the installation did not make"};
    return {StepOutcome::Failed, path, SystemMessage(errno)};
}

}   // namespace tolvane::removal
