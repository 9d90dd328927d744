#pragma once
// For tests of readers that must refuse a named pipe: a reader that opens one
// and waits for a writer would hang the test, so a releaser opens the pipe for
// writing, and closes it again, whenever a reader waits on it. Such a reader
// then reads an empty file and the test fails instead of hanging.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace tolvane::test {

class PipeReleaser {
public:
    // path may name anything: an open for writing that neither creates nor
    // truncates changes nothing, and fails on a missing file or a folder.
    explicit PipeReleaser(std::string path) : path_(std::move(path)), thread_([this] { Release(); }) {}
    ~PipeReleaser()
    {
        done_ = true;
        thread_.join();
    }
    PipeReleaser(const PipeReleaser&) = delete;
    PipeReleaser& operator=(const PipeReleaser&) = delete;

private:
    void Release() const
    {
        while (!done_) {
            // O_NONBLOCK: the open fails at once while no reader waits,
            // instead of waiting for one itself.
            const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string path_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}   // namespace tolvane::test
