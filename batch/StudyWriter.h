#pragma once
// A study of one condition written from the settings of the setup page, so a
// run tried by hand can be repeated as a study: the same pattern file, every
// setting, and the seed of the run in place (or seed 1 when none has run).

#include "RandomGenerator.h"

#include <optional>
#include <string>

namespace tolvane::batch {

struct SetupSettings {
    std::string PatternPath;
    std::string NetworkType = "IntDev";
    double HiddenUnits = 0;
    bool DirectConnections = false;
    double LearningRate = 0.5;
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
    std::optional<Seed> RunSeed;
};

// The study file's text.
std::string OneConditionStudy(const SetupSettings& settings);

// text as a TOML basic string, quotes included.
std::string TomlString(const std::string& text);

}   // namespace tolvane::batch
