// Names typed for a new report file or directory: a name, never a path.

#include "ReportNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolvane;

TEST(ReportNamesTest, TxtIsAddedUnlessTheNameEndsInExactlyTxt)
{
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"results", "results.txt"},
        {"results.txt", "results.txt"},
        {"RESULTS.TXT", "RESULTS.TXT.txt"},
        {"results.Txt", "results.Txt.txt"},
        {"run 2.net", "run 2.net.txt"},
        {".txt", ".txt"},
        {"txt", "txt.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportFileName(c.typed), c.saved) << c.typed;
}

TEST(ReportNamesTest, NamesThatStayInTheDirectoryPass)
{
    for (const char* name : {"results", "a..b", "...", ".hidden", "Résumé 2003", "x.txt"})
        EXPECT_FALSE(NameProblem(name)) << name;
    EXPECT_FALSE(NameProblem(std::string(255, 'a')));
}

TEST(ReportNamesTest, PathsAndNamesTheFileSystemRefusesAreRefused)
{
    using namespace std::string_literals;
    const std::string refused[] = {
        "",
        "..",
        ".",
        "../results",
        "sub/results",
        "/tmp/results",
        "C:\\reports\\results",
        "a\\b",
        "a\0b"s,
        "tab\there",
        "line\nend",
        std::string(256, 'a'),
    };
    for (const std::string& name : refused) {
        const auto problem = NameProblem(name);
        ASSERT_TRUE(problem) << name;
        EXPECT_FALSE(problem->empty());
    }
}
