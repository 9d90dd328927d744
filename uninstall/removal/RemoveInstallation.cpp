/*
 * Drives an uninstall from a log, in two phases. RemoveInstallation reads line after line and
 * hands each to a Removal, which refuses it, skips it or acts on it; once reading stops, for
 * whatever reason, Finish handles the folders noted so far. The accepted prefix is the gate for
 * all entries: until it is set no path is touched, and afterwards each path is walked from the
 * prefix folder that was opened then. Refused lines and steps are both counted in one summary and
 * told to the listener, and the text functions at the end turn these into sentences.
 */
#include "RemoveInstallation.h"

#include "FolderWalk.h"
#include "LogFile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace tolvane::removal {

namespace fs = std::filesystem;

namespace {

// How much of a line too long to take up is shown.
constexpr std::size_t ShownOfLongLine = 120;
// How many kept folders the closing line names.
constexpr std::size_t KeptFoldersNamed = 5;

std::string SystemMessage(int number) { return std::generic_category().message(number); }

// Absolute, without "." or ".." parts, repeated or trailing separators: a
// path whose text says exactly where it leads.
bool IsPlainAbsolute(const fs::path& path)
{
    // A path ending in a separator has no filename, and neither has "/", so both fail here.
    if (!path.is_absolute() || !path.has_filename()) return false;
    if (path.lexically_normal() != path) return false;
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == "." || part == ".."; });
}

// True when path is prefix itself or lies below it, judged on the text.
bool IsWithin(const fs::path& path, const fs::path& prefix)
{
    // Compares whole parts, not characters: with the prefix /opt/app, /opt/application/x fails at
    // the third part, where a plain text comparison would let it through. A ".." is a part like
    // any other, so callers must have refused such paths before.
    auto part = path.begin();
    for (const fs::path& prefixPart : prefix) {
        if (part == path.end() || *part != prefixPart) return false;
        ++part;
    }
    return true;
}

bool IsControlByte(char byte)
{
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; without
    // the cast, UTF-8 names would be refused.
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7f;
}

// Control bytes shown as \xNN, so a refused line cannot steer the terminal
// that shows it.
std::string Shown(const std::string& text)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string result;
    for (const char byte : text) {
        if (!IsControlByte(byte)) {
            result += byte;
            continue;
        }
        const auto value = static_cast<unsigned char>(byte);
        // Two hex digits, the high half first: the byte 0x1b gives 1 and 11, shown as \x1b.
        result += "\\x";
        result += Digits[value >> 4];
        result += Digits[value & 0xf];
    }
    return result;
}

// "keyword rest": the keyword and the rest after one blank.
std::pair<std::string, std::string> SplitKeyword(const std::string& line)
{
    const auto blank = line.find(' ');
    // A bare keyword gets an empty rest, which the later path checks refuse.
    if (blank == std::string::npos) return {line, {}};
    // Only the first blank splits, so a path may hold blanks itself: "file /opt/my app" gives
    // "/opt/my app".
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// Counts the root as a part: /opt/app/bin has depth 4. A folder is thus always deeper than the one
// holding it.
std::ptrdiff_t Depth(const fs::path& path) { return std::distance(path.begin(), path.end()); }

std::string Counted(std::uint64_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Joined(const std::vector<std::string>& parts, const std::string& between)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

// The removal as the log is read: the prefix line opens the prefix once all
// its checks pass, file lines are acted on at once, folder lines wait.
class Removal {
public:
    // The log and the listener are held by reference and must outlive the Removal.
    Removal(const LogFile& log, fs::path installationPrefix, const RemovalListener& listener)
        : log_(log), installationPrefix_(std::move(installationPrefix)), listener_(listener)
    {
    }

    // False once the log as a whole is refused: nothing more is read.
    bool Take(std::string line, bool tooLong, std::uint64_t number);
    // What was done before the failure stands; Finish decides whether it counts as a partial
    // removal or as a refused log.
    void ReadFailed(const std::string& error) { summary_.ReadError = error; }
    RemovalSummary Finish();

private:
    bool TakePrefix(const std::string& text, std::uint64_t number, const std::string& line);
    bool RefuseLog(std::string reason);
    std::string PrefixRefusal(const fs::path& prefix, const OpenedFolder& opened) const;
    void TakeEntry(bool isFile, const fs::path& path, std::uint64_t number, const std::string& line);
    void RefuseLine(std::uint64_t number, std::string text, std::string reason);
    void Report(const RemovalStep& step);
    void RemoveFileNow(const fs::path& path);
    void NoteFolder(const fs::path& path);
    RemovalStep RemoveNotedFolder(const fs::path& path) const;
    RemovalStep RemovePrefixFolder() const;

    const LogFile& log_;
    const fs::path installationPrefix_;
    const RemovalListener& listener_;
    fs::path prefix_;
    // Kept open from the moment the prefix is accepted: the walks start from it, and its identity
    // later shows whether the prefix name still leads to the same folder.
    Descriptor prefixFolder_;
    // Set by a folder line that names the prefix itself. It is kept apart from folders_ because
    // the prefix goes last and is removed by its full name.
    bool prefixFolderListed_ = false;
    // Existing folders named by the log, the deepest first; each once.
    std::set<std::pair<std::ptrdiff_t, fs::path>, std::greater<>> folders_;
    RemovalSummary summary_;
};

bool Removal::Take(std::string line, bool tooLong, std::uint64_t number)
{
    if (tooLong) {
        RefuseLine(number, line.substr(0, ShownOfLongLine) + "...",
                   "longer than " + std::to_string(MaxLineBytes) + " bytes");
        return true;
    }
    // A log with CRLF line ends would otherwise have each of its lines refused by the next check.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comes before the comment check, so even a comment holding a tab is refused and counted.
    if (std::any_of(line.begin(), line.end(), IsControlByte)) {
        RefuseLine(number, line, "it holds a control character");
        return true;
    }
    if (line.empty() || line.front() == '#') return true;
    const auto [keyword, rest] = SplitKeyword(line);
    // Only a prefix line can end the reading; a bad line of another kind costs just that line.
    if (keyword == "prefix") return TakePrefix(rest, number, line);
    if (keyword == "file" || keyword == "folder")
        TakeEntry(keyword == "file", rest, number, line);
    else
        RefuseLine(number, line, "neither a prefix, a file nor a folder");
    return true;
}

// The first prefix line decides for the whole log: the folder it names is
// where every path must lie, so a doubtful one refuses the log.
bool Removal::TakePrefix(const std::string& text, std::uint64_t number, const std::string& line)
{
    // Files may already have been removed under the first prefix, so a second one, even the same,
    // is refused as a line and not as a log.
    if (!prefix_.empty()) {
        RefuseLine(number, line, "a second prefix");
        return true;
    }
    const std::string named = "the installation log names the prefix " + text;
    if (text.empty()) return RefuseLog("the installation log names an empty prefix");
    // Must follow the empty check, since an empty text has no character other than a slash either.
    if (text.find_first_not_of('/') == std::string::npos)
        return RefuseLog(named + ", which is never a prefix");
    if (!IsPlainAbsolute(text))
        return RefuseLog(named + ", which is not an absolute path without \".\" or \"..\" parts");
    OpenedFolder opened = OpenPrefix(text);
    if (const std::string refusal = PrefixRefusal(text, opened); !refusal.empty()) return RefuseLog(refusal);
    // Set last: a non-empty prefix_ is what lets TakeEntry act, so it must not be seen before the
    // checks have passed.
    prefix_ = text;
    prefixFolder_ = std::move(opened.Folder);
    return true;
}

std::string Removal::PrefixRefusal(const fs::path& prefix, const OpenedFolder& opened) const
{
    // Comes first because the checks below use the opened folder.
    if (!opened.Refusal.empty()) return opened.Refusal;
    const std::string named = "the installation log names the prefix " + prefix.string();
    if (IsRootFolder(opened.Folder.Get())) return named + ", which is the root folder";
    if (!installationPrefix_.empty()) {
        // The two prefixes are compared by folder identity and not by text, so the caller may
        // spell its own differently. Without O_NOFOLLOW it may also be reached through a symbolic
        // link.
        const Descriptor own(::open(installationPrefix_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!own.Valid())
            return "this installation's prefix " + installationPrefix_.string()
                + " cannot be opened: " + SystemMessage(errno);
        const std::optional<FileIdentity> ownIdentity = IdentityOf(own.Get());
        // The first test matters: two empty optionals compare equal, so two failed lookups would
        // otherwise pass as the same folder.
        if (!ownIdentity || ownIdentity != IdentityOf(opened.Folder.Get()))
            return named + ", not this installation's prefix " + installationPrefix_.string();
    }
    // A copy of the log in /tmp that names /opt/app is refused here.
    if (!LiesInside(log_.Path(), IdentityOf(log_.Status()), opened.Folder.Get()))
        return "the installation log " + log_.Path().string() + " does not lie inside the prefix "
            + prefix.string() + " it names";
    return {};
}

bool Removal::RefuseLog(std::string reason)
{
    // A non-empty reason makes Finish return without taking a step, and the false travels through
    // TakePrefix and Take to stop the reading loop.
    summary_.LogRefusal = std::move(reason);
    return false;
}

void Removal::TakeEntry(bool isFile, const fs::path& path, std::uint64_t number, const std::string& line)
{
    // Entries ahead of the prefix line are refused for good; they are not taken up again once the
    // prefix is known.
    if (prefix_.empty()) return RefuseLine(number, line, "the log names no prefix before it");
    if (!IsPlainAbsolute(path))
        return RefuseLine(number, line, "not an absolute path without \".\" or \"..\" parts");
    // Relies on the check above: /opt/app/../x starts with the parts of /opt/app and would count
    // as within it.
    if (!IsWithin(path, prefix_)) return RefuseLine(number, line, "outside the prefix " + prefix_.string());
    if (path == prefix_) {
        if (isFile) return RefuseLine(number, line, "the prefix itself is no file");
        prefixFolderListed_ = true;
        return;
    }
    if (isFile)
        RemoveFileNow(path);
    else
        NoteFolder(path);
}

void Removal::RefuseLine(std::uint64_t number, std::string text, std::string reason)
{
    // One refused line is enough to make Complete() false.
    ++summary_.RefusedLines;
    listener_.LineRefused({number, std::move(text), std::move(reason)});
}

void Removal::Report(const RemovalStep& step)
{
    // Steps are counted only here. AlreadyGone adds to no count and a kept folder is not left in
    // place, so neither keeps the removal from being complete.
    switch (step.Outcome) {
    case StepOutcome::Removed:
        ++summary_.Removed;
        break;
    case StepOutcome::KeptNotEmpty:
        summary_.KeptFolders.push_back(step.Path);
        break;
    case StepOutcome::AlreadyGone:
        break;
    case StepOutcome::Refused:
    case StepOutcome::Failed:
        ++summary_.LeftInPlace;
        break;
    }
    listener_.StepTaken(step);
}

void Removal::RemoveFileNow(const fs::path& path)
{
    // The result is read in a fixed order: a refusal first, then Gone, and only then the open
    // folder. The last step works on the final name within that folder.
    const FolderOnTheWay way = OpenFolderHolding(prefixFolder_.Get(), prefix_, path);
    if (!way.Refusal.empty()) return Report({StepOutcome::Refused, path, way.Refusal});
    if (way.Gone) return Report({StepOutcome::AlreadyGone, path, {}});
    Report(RemoveFile(way.Folder.Get(), path.filename().c_str(), path));
}

// A folder that is not there now, or that cannot be removed, is told at once
// and not kept: removing files makes no folder.
void Removal::NoteFolder(const fs::path& path)
{
    const FolderOnTheWay way = OpenFolderHolding(prefixFolder_.Get(), prefix_, path);
    if (!way.Refusal.empty()) return Report({StepOutcome::Refused, path, way.Refusal});
    if (way.Gone) return Report({StepOutcome::AlreadyGone, path, {}});
    // A returned step settles the folder now; without one it waits for Finish.
    if (auto step = FolderStepWithoutRemoval(way.Folder.Get(), path.filename().c_str(), path))
        return Report(*step);
    // The set sorts by depth, greatest first, so /opt/app/lib/x (5) is judged before /opt/app/lib
    // (4), which can be empty only after it. A folder listed twice is kept and reported once.
    folders_.insert({Depth(path), path});
}

// Looked at again: it may have changed since its line was read.
RemovalStep Removal::RemoveNotedFolder(const fs::path& path) const
{
    const FolderOnTheWay way = OpenFolderHolding(prefixFolder_.Get(), prefix_, path);
    if (!way.Refusal.empty()) return {StepOutcome::Refused, path, way.Refusal};
    if (way.Gone) return {StepOutcome::AlreadyGone, path, {}};
    return RemoveFolder(way.Folder.Get(), path.filename().c_str(), path);
}

// Only when its name still leads to the folder the removal began in.
RemovalStep Removal::RemovePrefixFolder() const
{
    // lstat looks at the name itself, so a symbolic link put in the prefix's place is compared as
    // a link and not as the folder it leads to.
    struct stat status {};
    if (::lstat(prefix_.c_str(), &status) != 0) {
        if (errno == ENOENT) return {StepOutcome::AlreadyGone, prefix_, {}};
        return {StepOutcome::Failed, prefix_, SystemMessage(errno)};
    }
    if (IdentityOf(prefixFolder_.Get()) != IdentityOf(status))
        return {StepOutcome::Refused, prefix_, "it is no longer the folder the removal began in"};
    // prefix_ is absolute, so AT_FDCWD merely fills the place of the holding folder, which is not
    // opened for the prefix.
    return RemoveFolder(AT_FDCWD, prefix_.c_str(), prefix_);
}

RemovalSummary Removal::Finish()
{
    if (!summary_.LogRefusal.empty()) return summary_;
    // Nothing has been removed in this case, so a read failure before the prefix becomes a refusal
    // of the whole log.
    if (prefix_.empty()) {
        summary_.LogRefusal = "the installation log " + log_.Path().string()
            + (summary_.ReadError.empty() ? " names no prefix" : " cannot be read: " + summary_.ReadError);
        return summary_;
    }
    // Runs after a read error too: the folders noted by then are still removed if empty.
    for (const auto& folder : folders_) Report(RemoveNotedFolder(folder.second));
    if (prefixFolderListed_) Report(RemovePrefixFolder());
    return summary_;
}

std::string IncompleteLine(const RemovalSummary& summary)
{
    // Called only for an incomplete removal, so a refused line, a path left or a read error gives
    // at least one part. Three removed paths and one refused line read "Tolvane was only partly
    // removed: 3 paths removed, 1 line of the log refused (see above)."
    std::vector<std::string> parts;
    if (summary.Removed > 0) parts.push_back(Counted(summary.Removed, "path removed", "paths removed"));
    if (summary.RefusedLines > 0)
        parts.push_back(Counted(summary.RefusedLines, "line of the log refused", "lines of the log refused"));
    if (summary.LeftInPlace > 0)
        parts.push_back(Counted(summary.LeftInPlace, "path left in place", "paths left in place"));
    if (!summary.KeptFolders.empty())
        parts.push_back(Counted(summary.KeptFolders.size(),
                                "folder kept for files the installation did not make",
                                "folders kept for files the installation did not make"));
    if (!summary.ReadError.empty())
        parts.push_back("the rest of the log could not be read: " + summary.ReadError);
    const std::string lead =
        summary.Removed > 0 ? "Tolvane was only partly removed: " : "Nothing was removed: ";
    return lead + Joined(parts, ", ") + " (see above).";
}

std::string KeptLine(const std::vector<fs::path>& kept)
{
    std::vector<std::string> names;
    for (std::size_t index = 0; index < std::min(kept.size(), KeptFoldersNamed); ++index)
        names.push_back(kept[index].string());
    std::string list = Joined(names, ", ");
    // With 7 kept folders the first 5 are named, followed by "and 2 more".
    if (kept.size() > KeptFoldersNamed)
        list += " and " + std::to_string(kept.size() - KeptFoldersNamed) + " more";
    const bool one = kept.size() == 1;
    return "Tolvane has been removed, but " + std::to_string(kept.size()) + " of its folders "
        + (one ? "was kept because it holds" : "were kept because they hold")
        + " files the installation did not make: " + list + ".";
}

}   // namespace

bool RemovalSummary::Complete() const
{
    return LogRefusal.empty() && ReadError.empty() && RefusedLines == 0 && LeftInPlace == 0;
}

RemovalSummary RemoveInstallation(const RemovalRequest& request, const RemovalListener& listener)
{
    LogFile log = LogFile::Open(request.Log);
    if (!log.Refusal().empty()) {
        RemovalSummary summary;
        summary.LogRefusal = log.Refusal();
        return summary;
    }
    Removal removal(log, request.InstallationPrefix, listener);
    std::string line;
    // Counts each line read, comments and blank ones included, so a reported number matches the
    // line in the log.
    for (std::uint64_t number = 1;; ++number) {
        const LogFile::Next next = log.NextLine(line);
        if (next == LogFile::Next::End) break;
        if (next == LogFile::Next::Failed) {
            removal.ReadFailed(log.ReadError());
            break;
        }
        // Take gets its own copy, as the next read fills the same buffer again.
        if (!removal.Take(line, next == LogFile::Next::LongLine, number)) break;
    }
    return removal.Finish();
}

std::string RefusedLineText(const RefusedLine& refused)
{
    return "Refused line " + std::to_string(refused.Line) + " \"" + Shown(refused.Text)
        + "\": " + refused.Reason;
}

std::string StepText(const RemovalStep& step)
{
    // Shown is not needed here: step paths come from log lines, and Take lets none with a control
    // byte through.
    const std::string path = step.Path.string();
    switch (step.Outcome) {
    case StepOutcome::Removed:
        return "Removed " + path;
    case StepOutcome::KeptNotEmpty:
        return "Kept " + path + ": " + step.Reason;
    case StepOutcome::AlreadyGone:
        return "Already gone " + path;
    case StepOutcome::Refused:
        return "Refused " + path + ": " + step.Reason;
    case StepOutcome::Failed:
        break;
    }
    return "Could not remove " + path + ": " + step.Reason;
}

std::string ClosingLine(const RemovalSummary& summary)
{
    // Asked first, since a refused log is also incomplete. The closing stop is added here, so
    // refusal reasons carry none.
    if (!summary.LogRefusal.empty()) return "Nothing was removed: " + summary.LogRefusal + ".";
    if (!summary.Complete()) return IncompleteLine(summary);
    if (summary.KeptFolders.empty()) return "Tolvane has been removed.";
    return KeptLine(summary.KeptFolders);
}

}   // namespace tolvane::removal
