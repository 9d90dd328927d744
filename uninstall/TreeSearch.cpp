/*
 * Walks a tree entry by entry and stops at the first match. A directory's device is compared with
 * the root's before the walk enters it. Failure to read the root or to advance the walk gives the
 * same empty result as no match.
 */
#include "TreeSearch.h"

#include <sys/stat.h>

#include <system_error>

namespace tolvane::uninstall {

namespace fs = std::filesystem;

namespace {

constexpr int EntriesBetweenProgress = 256;

// The device a path lies on, without following a final symbolic link.
std::optional<dev_t> deviceOf(const fs::path& path, bool followLink)
{
    struct stat status {};
    const int result = followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status);
    if (result != 0) return std::nullopt;
    return status.st_dev;
}

}   // namespace

std::optional<fs::path> SearchTreeForFile(const fs::path& root, const std::string& fileName,
                                          const std::function<void()>& progress)
{
    // A root that is itself a link counts by the device of its target.
    const std::optional<dev_t> rootDevice = deviceOf(root, true);
    if (!rootDevice) return std::nullopt;
    std::error_code error;
    fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, error);
    int sinceProgress = 0;
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (++sinceProgress == EntriesBetweenProgress) {
            sinceProgress = 0;
            if (progress) progress();
        }
        const fs::file_status status = entry->symlink_status(error);
        if (error) {
            // The loop ends on a set error, so without this one unreadable entry would stop the
            // whole search.
            error.clear();
            continue;
        }
        if (fs::is_directory(status)) {
            // A failed lstat gives no device, which also differs from the root's, so that folder
            // is not entered.
            if (deviceOf(entry->path(), false) != rootDevice) entry.disable_recursion_pending();
            continue;
        }
        if (fs::is_regular_file(status) && entry->path().filename() == fileName) return entry->path();
    }
    return std::nullopt;
}

}   // namespace tolvane::uninstall
