// A build without Open MPI: the program is always one process.
#include "Ranks.h"

namespace tolvane::batch {

std::unique_ptr<Ranks> StartRanks(int&, char**&) { return std::make_unique<SingleRank>(); }

}   // namespace tolvane::batch
