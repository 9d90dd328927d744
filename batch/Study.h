#pragma once
// A study: the pattern files, the settings of the setup page with one value or
// a list of values each, and the seeds of the replications. Its conditions are
// the cross product of the lists, in a fixed order of the keys (the last key
// varies fastest), and its runs are every condition with every seed, condition
// by condition. Run and condition numbers count from 1 in that order, so the
// same study always numbers its runs the same way, on any number of machines.
//
// The study file is TOML; README.md documents its keys. Reading it gives either
// the study or one problem naming the file, the line and the key.

#include "NetworkState.h"
#include "RandomGenerator.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::batch {

// One setting of one condition, as the setup page holds it.
struct Condition {
    int Number = 0;             // from 1
    std::size_t Patterns = 0;   // index into Study::PatternFiles
    std::string NetworkType = "IntDev";
    double HiddenUnits = 0;   // the file's hidden count unless given
    bool HiddenFromFile = true;
    bool DirectConnections = false;
    double LearningRate = 0.5;   // the network type's rate unless given
    double HitCriterion = 0.01;
    double MaxEpochs = 1000;
    bool StopAtMaxEpochs = true;
    bool StopOnAllHits = true;
    bool FreezeThresholds = false;
    bool RandomizeOrder = true;
    double WeightMin = 0;
    double WeightMax = 0.1;
    std::string WeightSign = "Both";
    double ThresholdMin = 0;
    double ThresholdMax = 0;
    std::string ThresholdSign = "Both";
    double PrintInterval = 100;
};

// The keys of a condition in the order of the cross product and of the CSV
// columns, and each one's value as text (numbers in their shortest exact form).
const std::vector<std::string>& ConditionKeys();
struct Study;
std::vector<std::string> ConditionValues(const Study& study, const Condition& condition);

// A pattern file of the study, read once for every run.
struct StudyPatterns {
    std::string File;   // as written in the study
    std::string Path;   // resolved against the study file's folder
    std::string Name;   // without its folder, as the load page names it
    TrainingSet Set;
};

struct Study {
    std::string Path;   // the study file as named
    std::vector<StudyPatterns> PatternFiles;
    std::vector<Condition> Conditions;
    std::vector<Seed> Seeds;                // the replications, in run order
    std::vector<std::string> VaryingKeys;   // the keys given as lists of more than one value
    std::uint64_t Checksum = 0;             // of the study file's bytes and its pattern files'

    std::int64_t RunCount() const { return std::int64_t(Conditions.size()) * std::int64_t(Seeds.size()); }
};

// A run of the study: its number (from 1), its condition and its seed.
struct PlannedRun {
    std::int64_t Id = 0;
    const Condition* Of = nullptr;
    Seed RunSeed = 0;
};
PlannedRun RunOfStudy(const Study& study, std::int64_t id);

// "condition 3 (network_type = Value, hidden_units = 4)": the number and the
// values of the keys that vary.
std::string ConditionName(const Study& study, const Condition& condition);

struct StudyProblem {
    std::string Message;   // "study.toml, line 4, key hidden_units: ..."
};

struct StudyResult {
    std::optional<Study> Read;
    std::optional<StudyProblem> Problem;
};

// Reads and checks the study file: its syntax, every key and value, the
// pattern files (read as the load page reads them) and then every condition
// through the setup page's settings check. Nothing runs.
StudyResult ReadStudy(const std::string& path);
// The same from text held in memory; relative pattern paths are taken from
// folder.
StudyResult ReadStudyText(const std::string& text, const std::string& name, const std::string& folder);

// FNV-1a, 64 bits, of bytes, continuing from hash.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ULL);

// The shortest text that reads back to the same double.
std::string ExactText(double value);

}   // namespace tolvane::batch
