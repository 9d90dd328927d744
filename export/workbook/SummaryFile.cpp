#include "SummaryFile.h"

#include "CreateExcelSummary.h"
#include "SummaryText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// A file's name must not name a folder or hide it.
bool UnfitInFileName(char c) { return c == '/' || c == '\0'; }

// The temporary file: hidden, unique, in the folder, so the final rename stays
// on one file system.
std::optional<WorkbookFault> MakeTemporaryFile(const std::string& folder, std::string& path)
{
    std::string pattern = (std::filesystem::path(folder) / ".summary-XXXXXX.part").string();
    const int descriptor = mkstemps(pattern.data(), 5);
    if (descriptor < 0) return FileFailure("The summary could not be written in " + folder, errno);
    // A temporary file is the owner's alone; the summary gets the usual rights.
    const mode_t mask = umask(0);
    umask(mask);
    const int changed = fchmod(descriptor, 0666 & ~mask);
    const int error = errno;
    close(descriptor);   // nothing written through it yet
    path = pattern;
    if (changed != 0) {
        std::remove(pattern.c_str());
        return FileFailure("The summary's permissions could not be set", error);
    }
    return std::nullopt;
}

std::optional<WorkbookFault> FlushToDisk(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return FileFailure("The summary could not be reopened", errno);
    const int result = fsync(descriptor);
    const int error = errno;
    close(descriptor);
    if (result != 0) return FileFailure("The summary could not be written to disk", error);
    return std::nullopt;
}

// Gives the file its name unless that name is taken; false (errno EEXIST)
// when it is. The kernel refuses to overwrite in the same step it renames.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails on an
    // existing name just the same.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}   // namespace

std::string SummaryFileStem(const std::string& patternFileName)
{
    std::string stem = std::filesystem::path(patternFileName).stem().string();
    if (stem.empty() || stem == "." || stem == "..") stem = "Tolvane";
    for (char& c : stem)
        if (UnfitInFileName(c)) c = '_';
    if (stem.front() == '.') stem.front() = '_';
    return stem + " summary";
}

SummaryOutcome SaveAsNewFile(const std::string& folder, const std::string& stem, const WriteWorkbook& write)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return {{},
                WorkbookFault{WorkbookFaultKind::General,
                              "The folder " + folder + " could not be made: " + error.message()}};

    std::string temporary;
    if (auto fault = MakeTemporaryFile(folder, temporary)) return {{}, fault};
    auto discard = [&temporary](std::optional<WorkbookFault> fault) {
        std::remove(temporary.c_str());
        return SummaryOutcome{{}, std::move(fault)};
    };
    if (auto fault = write(temporary)) return discard(fault);
    if (auto fault = FlushToDisk(temporary)) return discard(fault);
    for (int n = 1; n < 1'000'000; ++n) {
        const std::string path =
            (std::filesystem::path(folder) / (stem + " " + std::to_string(n) + ".xlsx")).string();
        if (RenameWithoutReplacing(temporary, path)) return {path, std::nullopt};
        if (errno != EEXIST) return discard(FileFailure("The summary could not be named " + path, errno));
    }
    return discard(
        WorkbookFault{WorkbookFaultKind::General, "Every summary name in " + folder + " is taken."});
}

}   // namespace tolvane
