#pragma once
// The installation log and the removal it drives.
//
// The install writes one log beside the uninstaller: the prefix it installed
// under, then every file and folder it created, one per line:
//
//   # comment
//   prefix /home/ann/.local
//   file /home/ann/.local/bin/Tolvane
//   folder /home/ann/.local/libexec/tolvane
//
// Removal takes nothing on trust: a line that names a path outside the
// prefix, that is not absolute and plain (no "." or ".." parts), or that
// reaches its path through a symbolic link is refused, and so is a line whose
// path has become something other than the log says (a folder where a file
// was installed). A folder goes only when it is empty once the files are
// gone, so whatever the user put into an installed folder stays, with it.

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::removal {

enum class EntryKind { File, Folder };

struct LogEntry {
    EntryKind kind = EntryKind::File;
    std::filesystem::path path;
    int line = 0;   // in the log, from 1
};

// A line that was not taken up, and why.
struct RefusedLine {
    int line = 0;
    std::string text;
    std::string reason;
};

struct InstallLog {
    std::filesystem::path prefix;   // empty when the log names none
    std::vector<LogEntry> entries;
    std::vector<RefusedLine> refused;
};

// Reads the log's text; never touches the disk.
InstallLog ParseInstallLog(const std::string& text);

enum class Outcome {
    Removed,
    KeptNotEmpty,     // a folder that still holds something the install did not make
    AlreadyGone,
    Refused,          // the path may not be removed (see the reason)
    Failed,           // the system would not remove it (see the reason)
};

struct RemovalStep {
    Outcome outcome = Outcome::Removed;
    std::filesystem::path path;
    std::string reason;   // empty for Removed and AlreadyGone
};

struct RemovalReport {
    std::vector<RefusedLine> refusedLines;
    std::vector<RemovalStep> steps;   // files first, then folders, deepest first

    // True when every line was taken up and every logged path is gone or kept
    // for the user's files.
    bool complete() const;
};

// Removes what the log lists under its prefix: the files, then the folders
// from the deepest up.
RemovalReport RemoveInstallation(const InstallLog& log);

// The report as lines a person reads: what was removed, what was kept and why,
// what could not be removed.
std::vector<std::string> ReportLines(const RemovalReport& report);

}   // namespace tolvane::removal
