// A build without Open MPI: the program is always one process.
#include "Ranks.h"

namespace tolvane::batch {

namespace {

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

}   // namespace

std::unique_ptr<Ranks> StartRanks(int&, char**&) { return std::make_unique<SingleRank>(); }

}   // namespace tolvane::batch
