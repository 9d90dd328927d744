/*
 * Trains the runs of a study on several threads and turns their records into rows that can be sent
 * as text and put back in order. Workers take indexes from a shared counter and queue finished
 * records under one lock; the calling thread empties the queue and does the callbacks itself. The
 * rows then pass through RowOrder, which gives them out by the order of its ids.
 */
#include "RunPool.h"

#include "MemoryBudget.h"
#include "ResultsTable.h"

#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tolvane::batch {

FinishedRow RowOf(const Study& study, const RunRecord& record)
{
    FinishedRow row;
    row.Id = record.Id;
    row.Abandoned = record.Stopped == StopReason::Abandoned;
    if (row.Abandoned) {
        row.Problem = record.Fault;
        return row;
    }
    row.Line = ResultLine(study, record);
    row.Times = TimesLine(record);
    return row;
}

// Fields apart by the unit separator, which no row holds.
std::string PackedRow(const FinishedRow& row)
{
    const char separator = '\x1f';
    return std::to_string(row.Id) + separator + (row.Abandoned ? "1" : "0") + separator + row.Problem
        + separator + row.Line + separator + row.Times;
}

std::optional<FinishedRow> UnpackedRow(const std::string& text)
{
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == '\x1f')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Run 7, not abandoned, arrives as 7, 0, an empty problem, its line and its times. Empty parts
    // still count, so another number of fields means a damaged text.
    if (fields.size() != 5) return {};
    FinishedRow row;
    const auto read = std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), row.Id);
    if (read.ec != std::errc() || read.ptr != fields[0].data() + fields[0].size()) return {};
    row.Abandoned = fields[1] == "1";
    row.Problem = fields[2];
    row.Line = fields[3];
    row.Times = fields[4];
    return row;
}

// For ids 1, 2, 3, adding row 2 first gives nothing; once row 1 is added, both come out together.
// An abandoned row must be added as well, since an id that never arrives holds back all those
// after it.
std::vector<FinishedRow> RowOrder::Take()
{
    std::vector<FinishedRow> due;
    while (next_ < ids_.size()) {
        const auto found = early_.find(ids_[next_]);
        if (found == early_.end()) break;
        due.push_back(std::move(found->second));
        early_.erase(found);
        ++next_;
    }
    return due;
}

void RunPool(const Study& study, const std::vector<std::int64_t>& ids, const PoolControl& control,
             const std::function<void(const RunRecord&)>& finished)
{
    // Every thread holds a network at once: each may take its share of the
    // memory there is when the runs start.
    const int threads = std::max(1, control.Threads);
    const std::uint64_t share = AvailableMemory() / std::uint64_t(threads);

    std::atomic<std::size_t> nextToTake{0};
    std::mutex lock;
    std::condition_variable changed;
    std::deque<RunRecord> ready;
    int working = threads;

    const auto stopTaking = [&] {
        return (control.StopTaking != nullptr && control.StopTaking->load())
            || (control.Abandon != nullptr && control.Abandon->load());
    };
    const auto work = [&] {
        for (;;) {
            // Asked before an index is taken, so that an index once taken is carried through to a
            // record.
            if (stopTaking()) break;
            const std::size_t index = nextToTake.fetch_add(1);
            if (index >= ids.size()) break;
            TrainedRun run = MakeRun(study, RunOfStudy(study, ids[index]), control.Abandon, share);
            if (run.Record.Stopped != StopReason::Abandoned && control.AfterRun) {
                // Runs outside the lock, so several workers can be in AfterRun at the same time.
                if (auto problem = control.AfterRun(run)) {
                    run.Record.Stopped = StopReason::Abandoned;
                    run.Record.Fault = *problem;
                }
            }
            const std::lock_guard guard(lock);
            ready.push_back(std::move(run.Record));
            changed.notify_one();
        }
        const std::lock_guard guard(lock);
        --working;
        changed.notify_one();
    };

    std::vector<std::jthread> workers;
    for (int n = 0; n < threads; ++n) workers.emplace_back(work);

    std::unique_lock guard(lock);
    for (;;) {
        changed.wait_for(guard, control.TickEvery, [&] { return !ready.empty() || working == 0; });
        std::deque<RunRecord> batch;
        batch.swap(ready);
        // Read under the same lock as the swap. A worker queues its last record before it lowers
        // working, so at zero the batch already holds whatever was left.
        const bool allEnded = working == 0;
        guard.unlock();
        for (const RunRecord& record : batch) finished(record);
        if (control.Tick) control.Tick();
        guard.lock();
        if (allEnded && ready.empty()) break;
    }
}

}   // namespace tolvane::batch
