#pragma once
// How far a study has got, on standard error: on a terminal a bar redrawn in
// place (runs done of all, runs per second, time left); otherwise a plain
// line now and then, which a log file or a job's output keeps readably.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tolvane::batch {

// "1:02:03", "2:03" or "5 s".
std::string DurationText(double seconds);

// "[#####-----] 120/400 runs  35.2 runs/s  0:08 left", the bar width columns wide.
std::string ProgressLine(std::int64_t done, std::int64_t total, double runsPerSecond, int width);

class Progress {
public:
    Progress(std::int64_t total, std::int64_t alreadyDone, bool terminal, std::FILE* out);
    void Update(std::int64_t done);
    void Finish(std::int64_t done);

private:
    void Show(std::int64_t done, bool last);

    std::int64_t total_;
    std::int64_t alreadyDone_;
    bool terminal_;
    std::FILE* out_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown_{};
};

}   // namespace tolvane::batch
