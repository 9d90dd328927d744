/*
 * Runs the body in a forked child with a capped address space and brings its text back through a
 * pipe. An empty result travels as "ok", so a pipe that closes without text shows that the child
 * ended early. The parent reads to the end before it waits, or a text larger than the pipe holds
 * would block both.
 */
#include "MemoryLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>

namespace tolvane::test {
namespace {

std::uint64_t MappedBytes()
{
    // The first field of statm counts mapped pages, so 1000 pages of 4096 bytes give 4096000.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t n = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0)
        text.append(buffer.data(), static_cast<std::size_t>(n));
    return text;
}

}   // namespace

std::string RunUnderMemoryLimit(std::uint64_t extraBytes, const std::function<std::string()>& body)
{
    std::array<int, 2> pipeEnds{};
    if (pipe(pipeEnds.data()) != 0) return "no pipe to the child";
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit limit{MappedBytes() + extraBytes, MappedBytes() + extraBytes};
        std::string result = setrlimit(RLIMIT_AS, &limit) == 0 ? body() : "setrlimit failed";
        WriteAll(pipeEnds[1], result.empty() ? "ok" : result);
        // Leaves without the exit handlers and stream buffers copied from the parent.
        _exit(0);
    }
    // The read end reports its end only after each copy of the write end is closed, this one
    // included.
    close(pipeEnds[1]);
    const std::string reported = ReadAll(pipeEnds[0]);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return "the child was ended by signal " + std::to_string(WTERMSIG(status));
    if (reported.empty()) return "the child reported nothing";
    return reported == "ok" ? "" : reported;
}

bool FailedAllocationsThrow()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    return true;
}

}   // namespace tolvane::test
