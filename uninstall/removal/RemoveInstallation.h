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
// The log is outside input and the removal may run as root, so it takes
// nothing on trust.
// - The log as a whole: it must be a regular file that lies inside the prefix
//   it names, and that prefix a real folder (not a symbolic link), never the
//   root folder, and the installation's own prefix when the caller names it.
//   Otherwise nothing is removed.
// - A line is refused when it holds a control byte (a NUL among them, which
//   would end the path early where the system reads it), when it is longer
//   than a path can be, when it names a path outside the prefix or one that
//   is not absolute and plain (no "." or ".." parts), and when its path is
//   reached through a symbolic link or has become something other than the
//   log says (a folder where a file was installed).
// - A folder goes only when it is empty once the files are gone, so whatever
//   the user put into an installed folder stays, with it.
//
// The log is read and acted on a line at a time: a file goes as its line is
// read; a folder that exists is remembered and judged once the whole log is
// read, the deepest first. So memory does not grow with the log, only with
// the number of existing folders it names.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvane::removal {

// A line that was not taken up, and why.
struct RefusedLine {
    std::uint64_t Line = 0;   // in the log, from 1
    std::string Text;         // the line, or the start of one too long to show
    std::string Reason;
};

enum class StepOutcome {
    Removed,
    KeptNotEmpty,   // a folder that still holds something the install did not make
    AlreadyGone,
    Refused,   // the path may not be removed (see the reason)
    Failed,    // the system would not remove it (see the reason)
};

struct RemovalStep {
    StepOutcome Outcome = StepOutcome::Removed;
    std::filesystem::path Path;
    std::string Reason;   // empty for Removed and AlreadyGone
};

// Told of every refused line and every step as it happens.
struct RemovalListener {
    std::function<void(const RefusedLine&)> LineRefused = [](const RefusedLine&) {};
    std::function<void(const RemovalStep&)> StepTaken = [](const RemovalStep&) {};
};

struct RemovalRequest {
    std::filesystem::path Log;
    // The prefix of the installation the caller belongs to; the log must name
    // that folder. Empty: any prefix the log lies in.
    std::filesystem::path InstallationPrefix;
};

struct RemovalSummary {
    std::string LogRefusal;   // why nothing was removed; empty when the log was taken up
    std::string ReadError;    // why the log could not be read to its end
    std::uint64_t Removed = 0;
    std::uint64_t RefusedLines = 0;
    std::uint64_t LeftInPlace = 0;                    // paths refused or that the system would not remove
    std::vector<std::filesystem::path> KeptFolders;   // kept for files the install did not make

    // True when the whole log was taken up and every logged path is gone or
    // kept for the user's files.
    bool Complete() const;
};

// Removes what the log lists under its prefix: each file as its line is read,
// then the folders from the deepest up.
RemovalSummary RemoveInstallation(const RemovalRequest& request, const RemovalListener& listener = {});

// The report's lines, as a person reads them.
std::string RefusedLineText(const RefusedLine& refused);
std::string StepText(const RemovalStep& step);
// What happened on the whole, in one sentence.
std::string ClosingLine(const RemovalSummary& summary);

}   // namespace tolvane::removal
