// Saved networks: written and read back bit for bit, taken up again so that
// training goes on as if it had never stopped, and damaged files refused with
// a message that says what is wrong.

#include "NetworkFile.h"
#include "NetworkBuilder.h"
#include "PatternFile.h"
#include "TrainingRun.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test::TempFolder;

// Turns networks into text or files, reads them back and compares the result with the network that
// was saved. LoadedProblem, Start and Train prepare a state in that order: patterns and layers,
// then starting weights, then epochs. The continuing test saves after 35 epochs, takes the network
// up in an empty state and compares it with a run that was never saved. The damage table changes
// one good text in one way per row and checks the kind of problem and a part of the message.
void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends as they are, and the temporary stream closes at the end of the
    // statement, so the file is complete before anything reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// The 3-bit parity problem with an 8-pattern file, written where the test says.
constexpr const char* ParityFile =
    "1 4 3 8\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n0 1 1 0 1 0 0 1\n";

// The pattern file must already be written. Its first line gives outputs, hidden units, inputs and
// patterns, so "1 4 3 8" means one output, four hidden units, three inputs and eight patterns.
NetworkState LoadedProblem(const std::string& patternPath)
{
    NetworkState state;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_FALSE(ReadPatternFile(state, patternPath));
    state.PatternFileName = fs::path(patternPath).filename().string();
    state.PatternFilePath = patternPath;
    DimensionLayers(state);
    state.NetworkType = "Hybrid2";
    state.LearningRate = 0.3;
    state.HitCriterion = 0.04;
    state.PrintInterval = 9;
    state.StopAtMaxEpochs = true;
    state.StopOnAllHits = false;
    state.DirectConnections = true;
    DimensionDirectConnections(state);
    state.MinStartBias = -0.25;
    state.MaxStartBias = 0.75;
    state.BiasSign = "Pos";
    state.FreshStart = true;
    return state;
}

// Trains for the given number of further epochs.
void Train(NetworkState& state, int epochs)
{
    // MaxEpochs is a total and not an amount to add: 35 epochs on a fresh state give 35, and 50
    // more give 35 + 50 = 85.
    state.MaxEpochs = (state.FreshStart ? 0 : state.EpochCount) + epochs;
    TrainingRun run(state);
    // A failed ASSERT leaves Train alone; the calling test goes on with the state as it is.
    ASSERT_FALSE(run.Begin());
    while (!run.Stopped()) ASSERT_FALSE(run.RunEpoch());
    run.Finish();
    // Left set, the next call would count from 0 and ask for 50 epochs in total instead of 85.
    state.FreshStart = false;
}

// Draws the starting weights, then the thresholds. Only the weights take the seed, and the
// continuing test needs two states started with the same seed to be equal.
void Start(NetworkState& state, Seed seed)
{
    RandomizeWeights(state, seed);
    RandomizeThresholds(state);
}

// Everything of the network a saved file carries, compared bit for bit.
void ExpectSameNetwork(const NetworkState& a, const NetworkState& b)
{
    EXPECT_EQ(a.NumOutputs, b.NumOutputs);
    EXPECT_EQ(a.NumHidden, b.NumHidden);
    EXPECT_EQ(a.NumInputs, b.NumInputs);
    EXPECT_TRUE(a.InputHiddenWeights == b.InputHiddenWeights);
    EXPECT_TRUE(a.HiddenOutputWeights == b.HiddenOutputWeights);
    EXPECT_TRUE(a.InputOutputWeights == b.InputOutputWeights);
    // The sizes are asserted because the loops below index both networks by the first one's size.
    ASSERT_EQ(a.HiddenUnits.size(), b.HiddenUnits.size());
    ASSERT_EQ(a.OutputUnits.size(), b.OutputUnits.size());
    // Units are numbered from 1, so element 0 is left out of the comparison.
    for (std::size_t j = 1; j < a.HiddenUnits.size(); ++j) {
        EXPECT_EQ(a.HiddenUnits[j].Threshold, b.HiddenUnits[j].Threshold);
        EXPECT_EQ(a.HiddenUnits[j].UnitType, b.HiddenUnits[j].UnitType);
    }
    for (std::size_t k = 1; k < a.OutputUnits.size(); ++k) {
        EXPECT_EQ(a.OutputUnits[k].Threshold, b.OutputUnits[k].Threshold);
        EXPECT_EQ(a.OutputUnits[k].UnitType, b.OutputUnits[k].UnitType);
    }
    EXPECT_EQ(a.NetworkType, b.NetworkType);
    // EXPECT_EQ allows doubles no tolerance, so a digit lost in the text shows up as a failure
    // here.
    EXPECT_EQ(a.LearningRate, b.LearningRate);
    EXPECT_EQ(a.MinStartWeight, b.MinStartWeight);
    EXPECT_EQ(a.MaxStartWeight, b.MaxStartWeight);
    EXPECT_EQ(a.WeightSign, b.WeightSign);
    EXPECT_EQ(a.MinStartBias, b.MinStartBias);
    EXPECT_EQ(a.MaxStartBias, b.MaxStartBias);
    EXPECT_EQ(a.BiasSign, b.BiasSign);
    EXPECT_EQ(a.RandomizeOrder, b.RandomizeOrder);
    EXPECT_EQ(a.FreezeThresholds, b.FreezeThresholds);
    EXPECT_EQ(a.DirectConnections, b.DirectConnections);
    EXPECT_EQ(a.StopAtMaxEpochs, b.StopAtMaxEpochs);
    EXPECT_EQ(a.StopOnAllHits, b.StopOnAllHits);
    EXPECT_EQ(a.MaxEpochs, b.MaxEpochs);
    EXPECT_EQ(a.PrintInterval, b.PrintInterval);
    EXPECT_EQ(a.HitCriterion, b.HitCriterion);
    EXPECT_EQ(a.EpochCount, b.EpochCount);
    EXPECT_EQ(a.HitCount, b.HitCount);
    EXPECT_EQ(a.TotalSSE, b.TotalSSE);
    ASSERT_EQ(a.SSEHistoryCount, b.SSEHistoryCount);
    // History rows also count from 1; rows past SSEHistoryCount are not compared.
    for (int n = 1; n <= a.SSEHistoryCount; ++n) {
        EXPECT_EQ(a.SSEHistory[n].Epoch, b.SSEHistory[n].Epoch) << n;
        EXPECT_EQ(a.SSEHistory[n].SSE, b.SSEHistory[n].SSE) << n;
    }
    // With the generator at another position, later random draws would differ even if all weights
    // were equal.
    EXPECT_EQ(a.Random.Position(), b.Random.Position());
    EXPECT_EQ(a.Start, b.Start);
}

TEST(PatternChecksum, FollowsTheDocumentedRule)
{
    // FNV-1a over 1, 2, 4 as 8-byte words, then the doubles of the inputs and
    // the targets, worked out by an independent implementation (Python).
    const NetworkState xorProblem =
        fixtures::MakeNetwork(2, 0, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0}, {1}, {1}, {0}});
    // The words 1, 2 and 4 are this problem's outputs, inputs and patterns. The number of hidden
    // units is not among them, so the same patterns give the same checksum for any hidden layer.
    EXPECT_EQ(PatternChecksum(TrainingSetOf(xorProblem)), 0xd78743840e559484ull);
}

TEST(NetworkFile, ReadsBackBitForBit)
{
    TempFolder folder;
    // The blank in the name checks that a name is read to the end of its line and not just to the
    // first space.
    const std::string patterns = folder.File("parity 3.net");
    WriteText(patterns, ParityFile);
    NetworkState state = LoadedProblem(patterns);
    Start(state, 777);
    Train(state, 40);
    state.MinStartWeight = 0.1 + 0.2;   // a double that needs all 17 digits
    // Set after training, so these two values go into the file without having steered an epoch;
    // this one is lost unless its exponent is written.
    state.HitCriterion = 1e-300;

    const std::string text = NetworkFileText(state);
    // A search backwards that may start only at position 0 tests whether the text begins with this
    // line.
    EXPECT_EQ(text.rfind("Tolvane network 1\n", 0), 0u);
    NetworkFileResult result = ReadNetworkText(text);
    // The message is evaluated only when the assertion fails, and then Error holds a value.
    ASSERT_FALSE(result.Error) << result.Error->Message;
    ExpectSameNetwork(result.Saved->Network, state);
    EXPECT_EQ(result.Saved->Patterns, PatternRecordOf(state));
    EXPECT_EQ(result.Saved->Patterns.Name, "parity 3.net");
    // Written again, the network gives the same lines (its patterns aside).
    const auto network = [](const std::string& file) {
        // Compares from the sizes up to the last checksum line. The lines before describe the
        // patterns, which the network just read does not hold, and the checksum covers those lines
        // too, so both must stay out.
        const auto from = file.find("sizes");
        return file.substr(from, file.rfind("checksum") - from);
    };
    EXPECT_EQ(network(NetworkFileText(result.Saved->Network)), network(text));
}

TEST(NetworkFile, KeepsNamesWithLineEndsAndANetworkNeverStarted)
{
    NetworkState state = fixtures::MakeNetwork(1, 0, 1, {{0.5}}, {{1}});
    // The backslash followed by n looks like an escaped line end, and next to it are a real line
    // end and a carriage return. All three come back only if the backslash itself is escaped too.
    state.PatternFileName = "odd\\name\nwith\rbreaks.net";
    state.PatternFilePath = "/tmp/odd\\name\nwith\rbreaks.net";
    NetworkFileResult result = ReadNetworkText(NetworkFileText(state));
    ASSERT_FALSE(result.Error) << result.Error->Message;
    EXPECT_EQ(result.Saved->Patterns.Name, state.PatternFileName);
    EXPECT_EQ(result.Saved->Patterns.Path, state.PatternFilePath);
    // Start was never called, so the file must also be able to say that no starting weights were
    // drawn.
    EXPECT_FALSE(result.Saved->Network.Start.Drawn);
}

// Save, load and continue: the same bits as one unbroken run, the history
// and the generator's position included.
TEST(NetworkFile, ContinuingALoadedNetworkEqualsAnUnbrokenRun)
{
    TempFolder folder;
    const std::string patterns = folder.File("parity.net");
    WriteText(patterns, ParityFile);

    NetworkState unbroken = LoadedProblem(patterns);
    Start(unbroken, 4100);
    // This run also pauses at epoch 35 and goes on with a second Train call, so saving and loading
    // are the only difference between the two sides.
    Train(unbroken, 35);
    Train(unbroken, 50);

    NetworkState first = LoadedProblem(patterns);
    Start(first, 4100);
    Train(first, 35);
    const std::string saved = folder.File("parity.tolnet");
    ASSERT_FALSE(SaveNetworkFile(first, saved));

    NetworkState later;   // another session: nothing of the first is left
    NetworkFileResult read = ReadNetworkFile(saved);
    ASSERT_FALSE(read.Error) << read.Error->Message;
    NetworkState patternsRead;
    // The saved file names the patterns and describes them but does not hold them, so they are
    // read again from the stored path.
    ASSERT_FALSE(ReadPatternFile(patternsRead, read.Saved->Patterns.Path));
    ASSERT_EQ(MatchPatterns(read.Saved->Patterns, TrainingSetOf(patternsRead)), PatternMatch::Same);
    // Both moved arguments are given up here: neither read.Saved nor the training set of
    // patternsRead may be used afterwards.
    TakeUpSavedNetwork(later, std::move(*read.Saved), std::move(TrainingSetOf(patternsRead)), patterns);
    EXPECT_EQ(later.PatternFileName, "parity.net");
    // Train depends on this: it then adds 50 to the loaded count of 35 and stops at 85, like the
    // unbroken run.
    EXPECT_FALSE(later.FreshStart);
    // Measuring comes between loading and training, so it must not disturb the weights, the
    // history or the generator, or the final comparison fails.
    ASSERT_FALSE(MeasureResponses(later));   // as the post-training page does on opening
    EXPECT_EQ(later.TotalSSE, first.TotalSSE);
    Train(later, 50);
    ExpectSameNetwork(later, unbroken);
}

TEST(NetworkFile, PatternsOfTheSameShapeWithOtherValuesStartTheEpochsAgain)
{
    TempFolder folder;
    const std::string patterns = folder.File("parity.net");
    WriteText(patterns, ParityFile);
    NetworkState state = LoadedProblem(patterns);
    Start(state, 1);
    Train(state, 10);
    NetworkFileResult read = ReadNetworkText(NetworkFileText(state));
    ASSERT_FALSE(read.Error);

    struct Row {
        const char* Text;
        PatternMatch Expected;
    };
    // The shape is the number of inputs and outputs. Two patterns instead of eight are therefore
    // OtherValues, as is one changed target, the last 1 turned into 0. Two inputs instead of
    // three, or two outputs instead of one, are OtherShape.
    for (const Row& row :
         {Row{ParityFile, PatternMatch::Same}, Row{"1 4 3 2\n0 0 0\n0 0 1\n0 1\n", PatternMatch::OtherValues},
          Row{"1 4 3 8\n0 0 0\n0 0 1\n0 1 0\n0 1 1\n1 0 0\n1 0 1\n1 1 0\n1 1 1\n0 1 1 0 1 0 0 0\n",
              PatternMatch::OtherValues},
          Row{"1 4 2 4\n0 0\n0 1\n1 0\n1 1\n0 1 1 0\n", PatternMatch::OtherShape},
          Row{"2 4 3 1\n0 0 0\n0 1\n", PatternMatch::OtherShape}}) {
        NetworkState other;
        ASSERT_FALSE(ReadPatternText(other, row.Text, "other.net"));
        EXPECT_EQ(MatchPatterns(read.Saved->Patterns, TrainingSetOf(other)), row.Expected) << row.Text;
    }

    NetworkState other;
    ASSERT_FALSE(ReadPatternText(other, "1 4 3 2\n0 0 0\n0 0 1\n0 1\n", "other.net"));
    NetworkState taken;
    // The path need not exist; the file name is taken from its last part.
    TakeUpSavedNetwork(taken, std::move(*read.Saved), std::move(TrainingSetOf(other)), "/data/other.net");
    // The ten epochs were trained on other values, so the count starts again, while the weights
    // below are kept as the starting point.
    EXPECT_EQ(taken.EpochCount, 0);
    EXPECT_EQ(taken.NumPatterns, 2);
    EXPECT_EQ(taken.NumHidden, 4);
    EXPECT_EQ(taken.PatternFileName, "other.net");
    EXPECT_TRUE(taken.InputHiddenWeights == state.InputHiddenWeights);
}

// ------------------------------------------------------------ damaged files

// FNV-1a of the text, as the file's last line holds it: damaged files that
// must get past the checksum carry a fresh one.
std::string WithChecksum(std::string body)
{
    std::uint64_t hash = 1469598103934665603ull;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended before the
    // exclusive-or.
    for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    char line[40];
    // Sixteen digits with leading zeros keep the line's length fixed; the cast matches %llx on
    // platforms where the 64-bit type is unsigned long.
    std::snprintf(line, sizeof line, "checksum %016llx\n", static_cast<unsigned long long>(hash));
    return body + line;
}

// Cuts at the last "checksum ", so the body keeps its final line end and WithChecksum can append a
// new line directly.
std::string WithoutChecksum(const std::string& text) { return text.substr(0, text.rfind("checksum ")); }

// Changes the first occurrence only. If the text is not found, the test is marked as failed and
// the text comes back unchanged, which shows when the saved format no longer contains what a row
// wants to damage.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One row of the table. Make is a plain function pointer, so its lambdas can capture nothing and
// get the good text as their argument.
struct Damage {
    const char* Name;
    std::string (*Make)(const std::string& good);
    NetworkFileProblem Problem;
    const char* MessagePart;
};

// GoogleTest finds this function by its argument type and prints the row's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.Name; }

class DamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsRefusedWithItsMessage)
{
    // Two inputs, three hidden units and one output, written to the file in the order outputs,
    // hidden, inputs: the "sizes 1 3 2" that rows below replace.
    NetworkState state = fixtures::MakeNetwork(2, 3, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
                                               {{0}, {1}, {1}, {0}}, "IntDev", true);
    state.PatternFileName = "xor.net";
    Start(state, 12);
    const std::string good = NetworkFileText(state);
    // The undamaged text must be readable first; otherwise a refusal below would prove nothing
    // about the damage.
    ASSERT_FALSE(ReadNetworkText(good).Error);

    const Damage& damage = GetParam();
    const NetworkFileResult result = ReadNetworkText(damage.Make(good));
    ASSERT_TRUE(result.Error);
    // A refused file gives no half-read network along with its error.
    EXPECT_FALSE(result.Saved);
    EXPECT_EQ(result.Error->Problem, damage.Problem);
    EXPECT_NE(result.Error->Message.find(damage.MessagePart), std::string::npos) << result.Error->Message;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    ::testing::Values(
        Damage{"Empty", [](const std::string&) { return std::string(); }, NetworkFileProblem::EndsEarly,
               "ends early"},
        Damage{"CutInHalf", [](const std::string& good) { return good.substr(0, good.size() / 2); },
               NetworkFileProblem::EndsEarly, "checksum, is missing"},
        Damage{"LastLineCut", [](const std::string& good) { return good.substr(0, good.size() - 5); },
               NetworkFileProblem::EndsEarly, "checksum, is missing"},
        Damage{
            "AValueChanged",
            [](const std::string& good) { return Replaced(good, "learning-rate 0.5", "learning-rate 0.6"); },
            NetworkFileProblem::Damaged, "changed or damaged since it was saved"},
        Damage{"ALineLost",
               [](const std::string& good) {
                   // One line end is put back so that the neighbouring lines stay apart. With a
                   // fresh checksum the missing line itself is noticed, since the reader expects
                   // its lines by name in a fixed order.
                   return WithChecksum(Replaced(WithoutChecksum(good), "\nepochs 0\n", "\n"));
               },
               NetworkFileProblem::Damaged, "expected the line \"epochs\""},
        Damage{
            "NewerVersion",
            [](const std::string& good) { return Replaced(good, "Tolvane network 1", "Tolvane network 2"); },
            NetworkFileProblem::NewerVersion, "format 2 by a newer version of Tolvane"},
        Damage{"NoVersion",
               [](const std::string& good) {
                   // The checksum is not renewed here, so the version must be judged before the
                   // checksum; the same goes for the newer version above.
                   return Replaced(good, "Tolvane network 1", "Tolvane network one");
               },
               NetworkFileProblem::NotANetworkFile, "no format version"},
        Damage{"BinaryJunk",
               [](const std::string&) {
                   // The start of an executable, its NULs included.
                   static constexpr char Junk[] = "\x7f"
                                                  "ELF\x02\x01\x01\0\0\0\xff\xfe";
                   // The length is passed because the junk contains NULs; the 1 taken off is the
                   // literal's own closing NUL.
                   return std::string(Junk, sizeof Junk - 1);
               },
               NetworkFileProblem::NotANetworkFile, "not a network saved by Tolvane"},
        Damage{"APatternFile",
               [](const std::string&) { return std::string("1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0 1 1 0\n"); },
               NetworkFileProblem::NotANetworkFile, "not a network saved by Tolvane"},
        Damage{"AHugeCount",
               [](const std::string& good) {
                   // 32000 is within the allowed 0 to 32767, so the range check lets it pass and
                   // the refusal comes from comparing it with what is left of the file.
                   return WithChecksum(Replaced(WithoutChecksum(good), "sizes 1 3 2", "sizes 1 32000 2"));
               },
               NetworkFileProblem::Damaged, "more values than the rest of the file can hold"},
        Damage{"ACountOutOfRange",
               [](const std::string& good) {
                   // This number is too large even for a 32-bit integer and must be reported as
                   // out of range, not wrapped into a smaller count.
                   return WithChecksum(
                       Replaced(WithoutChecksum(good), "sizes 1 3 2", "sizes 1 99999999999 2"));
               },
               NetworkFileProblem::Damaged, "not a whole number from 0 to 32767"},
        Damage{"AWordForANumber",
               [](const std::string& good) {
                   return WithChecksum(
                       Replaced(WithoutChecksum(good), "learning-rate 0.5", "learning-rate fast"));
               },
               NetworkFileProblem::Damaged, "\"fast\" is not a number"},
        Damage{"ABlankLineBeforeTheChecksum",
               [](const std::string& good) { return WithChecksum(WithoutChecksum(good) + "\n"); },
               NetworkFileProblem::Damaged, "expected the checksum line here"},
        Damage{"AShortWeightRow",
               [](const std::string& good) {
                   std::string body = WithoutChecksum(good);
                   // Steps past the line end of the heading, to the first character of row 1.
                   const auto row = body.find('\n', body.find("input-hidden-weights")) + 1;
                   // Removes everything from the first blank to the line end, which leaves one of
                   // the row's three values, one for each hidden unit.
                   body.erase(body.find(' ', row), body.find('\n', row) - body.find(' ', row));
                   return WithChecksum(body);
               },
               NetworkFileProblem::Damaged, "input-hidden-weights row 1 holds 1 values, not 3"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A FIFO in the file's place is refused at once, not waited on.
TEST(NetworkFile, AFifoIsRefusedWithoutWaiting)
{
    TempFolder folder;
    const std::string path = folder.File("fifo.tolnet");
    // Nothing ever writes to this FIFO, and an ordinary open for reading would wait for a writer,
    // so a reader that does not look at the kind of file first would hang the test. Mode 0600 lets
    // the owner read it, so permissions are not the reason for the refusal.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const NetworkFileResult result = ReadNetworkFile(path);
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->Problem, NetworkFileProblem::CannotOpen);
    EXPECT_NE(result.Error->Message.find("It is not a file."), std::string::npos) << result.Error->Message;
}

TEST(NetworkFile, AFileThatIsNotThereCannotBeOpened)
{
    TempFolder folder;
    const NetworkFileResult result = ReadNetworkFile(folder.File("gone.tolnet"));
    ASSERT_TRUE(result.Error);
    // A missing file is told apart from a damaged one by this problem, and the folder below gets
    // the same answer.
    EXPECT_EQ(result.Error->Problem, NetworkFileProblem::CannotOpen);
    const NetworkFileResult aFolder = ReadNetworkFile(folder.File(""));
    ASSERT_TRUE(aFolder.Error);
    EXPECT_EQ(aFolder.Error->Problem, NetworkFileProblem::CannotOpen);
}

}   // namespace
}   // namespace tolvane
