/*
 * Writes how far a study has got, as a bar redrawn in place on a terminal or as separate lines
 * elsewhere. Update() may be called as often as wanted, since it drops calls that come too soon
 * after the last line shown; Finish() always writes, so the final count is not lost.
 */
#include "Progress.h"

#include <cmath>

namespace tolvane::batch {

namespace {

using Clock = std::chrono::steady_clock;

// A terminal follows the run about ten times a second; a log gets a line
// every ten seconds.
constexpr auto TerminalEvery = std::chrono::milliseconds(100);
constexpr auto LogEvery = std::chrono::seconds(10);

std::string OneDecimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}   // namespace

std::string DurationText(double seconds)
{
    // Rounding comes before the form is chosen, so 59.6 gives "1:00" rather than "60 s". 3723
    // seconds give "1:02:03".
    const auto whole = static_cast<long long>(std::llround(seconds));
    if (whole < 60) return std::to_string(whole) + " s";
    char text[32];
    if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

std::string ProgressLine(std::int64_t done, std::int64_t total, double runsPerSecond, int width)
{
    std::string line;
    if (width > 0) {
        // Integer division rounds down, so the bar is full only when all runs are done: 120 of 400
        // at width 30 fills 9 places. An empty study shows a full bar. done has to lie between 0
        // and total.
        const auto filled = total > 0 ? static_cast<int>(done * width / total) : width;
        line.assign(1, '[');
        line.append(std::size_t(filled), '#');
        line.append(std::size_t(width - filled), '-');
        line.append("] ");
    }
    line += std::to_string(done) + "/" + std::to_string(total) + " runs";
    if (runsPerSecond > 0) {
        line += "  " + OneDecimal(runsPerSecond) + " runs/s";
        line += "  " + DurationText(double(total - done) / runsPerSecond) + " left";
    }
    return line;
}

Progress::Progress(std::int64_t total, std::int64_t alreadyDone, bool terminal, std::FILE* out)
    : total_(total), alreadyDone_(alreadyDone), terminal_(terminal), out_(out)
{
}

void Progress::Update(std::int64_t done)
{
    const auto now = Clock::now();
    if (now - shown_ < (terminal_ ? Clock::duration(TerminalEvery) : Clock::duration(LogEvery))) return;
    shown_ = now;
    Show(done, false);
}

void Progress::Finish(std::int64_t done) { Show(done, true); }

void Progress::Show(std::int64_t done, bool last)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    // Runs done in an earlier session are left out of the rate: 120 done, 20 of them before, in 50
    // seconds is 2 runs a second. Until a new run is done the rate is 0, and the line shows
    // neither rate nor time left.
    const double rate = seconds > 0 && done > alreadyDone_ ? double(done - alreadyDone_) / seconds : 0;
    const std::string line = ProgressLine(done, total_, rate, terminal_ ? 30 : 0);
    // The carriage return and the erase code replace the line before, even when the new one is
    // shorter.
    if (terminal_)
        std::fprintf(out_, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    else
        std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

}   // namespace tolvane::batch
