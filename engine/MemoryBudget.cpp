/*
 * Costs a set of arrays in bytes, measures what the process may still allocate, and builds the
 * arrays only when the first figure does not exceed the second. The measuring side takes the
 * smallest of several independent answers: system memory, control groups and the process's own
 * limits, where a source that sets no limit answers Unlimited. The building side goes through
 * DimensionWithin, which compares, runs the build and turns a failed allocation into an outcome.
 * Each build first allocates into locals or temporaries and only then moves them into the state,
 * and that order keeps the state whole on failure. The cost functions must follow the real array
 * shapes, so a change to one calls for a change to the other.
 */
#include "MemoryBudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

namespace tolvane {
namespace {

// The largest value, so that in a chain of std::min a source without a limit never wins over one
// that has a limit.
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// Negative sizes count as 0 before widening; cast directly, -1 would become 18446744073709551615
// and swamp the sum.
std::uint64_t Count(std::int32_t n) { return static_cast<std::uint64_t>(std::max<std::int32_t>(n, 0)); }

// Units are numbered from 1 and slot 0 is allocated too, so 3 units cost 4 records. The addition
// is done in 64 bits.
std::uint64_t LayerBytes(std::int32_t units) { return (Count(units) + 1) * sizeof(UnitRecord); }

std::uint64_t PageBytes() { return static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)); }

// The value after key in a file of "key value" lines (proc/meminfo, a
// group's memory.stat).
std::optional<std::uint64_t> ValueOf(const std::filesystem::path& file, std::string_view key)
{
    std::ifstream lines(file);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t value = 0;
        // The whole first word must equal key, so "inactive_file" does not match a
        // "total_inactive_file" line, and the meminfo key has to include its colon. Lines whose
        // second word is not a number are passed over, and anything after the number, such as
        // "kB", is ignored.
        if (fields >> name >> value && name == key) return value;
    }
    return std::nullopt;
}

// The "MemAvailable:" line of proc/meminfo, in bytes.
std::optional<std::uint64_t> SystemAvailable(const std::filesystem::path& root)
{
    const auto kilobytes = ValueOf(root / "proc/meminfo", "MemAvailable:");
    if (!kilobytes) return std::nullopt;
    return *kilobytes * 1024;
}

// Field index (0-based) of /proc/self/statm in bytes: 0 is the whole address
// space, 5 the data and stack.
std::uint64_t StatmBytes(int field)
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    // Each read overwrites the one before, so the last number read is kept: field 5 reads six
    // numbers and keeps the sixth. If the file cannot be opened, pages stays 0 and the limit
    // counts as wholly unused.
    for (int i = 0; i <= field && statm >> pages; ++i) {}
    return pages * PageBytes();
}

// What is left under a resource limit, given what is in use already.
std::uint64_t LeftUnder(int resource, int statmField)
{
    rlimit limit{};
    // The soft limit is the one the kernel enforces. A limit that cannot be read is treated like
    // one that is not set.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Unlimited;
    const std::uint64_t used = StatmBytes(statmField);
    const auto allowed = static_cast<std::uint64_t>(limit.rlim_cur);
    // The values are unsigned, so the comparison must come before the subtraction: a process
    // already over its limit gets 0, not a huge wrapped number.
    return allowed > used ? allowed - used : 0;
}

std::optional<std::uint64_t> ReadNumber(const std::filesystem::path& file)
{
    std::ifstream text(file);
    std::uint64_t value = 0;
    if (text >> value) return value;
    return std::nullopt;   // missing, or "max"
}

// The files of one hierarchy's memory controller.
struct GroupFiles {
    const char* Limit;
    const char* Usage;
    const char* InactiveFiles;   // the key in memory.stat
};
constexpr GroupFiles UnifiedFiles{"memory.max", "memory.current", "inactive_file"};
// In v1 the plain key covers the group alone and the "total_" key its descendants as well; in v2
// the plain key already includes them.
constexpr GroupFiles MemoryHierarchyFiles{"memory.limit_in_bytes", "memory.usage_in_bytes",
                                          "total_inactive_file"};

// What one group leaves under its own limit.
std::uint64_t LeftInGroup(const std::filesystem::path& folder, const GroupFiles& files)
{
    const auto limit = ReadNumber(folder / files.Limit);
    // Also the case for the root group of v2, which has no memory.max file.
    if (!limit) return Unlimited;
    const std::uint64_t usage = ReadNumber(folder / files.Usage).value_or(0);
    const std::uint64_t cache = ValueOf(folder / "memory.stat", files.InactiveFiles).value_or(0);
    // Usage and cache come from separate reads and can disagree, hence the guard. With a limit of
    // 1000, usage of 700 and 200 of inactive cache, 500 counts as used and 500 is left.
    const std::uint64_t used = usage > cache ? usage - cache : 0;
    return *limit > used ? *limit - used : 0;
}

// The tightest of what the group at path (as proc/self/cgroup gives it) and
// every group above it leave, in the hierarchy mounted at mount.
std::uint64_t LeftInHierarchy(const std::filesystem::path& mount, const std::string& path,
                              const GroupFiles& files)
{
    // Starting with the mount itself gives an answer even when no folder of the path exists below
    // it.
    std::uint64_t left = LeftInGroup(mount, files);
    // The leading slash has to go, because appending an absolute path would replace the mount.
    // "/a/b" checks the mount, then a, then a/b; "/" leaves nothing to walk. Normalizing leaves
    // ".." only at the front, where the loop stops at once.
    const std::filesystem::path relative = std::filesystem::path(path).relative_path().lexically_normal();
    std::filesystem::path folder = mount;
    for (const std::filesystem::path& part : relative) {
        if (part == "..") break;   // a group outside this namespace's view
        folder /= part;
        std::error_code missing;
        // The error_code form reports a missing folder without throwing; the minimum found so far
        // then stands.
        if (!std::filesystem::is_directory(folder, missing)) break;
        left = std::min(left, LeftInGroup(folder, files));
    }
    return left;
}

// Whether the controllers field of a proc/self/cgroup line ("cpu,memory")
// names the memory controller.
bool NamesMemory(std::string_view controllers)
{
    while (!controllers.empty()) {
        // find gives npos for the last name, which the minimum turns into the remaining length.
        // "cpu,memory" is cut at 3, then "memory" at 6, and names are compared whole.
        const std::size_t comma = std::min(controllers.find(','), controllers.size());
        if (controllers.substr(0, comma) == "memory") return true;
        // The last name has no comma after it, and removing more characters than the view holds
        // would be undefined.
        controllers.remove_prefix(std::min(comma + 1, controllers.size()));
    }
    return false;
}

// What this process's control groups leave, in the unified hierarchy (v2)
// and in the memory hierarchy (v1), whichever the system has.
std::uint64_t LeftInControlGroups(const std::filesystem::path& root)
{
    const std::filesystem::path groups = root / "sys/fs/cgroup";
    std::error_code missing;
    const std::filesystem::path unified =
        std::filesystem::is_directory(groups / "unified", missing) ? groups / "unified" : groups;
    std::uint64_t left = Unlimited;
    std::ifstream cgroup(root / "proc/self/cgroup");
    std::string line;
    while (std::getline(cgroup, line)) {
        // hierarchy-ID:controllers:path
        const std::size_t first = line.find(':');
        // A missing first colon is passed on as it is, since npos + 1 would wrap to 0 and search
        // the line from its start.
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view id = std::string_view(line).substr(0, first);
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        // Everything after the second colon belongs to the path, further colons included.
        const std::string path = line.substr(second + 1);
        // Only the v2 line has ID 0 with no controllers. A system running both hierarchies can
        // match both branches on different lines, and the tighter answer holds.
        if (id == "0" && controllers.empty())
            left = std::min(left, LeftInHierarchy(unified, path, UnifiedFiles));
        else if (NamesMemory(controllers))
            left = std::min(left, LeftInHierarchy(groups / "memory", path, MemoryHierarchyFiles));
    }
    return left;
}

DimensionOutcome TooLarge(std::uint64_t needed, std::uint64_t available)
{
    return {DimensionStatus::TooLarge, needed, available};
}

// Runs build, which makes the new arrays aside and then moves them into the
// state (moves that cannot fail), unless the budget or the allocator says no.
template <typename Build>
DimensionOutcome DimensionWithin(std::uint64_t needed, std::uint64_t available, Build&& build)
{
    // Equal is still allowed. A refused request never runs build, so it allocates nothing.
    if (needed > available) return TooLarge(needed, available);
    try {
        std::forward<Build>(build)();
    } catch (const std::bad_alloc&) {
        return {DimensionStatus::OutOfMemory, needed, available};
    }
    return {DimensionStatus::Done, needed, available};
}

Layer NewLayer(std::int32_t units)
{
    Layer layer;
    DimensionLayer(layer, units);
    return layer;
}

Array2D<double> NewArray(std::int32_t lastRow, std::int32_t lastColumn)
{
    Array2D<double> array;
    array.Dimension(lastRow, lastColumn);
    return array;
}

}   // namespace

std::uint64_t Array2DBytes(int lastRow, int lastColumn)
{
    // Whole blocks account for the padding, and the extra block for column 0. A lastRow of 0 still
    // costs one row, which NetworkBytes uses to price single working rows.
    const auto stride = static_cast<std::uint64_t>(BlocksFor(std::max(lastColumn, 0)) + 1) * BlockWidth;
    return (Count(lastRow) + 1) * stride * sizeof(double);
}

std::uint64_t ProblemBytes(const ProblemSizes& sizes)
{
    const std::int32_t patterns = sizes.NumPatterns;
    // The doubled term is DesiredOutputs and OutputResponses, which have the same shape. The last
    // term is PatternOrder with its slot 0: 100 patterns take 101 entries, 202 bytes.
    return Array2DBytes(patterns, sizes.NumInputs) + 2 * Array2DBytes(patterns, sizes.NumOutputs)
        + Array2DBytes(patterns, sizes.ResponseHidden) + (Count(patterns) + 1) * sizeof(std::int16_t);
}

std::uint64_t NetworkBytes(const NetworkSizes& sizes)
{
    // The engine keeps about sixty single rows as wide as a layer to work in,
    // and an epoch a turned copy of the hidden-to-output weights.
    constexpr int WorkingRows = 64;
    // The second term has rows and columns swapped because it prices the turned copy.
    const std::uint64_t working = WorkingRows * Array2DBytes(0, std::max(sizes.NumHidden, sizes.NumOutputs))
        + Array2DBytes(sizes.NumOutputs, sizes.NumHidden);
    std::uint64_t bytes = LayerBytes(sizes.NumInputs) + LayerBytes(sizes.NumHidden)
        + LayerBytes(sizes.NumOutputs) + Array2DBytes(sizes.NumInputs, sizes.NumHidden)
        + Array2DBytes(sizes.NumHidden, sizes.NumOutputs) + working;
    if (sizes.DirectConnections) bytes += Array2DBytes(sizes.NumInputs, sizes.NumOutputs);
    return bytes;
}

// The new arrays are charged in full, with no credit for those they replace: the old ones stay
// allocated until the new ones are moved in, so both exist for a while.
std::uint64_t HiddenLayerBytes(const NetworkState& state, std::int32_t numHidden)
{
    // The hidden-to-output weights count twice: an epoch keeps them turned too.
    return LayerBytes(numHidden) + Array2DBytes(state.NumInputs, numHidden)
        + 2 * Array2DBytes(numHidden, state.NumOutputs) + Array2DBytes(state.NumPatterns, numHidden);
}

std::uint64_t SystemMemoryLeft(const std::filesystem::path& root)
{
    const std::uint64_t system =
        SystemAvailable(root).value_or(static_cast<std::uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * PageBytes());
    return std::min(system, LeftInControlGroups(root));
}

std::uint64_t AvailableMemory()
{
    std::uint64_t available = SystemMemoryLeft("/");
    available = std::min(available, LeftUnder(RLIMIT_AS, 0));
    return std::min(available, LeftUnder(RLIMIT_DATA, 5));
}

std::string MemoryText(std::uint64_t bytes)
{
    constexpr std::array<const char*, 5> Units = {"KB", "MB", "GB", "TB", "PB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double amount = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // The second condition stops at the last unit, so larger amounts stay in PB. 1536 bytes give
    // 1.5 KB; 1048576 bytes reach 1024 KB and become 1.0 MB.
    while (amount >= 1024 && unit + 1 < Units.size()) {
        amount /= 1024;
        ++unit;
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f %s", amount, Units[unit]);
    return text.data();
}

std::string MemoryMessage(const DimensionOutcome& outcome, const std::string& what)
{
    switch (outcome.Status) {
    case DimensionStatus::Done:
        return "";
    case DimensionStatus::TooLarge:
        return "Building " + what + " needs " + MemoryText(outcome.BytesNeeded) + " of memory, but only "
            + MemoryText(outcome.BytesAvailable) + " is available.";
    case DimensionStatus::OutOfMemory:
        return "Building " + what + " needs " + MemoryText(outcome.BytesNeeded)
            + " of memory, and the system could not provide it.";
    }
    return "";
}

DimensionOutcome TryDimensionLayers(NetworkState& state, std::uint64_t bytesAvailable)
{
    // Direct connections are left out because this build does not create them;
    // TryDimensionDirectConnections prices that array on its own.
    const std::uint64_t needed = NetworkBytes({state.NumInputs, state.NumHidden, state.NumOutputs, false});
    return DimensionWithin(needed, bytesAvailable, [&state] {
        Layer inputs = NewLayer(state.NumInputs);
        Layer hidden = NewLayer(state.NumHidden);
        Layer outputs = NewLayer(state.NumOutputs);
        Array2D<double> inputHidden = NewArray(state.NumInputs, state.NumHidden);
        Array2D<double> hiddenOutput = NewArray(state.NumHidden, state.NumOutputs);
        // All five allocations have succeeded by this point. An allocation placed after this line
        // could fail with the state half replaced.
        state.InputUnits = std::move(inputs);
        state.HiddenUnits = std::move(hidden);
        state.OutputUnits = std::move(outputs);
        state.InputHiddenWeights = std::move(inputHidden);
        state.HiddenOutputWeights = std::move(hiddenOutput);
        MarkNetworkChanged(state);
    });
}

DimensionOutcome TryDimensionHiddenLayer(NetworkState& state, std::int32_t numHidden,
                                         std::uint64_t bytesAvailable)
{
    return DimensionWithin(HiddenLayerBytes(state, numHidden), bytesAvailable, [&state, numHidden] {
        Layer hidden = NewLayer(numHidden);
        Array2D<double> inputHidden = NewArray(state.NumInputs, numHidden);
        Array2D<double> hiddenOutput = NewArray(numHidden, state.NumOutputs);
        Array2D<double> responses = NewArray(state.NumPatterns, numHidden);
        // NumHidden changes together with the arrays sized by it, after the last allocation, so a
        // failure leaves the old count with the old arrays.
        state.NumHidden = numHidden;
        state.HiddenUnits = std::move(hidden);
        state.InputHiddenWeights = std::move(inputHidden);
        state.HiddenOutputWeights = std::move(hiddenOutput);
        state.HiddenResponses = std::move(responses);
        MarkNetworkChanged(state);
    });
}

DimensionOutcome TryDimensionDirectConnections(NetworkState& state, std::uint64_t bytesAvailable)
{
    const std::uint64_t needed = Array2DBytes(state.NumInputs, state.NumOutputs);
    return DimensionWithin(needed, bytesAvailable, [&state] {
        // The new array is complete before the assignment starts, so with a single array no named
        // local is needed to keep the old weights on failure.
        state.InputOutputWeights = NewArray(state.NumInputs, state.NumOutputs);
        MarkNetworkChanged(state);
    });
}

}   // namespace tolvane
