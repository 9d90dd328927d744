#include "InstallLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace tolvane::removal {

namespace fs = std::filesystem;

namespace {

// Absolute, without "." or ".." parts, repeated or trailing separators: a
// path whose text says exactly where it leads.
bool isPlainAbsolute(const fs::path& path)
{
    if (!path.is_absolute() || !path.has_filename()) return false;
    if (path.lexically_normal() != path) return false;
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == "." || part == ".."; });
}

// True when path is prefix itself or lies below it, judged on the text.
bool isWithin(const fs::path& path, const fs::path& prefix)
{
    auto part = path.begin();
    for (const fs::path& prefixPart : prefix) {
        if (part == path.end() || *part != prefixPart) return false;
        ++part;
    }
    return true;
}

std::string withoutLineEnd(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// "keyword rest": the keyword and the rest after one blank.
std::pair<std::string, std::string> splitKeyword(const std::string& line)
{
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

std::string checkPrefix(const fs::path& prefix)
{
    if (!isPlainAbsolute(prefix) && prefix != "/")
        return "the prefix must be an absolute path without \".\" or \"..\" parts";
    return {};
}

std::string checkEntry(const LogEntry& entry, const fs::path& prefix)
{
    if (prefix.empty()) return "the log names no prefix before it";
    if (!isPlainAbsolute(entry.path)) return "not an absolute path without \".\" or \"..\" parts";
    if (!isWithin(entry.path, prefix)) return "outside the prefix " + prefix.string();
    if (entry.path == prefix && entry.kind == EntryKind::File) return "the prefix itself is no file";
    return {};
}

// An open folder, closed when the handle goes.
class FolderHandle {
public:
    explicit FolderHandle(int descriptor) : descriptor_(descriptor) {}
    FolderHandle(FolderHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FolderHandle& operator=(FolderHandle&& other) noexcept
    {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle()
    {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

std::string systemMessage(int number) { return std::generic_category().message(number); }

// The folder that holds `path`, opened a step at a time from the prefix.
// Every folder on the way must be a real folder, not a symbolic link: a link
// could lead the removal out of the prefix. Each step opens the next folder
// through the one before without following a link, and the removal then works
// inside the last one, so a folder swapped for a link after it was looked at
// cannot lead anywhere else either.
struct FolderOnTheWay {
    FolderHandle folder{-1};
    std::string refusal;   // why the path may not be removed
    bool gone = false;     // a folder on the way no longer exists
};

FolderOnTheWay openFolderHolding(const fs::path& path, const fs::path& prefix)
{
    FolderOnTheWay result;
    FolderHandle folder(::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        result.refusal = "the prefix " + prefix.string() + " is not a folder";
        return result;
    }
    fs::path way = prefix;
    const fs::path relative = path.lexically_relative(prefix);
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end(); ++part) {
        way /= *part;
        FolderHandle next(
            ::openat(folder.get(), part->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const int number = errno;
            struct stat status {};
            if (number == ENOENT)
                result.gone = true;
            else if (number != ELOOP && number != ENOTDIR)
                result.refusal = way.string() + " cannot be opened: " + systemMessage(number);
            else if (::fstatat(folder.get(), part->c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                     && S_ISLNK(status.st_mode))
                result.refusal = "reached through the symbolic link " + way.string();
            else
                result.refusal = way.string() + " is not a folder";
            return result;
        }
        folder = std::move(next);
    }
    result.folder = std::move(folder);
    return result;
}

// `name` in the open folder `folder` (or, with AT_FDCWD, the path itself).
RemovalStep removeFile(int folder, const char* name, const fs::path& path)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {Outcome::AlreadyGone, path, {}};
        return {Outcome::Failed, path, systemMessage(errno)};
    }
    if (S_ISDIR(status.st_mode))
        return {Outcome::Refused, path, "it is a folder, but a file was installed there"};
    // A link the install made is removed itself; what it points to is untouched.
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return {Outcome::Refused, path, "it is not a regular file"};
    if (::unlinkat(folder, name, 0) != 0) return {Outcome::Failed, path, systemMessage(errno)};
    return {Outcome::Removed, path, {}};
}

RemovalStep removeFolder(int folder, const char* name, const fs::path& path)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {Outcome::AlreadyGone, path, {}};
        return {Outcome::Failed, path, systemMessage(errno)};
    }
    if (S_ISLNK(status.st_mode)) return {Outcome::Refused, path, "it is a symbolic link, not a folder"};
    if (!S_ISDIR(status.st_mode)) return {Outcome::Refused, path, "it is not a folder"};
    // Removing a folder only ever removes an empty one, so a file added at the
    // last moment still keeps it; a folder swapped for a link is not removed
    // (removing a link as a folder fails).
    if (::unlinkat(folder, name, AT_REMOVEDIR) == 0) return {Outcome::Removed, path, {}};
    if (errno == ENOTEMPTY || errno == EEXIST)
        return {Outcome::KeptNotEmpty, path, "it holds files the installation did not make"};
    return {Outcome::Failed, path, systemMessage(errno)};
}

RemovalStep removeEntry(const LogEntry& entry, const fs::path& prefix)
{
    if (entry.path == prefix) {
        // The prefix folder itself (only a folder line can name it).
        std::error_code error;
        if (!fs::is_directory(prefix, error))
            return {Outcome::Refused, entry.path, "the prefix " + prefix.string() + " is not a folder"};
        return removeFolder(AT_FDCWD, entry.path.c_str(), entry.path);
    }
    const FolderOnTheWay way = openFolderHolding(entry.path, prefix);
    if (!way.refusal.empty()) return {Outcome::Refused, entry.path, way.refusal};
    if (way.gone) return {Outcome::AlreadyGone, entry.path, {}};
    const std::string name = entry.path.filename().string();
    return entry.kind == EntryKind::File ? removeFile(way.folder.get(), name.c_str(), entry.path)
                                         : removeFolder(way.folder.get(), name.c_str(), entry.path);
}

std::ptrdiff_t depth(const fs::path& path) { return std::distance(path.begin(), path.end()); }

// Files first, then folders with the deepest first, so a folder is judged
// once everything the install put into it is gone. Repeated lines count once.
std::vector<LogEntry> removalOrder(const std::vector<LogEntry>& entries)
{
    std::vector<LogEntry> ordered;
    std::set<std::pair<EntryKind, fs::path>> seen;
    for (const LogEntry& entry : entries)
        if (seen.insert({entry.kind, entry.path}).second) ordered.push_back(entry);
    std::stable_sort(ordered.begin(), ordered.end(), [](const LogEntry& a, const LogEntry& b) {
        if (a.kind != b.kind) return a.kind == EntryKind::File;
        return a.kind == EntryKind::Folder && depth(a.path) > depth(b.path);
    });
    return ordered;
}

std::string stepLine(const RemovalStep& step)
{
    const std::string path = step.path.string();
    switch (step.outcome) {
    case Outcome::Removed:
        return "Removed " + path;
    case Outcome::KeptNotEmpty:
        return "Kept " + path + ": " + step.reason;
    case Outcome::AlreadyGone:
        return "Already gone " + path;
    case Outcome::Refused:
        return "Refused " + path + ": " + step.reason;
    case Outcome::Failed:
        break;
    }
    return "Could not remove " + path + ": " + step.reason;
}

}   // namespace

InstallLog ParseInstallLog(const std::string& text)
{
    InstallLog log;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        const std::string line = withoutLineEnd(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto [keyword, rest] = splitKeyword(line);
        if (keyword == "prefix") {
            std::string reason = log.prefix.empty() ? checkPrefix(rest) : "a second prefix";
            if (rest.empty()) reason = "the prefix is empty";
            if (reason.empty())
                log.prefix = rest;
            else
                log.refused.push_back({number, line, reason});
            continue;
        }
        if (keyword != "file" && keyword != "folder") {
            log.refused.push_back({number, line, "neither a prefix, a file nor a folder"});
            continue;
        }
        const LogEntry entry{keyword == "file" ? EntryKind::File : EntryKind::Folder, rest, number};
        const std::string reason = checkEntry(entry, log.prefix);
        if (reason.empty())
            log.entries.push_back(entry);
        else
            log.refused.push_back({number, line, reason});
    }
    return log;
}

bool RemovalReport::complete() const
{
    return refusedLines.empty() && std::none_of(steps.begin(), steps.end(), [](const RemovalStep& step) {
               return step.outcome == Outcome::Refused || step.outcome == Outcome::Failed;
           });
}

RemovalReport RemoveInstallation(const InstallLog& log)
{
    RemovalReport report;
    report.refusedLines = log.refused;
    for (const LogEntry& entry : removalOrder(log.entries))
        report.steps.push_back(removeEntry(entry, log.prefix));
    return report;
}

std::vector<std::string> ReportLines(const RemovalReport& report)
{
    std::vector<std::string> lines;
    for (const RefusedLine& refused : report.refusedLines)
        lines.push_back("Refused line " + std::to_string(refused.line) + " \"" + refused.text
                        + "\": " + refused.reason);
    for (const RemovalStep& step : report.steps) lines.push_back(stepLine(step));
    return lines;
}

}   // namespace tolvane::removal
