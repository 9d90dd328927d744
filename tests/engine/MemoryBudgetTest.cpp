/*
 * Checks the memory accounting around a neural network: the cost formulas are compared with
 * hand-worked byte counts and real arrays, and the available-memory figure with a resource limit
 * and with a fake root folder of system files. Those two figures meet in the TryDimension calls,
 * which take a network state and a byte budget and report done, too large or out of memory. The
 * dimensioning tests plant recognisable values in a state, call with an exact, short or overstated
 * budget, then look for cleared arrays or an untouched network. Most tests are tables of cases, so
 * a new situation is usually a new row. Checks run under a memory limit return an empty string for
 * success and a description otherwise.
 */
#include "MemoryBudget.h"
#include "MemoryLimit.h"
#include "PublicStuff.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {
namespace {

using test::FailedAllocationsThrow;
using test::RunUnderMemoryLimit;

// Both constants are 64-bit, so products such as 8 * GB are computed in 64 bits. The unsigned
// shifts themselves fit in 32 bits, the larger being 1,073,741,824.
constexpr std::uint64_t MB = 1u << 20;
constexpr std::uint64_t GB = 1u << 30;

// ---------------------------------------------------------------------------
// What arrays cost

struct ArrayCase {
    std::string_view Name;
    int LastRow, LastColumn;
    std::uint64_t Bytes;   // rows 0..LastRow of (index 0 block + whole 8-double blocks) x 8 bytes
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in its
// output, instead of falling back on a dump of the struct's bytes.
void PrintTo(const ArrayCase& c, std::ostream* out) { *out << c.Name; }

class ArrayCost : public ::testing::TestWithParam<ArrayCase> {};

// Worked by hand from the layout: a row is a block of 8 doubles for index 0
// plus ceil(lastColumn / 8) blocks.
TEST_P(ArrayCost, MatchesTheBytesAnArrayHolds)
{
    // The formula and a real array are checked against the same hand-worked number. If only one of
    // the two expectations fails, it tells whether the estimate or the array's layout has moved.
    const ArrayCase& c = GetParam();
    EXPECT_EQ(Array2DBytes(c.LastRow, c.LastColumn), c.Bytes);
    Array2D<double> array;
    array.Dimension(c.LastRow, c.LastColumn);
    // LastRow is an inclusive index, so row 0 adds one to the row count. The cast comes before the
    // addition, which keeps the product in 64 bits for large arrays.
    EXPECT_EQ((static_cast<std::uint64_t>(array.LastRow()) + 1) * array.RowStride() * sizeof(double),
              c.Bytes);
}

// NineColumns shows the jump at a block boundary: ceil(9 / 8) = 2 blocks plus the index 0 block is
// 24 doubles, or 192 bytes a row, and rows 0 to 3 make 768. Eight columns need one block less, 128
// bytes a row and 512 in total. The lambda turns Name into the test's suffix, so names must be
// unique and valid in a GoogleTest name.
INSTANTIATE_TEST_SUITE_P(MemoryBudget, ArrayCost,
                         ::testing::Values(ArrayCase{"Empty", 0, 0, 64}, ArrayCase{"OneByOne", 1, 1, 256},
                                           ArrayCase{"EightColumns", 3, 8, 512},
                                           ArrayCase{"NineColumns", 3, 9, 768},
                                           ArrayCase{"NoColumns", 4, 0, 320}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The braces list outputs, hidden units, inputs and patterns, the reverse of the inputs, hidden,
// outputs order that NetworkBytes takes. The first case comes to 1920 + 320 + 10 = 2250 bytes.
TEST(MemoryBudget, ProblemOfTheExclusiveOrCostsItsFiveArrays)
{
    // InputPatterns 4x2, DesiredOutputs and OutputResponses 4x1: 5 rows of 16
    // doubles each; HiddenResponses 4x0: 5 rows of 8; PatternOrder 5 int16.
    EXPECT_EQ(ProblemBytes({1, 0, 2, 4}), 3 * 5 * 16 * 8 + 5 * 8 * 8 + 5 * 2);
    // Three response columns fit the same block as none did.
    EXPECT_EQ(ProblemBytes({1, 3, 2, 4}), 4 * 5 * 16 * 8 + 5 * 2);
}

TEST(MemoryBudget, NetworkCostGrowsWithItsWeights)
{
    // The two networks differ only in the last flag, direct input-to-output connections, so their
    // difference isolates that one array: 3 rows of 16 doubles, 384 bytes.
    const std::uint64_t small = NetworkBytes({2, 2, 1, false});
    const std::uint64_t direct = NetworkBytes({2, 2, 1, true});
    EXPECT_EQ(direct - small, Array2DBytes(2, 1));
    // 32,767 x 32,767 input-hidden weights alone are over 8 GB (costed, never made).
    EXPECT_EQ(Array2DBytes(32767, 32767), 32768ull * (1 + 4096) * 8 * 8);
    // The input-hidden weights come to 32768 x 4097 x 64 bytes, which is 8 GB plus 2 MB: the index
    // 0 blocks are what push it past 8 GB. The strict comparison therefore holds before units or
    // other arrays are added.
    EXPECT_GT(NetworkBytes({32767, 32767, 1, false}), 8 * GB);
    // The hidden layer's units, its two weight arrays (the hidden-to-output one
    // twice: an epoch keeps it turned too) and its response columns.
    EXPECT_EQ(HiddenLayerBytes(NetworkState{}, 0), sizeof(UnitRecord) + 4 * Array2DBytes(0, 0));
}

// What the engine allocates the first time it trains and measures a network
// is within what the network's cost counted for its work: the arrays the
// network has and costs of its own are left out of both sides. (With
// AddressSanitizer the heap counts stay at zero and the test shows nothing.)
TEST(MemoryBudget, AnEpochWorksWithinTheNetworksCost)
{
    // Hidden and Outputs are large beside Inputs and Patterns so that the hidden-to-output weights
    // dominate, which makes a working copy of them stand out in the heap growth. Patterns must not
    // exceed Outputs, because the loop below sets the target at (p, p).
    constexpr int Inputs = 4, Hidden = 300, Outputs = 200, Patterns = 3;
    NetworkState state;
    state.NumInputs = Inputs;
    state.NumHidden = Hidden;
    state.NumOutputs = Outputs;
    state.NumPatterns = Patterns;
    state.NumTargets = Outputs * Patterns;
    state.InputPatterns.Dimension(Patterns, Inputs);
    state.DesiredOutputs.Dimension(Patterns, Outputs);
    state.OutputResponses.Dimension(Patterns, Outputs);
    state.HiddenResponses.Dimension(Patterns, Hidden);
    // Patterns are numbered from 1, as the loop below shows, so the order needs one entry more
    // than there are patterns.
    state.PatternOrder.assign(Patterns + 1, 0);
    for (int p = 1; p <= Patterns; ++p) {
        for (int i = 1; i <= Inputs; ++i) state.InputPatterns(p, i) = 0.25 * ((p + i) % 4);
        state.DesiredOutputs(p, p) = 1;
    }
    // The layers must have their size before the weights and thresholds are randomized. Together
    // with the unit types, this setup is finished before the first heap reading so that its
    // allocations stay out of the measured growth.
    DimensionLayers(state);
    // A pinned seed gives each run the same starting weights, so the epoch measured below does not
    // vary with the random start.
    state.Random.PinSeed(3);
    RandomizeWeights(state);
    RandomizeThresholds(state);
    SetLayerUnitType(state, "IntDev", "Out");
    SetLayerUnitType(state, "IntDev", "Hidden");

    // With glibc, uordblks counts bytes in use inside the malloc arenas and hblkhd the bytes in
    // blocks obtained by mmap. Large arrays may be served either way, so both are needed to see
    // them.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<std::uint64_t>(info.uordblks) + info.hblkhd;
    };
    const std::uint64_t before = heapInUse();
    // The epoch and the measurement run between the two heap readings, so working storage they
    // keep afterwards counts as growth. Memory they free before returning does not show in the
    // second reading.
    ASSERT_FALSE(TrainEpoch(state));
    ASSERT_FALSE(MeasureNetwork(state));
    // Subtracting the smaller of the two readings gives 0 if the heap shrank. A plain unsigned
    // difference would wrap to a huge number and fail the comparison below.
    const std::uint64_t grown = heapInUse() - std::min(before, heapInUse());

    // The part of the cost that was already allocated before the first reading: one index 0 unit
    // for each of the three layers, the 504 numbered units and the two weight arrays. What remains
    // of NetworkBytes is the allowance for working storage.
    const std::uint64_t own = 3 * sizeof(UnitRecord) + (Inputs + Hidden + Outputs) * sizeof(UnitRecord)
        + Array2DBytes(Inputs, Hidden) + Array2DBytes(Hidden, Outputs);
    EXPECT_LE(grown, NetworkBytes({Inputs, Hidden, Outputs, false}) - own);
}

// An amount and the exact text expected for it. Bytes also forms the generated test name, so two
// rows with the same amount would collide.
struct TextCase {
    std::uint64_t Bytes;
    std::string_view Text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Bytes << " bytes"; }

class MemoryAmount : public ::testing::TestWithParam<TextCase> {};

// The rows sit on the edges between units: 1023 stays in bytes while 1024 becomes 1.0 KB, and 1
// takes the singular. From KB upwards one decimal is shown, rounded: 2250 / 1024 = 2.197 gives
// 2.2, and 8 GB + 400 MB is 8.39 GB, shown as 8.4.
TEST_P(MemoryAmount, IsShownInItsLargestWholeUnit)
{
    EXPECT_EQ(MemoryText(GetParam().Bytes), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(MemoryBudget, MemoryAmount,
                         ::testing::Values(TextCase{0, "0 bytes"}, TextCase{1, "1 byte"},
                                           TextCase{1023, "1023 bytes"}, TextCase{1024, "1.0 KB"},
                                           TextCase{1536, "1.5 KB"}, TextCase{2250, "2.2 KB"},
                                           TextCase{MB, "1.0 MB"}, TextCase{8 * GB + 400 * MB, "8.4 GB"},
                                           TextCase{1024 * GB, "1.0 TB"}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.Bytes); });

// ---------------------------------------------------------------------------
// Memory available

TEST(MemoryBudget, AvailableMemoryIsBoundByTheAddressSpaceLimit)
{
    // The reading without the limit only has to be positive, since it depends on the machine.
    // Under the limit the answer must not exceed 256 MB, and the 200 MB floor leaves up to 56 MB
    // for what is already taken.
    const std::uint64_t outside = AvailableMemory();
    EXPECT_GT(outside, 0u);
    EXPECT_EQ(RunUnderMemoryLimit(256 * MB,
                                  [] {
                                      // A wrong figure comes back as text, so the comparison with
                                      // the empty string prints the amount that was seen.
                                      const std::uint64_t inside = AvailableMemory();
                                      if (inside > 256 * MB || inside < 200 * MB)
                                          return "available under a 256 MB limit: " + MemoryText(inside);
                                      return std::string();
                                  }),
              "");
}

// What the system and the control groups leave, read from a folder laid out
// as "/" is: proc/meminfo, proc/self/cgroup and the groups' files under
// sys/fs/cgroup.

// A temporary folder standing for "/", removed with everything in it.
class SystemFolder {
public:
    // mkdtemp overwrites the trailing X characters in place, so it needs the writable buffer of a
    // local string. root_ is set only after it succeeds; if the constructor throws, the destructor
    // does not run and nothing is removed.
    SystemFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "tolvane-root-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder");
        root_ = name;
    }
    ~SystemFolder()
    {
        std::error_code ignored;
        // The overload with an error_code reports file system errors through it instead of
        // throwing, which matters in a destructor. A folder that cannot be removed is left behind
        // without failing the test.
        std::filesystem::remove_all(root_, ignored);
    }
    // Each object owns its folder on disk; a copy would delete it while the other object still
    // used it.
    SystemFolder(const SystemFolder&) = delete;
    SystemFolder& operator=(const SystemFolder&) = delete;

    // Creates the parent folders first, since the cases name deeply nested group files. The path
    // must not start with a slash: joining an absolute path would replace root_ and write outside
    // the temporary folder.
    void Write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the code under test reads it.
        std::ofstream(file) << text;
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

// 8 GB available to the whole system.
const std::string MemInfo =
    "MemTotal:       16777216 kB\nMemFree:         1048576 kB\nMemAvailable:    8388608 kB\n"
    "Buffers:          102400 kB\n";
// What cgroup v1 writes for "no limit": the largest page-aligned signed 64-bit count.
const std::string NoLimitV1 = "9223372036854771712\n";

// One file to place in the fake root. Both members own their text, because the paths in the table
// are joined from prefixes at run time and a view of such a temporary would dangle.
struct SystemFile {
    std::string Path;   // relative to the root
    std::string Text;
};

// A layout of system files and the bytes that should be reported as left for it. Files a case does
// not list do not exist in its folder, which is itself part of what is tested.
struct LeftCase {
    std::string_view Name;
    std::vector<SystemFile> Files;
    std::uint64_t Left;
};

void PrintTo(const LeftCase& c, std::ostream* out) { *out << c.Name; }

class MemoryLeft : public ::testing::TestWithParam<LeftCase> {};

// In V2PageCacheIsNotUsed, a 1024 MB limit, 900 MB in use and 600 MB of inactive file pages leave
// 1024 - (900 - 600) = 724 MB. The v1 twin has the same sum but must take total_inactive_file, not
// the 1 byte in inactive_file. V2UsageOverTheLimit is 4096 bytes over and must give 0, not a
// wrapped unsigned number.
TEST_P(MemoryLeft, IsTheTightestOfTheSystemAndEveryGroup)
{
    // A fresh folder for each case keeps files of one layout from leaking into another.
    const SystemFolder folder;
    for (const SystemFile& file : GetParam().Files) folder.Write(file.Path, file.Text);
    EXPECT_EQ(SystemMemoryLeft(folder.Root()), GetParam().Left);
}

// The v2 files are looked for directly under this folder when v2 stands alone, and under its
// unified subfolder when the cgroup file also names a v1 memory hierarchy, as in
// V2BesideV1InUnified.
const std::string V2 = "sys/fs/cgroup/";
// A v1 group path is appended here. V1ContainerSeesItsGroupAsTheRoot has no docker/abc folder
// below it, so the limit files at this level count: 256 MB less 64 MB leaves 192 MB.
const std::string V1 = "sys/fs/cgroup/memory/";
const std::string Cgroup = "proc/self/cgroup";
const std::string Meminfo = "proc/meminfo";

// Each figure worked by hand: the least of MemAvailable and, at every group
// from the process's up to the root, limit - (usage - inactive file pages).
INSTANTIATE_TEST_SUITE_P(
    MemoryBudget, MemoryLeft,
    ::testing::Values(
        LeftCase{"NoGroupLimit", {{Meminfo, MemInfo}, {Cgroup, "0::/\n"}}, 8 * GB},
        LeftCase{"V2LimitLessWhatTheGroupUses",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/user.slice/app.scope\n"},
                  {V2 + "user.slice/app.scope/memory.max", "1073741824\n"},
                  {V2 + "user.slice/app.scope/memory.current", "268435456\n"}},
                 768 * MB},
        LeftCase{"V2Max",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/app\n"},
                  {V2 + "app/memory.max", "max\n"},
                  {V2 + "app/memory.current", "268435456\n"}},
                 8 * GB},
        LeftCase{"V2LimitOnTheGroupAbove",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/user.slice/app.scope\n"},
                  {V2 + "user.slice/memory.max", "2147483648\n"},
                  {V2 + "user.slice/memory.current", "1610612736\n"},
                  {V2 + "user.slice/app.scope/memory.max", "max\n"},
                  {V2 + "user.slice/app.scope/memory.current", "1073741824\n"}},
                 512 * MB},
        LeftCase{"V2OwnLimitTighterThanAbove",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/user.slice/app.scope\n"},
                  {V2 + "user.slice/memory.max", "4294967296\n"},
                  {V2 + "user.slice/memory.current", "1073741824\n"},
                  {V2 + "user.slice/app.scope/memory.max", "1073741824\n"},
                  {V2 + "user.slice/app.scope/memory.current", "805306368\n"}},
                 256 * MB},
        LeftCase{"V2UsageOverTheLimit",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/app\n"},
                  {V2 + "app/memory.max", "1073741824\n"},
                  {V2 + "app/memory.current", "1073745920\n"}},
                 0},
        LeftCase{"V2PageCacheIsNotUsed",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/app\n"},
                  {V2 + "app/memory.max", "1073741824\n"},
                  {V2 + "app/memory.current", "943718400\n"},
                  {V2 + "app/memory.stat", "anon 104857600\nfile 838860800\ninactive_file 629145600\n"}},
                 724 * MB},
        LeftCase{"V2LimitAboveWhatTheSystemHas",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/app\n"},
                  {V2 + "app/memory.max", "17179869184\n"},
                  {V2 + "app/memory.current", "1073741824\n"}},
                 8 * GB},
        LeftCase{"V2BesideV1InUnified",
                 {{Meminfo, MemInfo},
                  {Cgroup, "4:memory:/\n0::/app\n"},
                  {V2 + "unified/app/memory.max", "536870912\n"},
                  {V2 + "unified/app/memory.current", "134217728\n"}},
                 384 * MB},
        LeftCase{"V1LimitLessWhatTheGroupUses",
                 {{Meminfo, MemInfo},
                  {Cgroup, "12:pids:/docker/abc\n4:memory:/docker/abc\n1:name=systemd:/docker/abc\n0::/\n"},
                  {V1 + "memory.limit_in_bytes", NoLimitV1},
                  {V1 + "memory.usage_in_bytes", "6442450944\n"},
                  {V1 + "docker/abc/memory.limit_in_bytes", "536870912\n"},
                  {V1 + "docker/abc/memory.usage_in_bytes", "134217728\n"}},
                 384 * MB},
        LeftCase{"V1NoLimit",
                 {{Meminfo, MemInfo},
                  {Cgroup, "4:memory:/process_api/f3512d31\n0::/\n"},
                  {V1 + "memory.limit_in_bytes", NoLimitV1},
                  {V1 + "memory.usage_in_bytes", "6442450944\n"},
                  {V1 + "process_api/f3512d31/memory.limit_in_bytes", NoLimitV1},
                  {V1 + "process_api/f3512d31/memory.usage_in_bytes", "6103040\n"}},
                 8 * GB},
        LeftCase{"V1LimitOnTheGroupAbove",
                 {{Meminfo, MemInfo},
                  {Cgroup, "4:memory:/jobs/job7\n"},
                  {V1 + "jobs/memory.limit_in_bytes", "1073741824\n"},
                  {V1 + "jobs/memory.usage_in_bytes", "805306368\n"},
                  {V1 + "jobs/job7/memory.limit_in_bytes", NoLimitV1},
                  {V1 + "jobs/job7/memory.usage_in_bytes", "268435456\n"}},
                 256 * MB},
        LeftCase{
            "V1PageCacheIsNotUsed",
            {{Meminfo, MemInfo},
             {Cgroup, "4:memory:/job\n"},
             {V1 + "job/memory.limit_in_bytes", "1073741824\n"},
             {V1 + "job/memory.usage_in_bytes", "943718400\n"},
             {V1 + "job/memory.stat", "cache 838860800\ninactive_file 1\ntotal_inactive_file 629145600\n"}},
            724 * MB},
        LeftCase{"V1ControllersMountedTogether",
                 {{Meminfo, MemInfo},
                  {Cgroup, "3:cpuacct,memory,pids:/job\n"},
                  {V1 + "job/memory.limit_in_bytes", "536870912\n"},
                  {V1 + "job/memory.usage_in_bytes", "0\n"}},
                 512 * MB},
        LeftCase{"V1ContainerSeesItsGroupAsTheRoot",
                 {{Meminfo, MemInfo},
                  {Cgroup, "4:memory:/docker/abc\n"},
                  {V1 + "memory.limit_in_bytes", "268435456\n"},
                  {V1 + "memory.usage_in_bytes", "67108864\n"}},
                 192 * MB},
        LeftCase{"GroupOutsideTheNamespaceCountsAsTheRoot",
                 {{Meminfo, MemInfo},
                  {Cgroup, "0::/../../outside\n"},
                  {V2 + "memory.max", "1073741824\n"},
                  {V2 + "memory.current", "0\n"},
                  {"sys/fs/outside/memory.max", "1\n"}},
                 GB},
        LeftCase{"BothHierarchiesTheTighterWins",
                 {{Meminfo, MemInfo},
                  {Cgroup, "4:memory:/job\n0::/job\n"},
                  {V1 + "job/memory.limit_in_bytes", "536870912\n"},
                  {V1 + "job/memory.usage_in_bytes", "268435456\n"},
                  {V2 + "unified/job/memory.max", "1073741824\n"},
                  {V2 + "unified/job/memory.current", "0\n"}},
                 256 * MB}),
    [](const auto& info) { return std::string(info.param.Name); });

// Joins the two halves: the figure read from the group files becomes the budget for dimensioning.
TEST(MemoryBudget, ANetworkBeyondWhatTheGroupLeavesIsRefused)
{
    const SystemFolder folder;
    folder.Write(Meminfo, MemInfo);
    folder.Write(Cgroup, "4:memory:/job\n");
    folder.Write(V1 + "job/memory.limit_in_bytes", "1073741824\n");
    folder.Write(V1 + "job/memory.usage_in_bytes", "1073725440\n");   // 16 KB left
    NetworkState state;
    // With 30 units a side, a weight array has 31 rows of 8 + 32 doubles, 9920 bytes. The
    // input-hidden and hidden-output arrays alone take 19,840 bytes, more than the 16,384
    // available.
    state.NumInputs = 30;
    state.NumHidden = 30;
    state.NumOutputs = 30;
    const DimensionOutcome outcome = TryDimensionLayers(state, SystemMemoryLeft(folder.Root()));
    EXPECT_EQ(outcome.Status, DimensionStatus::TooLarge);
    EXPECT_EQ(outcome.BytesAvailable, 16384u);
    // A new state holds just the index 0 unit, so a size of 1 shows that the refusal came before
    // the layer was replaced.
    EXPECT_EQ(state.InputUnits.size(), 1u);
}

// ---------------------------------------------------------------------------
// Dimensioning: done, too large or out of memory, and untouched unless done

NetworkState SmallNetwork()
{
    NetworkState state;
    state.NumInputs = 2;
    state.NumHidden = 3;
    state.NumOutputs = 1;
    state.NumPatterns = 4;
    EXPECT_EQ(TryDimensionLayers(state).Status, DimensionStatus::Done);
    state.InputHiddenWeights(2, 3) = 0.5;
    state.HiddenUnits[3].Threshold = -1;
    // The response rows follow NumPatterns, 4, and the columns NumHidden, 3. Resizing the hidden
    // layer to five units must keep those 4 rows and change only the columns.
    state.HiddenResponses.Dimension(4, 3);
    state.HiddenResponses(4, 3) = 0.25;
    state.InputOutputWeights(0, 0) = 7;
    return state;
}

// Compares counts, units, weights and hidden responses with a copy taken before the call. A field
// that dimensioning starts to modify should be added here, or a refused call that alters it goes
// unnoticed.
void ExpectSameNetwork(const NetworkState& after, const NetworkState& before)
{
    EXPECT_EQ(after.NumInputs, before.NumInputs);
    EXPECT_EQ(after.NumHidden, before.NumHidden);
    EXPECT_EQ(after.NumOutputs, before.NumOutputs);
    EXPECT_EQ(after.InputUnits, before.InputUnits);
    EXPECT_EQ(after.HiddenUnits, before.HiddenUnits);
    EXPECT_EQ(after.OutputUnits, before.OutputUnits);
    EXPECT_EQ(after.InputHiddenWeights, before.InputHiddenWeights);
    EXPECT_EQ(after.HiddenOutputWeights, before.HiddenOutputWeights);
    EXPECT_EQ(after.InputOutputWeights, before.InputOutputWeights);
    EXPECT_EQ(after.HiddenResponses, before.HiddenResponses);
}

// Each way of dimensioning, turned into the same shape of call.
struct DimensioningCase {
    std::string_view Name;
    DimensionOutcome (*Dimension)(NetworkState&, std::uint64_t bytesAvailable);
    std::uint64_t (*Needed)(const NetworkState&);
    void (*ExpectDone)(const NetworkState&);
};

void PrintTo(const DimensioningCase& c, std::ostream* out) { *out << c.Name; }

const DimensioningCase Layers{
    "Layers", [](NetworkState& s, std::uint64_t available) { return TryDimensionLayers(s, available); },
    [](const NetworkState& s) {
        return NetworkBytes({s.NumInputs, s.NumHidden, s.NumOutputs, false});
    },
    [](const NetworkState& s) {
        EXPECT_EQ(s.InputUnits.size(), static_cast<std::size_t>(s.NumInputs) + 1);
        EXPECT_EQ(s.HiddenUnits.size(), static_cast<std::size_t>(s.NumHidden) + 1);
        EXPECT_EQ(s.OutputUnits.size(), static_cast<std::size_t>(s.NumOutputs) + 1);
        // SmallNetwork set this unit's threshold to -1, so equality with a default record proves
        // the units were made anew and not merely kept at the same size.
        EXPECT_EQ(s.HiddenUnits[3], UnitRecord{});
        EXPECT_EQ(s.InputHiddenWeights.LastRow(), s.NumInputs);
        EXPECT_EQ(s.InputHiddenWeights.LastColumn(), s.NumHidden);
        EXPECT_EQ(s.InputHiddenWeights(2, 3), 0);
        EXPECT_EQ(s.HiddenOutputWeights.LastRow(), s.NumHidden);
        EXPECT_EQ(s.HiddenOutputWeights.LastColumn(), s.NumOutputs);
    }};

// Goes from three hidden units to five, so the unit list grows to six entries with index 0, and
// the arrays on both sides of the layer change shape. The planted weight and response lie inside
// the old and the new bounds, so reading 0 there means the contents were reset.
const DimensioningCase HiddenLayer{
    "HiddenLayerOfFive",
    [](NetworkState& s, std::uint64_t available) { return TryDimensionHiddenLayer(s, 5, available); },
    [](const NetworkState& s) { return HiddenLayerBytes(s, 5); },
    [](const NetworkState& s) {
        EXPECT_EQ(s.NumHidden, 5);
        EXPECT_EQ(s.HiddenUnits.size(), 6u);
        EXPECT_EQ(s.InputHiddenWeights.LastColumn(), 5);
        EXPECT_EQ(s.InputHiddenWeights(2, 3), 0);
        EXPECT_EQ(s.HiddenOutputWeights.LastRow(), 5);
        EXPECT_EQ(s.HiddenResponses.LastRow(), 4);
        EXPECT_EQ(s.HiddenResponses.LastColumn(), 5);
        EXPECT_EQ(s.HiddenResponses(4, 3), 0);
    }};

// Only the input-to-output array is recreated. For the 2-3-1 network it needs 3 rows of 16
// doubles, 384 bytes, so a budget of 384 succeeds and 383 is refused.
const DimensioningCase DirectConnections{
    "DirectConnections",
    [](NetworkState& s, std::uint64_t available) { return TryDimensionDirectConnections(s, available); },
    [](const NetworkState& s) { return Array2DBytes(s.NumInputs, s.NumOutputs); },
    [](const NetworkState& s) {
        EXPECT_EQ(s.InputOutputWeights.LastRow(), 2);
        EXPECT_EQ(s.InputOutputWeights.LastColumn(), 1);
        EXPECT_EQ(s.InputOutputWeights(0, 0), 0);
        EXPECT_EQ(s.HiddenUnits[3].Threshold, -1);   // the rest of the network stays
    }};

class Dimensioning : public ::testing::TestWithParam<DimensioningCase> {};

// A budget of exactly the needed bytes must be accepted, which fixes the limit as inclusive. The
// outcome reports the need and the budget it was given.
TEST_P(Dimensioning, WithinTheBudgetRecreatesTheArrays)
{
    NetworkState state = SmallNetwork();
    const std::uint64_t needed = GetParam().Needed(state);
    const DimensionOutcome outcome = GetParam().Dimension(state, needed);
    EXPECT_EQ(outcome, (DimensionOutcome{DimensionStatus::Done, needed, needed}));
    GetParam().ExpectDone(state);
}

// The other side of the same boundary: one byte less must be refused, with the outcome still
// carrying both figures.
TEST_P(Dimensioning, OneByteShortIsRefusedAndChangesNothing)
{
    const NetworkState before = SmallNetwork();
    NetworkState state = before;
    const std::uint64_t needed = GetParam().Needed(state);
    const DimensionOutcome outcome = GetParam().Dimension(state, needed - 1);
    EXPECT_EQ(outcome, (DimensionOutcome{DimensionStatus::TooLarge, needed, needed - 1}));
    ExpectSameNetwork(state, before);
}

INSTANTIATE_TEST_SUITE_P(MemoryBudget, Dimensioning,
                         ::testing::Values(Layers, HiddenLayer, DirectConnections),
                         [](const auto& info) { return std::string(info.param.Name); });

// The 64 KB file "1 32767 32767 1 ..." gives a problem whose network needs
// 32,767 x 32,767 input-hidden weights.
NetworkState WideProblem()
{
    // Only the counts are set; the layers are not dimensioned, so the state itself stays small.
    // The marker goes into the index 0 unit that a new state already has.
    NetworkState state;
    state.NumOutputs = 1;
    state.NumHidden = 32767;
    state.NumInputs = 32767;
    state.NumPatterns = 1;
    state.HiddenUnits[0].Threshold = 3;   // something to see unchanged
    return state;
}

TEST(MemoryBudget, AHugeNetworkIsRefusedUpFrontUnderAMemoryLimit)
{
    EXPECT_EQ(RunUnderMemoryLimit(512 * MB,
                                  [] {
                                      // No budget is passed, so the call finds the available
                                      // memory itself under the 512 MB limit. The result must be
                                      // TooLarge rather than OutOfMemory: the refusal comes from
                                      // comparing costs, not from an allocation that failed.
                                      NetworkState state = WideProblem();
                                      const DimensionOutcome outcome = TryDimensionLayers(state);
                                      // The lambda's return type is deduced, so each return must
                                      // yield the same type; that is why the literals are wrapped
                                      // in std::string.
                                      if (outcome.Status != DimensionStatus::TooLarge)
                                          return std::string("not refused");
                                      if (outcome.BytesNeeded < 8 * GB || outcome.BytesAvailable > 512 * MB)
                                          return "needed " + MemoryText(outcome.BytesNeeded) + ", available "
                                              + MemoryText(outcome.BytesAvailable);
                                      if (state.HiddenUnits.size() != 1
                                          || state.HiddenUnits[0].Threshold != 3)
                                          return std::string("the hidden layer changed");
                                      return std::string();
                                  }),
              "");
}

TEST(MemoryBudget, AFailedAllocationIsCaughtAndChangesNothing)
{
    // The test depends on a failed allocation arriving as an exception that dimensioning can
    // catch. Where the process ends instead, there is nothing to observe.
    if (!FailedAllocationsThrow()) GTEST_SKIP() << "AddressSanitizer ends the process on a failed allocation";
    EXPECT_EQ(RunUnderMemoryLimit(512 * MB,
                                  [] {
                                      NetworkState state = WideProblem();
                                      // A budget that believes in more than the limit allows.
                                      const DimensionOutcome outcome = TryDimensionLayers(state, 64 * GB);
                                      // The 64 GB budget lets the request of over 8 GB past the
                                      // cost comparison, so the failure has to come from the
                                      // allocation itself.
                                      if (outcome.Status != DimensionStatus::OutOfMemory)
                                          return std::string("the allocation did not fail");
                                      // The unit lists are small enough to fit under the limit
                                      // even when the weights are not, so a size above 1 would
                                      // mean that part of the new network was installed before the
                                      // whole of it existed.
                                      if (state.HiddenUnits.size() != 1 || state.HiddenUnits[0].Threshold != 3
                                          || state.InputUnits.size() != 1)
                                          return std::string("the layers changed");
                                      return std::string();
                                  }),
              "");
}

// An outcome and the full sentence expected for it; the outcome's numbers are the bytes needed,
// then the bytes available.
struct MessageCase {
    std::string_view Name;
    DimensionOutcome Outcome;
    std::string_view Message;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.Name; }

class MemoryMessageText : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MemoryMessageText, SaysWhatIsNeededAndWhatThereIs)
{
    EXPECT_EQ(MemoryMessage(GetParam().Outcome, "this network"), GetParam().Message);
}

INSTANTIATE_TEST_SUITE_P(
    MemoryBudget, MemoryMessageText,
    ::testing::Values(MessageCase{"Done", {DimensionStatus::Done, 10, 20}, ""},
                      MessageCase{
                          "TooLarge",
                          {DimensionStatus::TooLarge, 8 * GB + 400 * MB, 1536 * MB},
                          "Building this network needs 8.4 GB of memory, but only 1.5 GB is available."},
                      MessageCase{"OutOfMemory",
                                  {DimensionStatus::OutOfMemory, 3 * MB, 8 * GB},
                                  "Building this network needs 3.0 MB of memory, and the system could not "
                                  "provide it."}),
    [](const auto& info) { return std::string(info.param.Name); });

}   // namespace
}   // namespace tolvane
