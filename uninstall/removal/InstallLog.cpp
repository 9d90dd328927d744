#include "InstallLog.h"

#include <algorithm>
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

// Every folder between the prefix and the path must be a real folder, not a
// symbolic link: a link could lead the removal out of the prefix. Returns the
// reason for refusing; sets gone when a folder on the way no longer exists.
std::string checkWayFromPrefix(const fs::path& path, const fs::path& prefix, bool& gone)
{
    gone = false;
    std::error_code error;
    if (!fs::is_directory(prefix, error)) return "the prefix " + prefix.string() + " is not a folder";
    fs::path way = prefix;
    const fs::path relative = path.lexically_relative(prefix);
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end(); ++part) {
        way /= *part;
        const fs::file_status status = fs::symlink_status(way, error);
        if (status.type() == fs::file_type::not_found) {
            gone = true;
            return {};
        }
        if (fs::is_symlink(status)) return "reached through the symbolic link " + way.string();
        if (!fs::is_directory(status)) return way.string() + " is not a folder";
    }
    return {};
}

RemovalStep removeFile(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) return {Outcome::AlreadyGone, path, {}};
    if (fs::is_directory(status)) return {Outcome::Refused, path, "it is a folder, but a file was installed there"};
    // A link the install made is removed itself; what it points to is untouched.
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        return {Outcome::Refused, path, "it is not a regular file"};
    if (!fs::remove(path, error)) return {Outcome::Failed, path, error.message()};
    return {Outcome::Removed, path, {}};
}

RemovalStep removeFolder(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) return {Outcome::AlreadyGone, path, {}};
    if (fs::is_symlink(status)) return {Outcome::Refused, path, "it is a symbolic link, not a folder"};
    if (!fs::is_directory(status)) return {Outcome::Refused, path, "it is not a folder"};
    // Removing a folder only ever removes an empty one, so a file added at the
    // last moment still keeps it.
    if (fs::remove(path, error)) return {Outcome::Removed, path, {}};
    if (error == std::errc::directory_not_empty || error == std::errc::file_exists)
        return {Outcome::KeptNotEmpty, path, "it holds files the installation did not make"};
    return {Outcome::Failed, path, error.message()};
}

RemovalStep removeEntry(const LogEntry& entry, const fs::path& prefix)
{
    bool gone = false;
    const std::string refusal = checkWayFromPrefix(entry.path, prefix, gone);
    if (!refusal.empty()) return {Outcome::Refused, entry.path, refusal};
    if (gone) return {Outcome::AlreadyGone, entry.path, {}};
    return entry.kind == EntryKind::File ? removeFile(entry.path) : removeFolder(entry.path);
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
    for (const LogEntry& entry : removalOrder(log.entries)) report.steps.push_back(removeEntry(entry, log.prefix));
    return report;
}

std::vector<std::string> ReportLines(const RemovalReport& report)
{
    std::vector<std::string> lines;
    for (const RefusedLine& refused : report.refusedLines)
        lines.push_back("Refused line " + std::to_string(refused.line) + " \"" + refused.text + "\": " +
                        refused.reason);
    for (const RemovalStep& step : report.steps) lines.push_back(stepLine(step));
    return lines;
}

}   // namespace tolvane::removal
