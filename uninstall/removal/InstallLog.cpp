/*
 * Carries out the removal an installation log describes and puts its result into words.
 * RemoveInstallation opens the log and feeds it line by line to a Removal, which accepts file and
 * folder entries only after a prefix line has passed its checks. Files are removed as their lines
 * are read; folders are collected and removed in finish, since they can go only once they are
 * empty. Steps and refused lines reach the listener as they happen, while the counts gather in a
 * summary that ClosingLine turns into the final sentence.
 */
#include "InstallLog.h"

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

std::string systemMessage(int number) { return std::generic_category().message(number); }

// Absolute, without "." or ".." parts, repeated or trailing separators: a
// path whose text says exactly where it leads.
bool isPlainAbsolute(const fs::path& path)
{
    // A trailing separator leaves the file name empty, so "/opt/t/" fails here, and so does "/".
    if (!path.is_absolute() || !path.has_filename()) return false;
    if (path.lexically_normal() != path) return false;
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == "." || part == ".."; });
}

// True when path is prefix itself or lies below it, judged on the text.
bool isWithin(const fs::path& path, const fs::path& prefix)
{
    // Whole parts are compared, not characters, so /opt/tolvane2 is not within /opt/tolvane
    // although its text begins the same way. An empty prefix has no parts and would hold every
    // path.
    auto part = path.begin();
    for (const fs::path& prefixPart : prefix) {
        if (part == path.end() || *part != prefixPart) return false;
        ++part;
    }
    return true;
}

bool isControlByte(char byte)
{
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // byte without this cast.
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x20 || value == 0x7f;
}

// Control bytes shown as \xNN, so a refused line cannot steer the terminal
// that shows it.
std::string shown(const std::string& text)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string result;
    for (const char byte : text) {
        if (!isControlByte(byte)) {
            result += byte;
            continue;
        }
        const auto value = static_cast<unsigned char>(byte);
        result += "\\x";
        // The high four bits come first: the byte 0x1b gives 1 and then b, shown as \x1b.
        result += Digits[value >> 4];
        result += Digits[value & 0xf];
    }
    return result;
}

// "keyword rest": the keyword and the rest after one blank.
std::pair<std::string, std::string> splitKeyword(const std::string& line)
{
    // Splits at the first blank only, so a path may hold blanks itself. A line with no blank is
    // all keyword, and "prefix" alone yields an empty rest, which takePrefix refuses.
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// Counts the root as a part: /p/a/b gives 4 and /p/a gives 3, so sorting by falling depth puts a
// child before its parent.
std::ptrdiff_t depth(const fs::path& path) { return std::distance(path.begin(), path.end()); }

std::string counted(std::uint64_t count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string joined(const std::vector<std::string>& parts, const std::string& between)
{
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : between) + part;
    return text;
}

// The removal as the log is read: the prefix line opens the prefix once all
// its checks pass, file lines are acted on at once, folder lines wait.
class Removal {
public:
    // The log and the listener are held by reference and must outlive this object.
    Removal(const LogFile& log, fs::path installationPrefix, const RemovalListener& listener)
        : log_(log), installationPrefix_(std::move(installationPrefix)), listener_(listener)
    {
    }

    // False once the log as a whole is refused: nothing more is read.
    bool take(std::string line, bool tooLong, std::uint64_t number);
    void readFailed(const std::string& error) { summary_.readError = error; }
    RemovalSummary finish();

private:
    bool takePrefix(const std::string& text, std::uint64_t number, const std::string& line);
    bool refuseLog(std::string reason);
    std::string prefixRefusal(const fs::path& prefix, const OpenedFolder& opened) const;
    void takeEntry(bool isFile, const fs::path& path, std::uint64_t number, const std::string& line);
    void refuseLine(std::uint64_t number, std::string text, std::string reason);
    void report(const RemovalStep& step);
    void removeFileNow(const fs::path& path);
    void noteFolder(const fs::path& path);
    RemovalStep removeNotedFolder(const fs::path& path) const;
    RemovalStep removePrefixFolder() const;

    const LogFile& log_;
    const fs::path installationPrefix_;
    const RemovalListener& listener_;
    // Empty until a prefix line has passed all its checks; the other methods read that as "no
    // entry may be taken yet".
    fs::path prefix_;
    // The start of each walk to an entry. It stays open for the whole removal, so renaming or
    // replacing the prefix meanwhile does not lead those walks elsewhere.
    Descriptor prefixFolder_;
    // Set when the log lists the prefix itself as a folder. It is kept out of folders_ because it
    // has no holding folder below the prefix to be reached through.
    bool prefixFolderListed_ = false;
    // Existing folders named by the log, the deepest first; each once.
    std::set<std::pair<std::ptrdiff_t, fs::path>, std::greater<>> folders_;
    RemovalSummary summary_;
};

// Sorts one line by its keyword. A bad line is refused by itself and reading goes on; a false
// answer comes only from takePrefix and ends the reading.
bool Removal::take(std::string line, bool tooLong, std::uint64_t number)
{
    // A cut line must not be parsed, since its first 8192 bytes could name another path than the
    // full line does.
    if (tooLong) {
        refuseLine(number, line.substr(0, ShownOfLongLine) + "...",
                   "longer than " + std::to_string(MaxLineBytes) + " bytes");
        return true;
    }
    // Taken off before the control byte check, which would otherwise refuse each line of a log
    // with CRLF endings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Comes before the comment test, so a comment that holds a tab is refused too.
    if (std::any_of(line.begin(), line.end(), isControlByte)) {
        refuseLine(number, line, "it holds a control character");
        return true;
    }
    if (line.empty() || line.front() == '#') return true;
    const auto [keyword, rest] = splitKeyword(line);
    if (keyword == "prefix") return takePrefix(rest, number, line);
    if (keyword == "file" || keyword == "folder")
        takeEntry(keyword == "file", rest, number, line);
    else
        refuseLine(number, line, "neither a prefix, a file nor a folder");
    return true;
}

// The first prefix line decides for the whole log: the folder it names is
// where every path must lie, so a doubtful one refuses the log.
bool Removal::takePrefix(const std::string& text, std::uint64_t number, const std::string& line)
{
    // Only an accepted prefix is stored, so a further one costs just its own line, whereas a
    // refused first one has already ended the reading.
    if (!prefix_.empty()) {
        refuseLine(number, line, "a second prefix");
        return true;
    }
    const std::string named = "the installation log names the prefix " + text;
    if (text.empty()) return refuseLog("the installation log names an empty prefix");
    // Matches "/" as well as longer runs of slashes, which all mean the root folder.
    if (text.find_first_not_of('/') == std::string::npos)
        return refuseLog(named + ", which is never a prefix");
    if (!isPlainAbsolute(text))
        return refuseLog(named + ", which is not an absolute path without \".\" or \"..\" parts");
    OpenedFolder opened = OpenPrefix(text);
    // Checked before anything is stored, so a refused prefix leaves prefix_ empty.
    if (const std::string refusal = prefixRefusal(text, opened); !refusal.empty()) return refuseLog(refusal);
    prefix_ = text;
    prefixFolder_ = std::move(opened.folder);
    return true;
}

// Returns the first reason against the prefix, or an empty text. The failed opening has to be
// handled first, because the later checks work on the opened descriptor.
std::string Removal::prefixRefusal(const fs::path& prefix, const OpenedFolder& opened) const
{
    if (!opened.refusal.empty()) return opened.refusal;
    const std::string named = "the installation log names the prefix " + prefix.string();
    if (IsRootFolder(opened.folder.get())) return named + ", which is the root folder";
    if (!installationPrefix_.empty()) {
        const Descriptor own(::open(installationPrefix_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!own.valid())
            return "this installation's prefix " + installationPrefix_.string()
                + " cannot be opened: " + systemMessage(errno);
        const std::optional<FileIdentity> ownIdentity = IdentityOf(own.get());
        // Compared by identity, so two spellings of the same folder agree. A failed lookup on
        // either side counts as a mismatch and refuses the log.
        if (!ownIdentity || ownIdentity != IdentityOf(opened.folder.get()))
            return named + ", not this installation's prefix " + installationPrefix_.string();
    }
    // Ties the log to the place it describes: one lying elsewhere cannot direct a removal at this
    // prefix, however well formed its lines are.
    if (!LiesInside(log_.path(), IdentityOf(log_.status()), opened.folder.get()))
        return "the installation log " + log_.path().string() + " does not lie inside the prefix "
            + prefix.string() + " it names";
    return {};
}

bool Removal::refuseLog(std::string reason)
{
    // The false answer passes through takePrefix and take to the reading loop, which stops there.
    // No entry has been acted on by then, as entries need an accepted prefix.
    summary_.logRefusal = std::move(reason);
    return false;
}

void Removal::takeEntry(bool isFile, const fs::path& path, std::uint64_t number, const std::string& line)
{
    // Has to come before the isWithin test, which would accept any path while the prefix is empty.
    if (prefix_.empty()) return refuseLine(number, line, "the log names no prefix before it");
    if (!isPlainAbsolute(path))
        return refuseLine(number, line, "not an absolute path without \".\" or \"..\" parts");
    // Judges the text only; links on the way are found later, when OpenFolderHolding walks the
    // path.
    if (!isWithin(path, prefix_)) return refuseLine(number, line, "outside the prefix " + prefix_.string());
    if (path == prefix_) {
        if (isFile) return refuseLine(number, line, "the prefix itself is no file");
        prefixFolderListed_ = true;
        return;
    }
    if (isFile)
        removeFileNow(path);
    else
        noteFolder(path);
}

void Removal::refuseLine(std::uint64_t number, std::string text, std::string reason)
{
    // Only the number is kept and the text goes straight to the listener, so a log full of bad
    // lines does not make the summary grow. One refused line is enough to make the removal
    // incomplete.
    ++summary_.refusedLines;
    listener_.lineRefused({number, std::move(text), std::move(reason)});
}

void Removal::report(const RemovalStep& step)
{
    switch (step.outcome) {
    case Outcome::Removed:
        ++summary_.removed;
        break;
    case Outcome::KeptNotEmpty:
        summary_.keptFolders.push_back(step.path);
        break;
    case Outcome::AlreadyGone:
        break;
    case Outcome::Refused:
    case Outcome::Failed:
        ++summary_.leftInPlace;
        break;
    }
    listener_.stepTaken(step);
}

void Removal::removeFileNow(const fs::path& path)
{
    // A refusal or a missing folder on the way leaves no open folder to work in, so both are
    // answered before RemoveFile is called.
    const FolderOnTheWay way = OpenFolderHolding(prefixFolder_.get(), prefix_, path);
    if (!way.refusal.empty()) return report({Outcome::Refused, path, way.refusal});
    if (way.gone) return report({Outcome::AlreadyGone, path, {}});
    report(RemoveFile(way.folder.get(), path.filename().c_str(), path));
}

// A folder that is not there now, or that cannot be removed, is told at once
// and not kept: removing files makes no folder.
void Removal::noteFolder(const fs::path& path)
{
    const FolderOnTheWay way = OpenFolderHolding(prefixFolder_.get(), prefix_, path);
    if (!way.refusal.empty()) return report({Outcome::Refused, path, way.refusal});
    if (way.gone) return report({Outcome::AlreadyGone, path, {}});
    if (auto step = FolderStepWithoutRemoval(way.folder.get(), path.filename().c_str(), path))
        return report(*step);
    folders_.insert({depth(path), path});
}

// Looked at again: it may have changed since its line was read.
RemovalStep Removal::removeNotedFolder(const fs::path& path) const
{
    // Walks from the prefix anew, as no descriptor is kept for a noted folder; the number of open
    // ones therefore does not grow with the log.
    const FolderOnTheWay way = OpenFolderHolding(prefixFolder_.get(), prefix_, path);
    if (!way.refusal.empty()) return {Outcome::Refused, path, way.refusal};
    if (way.gone) return {Outcome::AlreadyGone, path, {}};
    return RemoveFolder(way.folder.get(), path.filename().c_str(), path);
}

// Only when its name still leads to the folder the removal began in.
RemovalStep Removal::removePrefixFolder() const
{
    struct stat status {};
    if (::lstat(prefix_.c_str(), &status) != 0) {
        if (errno == ENOENT) return {Outcome::AlreadyGone, prefix_, {}};
        return {Outcome::Failed, prefix_, systemMessage(errno)};
    }
    // As lstat does not follow links, a link now standing at the prefix's name has an identity of
    // its own and is refused, even if it points to the same folder.
    if (IdentityOf(prefixFolder_.get()) != IdentityOf(status))
        return {Outcome::Refused, prefix_, "it is no longer the folder the removal began in"};
    // No folder above the prefix is held open, so the whole path is given; being absolute, it does
    // not depend on the current folder.
    return RemoveFolder(AT_FDCWD, prefix_.c_str(), prefix_);
}

RemovalSummary Removal::finish()
{
    if (!summary_.logRefusal.empty()) return summary_;
    // The log ended or failed before an accepted prefix, so nothing was removed and a read error
    // becomes the reason for refusing the log.
    if (prefix_.empty()) {
        summary_.logRefusal = "the installation log " + log_.path().string()
            + (summary_.readError.empty() ? " names no prefix" : " cannot be read: " + summary_.readError);
        return summary_;
    }
    // Also runs after a read error: the folders noted so far are still tried, and those that are
    // not empty stay.
    for (const auto& folder : folders_) report(removeNotedFolder(folder.second));
    // Comes last, because the prefix can be empty only after the folders below it are gone.
    if (prefixFolderListed_) report(removePrefixFolder());
    return summary_;
}

// Lists just the counts that are not zero. With 3 paths removed and 1 line refused it reads
// "Tolvane was only partly removed: 3 paths removed, 1 line of the log refused (see above)."
std::string incompleteLine(const RemovalSummary& summary)
{
    std::vector<std::string> parts;
    if (summary.removed > 0) parts.push_back(counted(summary.removed, "path removed", "paths removed"));
    if (summary.refusedLines > 0)
        parts.push_back(counted(summary.refusedLines, "line of the log refused", "lines of the log refused"));
    if (summary.leftInPlace > 0)
        parts.push_back(counted(summary.leftInPlace, "path left in place", "paths left in place"));
    if (!summary.keptFolders.empty())
        parts.push_back(counted(summary.keptFolders.size(),
                                "folder kept for files the installation did not make",
                                "folders kept for files the installation did not make"));
    if (!summary.readError.empty())
        parts.push_back("the rest of the log could not be read: " + summary.readError);
    const std::string lead =
        summary.removed > 0 ? "Tolvane was only partly removed: " : "Nothing was removed: ";
    return lead + joined(parts, ", ") + " (see above).";
}

// Expects at least one kept folder; ClosingLine handles an empty list before calling it.
std::string keptLine(const std::vector<fs::path>& kept)
{
    std::vector<std::string> names;
    for (std::size_t index = 0; index < std::min(kept.size(), KeptFoldersNamed); ++index)
        names.push_back(kept[index].string());
    std::string list = joined(names, ", ");
    // With 7 kept folders the first 5 are named and " and 2 more" follows; with exactly 5 nothing
    // is added.
    if (kept.size() > KeptFoldersNamed)
        list += " and " + std::to_string(kept.size() - KeptFoldersNamed) + " more";
    const bool one = kept.size() == 1;
    return "Tolvane has been removed, but " + std::to_string(kept.size()) + " of its folders "
        + (one ? "was kept because it holds" : "were kept because they hold")
        + " files the installation did not make: " + list + ".";
}

}   // namespace

// Kept folders and paths already gone do not count against completeness, but a single refused or
// failed step does, through leftInPlace.
bool RemovalSummary::complete() const
{
    return logRefusal.empty() && readError.empty() && refusedLines == 0 && leftInPlace == 0;
}

RemovalSummary RemoveInstallation(const RemovalRequest& request, const RemovalListener& listener)
{
    LogFile log = LogFile::open(request.log);
    // A log that could not be opened ends here, before a Removal exists, and the listener hears
    // nothing.
    if (!log.refusal().empty()) {
        RemovalSummary summary;
        summary.logRefusal = log.refusal();
        return summary;
    }
    Removal removal(log, request.installationPrefix, listener);
    std::string line;
    // Blank lines, comments and refused lines are counted too, so the number told is the line's
    // place in the log.
    for (std::uint64_t number = 1;; ++number) {
        const LogFile::Next next = log.nextLine(line);
        if (next == LogFile::Next::End) break;
        if (next == LogFile::Next::Failed) {
            // Lines before the failure have already been acted on, so the error is noted and
            // finish still runs to complete the summary.
            removal.readFailed(log.readError());
            break;
        }
        if (!removal.take(line, next == LogFile::Next::LongLine, number)) break;
    }
    return removal.finish();
}

std::string RefusedLineText(const RefusedLine& refused)
{
    return "Refused line " + std::to_string(refused.line) + " \"" + shown(refused.text)
        + "\": " + refused.reason;
}

std::string StepText(const RemovalStep& step)
{
    // Logged paths come from lines that take has already checked for control bytes, so the path is
    // not passed through shown here.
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

std::string ClosingLine(const RemovalSummary& summary)
{
    // Asked first, because a refused log makes complete answer false as well, and then its reason
    // has to be told instead of counts.
    if (!summary.logRefusal.empty()) return "Nothing was removed: " + summary.logRefusal + ".";
    if (!summary.complete()) return incompleteLine(summary);
    if (summary.keptFolders.empty()) return "Tolvane has been removed.";
    return keptLine(summary.keptFolders);
}

}   // namespace tolvane::removal
