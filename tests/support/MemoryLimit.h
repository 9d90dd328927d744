#pragma once
// Runs a piece of a test in a child process whose address space may grow by
// only a little, so that memory refusals and failed allocations can be tested
// without exhausting the machine.

#include <cstdint>
#include <functional>
#include <string>

namespace tolvane::test {

// Runs body in a forked child whose RLIMIT_AS allows extraBytes beyond what it
// maps already. Returns what body returned (empty means all held), or a
// description of how the child ended when it did not return normally.
std::string RunUnderMemoryLimit(std::uint64_t extraBytes, const std::function<std::string()>& body);

// Whether a failed allocation can be caught here: AddressSanitizer ends the
// process instead of throwing std::bad_alloc.
bool FailedAllocationsThrow();

}   // namespace tolvane::test
