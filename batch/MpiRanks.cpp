// The ranks of an Open MPI job. Only the main thread of each rank calls MPI
// (MPI_THREAD_FUNNELED); the worker threads never do.
#include "Ranks.h"

#include <mpi.h>

#include <cstdlib>

namespace tolvane::batch {

namespace {

// The tag alone tells a row from an end message, so a row with no characters is still a row.
constexpr int RowTag = 1;
constexpr int EndTag = 2;

class MpiRanks final : public Ranks {
public:
    MpiRanks(int& argc, char**& argv)
    {
        int provided = 0;
        MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
        MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
        MPI_Comm_size(MPI_COMM_WORLD, &size_);
    }
    // MPI cannot be started again once finalised, so a process can have only one such object, and
    // no MPI call may follow its destruction.
    ~MpiRanks() override { MPI_Finalize(); }
    MpiRanks(const MpiRanks&) = delete;
    MpiRanks& operator=(const MpiRanks&) = delete;

    int Rank() const override { return rank_; }
    int Size() const override { return size_; }

    // A collective call: every rank has to make it, in the same order as the other broadcasts. The
    // length goes first so that the other ranks can make room; whatever they passed in is replaced
    // by rank 0's list. For an empty list all ranks skip the second broadcast alike.
    std::vector<std::int64_t> Share(std::vector<std::int64_t> fromFirst) override
    {
        long long count = static_cast<long long>(fromFirst.size());
        MPI_Bcast(&count, 1, MPI_LONG_LONG, 0, MPI_COMM_WORLD);
        fromFirst.resize(static_cast<std::size_t>(count));
        if (count > 0) MPI_Bcast(fromFirst.data(), static_cast<int>(count), MPI_INT64_T, 0, MPI_COMM_WORLD);
        return fromFirst;
    }

    int ShareCode(int code) override
    {
        MPI_Bcast(&code, 1, MPI_INT, 0, MPI_COMM_WORLD);
        return code;
    }

    void SendRow(const std::string& packed) override
    {
        MPI_Send(packed.data(), static_cast<int>(packed.size()), MPI_CHAR, 0, RowTag, MPI_COMM_WORLD);
    }

    void SendEnd() override { MPI_Send(nullptr, 0, MPI_CHAR, 0, EndTag, MPI_COMM_WORLD); }

    // Never waits: an empty result means that nothing has arrived yet, not that the senders are
    // done. End messages are counted into ended and the search goes on. MPI keeps the messages of
    // one sender in order, so a sender's end is counted only after its rows were returned.
    std::optional<std::string> ReceiveRow(int& ended) override
    {
        for (;;) {
            int waiting = 0;
            MPI_Status status;
            MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status);
            if (!waiting) return {};
            int length = 0;
            MPI_Get_count(&status, MPI_CHAR, &length);
            std::string text(static_cast<std::size_t>(length), '\0');
            // Source and tag come from the probe, so the message received is the one whose length
            // was just measured.
            MPI_Recv(text.data(), length, MPI_CHAR, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
                     MPI_STATUS_IGNORE);
            if (status.MPI_TAG == RowTag) return text;
            ++ended;
        }
    }

private:
    int rank_ = 0;
    int size_ = 1;
};

// mpirun of Open MPI (and srun with PMIx) tells its processes so.
bool StartedByMpirun()
{
    return std::getenv("OMPI_COMM_WORLD_SIZE") != nullptr || std::getenv("PMIX_RANK") != nullptr;
}

}   // namespace

// Without a launcher's variables MPI is not started at all. Otherwise the returned object holds
// the MPI session, which ends when it is destroyed.
std::unique_ptr<Ranks> StartRanks(int& argc, char**& argv)
{
    if (!StartedByMpirun()) return std::make_unique<SingleRank>();
    return std::make_unique<MpiRanks>(argc, argv);
}

}   // namespace tolvane::batch
