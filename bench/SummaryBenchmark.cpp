// How fast a summary of digits size is written: 1,797 patterns, 64 inputs,
// 32 hidden units, 10 outputs, 2,000 history rows, every sheet. Tolvane's
// build and file (median of several runs) against openpyxl writing the same
// cells, formats and names; prints both and the ratio. The goal is well under
// a second for Tolvane. Beside the wall-clock time it prints the processor
// time of the build, which other work on a shared machine does not inflate.

#include "CreateExcelSummary.h"
#include "SummaryFixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace tolvane;
namespace fs = std::filesystem;

namespace {

constexpr int Repetitions = 7;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The seconds openpyxl takes, as its script reports them; negative when it could not run.
double OpenpyxlSeconds(const fs::path& folder)
{
    const std::string command = "/usr/bin/python3 '" TOLVANE_BENCH_DIR
                                "/summary_openpyxl.py' '" TOLVANE_CHECKER_DIR "' '"
        + (folder / "network.json").string() + "' '" + (folder / "peer.xlsx").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    if (pclose(pipe) != 0 || !read) return -1;
    return std::atof(line);
}

}   // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "tolvane-summary-bench-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const NetworkState state = fixtures::DigitsSizeState();

    std::vector<double> seconds;
    std::vector<double> processorSeconds;
    for (int r = 0; r < Repetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t processorStart = std::clock();
        const SummaryOutcome outcome = CreateExcelSummary(state, fixtures::FixedMoment, folder.string(), {});
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        processorSeconds.push_back(static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC);
        if (outcome.Fault) {
            std::printf("summary failed: %s\n", outcome.Fault->Description.c_str());
            return 1;
        }
        fs::remove(outcome.Path);
    }
    const double ours = Median(seconds);
    std::printf("Summary of 64-32-10 x 1797 (all sheets): Tolvane %.0f ms, %.0f ms of processor time "
                "(medians of %d)\n",
                ours * 1000, Median(processorSeconds) * 1000, Repetitions);

    std::ofstream(folder / "network.json") << fixtures::FixtureJson(state, fixtures::FixedMoment);
    const double peer = OpenpyxlSeconds(folder);
    fs::remove_all(folder);
    if (peer < 0) {
        std::printf("openpyxl could not run (/usr/bin/python3 with python3-openpyxl)\n");
        return ours < 1.0 ? 0 : 1;
    }
    std::printf("openpyxl writing the same cells: %.0f ms\n", peer * 1000);
    std::printf("Summary ratio: %.1fx faster than openpyxl; goal under 1 s %s\n", peer / ours,
                ours < 1.0 ? "met" : "missed");
    return 0;
}
