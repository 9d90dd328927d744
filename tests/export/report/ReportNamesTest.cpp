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
    // Letters, marks and spaces of any script are visible and stay.
    for (const char* name :
         {"results", "a..b", "...", ".hidden", "Résumé 2003", "x.txt", "e\u0301t\u00e9", "\u00a0lead",
          "\u4e2d\u6587", "\u0627\u0644\u0646\u062a\u0627\u0626\u062c", "run \U0001F600", "\u2800"})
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

// Characters the user cannot see, or that turn the text around them: refused
// like the control characters, and the message names the one found.
TEST(ReportNamesTest, InvisibleAndDirectionChangingCharactersAreRefused)
{
    const struct {
        const char* name;
        const char* found;
    } cases[] = {
        {"next\u0085line", "U+0085"},         // next line (Cc, beyond ASCII)
        {"\u0080", "U+0080"},                 // the first C1 control
        {"stluser\u202etxt.exe", "U+202E"},   // right-to-left override
        {"zero\u200bwidth", "U+200B"},        // zero-width space
        {"\ufeffresults", "U+FEFF"},          // byte order mark
        {"a\u00adb", "U+00AD"},               // soft hyphen
        {"line\u2028sep", "U+2028"},          // line separator (Zl)
        {"para\u2029sep", "U+2029"},          // paragraph separator (Zp)
        {"iso\u2066late\u2069", "U+2066"},    // left-to-right isolate
        {"mark\u200f", "U+200F"},             // right-to-left mark
        {"join\u2060er", "U+2060"},           // word joiner
        {"tag\U000E0041", "U+E0041"},         // tag latin capital letter A
        {"heart\ufe0f", "U+FE0F"},            // variation selector 16
        {"\u3164", "U+3164"},                 // Hangul filler: a blank letter
        {"cgj\u034f", "U+034F"},              // combining grapheme joiner
        {"\u061c", "U+061C"},                 // Arabic letter mark
        {"del\x7f", "U+007F"},
        {"tab\there", "U+0009"},
    };
    for (const auto& c : cases) {
        const auto problem = NameProblem(c.name);
        ASSERT_TRUE(problem) << c.found;
        EXPECT_NE(problem->find(c.found), std::string::npos) << *problem;
    }
}

TEST(ReportNamesTest, BytesThatAreNotUtf8AreRefused)
{
    for (const char* name :
         {"\xff", "a\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"})
        EXPECT_TRUE(NameProblem(name)) << name;
}
