#pragma once
// The runs of a study on worker threads, and their rows put back in run order.
//
// RunPool hands each finished run to the calling thread as it comes, in
// whatever order the threads finish; RowOrder holds back what came early so
// that rows are written strictly in run order. Two flags stop it: StopTaking
// lets the runs in progress end and starts no other (the first Ctrl+C);
// Abandon also ends the runs in progress at their next epoch, which are then
// no results (a second Ctrl+C, or a run that would never end).

#include "ConditionRun.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::batch {

struct PoolControl {
    int Threads = 1;
    const std::atomic<bool>* StopTaking = nullptr;
    const std::atomic<bool>* Abandon = nullptr;
    // Called on the worker thread with every finished run, before its record
    // is handed over: writes what needs the trained network (report, network
    // file). What it returns, when not empty, is why that could not be done:
    // the run is then handed over abandoned, with the reason as its fault.
    std::function<std::optional<std::string>(const TrainedRun&)> AfterRun;
    // Called on the calling thread at least this often while runs go on.
    std::function<void()> Tick;
    std::chrono::milliseconds TickEvery{200};
};

// Makes the runs ids (in that order of taking) and calls finished on the
// calling thread for each run that ended (abandoned ones included, marked so).
// Returns once every run taken has ended.
void RunPool(const Study& study, const std::vector<std::int64_t>& ids, const PoolControl& control,
             const std::function<void(const RunRecord&)>& finished);

// A finished run as the files take it: its results row and its times row.
// An abandoned run has no rows; Problem says why, when something went wrong.
struct FinishedRow {
    std::int64_t Id = 0;
    bool Abandoned = false;
    std::string Problem;
    std::string Line;
    std::string Times;
};
FinishedRow RowOf(const Study& study, const RunRecord& record);
// One line of text, for sending between processes, and back.
std::string PackedRow(const FinishedRow& row);
std::optional<FinishedRow> UnpackedRow(const std::string& text);

// Holds back rows that came before their turn. The turn is the order of the
// ids given; Take hands the rows now due, in order.
class RowOrder {
public:
    explicit RowOrder(std::vector<std::int64_t> ids) : ids_(std::move(ids)) {}
    void Add(FinishedRow row) { early_.emplace(row.Id, std::move(row)); }
    std::vector<FinishedRow> Take();
    bool Done() const { return next_ == ids_.size(); }
    std::size_t Delivered() const { return next_; }

private:
    std::vector<std::int64_t> ids_;
    std::size_t next_ = 0;
    std::map<std::int64_t, FinishedRow> early_;
};

}   // namespace tolvane::batch
