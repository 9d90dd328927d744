#pragma once
// The memory a workflow page may still fill before it reads a pattern file or
// builds a network: what its services say, or else what the system has.

#include "MemoryBudget.h"
#include "Page.h"

#include <cstdint>

namespace tolvane {

inline std::uint64_t MemoryAvailableTo(const PageServices& services)
{
    return services.availableMemory ? services.availableMemory() : AvailableMemory();
}

}   // namespace tolvane
