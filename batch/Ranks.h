#pragma once
// The processes a study is spread over: this one alone, or the ranks of an
// Open MPI job (mpirun). Rank 0 reads and writes the files; every other rank
// makes its share of the runs and sends their rows to rank 0 as they finish.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::batch {

class Ranks {
public:
    virtual ~Ranks() = default;
    virtual int Rank() const = 0;
    virtual int Size() const = 0;
    // Rank 0's numbers reach every rank (the others' are ignored).
    virtual std::vector<std::int64_t> Share(std::vector<std::int64_t> fromFirst) = 0;
    // Rank 0's code reaches every rank.
    virtual int ShareCode(int code) = 0;
    // From a rank other than 0: one finished row, then, once, the end.
    virtual void SendRow(const std::string& packed) = 0;
    virtual void SendEnd() = 0;
    // At rank 0: a row sent by another rank, when one has come; ended counts
    // the ranks that have sent their end.
    virtual std::optional<std::string> ReceiveRow(int& ended) = 0;
};

// A process on its own: rank 0 of 1 (a build without Open MPI, or one not
// started by mpirun).
class SingleRank final : public Ranks {
public:
    int Rank() const override { return 0; }
    int Size() const override { return 1; }
    std::vector<std::int64_t> Share(std::vector<std::int64_t> fromFirst) override { return fromFirst; }
    int ShareCode(int code) override { return code; }
    void SendRow(const std::string&) override {}
    void SendEnd() override {}
    std::optional<std::string> ReceiveRow(int&) override { return {}; }
};

// Joins the MPI job when the program was started by mpirun (and built with
// Open MPI); otherwise this process is rank 0 of 1.
std::unique_ptr<Ranks> StartRanks(int& argc, char**& argv);

}   // namespace tolvane::batch
