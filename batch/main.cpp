// tolvane-batch: studies of many training runs from the command line.
//
//   tolvane-batch run STUDY [-o OUT.csv] [-j N] [--reports DIR] [--networks DIR] [--shard K/N]
//   tolvane-batch merge PARTS... -o OUT.csv
//
// Exit codes (README.md, docs/man/tolvane-batch.1): 0 done, 2 command line,
// 3 study file, 4 results or output files, 5 stopped before every run was made.

#include "AtomicFile.h"
#include "NetworkFile.h"
#include "Progress.h"
#include "PublicStuff.h"
#include "Ranks.h"
#include "ReportText.h"
#include "ResultsTable.h"
#include "RunPool.h"
#include "Study.h"
#include "Summary.h"

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <thread>

namespace tolvane::batch {

namespace {

// These values become the exit status of the process and are named in the help footer, so scripts
// may depend on them.
enum ExitCode : int {
    Done = 0,
    CommandLine = 2,
    StudyFile = 3,
    OutputFiles = 4,
    Stopped = 5,
};

// Set by the signal handler and handed to the run pool by pointer, hence atomic and at namespace
// scope. RunStudy also sets stopTaking when a row cannot be written.
std::atomic<bool> stopTaking{false};
std::atomic<bool> abandon{false};

// The first Ctrl+C lets the runs in progress finish; a second abandons them.
extern "C" void OnInterrupt(int)
{
    // exchange returns the value from before: false on the first signal, so only stopTaking
    // changes, and true on the next, which sets abandon as well.
    if (stopTaking.exchange(true)) abandon.store(true);
}

void CatchInterrupts()
{
    // The flags start at zero, so the handler stays in place for a second signal, and a system
    // call that a signal cuts short may fail with EINTR, which AppendFile::Add retries. SIGTERM is
    // treated just as Ctrl+C.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// One part of a study split over several commands. The defaults, 1 of 1, stand for the whole
// study.
struct Shard {
    int Index = 1;   // from 1
    int Count = 1;
};

// Reads K/N, so "2/5" gives index 2 and count 5. Text without a slash, numbers out of range and an
// index outside 1 to N give nothing instead of an exception.
std::optional<Shard> ParseShard(const std::string& text)
{
    const auto slash = text.find('/');
    if (slash == std::string::npos) return {};
    try {
        std::size_t used = 0;
        const int index = std::stoi(text.substr(0, slash), &used);
        // stoi stops at the first character it cannot use, so the length used is compared with the
        // whole piece: "2x/5" uses 1 character of 2 and is refused.
        if (used != slash) return {};
        const std::string rest = text.substr(slash + 1);
        const int count = std::stoi(rest, &used);
        if (used != rest.size() || count < 1 || index < 1 || index > count) return {};
        return Shard{index, count};
    } catch (const std::exception&) {
        return {};
    }
}

// A Slurm job array's task, numbered from 1 whatever the array's first index.
std::optional<Shard> ShardOfSlurm()
{
    const char* id = std::getenv("SLURM_ARRAY_TASK_ID");
    const char* count = std::getenv("SLURM_ARRAY_TASK_COUNT");
    const char* first = std::getenv("SLURM_ARRAY_TASK_MIN");
    // Outside a job array these variables are not set, and the caller then falls back to the whole
    // study.
    if (id == nullptr || count == nullptr) return {};
    const int from = first != nullptr ? std::atoi(first) : 0;
    return ParseShard(std::to_string(std::atoi(id) - from + 1) + "/" + count);
}

// An open file rows are added to, each with one write, so a kill never
// leaves half a row behind the last whole one.
class AppendFile {
public:
    AppendFile() = default;
    // The destructor closes the descriptor, so a copy would close it a second time.
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    ~AppendFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    // Keeps the first keepBytes bytes of the file, drops the rest and goes on writing from there.
    // With keepBytes 0 the file starts afresh with the header. Like Add and Flush, it returns
    // nothing on success and a message on failure.
    std::optional<std::string> Open(const std::string& path, std::uint64_t keepBytes,
                                    const std::string& header)
    {
        path_ = path;
        // O_TRUNC is left out on purpose: rows of an earlier run must survive the opening, and
        // ftruncate below decides how much of them stays.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return path + ": cannot be written (" + std::strerror(errno) + ")";
        if (::ftruncate(fd_, static_cast<off_t>(keepBytes)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0)
            return path + ": cannot be written (" + std::strerror(errno) + ")";
        if (keepBytes == 0) return Add(header);
        return {};
    }

    std::optional<std::string> Add(const std::string& text)
    {
        std::size_t written = 0;
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call that wrote nothing is simply tried again, which matters because SIGINT
        // and SIGTERM are caught while runs go on.
        while (written < text.size()) {
            const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return path_ + ": cannot be written (" + std::strerror(errno) + ")";
            written += static_cast<std::size_t>(n);
        }
        return {};
    }

    std::optional<std::string> Flush()
    {
        // Waits until the system has passed the data to the disk. A file that was never opened has
        // nothing to flush and counts as success.
        if (fd_ >= 0 && ::fdatasync(fd_) != 0)
            return path_ + ": cannot be written (" + std::strerror(errno) + ")";
        return {};
    }

private:
    std::string path_;
    int fd_ = -1;
};

// Pads the number with zeros to at least six digits, or to the digits of total if that is longer,
// so the names sort in run order. Run 42 of 200 with the stem "run-" and ".txt" gives
// run-000042.txt.
std::string FileName(const std::string& folder, const char* stem, std::int64_t id, std::int64_t total,
                     const char* extension)
{
    const int width = std::max<int>(6, int(std::to_string(total).size()));
    std::string number = std::to_string(id);
    number.insert(0, std::size_t(std::max<int>(0, width - int(number.size()))), '0');
    return (std::filesystem::path(folder) / (std::string(stem) + number + extension)).string();
}

ReportStamp StampNow()
{
    const std::time_t now = std::time(nullptr);
    // localtime_r fills this local variable, where localtime would use a buffer shared by all
    // threads.
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    char time[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M", &local);
    return {date, time, {}};
}

// The report the desktop program writes after "Test Recall", every section,
// and the trained network as "Save Network" writes it.
std::optional<std::string> SaveRunFiles(const TrainedRun& run, std::int64_t total, const std::string& reports,
                                        const std::string& networks)
{
    if (!reports.empty()) {
        // The responses are measured on a copy. If that fails, the report is written from the
        // state the run ended with instead.
        NetworkState measured = run.State;
        const bool responses = !MeasureResponses(measured);
        ReportSections every;
        every.InputPatterns = every.OutputPatterns = every.SSEHistory = true;
        const std::string path = FileName(reports, "run-", run.Record.Id, total, ".txt");
        if (auto problem =
                WriteFileAtomically(path, WriteReport(responses ? measured : run.State, every, StampNow())))
            return path + ": " + *problem;
    }
    // A run that stopped on a fault still gets its report above, but no network file.
    if (!networks.empty() && run.Record.Stopped != StopReason::Fault) {
        const std::string path = FileName(networks, "run-", run.Record.Id, total, ".tolnet");
        if (auto problem = SaveNetworkFile(run.State, path)) return path + ": " + *problem;
    }
    return {};
}

// The options of the run command as parsed. An empty string means the option was not given;
// Threads 0 means one worker for each core.
struct RunOptions {
    std::string StudyPath;
    std::string Output;
    int Threads = 0;
    std::string Reports;
    std::string Networks;
    std::string ShardText;
    bool Quiet = false;
};

// An empty name means the folder was not asked for and is no error. An existing folder is
// accepted, and missing parent folders are made too.
std::optional<std::string> MakeFolder(const std::string& folder)
{
    if (folder.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) return folder + ": the folder cannot be made";
    return {};
}

// The results file as the earlier rows leave it (a row cut short cut off),
// and the times beside it, which start again with the results.
std::optional<std::string> OpenResults(const std::string& path, const ResultsFile& earlier,
                                       AppendFile& results, AppendFile& times)
{
    // The results are opened first, and a failure there leaves the times file untouched.
    if (auto failed = results.Open(path, earlier.WholeBytes, ResultHeaderLine())) return failed;
    const std::string timesPath = TimesPath(path);
    std::uint64_t keep = 0;
    if (earlier.WholeBytes > 0) {
        std::ifstream file(timesPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Keeps everything up to and including the last newline: of "header\n3,1.2\n4,0" the first
        // 13 bytes stay and "4,0" goes. A missing or empty file gives 0, so its header is written
        // again.
        keep = text.rfind('\n') == std::string::npos ? 0
                                                     : text.rfind('\n') + 1;   // a line cut short is left out
    }
    return times.Open(timesPath, keep, TimesHeaderLine());
}

// A run of the study: rank 0 reads and writes the files and keeps the rows
// in order; every rank makes its share of the runs.
int RunStudy(const RunOptions& options, Ranks& ranks)
{
    const bool first = ranks.Rank() == 0;
    // Every rank gets the code back, but only rank 0 prints, so a message appears once however
    // many ranks there are.
    const auto complain = [&](const std::string& message, int code) {
        if (first) std::cerr << "tolvane-batch: " << message << "\n";
        return code;
    };

    std::optional<Shard> shard;
    if (!options.ShardText.empty()) {
        shard = ParseShard(options.ShardText);
        if (!shard)
            return complain("--shard takes K/N, with 1 <= K <= N: \"" + options.ShardText + "\"",
                            CommandLine);
    } else {
        shard = ShardOfSlurm();
    }
    // With neither the option nor a job array this is shard 1 of 1, every run of the study.
    const Shard part = shard.value_or(Shard{});

    StudyResult read = ReadStudy(options.StudyPath);
    if (!read.Read) return complain(read.Problem->Message, StudyFile);
    const Study& study = *read.Read;

    std::vector<std::int64_t> mine;
    // Shards take turns through the run numbers: shard 2 of 3 in a study of 8 runs gets 2, 5 and
    // 8. The shards never overlap and together cover every run.
    for (std::int64_t id = part.Index; id <= study.RunCount(); id += part.Count) mine.push_back(id);

    // Rank 0 reads what an earlier run of the same command left.
    ResultsFile earlier;
    AppendFile results;
    AppendFile times;
    int code = Done;
    std::string problem;
    if (first) {
        earlier = ReadResults(options.Output);
        const std::set<std::int64_t> ours(mine.begin(), mine.end());
        if (earlier.Problem) {
            problem = *earlier.Problem + "; nothing was run";
            code = OutputFiles;
        }
        for (const ResultRow& row : earlier.Rows) {
            if (code != Done) break;
            // The checksum covers the study file and its pattern files, so rows made before an
            // edit of either are not mixed with new ones.
            if (row.StudyChecksum != ChecksumText(study.Checksum)) {
                problem = options.Output + " holds runs of a study that has changed since ("
                    + options.StudyPath
                    + " or its pattern files): it cannot be resumed. Move it away to start the study afresh.";
                code = OutputFiles;
            } else if (ours.count(row.Id) == 0) {
                problem = options.Output + " holds run " + std::to_string(row.Id)
                    + ", which is not one of this study's runs" + (part.Count > 1 ? " in this shard" : "")
                    + "; nothing was run";
                code = OutputFiles;
            }
        }
        // Opening cuts the results file to its whole rows, so it has to wait until the checks
        // above have accepted what the file holds.
        if (code == Done) {
            if (auto failed = OpenResults(options.Output, earlier, results, times))
                problem = *failed, code = OutputFiles;
            else if (auto made = MakeFolder(options.Reports))
                problem = *made, code = OutputFiles;
            else if (auto madeToo = MakeFolder(options.Networks))
                problem = *madeToo, code = OutputFiles;
        }
    }
    // Up to here only rank 0 can have a code other than Done. Sharing it makes the other ranks
    // leave too, instead of starting runs whose rows nobody would collect.
    code = ranks.ShareCode(code);
    if (code != Done) return complain(problem, code);

    std::vector<std::int64_t> doneIds;
    for (const ResultRow& row : earlier.Rows) doneIds.push_back(row.Id);
    // Only rank 0 has read the results file; the others learn here which runs are finished. All
    // ranks then work out the same pending list, which the split below depends on.
    doneIds = ranks.Share(doneIds);
    const std::set<std::int64_t> done(doneIds.begin(), doneIds.end());
    std::vector<std::int64_t> pending;
    for (const std::int64_t id : mine)
        if (done.count(id) == 0) pending.push_back(id);

    // Every rank takes every Size()-th pending run.
    std::vector<std::int64_t> ownShare;
    // With pending runs 2, 5, 8, 11, 14 and two ranks, rank 0 takes 2, 8, 14 and rank 1 takes 5,
    // 11.
    for (std::size_t i = std::size_t(ranks.Rank()); i < pending.size(); i += std::size_t(ranks.Size()))
        ownShare.push_back(pending[i]);

    PoolControl control;
    // hardware_concurrency may return 0 when the number of cores is unknown; at least one worker
    // is used then.
    control.Threads =
        options.Threads > 0 ? options.Threads : int(std::max(1u, std::thread::hardware_concurrency()));
    control.StopTaking = &stopTaking;
    control.Abandon = &abandon;
    if (!options.Reports.empty() || !options.Networks.empty()) {
        const std::int64_t total = study.RunCount();
        // total is captured by value because it goes out of scope before the pool calls this; what
        // is captured by reference lives until RunStudy returns.
        control.AfterRun = [&, total](const TrainedRun& run) {
            return SaveRunFiles(run, total, options.Reports, options.Networks);
        };
    }

    // The other ranks touch no results file: they send each row to rank 0 and then one end mark.
    // Their closing ShareCode pairs with the single ShareCode on whichever path rank 0 takes out
    // of the function, so a new return there needs one as well.
    if (!first) {
        RunPool(study, ownShare, control,
                [&](const RunRecord& record) { ranks.SendRow(PackedRow(RowOf(study, record))); });
        ranks.SendEnd();
        return ranks.ShareCode(Done);
    }

    // Built from the pending runs of all ranks, not just the share of rank 0, since the rows of
    // every rank pass through it on their way to the file.
    RowOrder order(pending);
    Progress progress(std::int64_t(mine.size()), std::int64_t(done.size()), ::isatty(STDERR_FILENO) != 0,
                      stderr);
    std::string writeProblem;
    bool abandoned = false;
    // Writes the rows that are ready. After the first abandoned row the later ones are dropped,
    // even finished ones, so the file gets no row from beyond the gap and a later start makes
    // those runs again.
    const auto write = [&] {
        for (const FinishedRow& row : order.Take()) {
            if (abandoned) continue;
            if (row.Abandoned) {
                abandoned = true;
                if (!row.Problem.empty() && writeProblem.empty()) writeProblem = row.Problem;
                continue;
            }
            // The result goes before its time, so a stop between the two loses only a time, which
            // the merge can do without.
            auto failed = results.Add(row.Line);
            if (!failed) failed = times.Add(row.Times);
            if (failed && writeProblem.empty()) writeProblem = *failed;
        }
        // Results that cannot be saved are not worth computing, so the pool is told to take no
        // more runs.
        if (!writeProblem.empty()) stopTaking = true;
        if (!options.Quiet) progress.Update(std::int64_t(done.size() + order.Delivered()));
    };
    int ended = 0;
    const auto receive = [&] {
        while (auto packed = ranks.ReceiveRow(ended))
            if (auto row = UnpackedRow(*packed)) order.Add(std::move(*row));
        write();
    };
    // While the pool works on the runs of rank 0, Tick also collects what other ranks have sent
    // and writes it. It changes ended, abandoned and writeProblem without a lock, so two calls
    // must not overlap.
    control.Tick = receive;
    RunPool(study, ownShare, control, [&](const RunRecord& record) { order.Add(RowOf(study, record)); });
    // The other ranks may still be working when the pool of rank 0 is finished. Each sends one end
    // mark, so the wait is for Size() - 1 of them; with a single rank the loop is skipped.
    while (ended < ranks.Size() - 1) {
        receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Takes the rows that were added after the last tick.
    write();
    if (!options.Quiet) progress.Finish(std::int64_t(done.size() + order.Delivered()));
    if (auto failed = results.Flush(); failed && writeProblem.empty()) writeProblem = *failed;
    if (auto failed = times.Flush(); failed && writeProblem.empty()) writeProblem = *failed;

    // Tested before order.Done(), because a write problem also stops the runs early and would
    // otherwise be reported as a plain stop.
    if (!writeProblem.empty()) return ranks.ShareCode(complain(writeProblem, OutputFiles));
    if (!order.Done()) {
        complain("stopped: " + std::to_string(done.size() + order.Delivered()) + " of "
                     + std::to_string(mine.size()) + " runs are in " + options.Output
                     + "; the same command goes on with the rest",
                 Stopped);
        return ranks.ShareCode(Stopped);
    }
    // A shard holds only some runs of a condition, so its summary is left to the merge. The file
    // is read back because rows from earlier starts are not in order.
    if (part.Count == 1) {
        const ResultsFile all = ReadResults(options.Output);
        if (all.Problem) return ranks.ShareCode(complain(*all.Problem, OutputFiles));
        if (auto failed = WriteFileAtomically(SummaryPath(options.Output), SummaryText(all.Rows)))
            return ranks.ShareCode(complain(SummaryPath(options.Output) + ": " + *failed, OutputFiles));
    }
    return ranks.ShareCode(Done);
}

// Joins the results of the shards of one study into the file one run of the
// whole study would have written, and its summary.
int MergeParts(const std::vector<std::string>& given, const std::string& output)
{
    // A glob such as part*.csv also names the parts' times and summaries,
    // which are companions of a results file, never results themselves.
    const auto companion = [](const std::string& path) {
        const auto endsWith = [&](const std::string& end) {
            return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
        };
        return endsWith(".times.csv") || endsWith(".summary.csv");
    };
    std::vector<std::string> parts;
    // Dropped before anything is read, since a times or summary file read as results would end the
    // merge with an error.
    std::copy_if(given.begin(), given.end(), std::back_inserter(parts),
                 [&](const std::string& p) { return !companion(p); });
    std::vector<ResultRow> rows;
    std::string timesText = TimesHeaderLine();
    std::string checksum;
    std::set<std::int64_t> seen;
    for (const std::string& part : parts) {
        ResultsFile read = ReadResults(part);
        if (!read.Exists) {
            std::cerr << "tolvane-batch: " << part << ": no such file\n";
            return OutputFiles;
        }
        if (read.Problem) {
            std::cerr << "tolvane-batch: " << *read.Problem << "\n";
            return OutputFiles;
        }
        for (ResultRow& row : read.Rows) {
            // The first row sets the checksum that the rows of all parts must share.
            if (checksum.empty()) checksum = row.StudyChecksum;
            if (row.StudyChecksum != checksum) {
                std::cerr << "tolvane-batch: " << part
                          << " holds runs of another study (or of one changed since)\n";
                return OutputFiles;
            }
            // insert reports false for a number already present, which happens when the same part
            // is named twice or two shards overlap.
            if (!seen.insert(row.Id).second) {
                std::cerr << "tolvane-batch: run " << row.Id << " is in more than one part (" << part
                          << ")\n";
                return OutputFiles;
            }
            rows.push_back(std::move(row));
        }
    }
    // Shards interleave the run numbers, 1, 3, 5 in one and 2, 4 in another, so the joined rows
    // need sorting.
    std::sort(rows.begin(), rows.end(), [](const ResultRow& a, const ResultRow& b) { return a.Id < b.Id; });
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Id != std::int64_t(i + 1)) {
            std::cerr << "tolvane-batch: run " << i + 1
                      << " is in none of the parts: is a shard missing or unfinished?\n";
            return OutputFiles;
        }
    std::string text = ResultHeaderLine();
    // The lines are copied as they were read, not formatted again, so no digit of a number can
    // change.
    for (const ResultRow& row : rows) text += row.Line;

    // The times, where the parts have them, in run order too.
    std::map<std::int64_t, std::string> timeRows;
    for (const std::string& part : parts) {
        std::ifstream file(TimesPath(part));
        std::string line;
        // Skips the header. If a part has no times file, this read and the loop both fail at once
        // and the part adds nothing.
        std::getline(file, line);
        while (std::getline(file, line)) {
            const auto comma = line.find(',');
            if (comma == std::string::npos) continue;
            try {
                // A line that does not begin with a number is passed over, since times are
                // optional. If a run has two lines, the last one read stays.
                timeRows[std::stoll(line.substr(0, comma))] = line + "\n";
            } catch (const std::exception&) {
            }
        }
    }
    for (const auto& [id, line] : timeRows) timesText += line;

    // Nothing is written until every check has passed and all three texts are made. The results go
    // first; if a later file fails, those already written stay.
    for (const auto& [path, bytes] :
         {std::pair{output, text}, std::pair{SummaryPath(output), SummaryText(rows)},
          std::pair{TimesPath(output), timesText}}) {
        if (auto failed = WriteFileAtomically(path, bytes)) {
            std::cerr << "tolvane-batch: " << path << ": " << *failed << "\n";
            return OutputFiles;
        }
    }
    return Done;
}

// Only the extension changes, so studies/a.toml gives studies/a.csv in the same folder.
std::string DefaultOutput(const std::string& study)
{
    std::filesystem::path path(study);
    return path.replace_extension(".csv").string();
}

}   // namespace

int Main(int argc, char** argv)
{
    // Comes before the parsing because it is handed argc and argv first, and the object must live
    // until the command has returned.
    std::unique_ptr<Ranks> ranks = StartRanks(argc, argv);

    CLI::App app{"tolvane-batch: studies of many training runs, on every core or on a cluster"};
    app.set_version_flag("--version", std::string("tolvane-batch ") + TOLVANE_VERSION);
    app.require_subcommand(1);
    app.footer("Exit codes: 0 every run is in the results, 2 command line, 3 study file (nothing ran),\n"
               "4 results files, 5 stopped before the end (the same command goes on).");

    RunOptions run;
    CLI::App* runCommand =
        app.add_subcommand("run", "Make the runs of a study and write their rows to a CSV file");
    runCommand->add_option("STUDY", run.StudyPath, "The study file (TOML)")->required();
    runCommand->add_option("-o,--output", run.Output, "The results file (default: STUDY with .csv)");
    // The range refuses 0, so Threads is 0 only when the option was not given.
    runCommand->add_option("-j,--jobs", run.Threads, "Worker threads (default: every core)")
        ->check(CLI::Range(1, 4096));
    runCommand->add_option("--reports", run.Reports, "Write every run's text report into this folder");
    runCommand->add_option("--networks", run.Networks,
                           "Save every run's trained network (.tolnet) into this folder");
    runCommand->add_option("--shard", run.ShardText,
                           "Make only shard K of N (K/N); read from SLURM_ARRAY_TASK_ID and "
                           "SLURM_ARRAY_TASK_COUNT when not given");
    runCommand->add_flag("-q,--quiet", run.Quiet, "No progress display");

    std::vector<std::string> parts;
    std::string merged;
    CLI::App* mergeCommand = app.add_subcommand("merge", "Join the results of the shards of a study");
    mergeCommand->add_option("PARTS", parts, "The shards' results files")->required();
    mergeCommand->add_option("-o,--output", merged, "The joined results file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also reports --help and --version by an exception, with exit code 0. Any other
        // code of its own is turned into the one documented for the command line.
        const int shown = app.exit(error);
        return shown == 0 ? Done : CommandLine;
    }

    // Merging needs a single process; the other ranks return at once so that they do not write the
    // same files.
    if (*mergeCommand) return ranks->Rank() == 0 ? MergeParts(parts, merged) : Done;
    if (run.Output.empty()) run.Output = DefaultOutput(run.StudyPath);
    // Installed for the run command only, so Ctrl+C still ends a merge in the usual way.
    CatchInterrupts();
    return RunStudy(run, *ranks);
}

}   // namespace tolvane::batch

int main(int argc, char** argv) { return tolvane::batch::Main(argc, argv); }
