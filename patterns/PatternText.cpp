#include "PatternText.h"

#include "MemoryBudget.h"
#include "VisibleText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

namespace tolvane::patterns {

std::string FileNameOf(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

namespace {

PatternFileError CannotOpenError(const std::string& path, int errorNumber)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::CannotOpen;
    error.Message = "The pattern file " + Quoted(VisibleText(path)) + " cannot be opened";
    if (errorNumber != 0) error.Message += ": " + std::string(std::strerror(errorNumber));
    error.Message += ".";
    return error;
}

PatternFileError FileTooLargeError(const std::string& path, std::uint64_t size, std::uint64_t available)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::TooLarge;
    error.BytesNeeded = size;
    error.BytesAvailable = available;
    error.Message = "The pattern file " + Quoted(VisibleText(FileNameOf(path))) + " is " + MemoryText(size)
        + " long, but only " + MemoryText(available) + " of memory is available to read it.";
    return error;
}

// A file opened for reading, closed when the handle goes.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile()
    {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return descriptor_; }
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// What a path names when it is not a regular file, in words.
std::string_view KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something else";
}

PatternFileError NotARegularFileError(const std::string& path, mode_t mode)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::CannotOpen;
    error.Message = "The pattern file " + Quoted(VisibleText(path)) + " cannot be opened: it is "
        + std::string(KindOfFile(mode)) + ", not a regular file.";
    return error;
}

// Opens a regular file for reading, or says why not. Only a regular file is
// opened: a named pipe would wait for a writer forever and a device may never
// end. The path may be swapped for one of those after the first look, so the
// file is opened without waiting and looked at again once open.
std::optional<PatternFileError> OpenRegularFile(const std::string& path, std::optional<OpenFile>& opened,
                                                std::uint64_t& size)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return CannotOpenError(path, errno);
    if (!S_ISREG(status.st_mode)) return NotARegularFileError(path, status.st_mode);
    opened.emplace(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened->IsOpen()) return CannotOpenError(path, errno);
    if (::fstat(opened->Descriptor(), &status) != 0) return CannotOpenError(path, errno);
    if (!S_ISREG(status.st_mode)) return NotARegularFileError(path, status.st_mode);
    // A regular file never waits; reading it is ordinary reading again.
    const int flags = ::fcntl(opened->Descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(opened->Descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return CannotOpenError(path, errno);
    size = static_cast<std::uint64_t>(status.st_size);
    return std::nullopt;
}

// Appends the file's text to contents, to its end or until enough says so.
// enough is asked each time the text has doubled, so a long file costs it
// about twice its length at most.
std::optional<PatternFileError> ReadOpenFile(const OpenFile& file, const std::string& path,
                                             std::string& contents, const EnoughRead& enough)
{
    std::vector<char> buffer(65536);
    std::size_t askAt = 1;
    for (;;) {
        const ssize_t got = ::read(file.Descriptor(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CannotOpenError(path, errno);
        if (got == 0) return std::nullopt;
        contents.append(buffer.data(), static_cast<std::size_t>(got));
        if (enough && contents.size() >= askAt) {
            if (enough(contents)) return std::nullopt;
            askAt = 2 * contents.size();
        }
    }
}

}   // namespace

std::optional<PatternFileError> LoadPatternText(const std::string& path, PatternText& text,
                                                std::optional<std::uint64_t> bytesAvailable,
                                                const EnoughRead& enough)
{
    std::optional<OpenFile> file;
    std::uint64_t size = 0;
    if (auto error = OpenRegularFile(path, file, size)) return error;
    if (!enough) {
        const std::uint64_t available = bytesAvailable ? *bytesAvailable : AvailableMemory();
        if (size > available) return FileTooLargeError(path, size, available);
        if (size < std::numeric_limits<std::size_t>::max())
            text.Contents.reserve(static_cast<std::size_t>(size));
    }
    if (auto error = ReadOpenFile(*file, path, text.Contents, enough)) return error;
    text.Name = VisibleText(FileNameOf(path));
    return std::nullopt;
}

}   // namespace tolvane::patterns
