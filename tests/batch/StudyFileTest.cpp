// Reading a study: the cross product and its order, the defaults of the setup
// page, the seeds, and a clear message naming file, line and key for every
// kind of mistake, with no study to run.

#include "Study.h"
#include "StudyWriter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvane::batch {
namespace {

// Feeds study texts in TOML to the reader and compares the conditions, seeds, checksum or refusal
// message that come back. ReadText names every text study.toml, which is why the expected messages
// start with that name, and has pattern files looked up in the examples folder. Accepted texts
// have tests of their own, while refused ones are rows of a table that a single parameterized test
// runs through, mostly built from two shared fragments so that one thing in each is wrong. The
// last tests start from the writer: a setup is written as study text and read back, and single
// strings are checked for their escapes.
StudyResult ReadText(const std::string& text) { return ReadStudyText(text, "study.toml", TOLVANE_EXAMPLES); }

TEST(StudyFile, ConditionsAreTheCrossProductWithTheLastKeyFastest)
{
    // Two types by two hidden counts make 4 conditions, and three seeds for each make 12 runs. The
    // seeds are out of numerical order on purpose of the run checks below: a reader that sorted
    // them to 4, 7, 9 would give run 5 seed 7 instead of 9.
    const StudyResult read = ReadText("patterns = \"xor.net\"\n"
                                      "network_type = [\"Value\", \"IntDev\"]\n"
                                      "hidden_units = [1, 3]\n"
                                      "[replications]\nseeds = [7, 9, 4]\n");
    // Read is empty after a refusal, so the test has to stop here before it is dereferenced. The
    // message is taken from Problem only when the assertion fails.
    ASSERT_TRUE(read.Read) << read.Problem->Message;
    const Study& study = *read.Read;
    ASSERT_EQ(study.Conditions.size(), 4u);
    const struct {
        const char* type;
        double hidden;
        double rate;   // the rate choosing the type puts in the box
    } expected[] = {{"Value", 1, 0.01}, {"Value", 3, 0.01}, {"IntDev", 1, 0.5}, {"IntDev", 3, 0.5}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(study.Conditions[i].Number, int(i + 1));
        EXPECT_EQ(study.Conditions[i].NetworkType, expected[i].type);
        EXPECT_EQ(study.Conditions[i].HiddenUnits, expected[i].hidden);
        // The text sets no learning_rate, so the default is settled condition by condition from
        // the type, after the cross product has picked one.
        EXPECT_EQ(study.Conditions[i].LearningRate, expected[i].rate);
    }
    EXPECT_EQ(study.RunCount(), 12);
    // Run 5 is the second seed of condition 2, run 12 the last seed of condition 4.
    EXPECT_EQ(RunOfStudy(study, 5).Of->Number, 2);
    // Runs count from 1 with the seed changing fastest: (5 - 1) / 3 is 1 with remainder 1, the
    // second condition and second seed, and (12 - 1) / 3 is 3 with remainder 2, the fourth
    // condition and third seed.
    EXPECT_EQ(RunOfStudy(study, 5).RunSeed, 9u);
    EXPECT_EQ(RunOfStudy(study, 12).Of->Number, 4);
    EXPECT_EQ(RunOfStudy(study, 12).RunSeed, 4u);
    // Only keys that vary between conditions belong in the name, so patterns, which has one value
    // here, does not appear.
    EXPECT_EQ(ConditionName(study, study.Conditions[1]),
              "condition 2 (network_type = Value, hidden_units = 3)");
}

TEST(StudyFile, UnsetKeysTakeTheSetupPagesDefaults)
{
    // Apart from the pattern file and the seeds nothing is set, so the values checked below are
    // what the reader fills in. StudyRunTest.cpp leaves some of the same keys unset and relies on
    // them.
    const StudyResult read =
        ReadText("patterns = \"encoder838.net\"\n[replications]\nfirst_seed = 5\ncount = 3\n");
    ASSERT_TRUE(read.Read) << read.Problem->Message;
    const Condition& c = read.Read->Conditions.at(0);
    EXPECT_EQ(c.NetworkType, "IntDev");
    EXPECT_EQ(c.HiddenUnits, 3);   // the file's own count
    EXPECT_EQ(c.LearningRate, 0.5);
    EXPECT_EQ(c.HitCriterion, 0.01);
    EXPECT_EQ(c.MaxEpochs, 1000);
    EXPECT_EQ(c.PrintInterval, 100);
    EXPECT_TRUE(c.StopAtMaxEpochs && c.StopOnAllHits && c.RandomizeOrder);
    EXPECT_FALSE(c.DirectConnections || c.FreezeThresholds);
    EXPECT_EQ(c.WeightMin, 0);
    EXPECT_EQ(c.WeightMax, 0.1);
    EXPECT_EQ(c.ThresholdMax, 0);
    EXPECT_EQ(c.WeightSign, "Both");
    // first_seed and count expand to consecutive seeds, the last being 5 + 3 - 1 = 7.
    EXPECT_EQ(read.Read->Seeds, (std::vector<Seed>{5, 6, 7}));
}

TEST(StudyFile, TheChecksumFollowsTheStudyAndItsPatterns)
{
    const std::string text = "patterns = \"xor.net\"\n[replications]\nfirst_seed = 1\ncount = 2\n";
    const auto a = ReadText(text);
    // The added comment changes no condition and no seed, yet the checksum must differ: it follows
    // the text itself, not just the settings read from it.
    const auto b = ReadText(text + "# a comment changes the file\n");
    // The same text read against the parent folder is refused, since the pattern file is looked up
    // in the folder passed in.
    const auto c = ReadStudyText(text, "study.toml", std::string(TOLVANE_EXAMPLES) + "/..");
    ASSERT_TRUE(a.Read && b.Read);
    // A second reading of the same text must give the same checksum, so nothing that changes from
    // one reading to the next may enter it.
    EXPECT_EQ(a.Read->Checksum, ReadText(text).Read->Checksum);
    EXPECT_NE(a.Read->Checksum, b.Read->Checksum);
    EXPECT_FALSE(c.Read);   // no xor.net there
}

// One text to refuse and the message due for it. The name also ends the test's name in GoogleTest,
// so it must be unique in the table and made of letters and digits.
struct BadStudy {
    const char* name;
    std::string text;
    std::string message;   // the whole message, or its start when it ends in "..."
};

// GoogleTest finds PrintTo by the namespace of its argument, so it has to stay beside BadStudy.
// Without it a failing case would be shown as raw bytes.
void PrintTo(const BadStudy& bad, std::ostream* out) { *out << bad.name; }

const std::string Patterns = "patterns = \"xor.net\"\n";
// Goes last in a text, because in TOML the keys after a [replications] header belong to that
// table, and a setting placed there would be taken for a replications key.
const std::string Seeds = "[replications]\nfirst_seed = 1\ncount = 4\n";

class BadStudies : public testing::TestWithParam<BadStudy> {};

TEST_P(BadStudies, AreRefusedWithTheirMessage)
{
    const StudyResult read = ReadText(GetParam().text);
    ASSERT_FALSE(read.Read);
    ASSERT_TRUE(read.Problem);
    const std::string& expected = GetParam().message;
    // The size test keeps a bare "..." from passing as a prefix of length 0, which would match
    // every message. A message shorter than the prefix is compared whole and fails.
    if (expected.size() > 3 && expected.ends_with("..."))
        EXPECT_EQ(read.Problem->Message.substr(0, expected.size() - 3),
                  expected.substr(0, expected.size() - 3));
    else
        EXPECT_EQ(read.Problem->Message, expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfMistake, BadStudies,
    testing::Values(
        BadStudy{"Syntax", Patterns + "hidden_units = [2, \n" + Seeds,
                 "study.toml, line 3: ..."},   // where the list cannot go on
        BadStudy{"UnknownKey", Patterns + "hiden_units = 2\n" + Seeds,
                 "study.toml, line 2, key hiden_units: no such key"},
        BadStudy{"TextForNumber", Patterns + "learning_rate = \"fast\"\n" + Seeds,
                 "study.toml, line 2, key learning_rate: a number is needed here"},
        BadStudy{"NumberInList", Patterns + "max_epochs = [100,\n true]\n" + Seeds,
                 "study.toml, line 3, key max_epochs: a number is needed here"},
        BadStudy{"Infinite", Patterns + "hit_criterion = inf\n" + Seeds,
                 "study.toml, line 2, key hit_criterion: a finite number is needed here"},
        BadStudy{"UnknownType", Patterns + "network_type = \"Sigmoid\"\n" + Seeds,
                 "study.toml, line 2, key network_type: \"Sigmoid\" is not one of \"IntDev\", \"Value\", "
                 "\"Hybrid1\" or \"Hybrid2\""},
        BadStudy{"UnknownSign", Patterns + "weight_sign = \"Plus\"\n" + Seeds,
                 "study.toml, line 2, key weight_sign: \"Plus\" is not one of \"Both\", \"Pos\" or \"Neg\""},
        BadStudy{"YesNo", Patterns + "randomize_order = 1\n" + Seeds,
                 "study.toml, line 2, key randomize_order: true or false is needed here"},
        BadStudy{"EmptyList", Patterns + "hidden_units = []\n" + Seeds,
                 "study.toml, line 2, key hidden_units: an empty list gives no condition"},
        BadStudy{"NoPatterns", Seeds, "study.toml, key patterns: the study names no pattern file"},
        BadStudy{"MissingPatternFile", "patterns = \"nowhere.net\"\n" + Seeds,
                 "study.toml, line 1, key patterns: ..."},
        BadStudy{"NoReplications", Patterns, "study.toml, key replications: the study has no [replications]"},
        BadStudy{"NoCount", Patterns + "[replications]\nfirst_seed = 1\n",
                 "study.toml, line 2, key replications: first_seed and count, or seeds, are needed"},
        BadStudy{
            "ZeroCount", Patterns + "[replications]\nfirst_seed = 1\ncount = 0\n",
            "study.toml, line 4, key replications.count: a whole number of replications from 1 is needed"},
        BadStudy{
            "SeedTooLarge", Patterns + "[replications]\nfirst_seed = 4294967296\ncount = 1\n",
            "study.toml, line 3, key replications.first_seed: a seed is a whole number from 0 to 4294967295"},
        BadStudy{"SeedsPastTheLast", Patterns + "[replications]\nfirst_seed = 4294967295\ncount = 2\n",
                 "study.toml, line 4, key replications.count: the last seed would pass 4294967295"},
        BadStudy{"SeedTwice", Patterns + "[replications]\nseeds = [3, 5, 3]\n",
                 "study.toml, line 3, key replications.seeds: seed 3 is listed twice: it would repeat the "
                 "same runs"},
        BadStudy{"SeedsAndCount", Patterns + "[replications]\nseeds = [3]\ncount = 2\n",
                 "study.toml, line 3, key replications.seeds: give seeds, or first_seed and count, not both"},
        BadStudy{"ReplicationsKey", Patterns + "[replications]\nfirst_seed = 1\ncount = 2\nrepeat = 3\n",
                 "study.toml, line 5, key replications.repeat: no such key (first_seed and count, or seeds)"},
        // The setup page's settings check, for the condition that fails it.
        BadStudy{
            "NegativeRate", Patterns + "learning_rate = [0.5, -1]\n" + Seeds,
            "study.toml, condition 2 (learning_rate = -1): Learning Rate: Learning rate cannot be negative"},
        BadStudy{"NegativeHidden", Patterns + "hidden_units = -1\n" + Seeds,
                 "study.toml, condition 1: Hidden Units: Number of hidden units cannot be negative."},
        BadStudy{"NoEpochs", Patterns + "max_epochs = 0\n" + Seeds,
                 "study.toml, condition 1: Maximum Epochs: Maximum number of training epochs must be greater "
                 "than zero."},
        BadStudy{"NoStoppingRule",
                 Patterns + "stop_at_max_epochs = false\nstop_on_all_hits = [true, false]\n" + Seeds,
                 "study.toml, condition 2 (stop_on_all_hits = false): No stopping method set: At least one "
                 "box for "
                 "method of ending training must be checked."},
        BadStudy{"PrintInterval", Patterns + "print_interval = 0.4\n" + Seeds,
                 "study.toml, condition 1: Printout Interval: The number of epochs between printouts must be "
                 "from 1 "
                 "to 32,767."},
        BadStudy{
            "ReversedRange", Patterns + "threshold_min = 0.5\nthreshold_max = 0.1\n" + Seeds,
            "study.toml, condition 1: The minimum value cannot be larger than the maximum value (thresholds "
            "minimum 0.5, maximum 0.1)."}),
    [](const testing::TestParamInfo<BadStudy>& info) { return std::string(info.param.name); });

TEST(StudyWriter, ASetupSavedAsAStudyReadsBackAsItsOneCondition)
{
    // Almost all values differ from the reader's defaults, so a key the writer dropped would come
    // back as its default and fail below. A new setting should get a non-default value here too.
    SetupSettings setup;
    setup.PatternPath = std::string(TOLVANE_EXAMPLES) + "/encoder838.net";
    setup.NetworkType = "Hybrid2";
    setup.HiddenUnits = 4;
    setup.DirectConnections = true;
    setup.LearningRate = 0.37;
    setup.HitCriterion = 0.02;
    setup.MaxEpochs = 2500;
    // With this rule off, the limit on epochs is the one stopping rule left. Both off would be
    // refused, as the NoStoppingRule case shows.
    setup.StopOnAllHits = false;
    setup.FreezeThresholds = true;
    setup.RandomizeOrder = false;
    setup.WeightMin = 0.05;
    setup.WeightMax = 0.3;
    setup.WeightSign = "Pos";
    setup.ThresholdMin = 0.1;
    setup.ThresholdMax = 0.2;
    setup.ThresholdSign = "Neg";
    setup.PrintInterval = 50;
    // Larger than a signed 32-bit integer can hold, but still within the seed limit of 4294967295.
    setup.RunSeed = 4000000000u;
    const StudyResult read = ReadStudyText(OneConditionStudy(setup), "saved.toml", "");
    ASSERT_TRUE(read.Read) << read.Problem->Message;
    ASSERT_EQ(read.Read->Conditions.size(), 1u);
    const Condition& c = read.Read->Conditions[0];
    EXPECT_EQ(read.Read->PatternFiles[0].Path, setup.PatternPath);
    EXPECT_EQ(c.NetworkType, "Hybrid2");
    EXPECT_EQ(c.HiddenUnits, 4);
    EXPECT_TRUE(c.DirectConnections);
    // EXPECT_EQ compares doubles exactly, so the number as written must parse back to the very
    // same double.
    EXPECT_EQ(c.LearningRate, 0.37);
    EXPECT_EQ(c.HitCriterion, 0.02);
    EXPECT_EQ(c.MaxEpochs, 2500);
    EXPECT_FALSE(c.StopOnAllHits);
    // Not set in the setup above, so this also checks that SetupSettings starts with the epoch
    // limit on.
    EXPECT_TRUE(c.StopAtMaxEpochs);
    EXPECT_TRUE(c.FreezeThresholds);
    EXPECT_FALSE(c.RandomizeOrder);
    EXPECT_EQ(c.WeightMin, 0.05);
    EXPECT_EQ(c.WeightMax, 0.3);
    EXPECT_EQ(c.WeightSign, "Pos");
    EXPECT_EQ(c.ThresholdMin, 0.1);
    EXPECT_EQ(c.ThresholdMax, 0.2);
    EXPECT_EQ(c.ThresholdSign, "Neg");
    EXPECT_EQ(c.PrintInterval, 50);
    EXPECT_EQ(read.Read->Seeds, std::vector<Seed>{4000000000u});
}

TEST(StudyWriter, TomlStringsEscapeQuotesBackslashesAndControls)
{
    EXPECT_EQ(TomlString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(TomlString(std::string("x\ty\n")), "\"x\\u0009y\\u000A\"");
    EXPECT_EQ(TomlString("C:/data/xor.net"), "\"C:/data/xor.net\"");
}

}   // namespace
}   // namespace tolvane::batch
