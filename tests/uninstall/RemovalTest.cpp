// The removal tool's rules on small trees in a temporary folder: what the log
// lists under its prefix goes, and nothing else does - not a file outside the
// prefix, not a file reached through a link, not a file the user added.
//
// A tree is written as paths relative to the temporary folder: "a/b/" is a
// folder, "a/b -> target" a symbolic link, anything else a file. In log lines
// "@" stands for the temporary folder.

#include "InstallLog.h"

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

struct RemovalCase {
    std::string name;
    std::vector<std::string> tree;
    std::vector<std::string> log;
    // What is left below the temporary folder afterwards.
    std::set<std::string> remaining;
    // The outcome for chosen paths (relative); every other logged path that
    // existed must be Removed.
    std::map<std::string, Outcome> outcomes;
    std::vector<int> refusedLines;
    bool complete = true;
};

void PrintTo(const RemovalCase& removalCase, std::ostream* out) { *out << removalCase.name; }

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
     {"prefix @/p", "file @/p/bin/Tolvane", "file @/p/share/t/ex/x.net", "folder @/p/bin", "folder @/p/share/t/ex",
      "folder @/p/share/t", "folder @/p/share", "folder @/p"},
     {"p", "p/share", "p/share/t", "p/share/t/ex", "p/share/t/ex/mine.net"},
     {{"p/share/t/ex", Outcome::KeptNotEmpty},
      {"p/share/t", Outcome::KeptNotEmpty},
      {"p/share", Outcome::KeptNotEmpty},
      {"p", Outcome::KeptNotEmpty}},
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
     {"prefix @/p", "file @/p/link/keep.txt", "folder @/p/link/sub", "folder @/p/link", "file @/p/bin/Tolvane"},
     {"p", "p/link", "p/bin", "outside", "outside/keep.txt", "outside/sub"},
     {{"p/link/keep.txt", Outcome::Refused}, {"p/link/sub", Outcome::Refused}, {"p/link", Outcome::Refused}},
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
     {{"p/bin/Tolvane", Outcome::Refused}, {"p/bin", Outcome::KeptNotEmpty}},
     {},
     false},
    {"AFileWhereAFolderWasInstalledStays",
     {"p/share/t"},
     {"prefix @/p", "folder @/p/share/t", "folder @/p/share"},
     {"p", "p/share", "p/share/t"},
     {{"p/share/t", Outcome::Refused}, {"p/share", Outcome::KeptNotEmpty}},
     {},
     false},
    {"AFileOnTheWayIsNoFolder",
     {"p/bin"},
     {"prefix @/p", "file @/p/bin/Tolvane", "folder @/p/bin/more"},
     {"p", "p/bin"},
     {{"p/bin/Tolvane", Outcome::Refused}, {"p/bin/more", Outcome::Refused}},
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
     {{"p/bin/Tolvane", Outcome::AlreadyGone},
      {"p/gone/deeper/x", Outcome::AlreadyGone},
      {"p/gone", Outcome::AlreadyGone}},
     {},
     true},
    {"LinesBeforeThePrefixAndOddLinesAreRefused",
     {"p/a", "p/b"},
     {"file @/p/a", "# a comment", "", "prefix @/p", "prefix @/other", "remove @/p/b", "file @/p/b"},
     {"p", "p/a"},
     {},
     {1, 5, 6},
     false},
};

class RemovalTest : public testing::TestWithParam<RemovalCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tolvane-removal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
    }
    void TearDown() override { fs::remove_all(base_); }

    void makeTree(const std::vector<std::string>& tree) const
    {
        for (const std::string& item : tree) {
            const auto arrow = item.find(" -> ");
            if (arrow != std::string::npos) {
                const fs::path link = base_ / item.substr(0, arrow);
                fs::create_directories(link.parent_path());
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

    std::string logText(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (std::string line : lines) {
            for (auto at = line.find('@'); at != std::string::npos; at = line.find('@'))
                line.replace(at, 1, base_.string());
            text += line + "\n";
        }
        return text;
    }

    std::set<std::string> remaining() const
    {
        std::set<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(base_))
            left.insert(entry.path().lexically_relative(base_).string());
        return left;
    }

    std::string relative(const fs::path& path) const { return path.lexically_relative(base_).string(); }

    fs::path base_;
};

TEST_P(RemovalTest, RemovesExactlyWhatItMay)
{
    const RemovalCase& removalCase = GetParam();
    makeTree(removalCase.tree);
    const RemovalReport report = RemoveInstallation(ParseInstallLog(logText(removalCase.log)));

    EXPECT_EQ(remaining(), removalCase.remaining);
    std::vector<int> refused;
    for (const RefusedLine& line : report.refusedLines) refused.push_back(line.line);
    EXPECT_EQ(refused, removalCase.refusedLines);
    for (const RemovalStep& step : report.steps) {
        const auto expected = removalCase.outcomes.find(relative(step.path));
        const Outcome outcome = expected == removalCase.outcomes.end() ? Outcome::Removed : expected->second;
        EXPECT_EQ(step.outcome, outcome) << relative(step.path) << ": " << step.reason;
    }
    EXPECT_EQ(report.complete(), removalCase.complete);
}

INSTANTIATE_TEST_SUITE_P(Logs, RemovalTest, testing::ValuesIn(RemovalCases),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return info.param.name; });

// Each logged path is judged once, files before folders and deeper folders
// before the folders above them.
TEST(RemovalOrder, FilesFirstThenFoldersFromTheDeepestUp)
{
    const InstallLog log = ParseInstallLog("prefix /nowhere/p\n"
                                           "folder /nowhere/p/a\n"
                                           "folder /nowhere/p/a/b/c\n"
                                           "file /nowhere/p/a/f\n"
                                           "folder /nowhere/p/a/b\n"
                                           "file /nowhere/p/a/f\n");
    const RemovalReport report = RemoveInstallation(log);
    std::vector<std::string> order;
    for (const RemovalStep& step : report.steps) order.push_back(step.path.string());
    EXPECT_EQ(order, (std::vector<std::string>{"/nowhere/p/a/f", "/nowhere/p/a/b/c", "/nowhere/p/a/b",
                                               "/nowhere/p/a"}));
}

TEST(InstallLogReading, TakesThePrefixAndEntriesWithBlanksInTheirNames)
{
    const InstallLog log = ParseInstallLog("# log\r\nprefix /home/ann/my apps\r\nfile /home/ann/my apps/bin/x y\r\n"
                                           "folder /home/ann/my apps/bin\r\n");
    EXPECT_EQ(log.prefix, fs::path("/home/ann/my apps"));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].kind, EntryKind::File);
    EXPECT_EQ(log.entries[0].path, fs::path("/home/ann/my apps/bin/x y"));
    EXPECT_EQ(log.entries[0].line, 3);
    EXPECT_EQ(log.entries[1].kind, EntryKind::Folder);
    EXPECT_TRUE(log.refused.empty());
}

TEST(InstallLogReading, RefusesAPrefixThatIsNotPlain)
{
    for (const char* prefix : {"prefix relative/p\n", "prefix /a/../b\n", "prefix /a/./b\n", "prefix /a/b/\n",
                               "prefix \n"}) {
        const InstallLog log = ParseInstallLog(prefix);
        EXPECT_TRUE(log.prefix.empty()) << prefix;
        EXPECT_EQ(log.refused.size(), 1u) << prefix;
    }
}

TEST(RemovalReportText, SaysWhatHappenedToEachPath)
{
    RemovalReport report;
    report.refusedLines = {{4, "file /etc/passwd", "outside the prefix /p"}};
    report.steps = {{Outcome::Removed, "/p/bin/Tolvane", ""},
                    {Outcome::KeptNotEmpty, "/p/share", "it holds files the installation did not make"},
                    {Outcome::AlreadyGone, "/p/gone", ""},
                    {Outcome::Refused, "/p/link/x", "reached through the symbolic link /p/link"},
                    {Outcome::Failed, "/p/ro/x", "Permission denied"}};
    EXPECT_EQ(ReportLines(report),
              (std::vector<std::string>{
                  "Refused line 4 \"file /etc/passwd\": outside the prefix /p",
                  "Removed /p/bin/Tolvane",
                  "Kept /p/share: it holds files the installation did not make",
                  "Already gone /p/gone",
                  "Refused /p/link/x: reached through the symbolic link /p/link",
                  "Could not remove /p/ro/x: Permission denied",
              }));
}

}   // namespace
