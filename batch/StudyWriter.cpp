/*
 * Builds the text of a study file from one set of settings, one line per key in a fixed order.
 * Strings go through TomlString, numbers through ExactText and switches through a small lambda, so
 * each value takes its TOML form before it is joined to its key. No file is written here; the
 * caller gets the text.
 */
#include "StudyWriter.h"

#include "Study.h"

#include <cstdio>

namespace tolvane::batch {

std::string TomlString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // A plain char may be signed, and a UTF-8 byte such as 0xC3 would then be negative and
        // pass the test for below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(byte));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string OneConditionStudy(const SetupSettings& s)
{
    const auto yes = [](bool value) { return std::string(value ? "true" : "false"); };
    // TOML has no bare 1e400 and no exponent-only integers; the shortest
    // exact text is valid TOML for every finite double but for the plain
    // whole numbers, which TOML reads as integers of the same value.
    const auto number = [](double value) { return ExactText(value); };
    std::string text = "# One condition saved from the setup page of Tolvane: tolvane-batch run this-file\n";
    text += "patterns = " + TomlString(s.PatternPath) + "\n";
    text += "network_type = " + TomlString(s.NetworkType) + "\n";
    text += "hidden_units = " + number(s.HiddenUnits) + "\n";
    text += "direct_connections = " + yes(s.DirectConnections) + "\n";
    text += "learning_rate = " + number(s.LearningRate) + "\n";
    text += "hit_criterion = " + number(s.HitCriterion) + "\n";
    text += "max_epochs = " + number(s.MaxEpochs) + "\n";
    text += "stop_at_max_epochs = " + yes(s.StopAtMaxEpochs) + "\n";
    text += "stop_on_all_hits = " + yes(s.StopOnAllHits) + "\n";
    text += "freeze_thresholds = " + yes(s.FreezeThresholds) + "\n";
    text += "randomize_order = " + yes(s.RandomizeOrder) + "\n";
    text += "weight_min = " + number(s.WeightMin) + "\n";
    text += "weight_max = " + number(s.WeightMax) + "\n";
    text += "weight_sign = " + TomlString(s.WeightSign) + "\n";
    text += "threshold_min = " + number(s.ThresholdMin) + "\n";
    text += "threshold_max = " + number(s.ThresholdMax) + "\n";
    text += "threshold_sign = " + TomlString(s.ThresholdSign) + "\n";
    text += "print_interval = " + number(s.PrintInterval) + "\n";
    // This header must follow the settings: in TOML the keys below a header belong to its table,
    // so a setting written after it would land in replications.
    text += "\n[replications]\n";
    text += "first_seed = " + std::to_string(s.RunSeed.value_or(1)) + "\n";
    text += "count = 1\n";
    return text;
}

}   // namespace tolvane::batch
