// The removal's rules on small trees in a temporary folder: what the log lists
// under its prefix goes, and nothing else does - not a file outside the
// prefix, not a file reached through a link, not a file the user added - and
// a log that cannot be trusted as a whole removes nothing.
//
// A tree is written as paths relative to the temporary folder: "a/b/" is a
// folder, "a/b -> target" a symbolic link, anything else a file. In log lines
// "@" stands for the temporary folder. The log is written to p/install.log,
// inside the prefix as an installation's is, and lists itself last.

#include "RemoveInstallation.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tolvane::removal;

namespace {

// Runs RemoveInstallation on real trees below a fresh temporary folder and compares what is left
// on disk, which log lines were refused and what each step reported. Tables of cases drive two
// parameterised suites, one for logs that are taken up and one for logs refused as a whole; single
// tests cover order, long lines, links above the prefix and odd log files. In a run, a tree is
// built, the log is written with "@" expanded, and the listener's callbacks fill the fixture's
// lists, which the checks then read. The last tests need no disk: they pass hand-made results to
// the text functions.
const std::string LogName = "p/install.log";

// Holds the helpers without being a gtest class itself; RemovalTestBase joins the two. makeBase
// must have set base_ before another helper runs, since with an empty base_ the paths would be
// relative to the working directory.
class RemovalFixture {
protected:
    // mkdtemp writes the folder's name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal. ASSERT_NE returns from this function alone, but gtest
    // skips the test body after a fatal failure in SetUp.
    void makeBase()
    {
        char pattern[] = "/tmp/tolvane-removal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
    }

    // Items are made in the order given and their parent folders on demand, so a tree need not
    // list "p/" before "p/a". An item must not be empty, because back() is called on it.
    void makeTree(const std::vector<std::string>& tree) const
    {
        for (const std::string& item : tree) {
            // In "p/link -> ../outside" the arrow is found at 6; the first 6 characters name the
            // link, and the text from 10 on, "../outside", is the target. The target is stored as
            // written and resolved from the link's own folder, p, so it means the folder outside
            // beside p.
            const auto arrow = item.find(" -> ");
            if (arrow != std::string::npos) {
                const fs::path link = base_ / item.substr(0, arrow);
                fs::create_directories(link.parent_path());
                // A link may be made before its target exists, so a tree can list the link first.
                fs::create_symlink(item.substr(arrow + 4), link);
            } else if (item.back() == '/') {
                fs::create_directories(base_ / item);
            } else {
                const fs::path file = base_ / item;
                fs::create_directories(file.parent_path());
                std::ofstream(file) << "content\n";
            }
        }
    }

    // The search starts again from the front after each replacement, so it ends only because the
    // temporary folder's path holds no "@". NUL bytes in the line are kept, as the work is done on
    // std::string throughout.
    std::string withBase(std::string line) const
    {
        for (auto at = line.find('@'); at != std::string::npos; at = line.find('@'))
            line.replace(at, 1, base_.string());
        return line;
    }

    // The log at p/install.log, listing itself after the given lines.
    fs::path writeLog(std::vector<std::string> lines) const
    {
        lines.push_back("file @/" + LogName);
        return writeRawLog(LogName, lines);
    }

    // Adds no line of its own, which lets a case place a log outside its prefix or leave the log
    // unlisted. The log's folder is made if needed, so p exists after writeLog even where a tree
    // does not mention it. Carriage returns and control bytes reach the file unchanged.
    fs::path writeRawLog(const std::string& relative, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines) text += withBase(line) + "\n";
        fs::create_directories((base_ / relative).parent_path());
        std::ofstream(base_ / relative, std::ios::binary) << text;
        return base_ / relative;
    }

    // The iterator does not enter folders behind symbolic links, so a link is listed as one entry
    // and "alias -> ." cannot send it round in circles. The temporary folder itself is not listed:
    // an empty set means that the prefix folder has gone too.
    std::set<std::string> remaining() const
    {
        std::set<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(base_))
            left.insert(entry.path().lexically_relative(base_).string());
        return left;
    }

    // Works on the text of the path alone, so it also serves for paths that have just been
    // removed, and it does not resolve links.
    std::string relative(const fs::path& path) const { return path.lexically_relative(base_).string(); }

    // Runs the removal and keeps what it told.
    RemovalSummary remove(const fs::path& log, const fs::path& installationPrefix = {})
    {
        // The callbacks append to the fixture's lists and nothing clears them, so a second run in
        // the same test adds to what the first one left there.
        RemovalListener listener;
        listener.LineRefused = [this](const RefusedLine& line) { refused_.push_back(line); };
        listener.StepTaken = [this](const RemovalStep& step) { steps_.push_back(step); };
        return RemoveInstallation({log, installationPrefix}, listener);
    }

    // Keeps the order in which the refusals were reported, so comparing with a case's list checks
    // the order as well as the numbers.
    std::vector<std::uint64_t> refusedLineNumbers() const
    {
        std::vector<std::uint64_t> numbers;
        for (const RefusedLine& line : refused_) numbers.push_back(line.Line);
        return numbers;
    }

    fs::path base_;
    // Lines turned down before a step is taken for them, such as one naming a path outside the
    // prefix. A path turned down for what is found on disk, such as a link on the way, comes as a
    // step with the outcome Refused instead.
    std::vector<RefusedLine> refused_;
    std::vector<RemovalStep> steps_;
};

// gtest makes a new object for each test, so every test starts with empty lists and a folder of
// its own.
class RemovalTestBase : public RemovalFixture, public testing::Test {
protected:
    void SetUp() override { makeBase(); }
    // remove_all deletes symbolic links themselves and does not follow them, so links in a tree
    // are no danger to what they lead to.
    void TearDown() override { fs::remove_all(base_); }
};

// --- what a log that is taken up removes -----------------------------------

struct RemovalCase {
    // Also becomes part of the gtest name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    std::string name;
    std::vector<std::string> tree;
    // Without the log's own line, which writeLog adds.
    std::vector<std::string> log;
    // What is left below the temporary folder afterwards.
    std::set<std::string> remaining;
    // The outcome for chosen paths (relative); every other logged path that
    // existed must be Removed.
    std::map<std::string, StepOutcome> outcomes;
    std::vector<std::uint64_t> refusedLines;
    // False once a line or a step is refused. Folders kept for a user's files and paths already
    // gone leave it true.
    bool complete = true;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RemovalCase.
// Without it, failure messages would show the case as raw bytes.
void PrintTo(const RemovalCase& removalCase, std::ostream* out) { *out << removalCase.name; }

// Many cases keep "p" because no line lists the folder @/p. The file pa/keep.txt shows that the
// prefix must match by whole path parts: "@/pa" begins with the text "@/p" but lies outside it.
// The string with an embedded NUL is given its length, 12 (5 for "file ", 5 for "@/p/a", then the
// NUL and "b"), as it would otherwise end at the NUL; the line after it adds the NUL as a
// character for the same reason.
const std::vector<RemovalCase> RemovalCases{
    {"InstalledFilesAndEmptiedFoldersGo",
     {"p/", "p/share/", "p/bin/Tolvane", "p/share/t/ex/x.net", "p/share/t/ex/y.net", "p/share/doc/README.md"},
     // Folders listed shallow first: the tool must still empty the deep ones first.
     {"prefix @/p", "folder @/p/share/t", "folder @/p/bin", "file @/p/bin/Tolvane", "folder @/p/share/t/ex",
      "file @/p/share/t/ex/x.net", "file @/p/share/t/ex/y.net", "folder @/p/share/doc",
      "file @/p/share/doc/README.md"},
     {"p", "p/share"},
     {},
     {},
     true},
    {"AUserFileKeepsItsFolders",
     {"p/bin/Tolvane", "p/share/t/ex/x.net", "p/share/t/ex/mine.net"},
     {"prefix @/p", "file @/p/bin/Tolvane", "file @/p/share/t/ex/x.net", "folder @/p/bin",
      "folder @/p/share/t/ex", "folder @/p/share/t", "folder @/p/share", "folder @/p"},
     {"p", "p/share", "p/share/t", "p/share/t/ex", "p/share/t/ex/mine.net"},
     {{"p/share/t/ex", StepOutcome::KeptNotEmpty},
      {"p/share/t", StepOutcome::KeptNotEmpty},
      {"p/share", StepOutcome::KeptNotEmpty},
      {"p", StepOutcome::KeptNotEmpty}},
     {},
     true},
    {"LinesOutsideThePrefixAreRefused",
     {"p/bin/Tolvane", "outside/keep.txt", "outside/sub/", "pa/keep.txt"},
     {"prefix @/p", "file @/outside/keep.txt", "file @/p/../outside/keep.txt", "folder @/p/./../outside/sub",
      "file outside/keep.txt", "file @/pa/keep.txt", "folder @", "file @/p/bin/Tolvane", "folder @/p/bin"},
     {"p", "outside", "outside/keep.txt", "outside/sub", "pa", "pa/keep.txt"},
     {},
     {2, 3, 4, 5, 6, 7},
     false},
    {"ALinkLeadingOutOfThePrefixIsNotFollowed",
     {"p/link -> ../outside", "outside/keep.txt", "outside/sub/", "p/bin/Tolvane"},
     {"prefix @/p", "file @/p/link/keep.txt", "folder @/p/link/sub", "folder @/p/link",
      "file @/p/bin/Tolvane"},
     {"p", "p/link", "p/bin", "outside", "outside/keep.txt", "outside/sub"},
     {{"p/link/keep.txt", StepOutcome::Refused},
      {"p/link/sub", StepOutcome::Refused},
      {"p/link", StepOutcome::Refused}},
     {},
     false},
    {"AnInstalledLinkGoesAndItsTargetStays",
     {"p/bin/tool -> ../../outside/keep.txt", "outside/keep.txt"},
     {"prefix @/p", "file @/p/bin/tool", "folder @/p/bin"},
     {"p", "outside", "outside/keep.txt"},
     {},
     {},
     true},
    {"AFolderWhereAFileWasInstalledStays",
     {"p/bin/Tolvane/data.txt"},
     {"prefix @/p", "file @/p/bin/Tolvane", "folder @/p/bin"},
     {"p", "p/bin", "p/bin/Tolvane", "p/bin/Tolvane/data.txt"},
     {{"p/bin/Tolvane", StepOutcome::Refused}, {"p/bin", StepOutcome::KeptNotEmpty}},
     {},
     false},
    {"AFileWhereAFolderWasInstalledStays",
     {"p/share/t"},
     {"prefix @/p", "folder @/p/share/t", "folder @/p/share"},
     {"p", "p/share", "p/share/t"},
     {{"p/share/t", StepOutcome::Refused}, {"p/share", StepOutcome::KeptNotEmpty}},
     {},
     false},
    {"AFileOnTheWayIsNoFolder",
     {"p/bin"},
     {"prefix @/p", "file @/p/bin/Tolvane", "folder @/p/bin/more"},
     {"p", "p/bin"},
     {{"p/bin/Tolvane", StepOutcome::Refused}, {"p/bin/more", StepOutcome::Refused}},
     {},
     false},
    {"ThePrefixFolderGoesWhenEmptied",
     {"p/bin/Tolvane"},
     {"prefix @/p", "file @/p/bin/Tolvane", "folder @/p/bin", "folder @/p"},
     {},
     {},
     {},
     true},
    {"WhatIsAlreadyGoneIsNoFault",
     {"p/bin/"},
     {"prefix @/p", "file @/p/bin/Tolvane", "file @/p/gone/deeper/x", "folder @/p/gone", "folder @/p/bin",
      "file @/p/bin/Tolvane"},
     {"p"},
     {{"p/bin/Tolvane", StepOutcome::AlreadyGone},
      {"p/gone/deeper/x", StepOutcome::AlreadyGone},
      {"p/gone", StepOutcome::AlreadyGone}},
     {},
     true},
    {"LinesBeforeThePrefixAndOddLinesAreRefused",
     {"p/a", "p/b"},
     {"file @/p/a", "# a comment", "", "prefix @/p", "prefix @/other", "remove @/p/b", "file @/p/b"},
     {"p", "p/a"},
     {},
     {1, 5, 6},
     false},
    {"BlanksInNamesAndCarriageReturnsAreTakenUp",
     {"p/my apps/x y", "p/my apps/z"},
     {"# log\r", "prefix @/p\r", "file @/p/my apps/x y\r", "file @/p/my apps/z", "folder @/p/my apps\r"},
     {"p"},
     {},
     {},
     true},
    // Each would be another file to the checks than to the system, or could
    // steer the terminal that shows the report.
    {"LinesWithControlBytesAreRefused",
     {"p/a\tb", "p/a\x1b[2Jb", "p/a\x7f", "p/a", "outside/victim.txt"},
     {"prefix @/p", "file @/p/a\tb", "file @/p/a\x1b[2Jb", "file @/p/a\x7f", std::string("file @/p/a\0b", 12),
      std::string("file @/p/..") + '\0' + "x/outside/victim.txt", "file @/p/a\rb", "file @/p/a\x01"},
     {"p", "p/a\tb", "p/a\x1b[2Jb", "p/a\x7f", "p/a", "outside", "outside/victim.txt"},
     {},
     {2, 3, 4, 5, 6, 7, 8},
     false},
};

// Takes WithParamInterface and not TestWithParam, because RemovalTestBase already brings in
// testing::Test and a second copy of that base would be ambiguous.
class RemovalTest : public RemovalTestBase, public testing::WithParamInterface<RemovalCase> {};

// The checks go from the whole to the parts: the log was taken up, the tree is as expected, the
// right lines were refused, and then each reported step has the right outcome.
TEST_P(RemovalTest, RemovesExactlyWhatItMay)
{
    const RemovalCase& removalCase = GetParam();
    makeTree(removalCase.tree);
    const RemovalSummary summary = remove(writeLog(removalCase.log));

    EXPECT_EQ(summary.LogRefusal, "");
    EXPECT_EQ(remaining(), removalCase.remaining);
    EXPECT_EQ(refusedLineNumbers(), removalCase.refusedLines);
    for (const RemovalStep& step : steps_) {
        // A step whose path is not in the map must be Removed. In AUserFileKeepsItsFolders,
        // p/share/t/ex is in the map and must be KeptNotEmpty, while p/share/t/ex/x.net and the
        // log itself are not and so must have gone.
        const auto expected = removalCase.outcomes.find(relative(step.Path));
        const StepOutcome outcome =
            expected == removalCase.outcomes.end() ? StepOutcome::Removed : expected->second;
        EXPECT_EQ(step.Outcome, outcome) << relative(step.Path) << ": " << step.Reason;
    }
    EXPECT_EQ(summary.Complete(), removalCase.complete);
}

// The case's name replaces gtest's running number, giving names such as
// Logs/RemovalTest.RemovesExactlyWhatItMay/ThePrefixFolderGoesWhenEmptied, which can be filtered
// for.
INSTANTIATE_TEST_SUITE_P(Logs, RemovalTest, testing::ValuesIn(RemovalCases),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

using RemovalRules = RemovalTestBase;

// Each file as its line comes; then the folders, the deepest first, and the
// prefix last.
TEST_F(RemovalRules, FilesAsTheyComeThenFoldersFromTheDeepestUp)
{
    makeTree({"p/a/b/c/", "p/a/f", "p/g"});
    // The folders are listed out of order, parents before children, with files in between and
    // p/a/b/c twice, so the expected order cannot come from the log's order alone.
    remove(writeLog({"prefix @/p", "folder @/p", "folder @/p/a", "file @/p/g", "folder @/p/a/b/c",
                     "file @/p/a/f", "folder @/p/a/b", "folder @/p/a/b/c"}));
    std::vector<std::string> order;
    for (const RemovalStep& step : steps_) order.push_back(relative(step.Path));
    // The files keep the log's order, p/g before p/a/f, with the log itself last. The folders then
    // go from c up to p, and c is reported once although two lines name it. The log file has to go
    // before p, or p would not be empty.
    EXPECT_EQ(order, (std::vector<std::string>{"p/g", "p/a/f", LogName, "p/a/b/c", "p/a/b", "p/a", "p"}));
    EXPECT_EQ(remaining(), std::set<std::string>{});
}

TEST_F(RemovalRules, ALineTooLongIsRefusedAndTheNextIsTakenUp)
{
    makeTree({"p/a", "p/b"});
    // With the 27 bytes of the temporary folder's path the line has 5 + 27 + 3 + 9000 = 9035
    // bytes, well over the limit of 8192.
    const std::string longLine = "file @/p/" + std::string(9000, 'x');
    remove(writeLog({"prefix @/p", longLine, "file @/p/a"}));
    ASSERT_EQ(refused_.size(), 1u);
    EXPECT_EQ(refused_[0].Line, 2u);
    // The report shows the first 120 bytes and three dots: here the 35 bytes up to "/p/" and 85 of
    // the x characters.
    EXPECT_EQ(refused_[0].Text, withBase(longLine).substr(0, 120) + "...");
    EXPECT_EQ(refused_[0].Reason, "longer than 8192 bytes");
    // That p/a and the log have gone shows that reading went on at the next line feed, and that
    // the rest of the long line was not taken for lines of its own. p/b stays because no line
    // names it.
    EXPECT_EQ(remaining(), (std::set<std::string>{"p", "p/b"}));
}

TEST_F(RemovalRules, TheLastLineNeedsNoLineFeed)
{
    makeTree({"p/a"});
    // Written by hand because writeLog ends each line with a line feed. The unended line is the
    // log's own, so if it were dropped p/install.log would still be there below. makeTree must
    // come first, since ofstream makes no folders.
    std::ofstream(base_ / LogName) << withBase("prefix @/p\nfile @/p/a\nfile @/") << LogName;
    const RemovalSummary summary = remove(base_ / LogName);
    EXPECT_TRUE(summary.Complete());
    EXPECT_EQ(remaining(), std::set<std::string>{"p"});
}

// Names that lead to the right folders through links elsewhere on the way
// (a home folder behind a link, say) are the same folders.
TEST_F(RemovalRules, TheLogAndTheInstallationPrefixMayBeNamedThroughLinksAbove)
{
    makeTree({"p/bin/Tolvane", "alias -> ."});
    writeLog({"prefix @/p", "file @/p/bin/Tolvane"});
    // "alias" leads back to the temporary folder, so alias/p and the p named in the log are one
    // folder under two names; a comparison of their text would refuse this log.
    const RemovalSummary summary = remove(base_ / "alias" / LogName, base_ / "alias/p");
    EXPECT_EQ(summary.LogRefusal, "");
    EXPECT_EQ(remaining(), (std::set<std::string>{"alias", "p", "p/bin"}));
}

// --- a log refused as a whole removes nothing ------------------------------

struct LogRefusalCase {
    std::string name;
    std::vector<std::string> tree;    // besides p/bin/Tolvane
    std::string logAt;                // where the log is written, relative
    std::vector<std::string> log;     // besides "file @/p/bin/Tolvane" at its end
    std::string installationPrefix;   // relative; empty: none given
    std::string refusal;              // "@" for the temporary folder
};

void PrintTo(const LogRefusalCase& refusalCase, std::ostream* out) { *out << refusalCase.name; }

// Starts with a comma because it follows the prefix as the log wrote it. The same words are
// expected for a relative prefix and for one ending in a slash. These constants must stay above
// the table, which copies them while the file's globals are initialised in order.
const std::string NotPlain = ", which is not an absolute path without \".\" or \"..\" parts";
const std::string NamesThePrefix = "the installation log names the prefix ";

// Several cases leave just one rule to refuse them. The log does lie inside "/", so a check for
// being inside would let TheRoot pass. In APrefixAboveTheInstallations the log also lies inside
// the prefix it names, and only the installation prefix passed along, p, shows that the log names
// too much.
const std::vector<LogRefusalCase> LogRefusalCases{
    {"NoPrefix", {}, LogName, {"# nothing else"}, "", "the installation log @/p/install.log names no prefix"},
    {"AnEmptyPrefix", {}, LogName, {"prefix "}, "", "the installation log names an empty prefix"},
    {"TheRoot", {}, LogName, {"prefix /"}, "", NamesThePrefix + "/, which is never a prefix"},
    {"TheRootTwice", {}, LogName, {"prefix //"}, "", NamesThePrefix + "//, which is never a prefix"},
    {"ARelativePrefix", {}, LogName, {"prefix p"}, "", NamesThePrefix + "p" + NotPlain},
    {"APrefixWithDotDot", {}, LogName, {"prefix @/p/../p"}, "", NamesThePrefix + "@/p/../p" + NotPlain},
    {"APrefixWithDot", {}, LogName, {"prefix @/./p"}, "", NamesThePrefix + "@/./p" + NotPlain},
    {"APrefixWithATrailingSlash", {}, LogName, {"prefix @/p/"}, "", NamesThePrefix + "@/p/" + NotPlain},
    {"APrefixThatIsALink",
     {"q -> p"},
     LogName,
     {"prefix @/q"},
     "",
     "the prefix @/q is a symbolic link, not a folder"},
    {"APrefixThatIsAFile", {"f"}, LogName, {"prefix @/f"}, "", "the prefix @/f is not a folder"},
    {"APrefixThatIsNotThere",
     {},
     LogName,
     {"prefix @/none"},
     "",
     "the prefix @/none cannot be opened: No such file or directory"},
    {"ALogOutsideItsPrefix",
     {},
     "logs/install.log",
     {"prefix @/p"},
     "",
     "the installation log @/logs/install.log does not lie inside the prefix @/p it names"},
    // Inside by the text of its path, but not in truth.
    {"ALogInALinkedFolder",
     {"elsewhere/", "p/linked -> ../elsewhere"},
     "p/linked/install.log",
     {"prefix @/p"},
     "",
     "the installation log @/p/linked/install.log does not lie inside the prefix @/p it names"},
    {"APrefixAboveTheInstallations",
     {},
     LogName,
     {"prefix @"},
     "p",
     NamesThePrefix + "@, not this installation's prefix @/p"},
    {"AnInstallationPrefixNotThere",
     {},
     LogName,
     {"prefix @/p"},
     "none",
     "this installation's prefix @/none cannot be opened: No such file or directory"},
    // The first prefix decides: a later good one does not make up for it.
    {"ARefusedPrefixBeforeAGoodOne",
     {},
     LogName,
     {"prefix /", "prefix @/p"},
     "",
     "the installation log names the prefix /, which is never a prefix"},
};

class LogRefusalTest : public RemovalTestBase, public testing::WithParamInterface<LogRefusalCase> {};

TEST_P(LogRefusalTest, RemovesNothing)
{
    const LogRefusalCase& refusalCase = GetParam();
    makeTree({"p/bin/Tolvane"});
    makeTree(refusalCase.tree);
    std::vector<std::string> lines = refusalCase.log;
    // This file exists and could be removed under a good prefix, so finding it untouched shows
    // that the refusal stopped the whole log and not just single lines.
    lines.push_back("file @/p/bin/Tolvane");
    const fs::path log = writeRawLog(refusalCase.logAt, lines);
    // Taken after the log is written, so the comparison also requires the log itself to stay.
    const std::set<std::string> before = remaining();
    // An empty text must become an empty path, meaning that no prefix is given; base_ / "" would
    // be the temporary folder with a trailing slash, a real prefix.
    const fs::path installationPrefix =
        refusalCase.installationPrefix.empty() ? fs::path() : base_ / refusalCase.installationPrefix;
    const RemovalSummary summary = remove(log, installationPrefix);
    EXPECT_EQ(summary.LogRefusal, withBase(refusalCase.refusal));
    EXPECT_EQ(remaining(), before);
    // An unchanged tree could also come from removals that were tried and failed; no steps means
    // that none was reported at all.
    EXPECT_TRUE(steps_.empty());
    EXPECT_FALSE(summary.Complete());
}

INSTANTIATE_TEST_SUITE_P(Logs, LogRefusalTest, testing::ValuesIn(LogRefusalCases),
                         [](const testing::TestParamInfo<LogRefusalCase>& info) { return info.param.name; });

TEST_F(RemovalRules, OnlyARegularFileIsALog)
{
    // The link leads to the good log written next, so its refusal can only come from its being a
    // link and not from what it holds.
    makeTree({"p/bin/Tolvane", "p/folder.log/", "p/link.log -> install.log"});
    writeLog({"prefix @/p", "file @/p/bin/Tolvane"});
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so it is
    // part of the test that the call returns at all.
    ASSERT_EQ(mkfifo((base_ / "p/fifo.log").c_str(), 0600), 0);
    const std::map<std::string, std::string> refusals{
        {"p/folder.log", "is not a regular file"},
        {"p/fifo.log", "is not a regular file"},
        {"p/link.log", "is a symbolic link, not a file"},
        {"p/none.log", "cannot be read: No such file or directory"},
        {"/dev/null", "is not a regular file"},
    };
    for (const auto& [log, refusal] : refusals) {
        const fs::path path = log.front() == '/' ? fs::path(log) : base_ / log;
        EXPECT_EQ(remove(path).LogRefusal, "the installation log " + path.string() + " " + refusal);
    }
    // The good log lists this file, so it would be gone if p/link.log had been followed.
    EXPECT_TRUE(fs::exists(base_ / "p/bin/Tolvane"));
}

// --- the report --------------------------------------------------------------

TEST(RemovalReportText, SaysWhatHappenedToEachPath)
{
    EXPECT_EQ(RefusedLineText({4, "file /etc/passwd", "outside the prefix /p"}),
              "Refused line 4 \"file /etc/passwd\": outside the prefix /p");
    // The NUL is added as a character because a literal would be cut off at it. Control bytes must
    // come out as a backslash, an x and two hex digits, so 0x1b becomes \x1b and NUL becomes \x00,
    // while the printable "[2J" stays; a terminal showing the line then gets no escape sequence.
    const std::string controls = std::string("file /p/a\x1b[2J") + '\0' + "b\x7f";
    EXPECT_EQ(RefusedLineText({7, controls, "it holds a control character"}),
              "Refused line 7 \"file /p/a\\x1b[2J\\x00b\\x7f\": it holds a control character");
    // The steps for Removed and AlreadyGone carry an empty reason, and their text ends after the
    // path; the others add a colon and the reason.
    const std::vector<std::pair<RemovalStep, std::string>> steps{
        {{StepOutcome::Removed, "/p/bin/Tolvane", ""}, "Removed /p/bin/Tolvane"},
        {{StepOutcome::KeptNotEmpty, "/p/share", "it holds files the installation did not make"},
         "Kept /p/share: it holds files the installation did not make"},
        {{StepOutcome::AlreadyGone, "/p/gone", ""}, "Already gone /p/gone"},
        {{StepOutcome::Refused, "/p/link/x", "reached through the symbolic link /p/link"},
         "Refused /p/link/x: reached through the symbolic link /p/link"},
        {{StepOutcome::Failed, "/p/ro/x", "Permission denied"},
         "Could not remove /p/ro/x: Permission denied"},
    };
    for (const auto& [step, text] : steps) EXPECT_EQ(StepText(step), text);
}

// Leaves LogRefusal unset, so these summaries stand for a log that was taken up.
RemovalSummary Summary(std::uint64_t removed, std::uint64_t refusedLines, std::uint64_t leftInPlace,
                       std::vector<fs::path> kept, std::string readError = {})
{
    RemovalSummary summary;
    summary.Removed = removed;
    summary.RefusedLines = refusedLines;
    summary.LeftInPlace = leftInPlace;
    summary.KeptFolders = std::move(kept);
    summary.ReadError = std::move(readError);
    return summary;
}

TEST(RemovalReportText, TheClosingLineSaysWhatHappenedOnTheWhole)
{
    RemovalSummary refused;
    refused.LogRefusal = "the installation log /l names no prefix";
    // Two more than the five folders the closing line names, so it must end with "and 2 more".
    const std::vector<fs::path> seven{"/a", "/b", "/c", "/d", "/e", "/f", "/g"};
    // Kept folders alone still count as a removal. A refused line, a path left in place or a read
    // error turns the line into "only partly removed", or into "Nothing was removed" when the
    // count of removed paths is 0, as in Summary(0, 3, 1, {"/p"}). With every count at 0 there was
    // nothing left to do, which also counts as removed. Counts of 1 and of more are both here to
    // check singular and plural.
    const std::vector<std::pair<RemovalSummary, std::string>> cases{
        {refused, "Nothing was removed: the installation log /l names no prefix."},
        {Summary(9, 0, 0, {}), "Tolvane has been removed."},
        {Summary(0, 0, 0, {}), "Tolvane has been removed."},
        {Summary(9, 0, 0, {"/p/share"}),
         "Tolvane has been removed, but 1 of its folders was kept because it holds files the installation "
         "did not make: /p/share."},
        {Summary(9, 0, 0, seven),
         "Tolvane has been removed, but 7 of its folders were kept because they hold files the installation "
         "did not make: /a, /b, /c, /d, /e and 2 more."},
        {Summary(1, 1, 0, {}),
         "Tolvane was only partly removed: 1 path removed, 1 line of the log refused (see above)."},
        {Summary(5, 0, 2, {"/p/x", "/p/y"}),
         "Tolvane was only partly removed: 5 paths removed, 2 paths left in place, 2 folders kept for files "
         "the installation did not make (see above)."},
        {Summary(0, 3, 1, {"/p"}),
         "Nothing was removed: 3 lines of the log refused, 1 path left in place, 1 folder kept for files the "
         "installation did not make (see above)."},
        {Summary(2, 0, 0, {}, "Input/output error"),
         "Tolvane was only partly removed: 2 paths removed, the rest of the log could not be read: "
         "Input/output error (see above)."},
    };
    for (const auto& [summary, line] : cases) EXPECT_EQ(ClosingLine(summary), line);
}

}   // namespace
