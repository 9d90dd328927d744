/*
 * Replaces a file by filling a temporary one beside it and renaming that over the target.
 * WriteFileAtomically first settles which file is meant and whether it may be replaced, and
 * renames only when WriteAndClose gives no reason against it. Failures travel as an optional text,
 * where none means success, and MakeFolder answers in the same way.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

namespace fs = std::filesystem;

std::string Reason(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error) + ".";
}

// A failed stat counts as not marked, leaving the failure to later steps. The mode bits are tested
// apart from access(), which lets root write even to a file of mode 0444.
bool MarkedReadOnly(const fs::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0;
}

std::optional<std::string> WhyNotWritable(const fs::path& file, const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error)) return "The folder " + folder.string() + " does not exist.";
    if (!fs::is_directory(folder, error)) return folder.string() + " is not a folder.";
    if (MarkedReadOnly(folder)) return "The folder " + folder.string() + " is read-only.";
    if (fs::exists(file, error) && !fs::is_regular_file(file, error))
        return file.string() + " is not a file.";
    if (fs::exists(file, error) && MarkedReadOnly(file)) return std::string("The file is read-only.");
    return std::nullopt;
}

// A symbolic link stays a link: the file it points to is replaced.
fs::path ReplacedFile(const fs::path& path)
{
    std::error_code error;
    if (fs::is_symlink(path, error) && fs::exists(path, error)) {
        const fs::path target = fs::canonical(path, error);
        if (!error) return target;
    }
    // A bare file name has an empty parent_path(); made absolute, it names the folder the
    // temporary file needs.
    return fs::absolute(path, error);
}

// An earlier file keeps its permissions; a new one gets the usual rights.
mode_t ModeFor(const fs::path& path)
{
    struct stat earlier {};
    if (stat(path.c_str(), &earlier) == 0) return earlier.st_mode & 07777;
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

std::optional<std::string> WriteAll(int descriptor, std::string_view bytes)
{
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // One call may take fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupted call is simply repeated.
        const ssize_t written = ::write(descriptor, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return Reason("Writing it stopped part-way", errno);
        if (written == 0) return Reason("Writing it stopped part-way", ENOSPC);
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

// Every step is checked, the flush to disk and the closing too: a disk that
// fills up may only say so there.
std::optional<std::string> WriteAndClose(int descriptor, std::string_view bytes, mode_t mode)
{
    auto reason = WriteAll(descriptor, bytes);
    // mkostemp makes the file accessible to its owner only, so the mode has to be set before it
    // takes the target's place.
    if (!reason && fchmod(descriptor, mode) != 0) reason = Reason("Its permissions could not be set", errno);
    if (!reason && fsync(descriptor) != 0) reason = Reason("It could not be written to the disk", errno);
    // close stands first in the condition so that the descriptor is released after a failure too;
    // an earlier reason is kept.
    if (close(descriptor) != 0 && !reason) reason = Reason("It could not be written to the disk", errno);
    return reason;
}

// Asks for the rename itself to reach the disk. Failures are not reported, as the new file already
// has its name by then.
void FlushFolder(const fs::path& folder)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}   // namespace

std::optional<std::string> WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    const fs::path target = ReplacedFile(path);
    const fs::path folder = target.parent_path();
    if (auto reason = WhyNotWritable(target, folder)) return reason;
    // Lies in the target's folder because rename cannot cross file systems; mkostemp replaces the
    // X's in place.
    std::string temporary = (folder / ".tolvane-XXXXXX").string();
    const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return Reason("No temporary file could be made beside it", errno);

    auto reason = WriteAndClose(descriptor, bytes, ModeFor(target));
    if (!reason && std::rename(temporary.c_str(), target.c_str()) != 0)
        reason = Reason("It could not take its name", errno);
    if (reason) {
        unlink(temporary.c_str());
        return reason;
    }
    FlushFolder(folder);
    return std::nullopt;
}

std::optional<std::string> MakeFolder(const std::string& path)
{
    std::error_code error;
    // A folder that is already there gives false without an error, so that case gets its own
    // sentence below.
    if (fs::create_directory(path, error)) return std::nullopt;
    if (error) return error.message();
    return std::string("It exists already.");
}

}   // namespace tolvane
