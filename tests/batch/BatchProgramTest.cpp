// tolvane-batch as a user runs it, in child processes: a study killed midway
// and run again, stopped with Ctrl+C, spread over Open MPI ranks and over
// shards, always ends with the file a single uninterrupted run writes, to the
// byte; a bad study or a changed one runs nothing and says why.

#include "ResultsTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tolvane::batch {
namespace {

namespace fs = std::filesystem;

// A file that is not there reads as empty text, which lets the polling loops below start before
// the child has created its results. Binary mode keeps the comparisons exact to the byte.
std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text)
{
    // The unnamed stream is closed at the end of the statement, so the whole text is written
    // before a child is started on it.
    std::ofstream(path, std::ios::binary) << text;
}

// Starts a program with its output and errors going to errors, not waited for.
pid_t Start(const std::vector<std::string>& arguments, const fs::path& errors)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        // execvp takes pointers to char that are not const, hence the cast. They point into the
        // strings of arguments, which live until the program is replaced, and the list must end
        // with a null pointer.
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // The file is emptied on each start, so Errors() shows only what the latest program said.
        // Both streams share this one descriptor and its position, so neither overwrites the
        // other.
        const int log = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, STDERR_FILENO);
        dup2(log, STDOUT_FILENO);
        // The program is looked up in PATH when its name has no slash, as with mpirun.
        execvp(argv[0], argv.data());
        // Reached only when the program could not be started. _exit leaves out the exit handlers
        // and the buffered output copied from the test process; 127 is what a shell gives for a
        // command not found.
        _exit(127);
    }
    return child;
}

int Wait(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal becomes 128 plus its number, as in a shell: SIGKILL gives 137 and an
    // unhandled SIGINT gives 130, which keeps them apart from the codes the program returns
    // itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each test works in a folder of its own, where the study, the results and the log of the latest
// child lie side by side. Run() waits for the program to end and gives its exit code; tests that
// must interrupt a child use Start() and Wait() themselves.
class BatchProgram : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test's name keep tests that run at the same time apart. What
        // an earlier process with the same number left behind is removed before the folder is
        // made.
        folder_ = fs::path(testing::TempDir())
            / ("batch-" + std::to_string(getpid()) + "-"
               + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The studies name these files without a folder, so they are put beside study.toml.
        fs::copy_file(fs::path(TOLVANE_EXAMPLES) / "xor.net", folder_ / "xor.net");
        fs::copy_file(fs::path(TOLVANE_EXAMPLES) / "encoder838.net", folder_ / "encoder838.net");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path Path(const std::string& name) const { return folder_ / name; }

    int Run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), TOLVANE_BATCH);
        return Wait(Start(arguments, Path("errors.txt")));
    }
    std::string Errors() const { return ReadAll(Path("errors.txt")); }

    // A study of xor and 8-3-8 runs; the 8-3-8 runs train to their maximum.
    fs::path SmallStudy(int count = 6)
    {
        WriteAll(Path("study.toml"),
                 "patterns = [\"xor.net\", \"encoder838.net\"]\n"
                 "network_type = [\"IntDev\", \"Hybrid2\"]\n"
                 "max_epochs = 400\n"
                 "[replications]\nfirst_seed = 10\ncount = "
                     + std::to_string(count) + "\n");
        return Path("study.toml");
    }

    fs::path folder_;
};

// Only finished lines count, since a row still being written has no newline yet. The header counts
// as one, so 40 runs make 41 lines.
std::size_t Lines(const std::string& text) { return std::size_t(std::count(text.begin(), text.end(), '\n')); }

TEST_F(BatchProgram, AStudyKilledMidwayIsCompletedByTheSameCommand)
{
    // Long enough runs that the kill comes while most are still to do.
    WriteAll(Path("study.toml"),
             "patterns = \"encoder838.net\"\nstop_on_all_hits = false\nmax_epochs = 3000\n"
             "[replications]\nfirst_seed = 1\ncount = 40\n");
    ASSERT_EQ(Run({"run", Path("study.toml"), "-o", Path("whole.csv"), "-q"}), 0) << Errors();
    const std::string whole = ReadAll(Path("whole.csv"));
    ASSERT_EQ(Lines(whole), 41u);

    const pid_t child =
        Start({TOLVANE_BATCH, "run", Path("study.toml"), "-o", Path("out.csv"), "-j", "1", "-q"},
              Path("errors.txt"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Looks every 2 milliseconds until the header and two rows are there. If the child writes too
    // little, the deadline ends the loop and the assertion on the number of lines fails, so the
    // test cannot hang here.
    while (Lines(ReadAll(Path("out.csv"))) < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // SIGKILL cannot be caught, so the program gets no chance to finish a row or tidy up, much as
    // in a crash.
    kill(child, SIGKILL);
    // Only after this wait is the child surely gone and the file at rest.
    Wait(child);
    const std::string killed = ReadAll(Path("out.csv"));
    ASSERT_GE(Lines(killed), 3u);
    ASSERT_LT(Lines(killed), 41u) << "the study ended before it was killed";
    // What the killed run left is the beginning of the whole file.
    EXPECT_EQ(whole.compare(0, killed.size(), killed), 0);

    ASSERT_EQ(Run({"run", Path("study.toml"), "-o", Path("out.csv"), "-q"}), 0) << Errors();
    EXPECT_EQ(ReadAll(Path("out.csv")), whole);
    EXPECT_EQ(ReadAll(Path("out.summary.csv")), ReadAll(Path("whole.summary.csv")));
    // Times differ from run to run, so only the number of lines is compared: a header and one line
    // for each of the 40 runs.
    EXPECT_EQ(Lines(ReadAll(Path("out.times.csv"))), 41u);
}

TEST_F(BatchProgram, ARowCutShortByACrashIsMadeAgain)
{
    const fs::path study = SmallStudy(2);
    ASSERT_EQ(Run({"run", study, "-o", Path("whole.csv"), "-q"}), 0) << Errors();
    const std::string whole = ReadAll(Path("whole.csv"));
    // The header, two rows and half of the third.
    std::size_t end = 0;
    // Each round moves end to the first byte after the next newline. After three rounds it stands
    // at the start of the third row, and the 20 bytes added below break off inside that row.
    for (int line = 0; line < 3; ++line) end = whole.find('\n', end) + 1;
    WriteAll(Path("out.csv"), whole.substr(0, end + 20));
    ASSERT_EQ(Run({"run", study, "-o", Path("out.csv"), "-q"}), 0) << Errors();
    EXPECT_EQ(ReadAll(Path("out.csv")), whole);
}

TEST_F(BatchProgram, CtrlCStopsAfterTheRunsInProgressLeavingAValidFile)
{
    WriteAll(Path("study.toml"),
             "patterns = \"encoder838.net\"\nstop_on_all_hits = false\nmax_epochs = 3000\n"
             "[replications]\nfirst_seed = 1\ncount = 40\n");
    const pid_t child =
        Start({TOLVANE_BATCH, "run", Path("study.toml"), "-o", Path("out.csv"), "-j", "2", "-q"},
              Path("errors.txt"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Two lines are the header and one row, so the signal comes when the study is under way but
    // far from its 40 runs.
    while (Lines(ReadAll(Path("out.csv"))) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(child, SIGINT);
    // The program has to catch the signal and end by itself with 5; if the signal had killed it,
    // Wait() would give 130.
    EXPECT_EQ(Wait(child), 5) << Errors();
    EXPECT_NE(Errors().find("the same command goes on with the rest"), std::string::npos) << Errors();
    const std::string stopped = ReadAll(Path("out.csv"));
    const ResultsFile read = ReadResultsText(stopped, "out.csv");
    ASSERT_FALSE(read.Problem) << *read.Problem;
    // The readable part is as long as the file, so no broken row is left at its end.
    EXPECT_EQ(read.WholeBytes, stopped.size());
    // The runs are 1, 2, 3 and so on without a gap, although two jobs need not finish in that
    // order.
    for (std::size_t i = 0; i < read.Rows.size(); ++i) EXPECT_EQ(read.Rows[i].Id, std::int64_t(i + 1));
    EXPECT_LT(read.Rows.size(), 40u);
    // A study stopped early gets no summary, which would describe only part of its runs.
    EXPECT_FALSE(fs::exists(Path("out.summary.csv")));

    ASSERT_EQ(Run({"run", Path("study.toml"), "-o", Path("out.csv"), "-q"}), 0) << Errors();
    ASSERT_EQ(Run({"run", Path("study.toml"), "-o", Path("whole.csv"), "-q"}), 0) << Errors();
    EXPECT_EQ(ReadAll(Path("out.csv")), ReadAll(Path("whole.csv")));
}

TEST_F(BatchProgram, ShardsMergedAreTheWholeStudy)
{
    const fs::path study = SmallStudy(5);
    ASSERT_EQ(Run({"run", study, "-o", Path("whole.csv"), "-q"}), 0) << Errors();
    for (const char* shard : {"1/3", "2/3", "3/3"})
        ASSERT_EQ(
            Run({"run", study, "--shard", shard, "-o", Path(std::string("part-") + shard[0] + ".csv"), "-q"}),
            0)
            << Errors();
    EXPECT_FALSE(fs::exists(Path("part-1.summary.csv")));   // a shard alone has no summary
    ASSERT_EQ(
        Run({"merge", Path("part-3.csv"), Path("part-1.csv"), Path("part-2.csv"), "-o", Path("merged.csv")}),
        0)
        << Errors();
    EXPECT_EQ(ReadAll(Path("merged.csv")), ReadAll(Path("whole.csv")));
    EXPECT_EQ(ReadAll(Path("merged.summary.csv")), ReadAll(Path("whole.summary.csv")));

    // A glob such as part-*.csv names the parts' times files too: they are
    // companions, not parts.
    ASSERT_EQ(Run({"merge", Path("part-1.csv"), Path("part-1.times.csv"), Path("part-2.csv"),
                   Path("part-2.times.csv"), Path("part-3.csv"), Path("part-3.times.csv"), "-o",
                   Path("globbed.csv")}),
              0)
        << Errors();
    EXPECT_EQ(ReadAll(Path("globbed.csv")), ReadAll(Path("whole.csv")));
    // The header "run,seconds" and its newline are 12 characters.
    EXPECT_EQ(ReadAll(Path("globbed.times.csv")).substr(0, 12), "run,seconds\n");
    EXPECT_EQ(Lines(ReadAll(Path("globbed.times.csv"))), Lines(ReadAll(Path("whole.csv"))));

    // A missing shard is named, and nothing is written.
    EXPECT_EQ(Run({"merge", Path("part-1.csv"), Path("part-3.csv"), "-o", Path("short.csv")}), 4);
    EXPECT_NE(Errors().find("run 2 is in none of the parts"), std::string::npos) << Errors();
    EXPECT_FALSE(fs::exists(Path("short.csv")));
}

TEST_F(BatchProgram, ASlurmArrayTaskIsAShard)
{
    const fs::path study = SmallStudy(5);
    ASSERT_EQ(Run({"run", study, "--shard", "2/3", "-o", Path("given.csv"), "-q"}), 0) << Errors();
    // Tasks 1..3 of --array=1-3: task 2 is shard 2 of 3.
    setenv("SLURM_ARRAY_TASK_ID", "2", 1);
    setenv("SLURM_ARRAY_TASK_COUNT", "3", 1);
    setenv("SLURM_ARRAY_TASK_MIN", "1", 1);
    const int code = Run({"run", study, "-o", Path("slurm.csv"), "-q"});
    // The variables are removed before the exit code is checked: a failing ASSERT returns at once,
    // and they would turn the studies of later tests in this process into shards.
    unsetenv("SLURM_ARRAY_TASK_ID");
    unsetenv("SLURM_ARRAY_TASK_COUNT");
    unsetenv("SLURM_ARRAY_TASK_MIN");
    ASSERT_EQ(code, 0) << Errors();
    EXPECT_EQ(ReadAll(Path("slurm.csv")), ReadAll(Path("given.csv")));
}

TEST_F(BatchProgram, OpenMpiRanksWriteTheSameFileAsOneProcess)
{
    if (system("command -v mpirun > /dev/null 2>&1") != 0) GTEST_SKIP() << "mpirun is not installed";
    const fs::path study = SmallStudy(6);
    ASSERT_EQ(Run({"run", study, "-o", Path("single.csv"), "-q"}), 0) << Errors();
    // Under the sanitizers, Open MPI's components stay loaded to the end and
    // allocations are unwound in full, so that its own leaks are known by
    // their libraries (scripts/lsan.supp); nothing else changes.
    const std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    if (!asan.empty()) setenv("ASAN_OPTIONS", (asan + ":fast_unwind_on_malloc=0").c_str(), 1);
    setenv("OMPI_MCA_mca_base_component_disable_dlclose", "1", 1);
    setenv("PMIX_MCA_mca_base_component_disable_dlclose", "1", 1);
    // Start() is used directly because mpirun is the program here, with the batch program among
    // its arguments. Oversubscribing lets two ranks start on a machine with a single slot, and
    // mpirun refuses to run as root, as in many containers, unless told otherwise.
    const int code = Wait(Start({"mpirun", "--oversubscribe", "--allow-run-as-root", "-np", "2",
                                 TOLVANE_BATCH, "run", study, "-o", Path("ranks.csv"), "-j", "1", "-q"},
                                Path("errors.txt")));
    // The environment is put back before the assertion, which would leave the test on failure.
    if (!asan.empty()) setenv("ASAN_OPTIONS", asan.c_str(), 1);
    unsetenv("OMPI_MCA_mca_base_component_disable_dlclose");
    unsetenv("PMIX_MCA_mca_base_component_disable_dlclose");
    ASSERT_EQ(code, 0) << Errors();
    EXPECT_EQ(ReadAll(Path("ranks.csv")), ReadAll(Path("single.csv")));
    EXPECT_EQ(ReadAll(Path("ranks.summary.csv")), ReadAll(Path("single.summary.csv")));
}

TEST_F(BatchProgram, ABadStudyRunsNothing)
{
    // The two learning rates make two conditions. The first is good, yet it must not run either:
    // the whole study is checked before a results file appears.
    WriteAll(Path("study.toml"),
             "patterns = \"xor.net\"\nlearning_rate = [0.5, -0.5]\n"
             "[replications]\nfirst_seed = 1\ncount = 3\n");
    EXPECT_EQ(Run({"run", Path("study.toml"), "-o", Path("out.csv"), "-q"}), 3);
    // The log is compared in full, so even one extra line of output fails the test.
    EXPECT_EQ(
        Errors(),
        "tolvane-batch: " + Path("study.toml").string()
            + ", condition 2 (learning_rate = -0.5): Learning Rate: Learning rate cannot be negative\n");
    EXPECT_FALSE(fs::exists(Path("out.csv")));
    EXPECT_EQ(Run({"run", Path("nowhere.toml"), "-q"}), 3);
    // The study is still the bad one, but the impossible shard decides: code 2 for a wrong command
    // line, not 3 for a bad study.
    EXPECT_EQ(Run({"run", Path("study.toml"), "--shard", "4/3", "-q"}), 2);
    EXPECT_EQ(Run({"launch"}), 2);
}

TEST_F(BatchProgram, AStudyChangedSinceRefusesToResume)
{
    const fs::path study = SmallStudy(2);
    ASSERT_EQ(Run({"run", study, "-o", Path("out.csv"), "-q"}), 0) << Errors();
    const std::string before = ReadAll(Path("out.csv"));
    std::string changed = ReadAll(study);
    // 16 is the length of "max_epochs = 400", so exactly that setting is replaced and the rest of
    // the study stays as it was.
    changed.replace(changed.find("max_epochs = 400"), 16, "max_epochs = 401");
    WriteAll(study, changed);
    EXPECT_EQ(Run({"run", study, "-o", Path("out.csv"), "-q"}), 4);
    EXPECT_NE(Errors().find("holds runs of a study that has changed since"), std::string::npos) << Errors();
    // A refusal must leave the earlier results untouched, to the byte.
    EXPECT_EQ(ReadAll(Path("out.csv")), before);
}

TEST_F(BatchProgram, ReportsAndNetworksAreWrittenForEveryRun)
{
    const fs::path study = SmallStudy(1);
    ASSERT_EQ(Run({"run", study, "-o", Path("out.csv"), "--reports", Path("reports"), "--networks",
                   Path("nets"), "-q"}),
              0)
        << Errors();
    // One replication of the 4 conditions gives runs 1 to 4. The names carry six digits, five
    // zeros and the number, which holds for numbers below 10.
    for (int run = 1; run <= 4; ++run) {
        const std::string number = "run-00000" + std::to_string(run);
        EXPECT_TRUE(fs::exists(Path("reports") / (number + ".txt"))) << number;
        EXPECT_TRUE(fs::exists(Path("nets") / (number + ".tolnet"))) << number;
    }
    EXPECT_NE(ReadAll(Path("nets") / "run-000001.tolnet").find("Tolvane network"), std::string::npos);
}

}   // namespace
}   // namespace tolvane::batch
