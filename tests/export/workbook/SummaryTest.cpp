// The summary workbook: the file read back with openpyxl for the exclusive-or
// fixtures, the 41 progress steps, where files go, and how a build fails.

#include "CreateExcelSummary.h"
#include "FileSizeLimit.h"
#include "SummaryFile.h"
#include "SummaryFixtures.h"
#include "SummaryText.h"
#include "SummaryWorkbook.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using fixtures::SummaryFixture;
using test::FileSizeLimit;

// A fresh folder under the system's temporary folder, removed afterwards.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        // mkdtemp writes the final name over the six X's, so it needs a modifiable buffer.
        std::string pattern = (fs::temp_directory_path() / "tolvane-summary-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        // With this variable set, to any value, the folder stays for inspection after the run.
        if (std::getenv("TOLVANE_KEEP_SUMMARY") == nullptr) fs::remove_all(path_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& path() const { return path_; }
    // Names only, sorted because a directory listing has no fixed order. Hidden files are
    // included, so an empty result also rules out a left-over temporary file.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the read-back script; its report, and whether it found everything as expected.
std::pair<bool, std::string> ReadBack(const std::string& workbook, const std::string& networkJson)
{
    // The quotes let paths contain spaces, as "xor summary 1.xlsx" does, but a path with a single
    // quote in it would break the command. Error output is merged in, so a Python traceback ends
    // up in the report.
    const std::string command =
        "/usr/bin/python3 '" TOLVANE_SUMMARY_CHECKER "' '" + workbook + "' '" + networkJson + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string report;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) report.append(buffer, n);
    // The output has been read to its end before pclose waits for the script; an exit status of 0
    // is the one result that counts as success.
    return {pclose(pipe) == 0, report};
}

// The names made in a folder while this watches it.
class CreatedNames {
public:
    // inotify queues events only from the moment the watch is added, so the object must exist
    // before the files of interest are made. Non-blocking mode lets Names() return once the queue
    // is empty instead of waiting for the next event.
    explicit CreatedNames(const fs::path& folder) : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Only creations are watched: a file that is removed or renamed later still counts, while
        // the new name given by a rename does not.
        inotify_add_watch(descriptor_, folder.c_str(), IN_CREATE);
    }
    ~CreatedNames() { close(descriptor_); }
    CreatedNames(const CreatedNames&) = delete;
    CreatedNames& operator=(const CreatedNames&) = delete;

    // Reading takes the events out of the queue, so a second call returns just what came since.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; (length = read(descriptor_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event without a name is about the watch or the folder itself.
                if (event->len > 0) names.emplace_back(event->name);
                // Records vary in length: the fixed header is followed by len bytes, which already
                // include the name's padding.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return names;
    }

private:
    int descriptor_;
};

// Points TMPDIR elsewhere for a while.
class TemporaryFolderSetting {
public:
    explicit TemporaryFolderSetting(const fs::path& folder)
    {
        // An unset TMPDIR is kept apart from an empty one, so that the destructor can remove the
        // variable again instead of leaving it empty.
        if (const char* before = std::getenv("TMPDIR")) before_ = before;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderSetting()
    {
        if (before_)
            setenv("TMPDIR", before_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;

private:
    std::optional<std::string> before_;
};

// A locale whose numbers have a decimal comma and nothing else, compiled into
// folder by glibc's localedef; its name, or none where it cannot be made.
std::optional<std::string> CommaLocale(const fs::path& folder)
{
    // The temporary stream is closed at the end of this statement, so the definition is complete
    // before localedef reads it.
    std::ofstream(folder / "comma.def") << "LC_NUMERIC\n"
                                           "decimal_point \"<U002C>\"\n"
                                           "thousands_sep \"<U002E>\"\n"
                                           "grouping 3\n"
                                           "END LC_NUMERIC\n";
    // -c: the other categories are left out on purpose.
    const std::string command = "localedef -c -i '" + (folder / "comma.def").string() + "' '"
        + (folder / "comma").string() + "' >/dev/null 2>&1";
    // Apart from -1, when no child process could be started, the exit status is not consulted;
    // what decides is whether the compiled LC_NUMERIC file is there.
    if (std::system(command.c_str()) == -1 || !fs::exists(folder / "comma" / "LC_NUMERIC"))
        return std::nullopt;
    return "comma";
}

// Gives the process another LC_NUMERIC for a while, looked up in a folder.
// LOCPATH is set only while the locale loads: glibc's newlocale() leaks its
// copy of the path (which the sanitizer build would count against the code).
class NumericLocale {
public:
    // The current setting is copied into a string first, because setlocale() may reuse its buffer
    // on the next call.
    NumericLocale(const fs::path& folder, const std::string& name)
        : before_(std::setlocale(LC_NUMERIC, nullptr))
    {
        setenv("LOCPATH", folder.c_str(), 1);
        // A locale that cannot be loaded gives null and leaves the old one in force, so the caller
        // has to ask InForce() before relying on the comma.
        inForce_ = std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
        unsetenv("LOCPATH");
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, before_.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;

    bool InForce() const { return inForce_; }

private:
    std::string before_;
    bool inForce_ = false;
};

// The exclusive-or network with many more patterns, all zero: its pattern
// sheets are large as written and small once packed.
NetworkState ManyZeroPatterns(int patterns)
{
    // The defaults give two hidden units and one output, hence as many targets as patterns. The
    // four arrays below have one row per pattern and must grow together with NumPatterns, or the
    // summary would read past their ends.
    NetworkState s = fixtures::XorSummaryState({"xor"});
    s.NumPatterns = patterns;
    s.NumTargets = patterns;
    s.InputPatterns.Dimension(patterns, s.NumInputs);
    s.DesiredOutputs.Dimension(patterns, s.NumOutputs);
    s.OutputResponses.Dimension(patterns, s.NumOutputs);
    s.HiddenResponses.Dimension(patterns, s.NumHidden);
    return s;
}

}   // namespace

namespace fixtures {
// It has to stand in the namespace of SummaryFixture for GoogleTest to find it, which is why the
// unnamed namespace is closed around it.
void PrintTo(const SummaryFixture& fixture, std::ostream* out) { *out << fixture.name; }
}   // namespace fixtures

namespace {

class SummaryReadBack : public testing::TestWithParam<SummaryFixture> {};

// Workbook and JSON come from the same state, so a difference the script reports lies in how the
// summary was written and not in its input.
TEST_P(SummaryReadBack, EverySheetCellFormatAndNameAsTheRulesSay)
{
    TemporaryFolder folder;
    const NetworkState state = fixtures::XorSummaryState(GetParam());
    std::vector<int> steps;
    const SummaryOutcome outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(),
                                                      [&steps](int step) { steps.push_back(step); });
    // The streamed text is evaluated only when the assertion fails, so Fault is dereferenced only
    // when it holds something.
    ASSERT_EQ(outcome.Fault, std::nullopt) << outcome.Fault->Description;
    EXPECT_EQ(outcome.Path, (folder.path() / "xor summary 1.xlsx").string());
    EXPECT_EQ(static_cast<int>(steps.size()), SummarySteps);
    std::ofstream(folder.path() / "network.json") << fixtures::FixtureJson(state, fixtures::FixedMoment);
    const auto [same, report] = ReadBack(outcome.Path, (folder.path() / "network.json").string());
    EXPECT_TRUE(same) << report;
}

// The values after the name are hidden units, direct connections, history rows and extremes. What
// is left out keeps its default, so "TwoHidden" has 2 hidden units, no direct connections and 3
// history rows.
INSTANTIATE_TEST_SUITE_P(Xor, SummaryReadBack,
                         testing::Values(SummaryFixture{"TwoHidden"},
                                         SummaryFixture{"DirectConnections", 2, true},
                                         SummaryFixture{"NoHiddenUnits", 0, false},
                                         SummaryFixture{"NoHiddenUnitsButDirect", 0, true},
                                         SummaryFixture{"OneHistoryRow", 2, false, 1},
                                         SummaryFixture{"ThreeHiddenDirect", 3, true, 2},
                                         SummaryFixture{"LargestAndSmallestDoubles", 2, true, 3, true}),
                         [](const testing::TestParamInfo<SummaryFixture>& info) { return info.param.name; });

// A desktop whose numbers have a decimal comma (the program runs in the
// desktop's locale): the file still holds numbers a reader takes for numbers.
TEST(Summary, NumbersAreWrittenWithAPointWhateverTheLocale)
{
    TemporaryFolder folder;
    const auto name = CommaLocale(folder.path());
    if (!name) GTEST_SKIP() << "glibc's localedef could not make a locale with a decimal comma here";
    const NetworkState state = fixtures::XorSummaryState({"xor", 2, true});
    SummaryOutcome outcome;
    {
        // The comma is in force for the build alone. FixtureJson prints through snprintf, which
        // follows the locale too, and would write 0,01 for 0.01 if the block reached that far.
        const NumericLocale comma(folder.path(), *name);
        ASSERT_TRUE(comma.InForce());
        // Checks what the C library will use, so the test cannot pass in an ordinary locale by
        // mistake.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    }
    ASSERT_EQ(outcome.Fault, std::nullopt) << outcome.Fault->Description;
    std::ofstream(folder.path() / "network.json") << fixtures::FixtureJson(state, fixtures::FixedMoment);
    const auto [same, report] = ReadBack(outcome.Path, (folder.path() / "network.json").string());
    EXPECT_TRUE(same) << report;
}

TEST(Summary, CountsFortyOneStepsInOrder)
{
    SummaryWorkbook book;
    std::vector<int> steps;
    ASSERT_EQ(BuildSummary(book, fixtures::XorSummaryState({"xor", 2, true}), fixtures::FixedMoment,
                           [&steps](int step) { steps.push_back(step); }),
              std::nullopt);
    std::vector<int> expected(SummarySteps);
    std::iota(expected.begin(), expected.end(), 1);
    // Comparing with 1 to 41 also catches steps that are swapped, or one skipped and another
    // repeated, which the bare count in the read-back test would miss.
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(book.SheetCount(), 9);
}

TEST(Summary, SpreadsheetDatesCountFromTheLastDayOf1899)
{
    // Excel's calendar makes 1 January 1900 day 1 and counts a 29 February 1900 that never was: 31
    // + 29 + 1 = 61.
    EXPECT_EQ(SpreadsheetDate({1900, 3, 1}), 61);
    EXPECT_EQ(SpreadsheetDate({2000, 1, 1}), 36526);
    // The time is a fraction of the day, 12/24 and 6/24; both are exact in binary, so plain
    // equality will do.
    EXPECT_EQ(SpreadsheetTimeOfDay({2000, 1, 1, 12, 0, 0}), 0.5);
    EXPECT_EQ(SpreadsheetTimeOfDay({2000, 1, 1, 6, 0, 0}), 0.25);
}

// A build that fails stops at the step where it failed and reports why.
struct FailureCase {
    const char* name;
    // Changes a working network in place. A lambda without captures converts to this plain
    // function pointer.
    void (*spoil)(NetworkState&);
    int lastStep;
    const char* description;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class SummaryFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(SummaryFailures, StopAtTheStepAndLeaveNoFile)
{
    TemporaryFolder folder;
    NetworkState state = fixtures::XorSummaryState({"xor"});
    GetParam().spoil(state);
    int lastStep = 0;
    const SummaryOutcome outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(),
                                                      [&lastStep](int step) { lastStep = step; });
    ASSERT_TRUE(outcome.Fault.has_value());
    EXPECT_EQ(outcome.Fault->Kind, WorkbookFaultKind::General);
    EXPECT_EQ(outcome.Fault->Description, GetParam().description);
    EXPECT_EQ(lastStep, GetParam().lastStep);
    EXPECT_TRUE(outcome.Path.empty());
    EXPECT_TRUE(folder.Entries().empty());
}

// In the last case weight (2,1) lands in B5: the heading, Type and Bias take rows 1 to 3, so input
// 2 is in row 3 + 2, and hidden unit 1 is in column 1 + 1.
INSTANTIATE_TEST_SUITE_P(
    Summary, SummaryFailures,
    testing::Values(
        // More inputs than 16 bits count: the label writers' counter overflows
        // once the "Inputs" sheet is added.
        FailureCase{"InputCountAbove16Bits",
                    [](NetworkState& s) {
                        s.NumInputs = 32768;
                        // Resized with the count so that the array has a column for each input.
                        // The weight arrays keep their old size, as the build ends at step 3, long
                        // before step 26 where the weights are written.
                        s.InputPatterns.Dimension(s.NumPatterns, s.NumInputs);
                    },
                    3, "Overflow"},
        // Wider than a sheet: the column labels leave the sheet.
        FailureCase{"WiderThanASheet",
                    [](NetworkState& s) {
                        // 20,000 fits in 16 bits but not in the 16,384 columns of an xlsx sheet,
                        // so the sheet reports the fault and not the counter.
                        s.NumInputs = 20000;
                        s.InputPatterns.Dimension(s.NumPatterns, s.NumInputs);
                    },
                    3, "Worksheet row or column index out of range."},
        FailureCase{
            "AWeightThatIsNotFinite",
            [](NetworkState& s) { s.InputHiddenWeights(2, 1) = std::numeric_limits<double>::infinity(); }, 26,
            "A value to be written is not a finite number (sheet \"Hidden Unit Weights\", cell B5)."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(SummaryFile, ASecondSummaryIsANewFileAndTheFirstIsUntouched)
{
    TemporaryFolder folder;
    NetworkState state = fixtures::XorSummaryState({"xor"});
    const SummaryOutcome first = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    ASSERT_EQ(first.Fault, std::nullopt);
    const std::string firstBytes = ReadAll(first.Path);
    // One changed value makes the second file differ, so the inequality below shows it is not a
    // copy of the first.
    state.EpochCount = 99;
    const SummaryOutcome second =
        CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    ASSERT_EQ(second.Fault, std::nullopt);
    EXPECT_EQ(second.Path, (folder.path() / "xor summary 2.xlsx").string());
    EXPECT_EQ(ReadAll(first.Path), firstBytes);
    EXPECT_NE(ReadAll(second.Path), firstBytes);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"xor summary 1.xlsx", "xor summary 2.xlsx"}));
}

TEST(SummaryFile, TakesTheFirstFreeNumberAndNeverOverwrites)
{
    TemporaryFolder folder;
    // Numbers 1 and 3 are taken: the gap at 2 must be used, not the number after the highest.
    std::ofstream(folder.path() / "xor summary 1.xlsx") << "someone else's";
    std::ofstream(folder.path() / "xor summary 3.xlsx") << "another";
    const SummaryOutcome outcome =
        SaveAsNewFile(folder.path().string(), "xor summary", [](const std::string& path) {
            std::ofstream(path) << "new";
            return std::optional<WorkbookFault>{};
        });
    ASSERT_EQ(outcome.Fault, std::nullopt);
    EXPECT_EQ(outcome.Path, (folder.path() / "xor summary 2.xlsx").string());
    EXPECT_EQ(ReadAll(folder.path() / "xor summary 1.xlsx"), "someone else's");
    EXPECT_EQ(ReadAll(folder.path() / "xor summary 2.xlsx"), "new");
}

TEST(SummaryFile, AFinishedSummaryHasTheUsualRightsNotThoseOfATemporaryFile)
{
    TemporaryFolder folder;
    const SummaryOutcome outcome = SaveAsNewFile(folder.path().string(), "s", [](const std::string& path) {
        std::ofstream(path) << "x";
        return std::optional<WorkbookFault>{};
    });
    ASSERT_EQ(outcome.Fault, std::nullopt);
    // umask() reports the old mask only while setting a new one, so it is put back at once. The
    // mask belongs to the whole process, and nothing may create files between the two calls.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022 this is 0644; a file straight from mkstemp() would have 0600.
    const auto expected = static_cast<fs::perms>(0666 & ~mask);
    EXPECT_EQ(fs::status(outcome.Path).permissions(), expected);
}

TEST(SummaryFile, AFailedWriteLeavesNothingBehind)
{
    TemporaryFolder folder;
    const SummaryOutcome outcome =
        SaveAsNewFile(folder.path().string(), "xor summary", [](const std::string& path) {
            // Something is on disk by the time the writer reports its fault, so the empty folder
            // below shows that the file was removed.
            std::ofstream(path) << "half a workbook";
            return std::optional<WorkbookFault>{WorkbookFault{WorkbookFaultKind::General, "disk full"}};
        });
    EXPECT_EQ(outcome.Fault, (WorkbookFault{WorkbookFaultKind::General, "disk full"}));
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(SummaryFile, MakesTheFolderAndRefusesOneThatCannotBe)
{
    TemporaryFolder folder;
    const fs::path nested = folder.path() / "a" / "b";
    const SummaryOutcome made = SaveAsNewFile(nested.string(), "s", [](const std::string& path) {
        std::ofstream(path) << "x";
        return std::optional<WorkbookFault>{};
    });
    EXPECT_EQ(made.Path, (nested / "s 1.xlsx").string());
    // No folder can be made below an ordinary file, whatever rights the user has. The writer
    // passed in would succeed, so the fault has to come from making the folder.
    std::ofstream(folder.path() / "plain file") << "x";
    const SummaryOutcome refused =
        SaveAsNewFile((folder.path() / "plain file" / "sub").string(), "s",
                      [](const std::string&) { return std::optional<WorkbookFault>{}; });
    ASSERT_TRUE(refused.Fault.has_value());
    EXPECT_EQ(refused.Fault->Kind, WorkbookFaultKind::General);
}

// Where the library assembles the file: beside the summary, on the disk the
// summary needs anyway, never in the system's temporary folder (a full one
// there once cost every part of the summary without a word).
TEST(SummaryFile, TheWorkingFilesAreMadeBesideTheSummary)
{
    TemporaryFolder folder;
    TemporaryFolder elsewhere;
    // TMPDIR changes after both folders exist and before the build. Destruction runs backwards:
    // the watches close and TMPDIR is restored before the folders go.
    const TemporaryFolderSetting setting(elsewhere.path());
    const CreatedNames inFolder(folder.path());
    const CreatedNames inElsewhere(elsewhere.path());
    const SummaryOutcome outcome = CreateExcelSummary(fixtures::XorSummaryState({"xor"}),
                                                      fixtures::FixedMoment, folder.path().string(), {});
    ASSERT_EQ(outcome.Fault, std::nullopt) << outcome.Fault->Description;
    const std::vector<std::string> made = inFolder.Names();
    // Besides the summary's own hidden temporary file, the library's.
    EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                            [](const std::string& name) { return !name.starts_with(".summary-"); }));
    EXPECT_EQ(inElsewhere.Names(), std::vector<std::string>{});
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"xor summary 1.xlsx"});
}

// A disk that fills up while the summary is written, as a limit on the size
// of every file this process writes. Either the file itself cannot be
// written, or (the large pattern sheets packing small) only the library's
// working files are cut short and the file it makes of them would look made.
struct FullDiskCase {
    const char* name;
    int patterns;
    rlim_t limit;
    const char* description;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.name; }

class SummaryOnAFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(SummaryOnAFullDisk, SaysWhyInWordsAndLeavesNoFile)
{
    TemporaryFolder folder;
    const NetworkState state = ManyZeroPatterns(GetParam().patterns);
    SummaryOutcome outcome;
    {
        // The limit ends with the block, so the second attempt below runs with room.
        const FileSizeLimit limit(GetParam().limit);
        outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    }
    ASSERT_TRUE(outcome.Fault.has_value()) << outcome.Path;
    EXPECT_EQ(outcome.Fault->Kind, WorkbookFaultKind::General);
    EXPECT_EQ(outcome.Fault->Description, GetParam().description);
    EXPECT_TRUE(outcome.Path.empty());
    EXPECT_TRUE(folder.Entries().empty());

    // With room again the same summary is made, under the first name.
    const SummaryOutcome again = CreateExcelSummary(state, fixtures::FixedMoment, folder.path().string(), {});
    ASSERT_EQ(again.Fault, std::nullopt) << again.Fault->Description;
    // Number 1 again: the failed attempt did not use up a name.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"xor summary 1.xlsx"});
}

// Four patterns make small sheets, yet the finished file passes 4,096 bytes. With 2,000 patterns a
// sheet's text passes 65,536 bytes while the packed file stays below it, so the loss shows only
// when the parts are checked.
INSTANTIATE_TEST_SUITE_P(
    Summary, SummaryOnAFullDisk,
    testing::Values(FullDiskCase{"TheFileCannotBeWritten", 4, 4096,
                                 "The summary file could not be written: the file would be larger than this "
                                 "system allows."},
                    // "Network Responses", the second tab and the first of the
                    // large sheets, is the first part over the limit.
                    FullDiskCase{
                        "OnlyTheWorkingFilesAreCutShort", 2000, 64 * 1024,
                        "The summary came out incomplete (the part \"xl/worksheets/sheet2.xml\" is cut "
                        "short): part of it could not be written to the disk, as happens when the disk is "
                        "full."}),
    [](const testing::TestParamInfo<FullDiskCase>& info) { return info.param.name; });

TEST(SummaryFile, StemsComeFromThePatternFileName)
{
    const std::pair<std::string, std::string> cases[] = {{"xor.net", "xor summary"},
                                                         {"iris.data.net", "iris.data summary"},
                                                         {"", "Tolvane summary"},
                                                         {"noextension", "noextension summary"},
                                                         {".net", ".net summary"}};
    // Only the last extension is cut, so "iris.data.net" gives "iris.data". The table's ".net
    // summary" is swapped for "_net summary" here: a leading dot becomes an underscore, which also
    // keeps the file from being hidden on Unix.
    for (const auto& [name, stem] : cases)
        EXPECT_EQ(SummaryFileStem(name), stem == ".net summary" ? "_net summary" : stem) << name;
}

TEST(SummaryText, FileFailuresAreSaidInWords)
{
    // An error of 0 stands for no known reason and leaves the bare sentence. ENOMEM changes the
    // kind to OutOfMemory and adds no words; SummaryFailureText has its own text for that kind.
    const struct {
        int error;
        WorkbookFault fault;
    } cases[] = {
        {ENOSPC, {WorkbookFaultKind::General, "The file could not be written: the disk is full."}},
        {EFBIG,
         {WorkbookFaultKind::General,
          "The file could not be written: the file would be larger than this system allows."}},
        {EROFS, {WorkbookFaultKind::General, "The file could not be written: the disk is read-only."}},
        {EACCES, {WorkbookFaultKind::General, "The file could not be written: permission was denied."}},
        {0, {WorkbookFaultKind::General, "The file could not be written."}},
        {ENOMEM, {WorkbookFaultKind::OutOfMemory, "The file could not be written."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileFailure("The file could not be written", c.error), c.fault) << c.error;
}

TEST(SummaryText, TheTwoFormsOfTheFailureMessage)
{
    EXPECT_EQ(SummaryFailureText({WorkbookFaultKind::OutOfMemory, "ignored"}, "a@b.org"),
              "Out of memory error: \rPlease try closing some applications and retrying.\r");
    // Lines end in a carriage return alone, and the fault's description comes last without one.
    // The text is compared to the letter, so a change of wording has to be made here too.
    EXPECT_EQ(SummaryFailureText({WorkbookFaultKind::General, "Overflow"}, "a@b.org"),
              "This version of the code has encountered an error with excel.\r"
              "It would be helpful if you could report this error to a@b.org\r"
              "Please include the following error message as well as\r"
              "where the error occured and what version of windows you are using:\r"
              "Overflow");
}

}   // namespace
}   // namespace tolvane
