// The removal tool as the uninstaller and a person at a terminal run it: the
// built program, started with an argument list in a child process, on logs
// someone may have tampered with. What the log does not own must stay, the
// tool must end on its own whatever the log is, and its last line must say
// what really happened.
//
// In log lines "@" stands for the temporary folder.

#include "MemoryLimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Longer than the tool ever needs; only a tool that blocks meets it.
constexpr unsigned WatchdogSeconds = 20;

struct ToolRun {
    int exitCode = -1;    // -1 when the tool did not end by itself
    int signal = 0;       // the signal that ended it, if one did
    std::string output;   // standard output and error together
};

// Runs the tool with these arguments (no shell), under an address-space limit
// when one is given; a watchdog alarm ends a tool that blocks.
ToolRun RunTool(const std::vector<std::string>& arguments, std::optional<rlim_t> addressSpace = {},
                bool keepOutput = true)
{
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const int target = keepOutput ? pipeEnds[1] : open("/dev/null", O_WRONLY);
        dup2(target, STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        if (addressSpace) {
            const rlimit limit{*addressSpace, *addressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        std::vector<char*> argv{const_cast<char*>(REMOVAL_TOOL)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        alarm(WatchdogSeconds);   // kept across exec
        execv(REMOVAL_TOOL, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    ToolRun run;
    std::array<char, 4096> buffer{};
    ssize_t count = 0;
    while ((count = read(pipeEnds[0], buffer.data(), buffer.size())) > 0)
        run.output.append(buffer.data(), static_cast<std::size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

std::string LastLine(const std::string& output)
{
    std::string text = output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto end = text.rfind('\n');
    return end == std::string::npos ? text : text.substr(end + 1);
}

class RemovalToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tolvane-removal-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path at(const std::string& relative) const { return base_ / relative; }

    void makeFile(const std::string& relative) const
    {
        fs::create_directories(at(relative).parent_path());
        std::ofstream(at(relative)) << "content\n";
    }

    // The lines with "@" replaced, each ended by a line feed.
    std::string logText(const std::vector<std::string>& lines) const
    {
        std::string text;
        for (std::string line : lines) {
            for (auto mark = line.find('@'); mark != std::string::npos; mark = line.find('@'))
                line.replace(mark, 1, base_.string());
            text += line + "\n";
        }
        return text;
    }

    fs::path writeLog(const std::string& relative, const std::vector<std::string>& lines) const
    {
        fs::create_directories(at(relative).parent_path());
        std::ofstream(at(relative), std::ios::binary) << logText(lines);
        return at(relative);
    }

    fs::path base_;
};

// The text checks see a part "..<NUL>x", which is no "..", but the system
// reads a path only up to the NUL and would go up out of the prefix.
TEST_F(RemovalToolTest, ALineWithANulByteIsRefused)
{
    makeFile("outside/victim.txt");
    makeFile("p/bin/Tolvane");
    const fs::path log = writeLog("p/install.log",
                                  {"prefix @/p", std::string("file @/p/..") + '\0' + "x/outside/victim.txt",
                                   "file @/p/bin/Tolvane", "file @/p/install.log"});
    const ToolRun run = RunTool({"-n", log});
    EXPECT_TRUE(fs::exists(at("outside/victim.txt"))) << run.output;
    EXPECT_FALSE(fs::exists(at("p/bin/Tolvane"))) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Refused line 2 \"file " + base_.string() + "/p/..\\x00x/outside/victim.txt\""),
              std::string::npos)
        << run.output;
}

// A "prefix /" put before a real log's own prefix line.
TEST_F(RemovalToolTest, RootIsNeverAPrefix)
{
    makeFile("elsewhere/victim.txt");
    makeFile("p/bin/Tolvane");
    const fs::path log = writeLog("p/install.log",
                                  {"prefix /", "file @/elsewhere/victim.txt", "prefix @/p",
                                   "file @/p/bin/Tolvane", "file @/p/install.log"});
    const ToolRun run = RunTool({"-n", log});
    EXPECT_TRUE(fs::exists(at("elsewhere/victim.txt"))) << run.output;
    EXPECT_TRUE(fs::exists(at("p/bin/Tolvane"))) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Nothing was removed: the installation log names the prefix /, which is never "
              "a prefix.")
        << run.output;
}

// Whoever may write the log may not name a prefix the log is not in.
TEST_F(RemovalToolTest, ALogOutsideThePrefixItNamesIsRefused)
{
    makeFile("p/bin/Tolvane");
    const fs::path log = writeLog("logs/install.log", {"prefix @/p", "file @/p/bin/Tolvane"});
    const ToolRun run = RunTool({"-n", log});
    EXPECT_TRUE(fs::exists(at("p/bin/Tolvane"))) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Nothing was removed: the installation log " + log.string() + " does not lie inside the prefix "
                  + at("p").string() + " it names.")
        << run.output;
}

// The uninstaller names its own prefix: a log naming a folder above it (so
// that the log still lies inside) is refused.
TEST_F(RemovalToolTest, ALogNamingAnotherPrefixThanTheInstallationsIsRefused)
{
    makeFile("other/victim.txt");
    makeFile("p/bin/Tolvane");
    const fs::path log = writeLog("p/libexec/install.log", {"prefix @", "file @/other/victim.txt"});
    const ToolRun run = RunTool({"-n", log, "--prefix", at("p")});
    EXPECT_TRUE(fs::exists(at("other/victim.txt"))) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Nothing was removed: the installation log names the prefix " + base_.string()
                  + ", not this installation's prefix " + at("p").string() + ".")
        << run.output;
}

TEST_F(RemovalToolTest, APrefixThatIsALinkIsNotFollowed)
{
    makeFile("real/data.txt");
    fs::create_directory_symlink(at("real"), at("p"));
    const fs::path log =
        writeLog("real/install.log", {"prefix @/p", "file @/p/data.txt", "file @/p/install.log"});
    const ToolRun run = RunTool({"-n", log});
    EXPECT_TRUE(fs::exists(at("real/data.txt"))) << run.output;
    EXPECT_TRUE(fs::exists(at("real/install.log"))) << run.output;
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Nothing was removed: the prefix " + at("p").string() + " is a symbolic link, not a folder.")
        << run.output;
}

// Opening a FIFO for reading waits for a writer that never comes.
TEST_F(RemovalToolTest, AFifoAsTheLogIsRefusedAtOnce)
{
    fs::create_directories(at("p"));
    ASSERT_EQ(mkfifo(at("p/install.log").c_str(), 0600), 0);
    const ToolRun run = RunTool({"-n", at("p/install.log")});
    EXPECT_EQ(run.signal, 0) << "the tool did not end by itself";
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Nothing was removed: the installation log " + at("p/install.log").string()
                  + " is not a regular file.")
        << run.output;
}

TEST_F(RemovalToolTest, TheClosingLineNamesTheFoldersKeptForOtherFiles)
{
    makeFile("p/bin/Tolvane");
    makeFile("p/share/tolvane/examples/xor.net");
    makeFile("p/share/tolvane/examples/mine.net");
    const fs::path log =
        writeLog("p/install.log",
                 {"prefix @/p", "file @/p/bin/Tolvane", "file @/p/share/tolvane/examples/xor.net",
                  "file @/p/install.log", "folder @/p/bin", "folder @/p/share/tolvane",
                  "folder @/p/share/tolvane/examples"});
    const ToolRun run = RunTool({"-n", log});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(at("p/bin"))) << run.output;
    EXPECT_TRUE(fs::exists(at("p/share/tolvane/examples/mine.net"))) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Tolvane has been removed, but 2 of its folders were kept because they hold "
              "files the installation did not make: "
                  + at("p/share/tolvane/examples").string() + ", " + at("p/share/tolvane").string() + ".")
        << run.output;
}

TEST_F(RemovalToolTest, TheClosingLineSaysWhenPartWasLeftInPlace)
{
    makeFile("p/bin/Tolvane");
    makeFile("outside/keep.txt");
    const fs::path log =
        writeLog("p/install.log",
                 {"prefix @/p", "file @/p/bin/Tolvane", "file @/outside/keep.txt", "file @/p/install.log"});
    const ToolRun run = RunTool({"-n", log});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(fs::exists(at("outside/keep.txt"))) << run.output;
    EXPECT_EQ(LastLine(run.output),
              "Tolvane was only partly removed: 2 paths removed, 1 line of the log refused "
              "(see above).")
        << run.output;
}

// A log far larger than any installation's: the tool reads it a line at a
// time, so it runs in the little memory a small log needs. Every line names a
// path that is not there, so nothing below the prefix changes.
TEST_F(RemovalToolTest, ALargeLogIsReadInLittleMemory)
{
    if (!tolvane::test::FailedAllocationsThrow())
        GTEST_SKIP() << "the sanitizers reserve more than the limit";
    makeFile("p/share/mine.txt");
    const fs::path log = at("p/install.log");
    {
        std::ofstream out(log, std::ios::binary);
        out << "prefix " << at("p").string() << "\n";
        const std::string file = "file " + at("p/gone/").string();
        const std::string folder = "folder " + at("p/").string();
        for (int line = 0; line < 100'000; ++line) {
            out << file << line << "/a-long-name-to-make-the-log-grow-quickly.net\n";
            if (line % 4 == 0) out << folder << "share\n" << folder << "gone/" << line << "\n";
        }
    }
    // Read whole and parsed into paths, as it once was, this takes some 30
    // times its size.
    ASSERT_GT(fs::file_size(log), 10u << 20);
    const ToolRun run = RunTool({"-n", log}, rlim_t{32} << 20, false);
    EXPECT_EQ(run.signal, 0) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::exists(at("p/share/mine.txt")));
    EXPECT_TRUE(fs::exists(log));
}

}   // namespace
