/*
 * Reads a study written in TOML and lays it out as the full list of conditions to train. ReadStudy
 * loads the text and Reader parses it, checks each setting against the SettingKeys table, loads
 * the pattern files and seeds, and builds one condition for each combination of the listed values.
 * The order of that table fixes the numbering of conditions and the columns of the results.
 * RunOfStudy later works out a run's condition and seed from its number alone, and the checksum
 * ties results to the study text and the pattern contents.
 */
#include "Study.h"

#include "ConditionRun.h"
#include "NetworkFile.h"
#include "PatternFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <variant>

namespace tolvane::batch {

namespace {

// A value of one key as the study gives it: a number, a text or a yes/no.
using Value = std::variant<double, std::string, bool>;

// How a key's values are read and put into a condition.
struct KeyRule {
    const char* Name;
    enum Kind { Number, Text, YesNo } Type;
    std::function<void(Condition&, const Value&)> Apply;
    std::vector<std::string> Allowed;   // texts only: the values a key may take
};

std::string TextOf(const Value& value)
{
    if (const auto* number = std::get_if<double>(&value)) return ExactText(*number);
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::get<bool>(value) ? "true" : "false";
}

// std::get throws when the value holds another kind. ReadOne has already matched the value to the
// key's Type, so a rule's Type and the function its Apply calls must agree.
double NumberOf(const Value& value) { return std::get<double>(value); }
bool YesNoOf(const Value& value) { return std::get<bool>(value); }

// The keys after patterns, in the order of the cross product.
const std::vector<KeyRule>& SettingKeys()
{
    // Read numbers the conditions by this order, ConditionKeys takes its names from it and
    // ConditionValues lists its values to match. A new key therefore needs its value at the same
    // place in ConditionValues, or the results columns shift against their names.
    static const std::vector<KeyRule> keys{
        {"network_type",
         KeyRule::Text,
         [](Condition& c, const Value& v) { c.NetworkType = TextOf(v); },
         {"IntDev", "Value", "Hybrid1", "Hybrid2"}},
        {"hidden_units",
         KeyRule::Number,
         [](Condition& c, const Value& v) {
             c.HiddenUnits = NumberOf(v);
             // The count now comes from the study, no longer from the pattern file that Read took
             // it from.
             c.HiddenFromFile = false;
         },
         {}},
        {"direct_connections",
         KeyRule::YesNo,
         [](Condition& c, const Value& v) { c.DirectConnections = YesNoOf(v); },
         {}},
        {"learning_rate",
         KeyRule::Number,
         [](Condition& c, const Value& v) { c.LearningRate = NumberOf(v); },
         {}},
        {"hit_criterion",
         KeyRule::Number,
         [](Condition& c, const Value& v) { c.HitCriterion = NumberOf(v); },
         {}},
        {"max_epochs", KeyRule::Number, [](Condition& c, const Value& v) { c.MaxEpochs = NumberOf(v); }, {}},
        {"stop_at_max_epochs",
         KeyRule::YesNo,
         [](Condition& c, const Value& v) { c.StopAtMaxEpochs = YesNoOf(v); },
         {}},
        {"stop_on_all_hits",
         KeyRule::YesNo,
         [](Condition& c, const Value& v) { c.StopOnAllHits = YesNoOf(v); },
         {}},
        {"freeze_thresholds",
         KeyRule::YesNo,
         [](Condition& c, const Value& v) { c.FreezeThresholds = YesNoOf(v); },
         {}},
        {"randomize_order",
         KeyRule::YesNo,
         [](Condition& c, const Value& v) { c.RandomizeOrder = YesNoOf(v); },
         {}},
        {"weight_min", KeyRule::Number, [](Condition& c, const Value& v) { c.WeightMin = NumberOf(v); }, {}},
        {"weight_max", KeyRule::Number, [](Condition& c, const Value& v) { c.WeightMax = NumberOf(v); }, {}},
        {"weight_sign",
         KeyRule::Text,
         [](Condition& c, const Value& v) { c.WeightSign = TextOf(v); },
         {"Both", "Pos", "Neg"}},
        {"threshold_min",
         KeyRule::Number,
         [](Condition& c, const Value& v) { c.ThresholdMin = NumberOf(v); },
         {}},
        {"threshold_max",
         KeyRule::Number,
         [](Condition& c, const Value& v) { c.ThresholdMax = NumberOf(v); },
         {}},
        {"threshold_sign",
         KeyRule::Text,
         [](Condition& c, const Value& v) { c.ThresholdSign = TextOf(v); },
         {"Both", "Pos", "Neg"}},
        {"print_interval",
         KeyRule::Number,
         [](Condition& c, const Value& v) { c.PrintInterval = NumberOf(v); },
         {}},
    };
    return keys;
}

// The rate choosing a network type puts in the learning-rate box: networks
// whose outputs are value units start with the smaller one.
double RateOfNetworkType(const std::string& type)
{
    return type == "Value" || type == "Hybrid1" ? 0.01 : 0.5;
}

// No study is meant to be this large; the limit keeps every run number and
// product of list lengths far from overflow.
constexpr std::int64_t MostRuns = 1'000'000'000;

// Turns one study text into a Study. The member functions that read a part return nothing on
// success and otherwise the problem, which the caller passes on at once, so a study with several
// mistakes reports one at a time.
class Reader {
public:
    Reader(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

    StudyResult Read(const std::string& text);

private:
    StudyProblem At(const toml::source_region& where, const std::string& key, const std::string& what) const
    {
        std::string message = name_;
        if (where.begin.line > 0) message += ", line " + std::to_string(where.begin.line);
        if (!key.empty()) message += ", key " + key;
        return {message + ": " + what};
    }

    std::optional<StudyProblem> ReadValues(const toml::node& node, const std::string& key, KeyRule::Kind kind,
                                           const std::vector<std::string>& allowed,
                                           std::vector<Value>& out) const;
    std::optional<StudyProblem> ReadOne(const toml::node& node, const std::string& key, KeyRule::Kind kind,
                                        const std::vector<std::string>& allowed, Value& out) const;
    std::optional<StudyProblem> ReadPatterns(const toml::node& node, Study& study) const;
    std::optional<StudyProblem> ReadReplications(const toml::node& node, Study& study) const;

    std::string name_;
    std::string folder_;
};

std::string KindWords(KeyRule::Kind kind)
{
    switch (kind) {
    case KeyRule::Number:
        return "a number";
    case KeyRule::Text:
        return "a text in quotes";
    case KeyRule::YesNo:
        return "true or false";
    }
    return "";
}

std::string Quoted(const std::vector<std::string>& texts)
{
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Three texts come out as "Both", "Pos" or "Neg".
        if (i > 0) out += i + 1 == texts.size() ? " or " : ", ";
        out += "\"" + texts[i] + "\"";
    }
    return out;
}

std::optional<StudyProblem> Reader::ReadOne(const toml::node& node, const std::string& key,
                                            KeyRule::Kind kind, const std::vector<std::string>& allowed,
                                            Value& out) const
{
    const auto wrong = [&] { return At(node.source(), key, KindWords(kind) + " is needed here"); };
    switch (kind) {
    case KeyRule::Number: {
        // Whole numbers are taken as well and kept as double, so 5 and 5.0 in a study mean the
        // same and are written back alike.
        double number = 0;
        if (const auto* whole = node.as_integer())
            number = static_cast<double>(whole->get());
        else if (const auto* real = node.as_floating_point())
            number = real->get();
        else
            return wrong();
        // TOML allows inf and nan as numbers, so they reach this point and have to be refused
        // here.
        if (!std::isfinite(number)) return At(node.source(), key, "a finite number is needed here");
        out = number;
        return {};
    }
    case KeyRule::Text: {
        const auto* text = node.as_string();
        if (text == nullptr) return wrong();
        if (std::find(allowed.begin(), allowed.end(), text->get()) == allowed.end())
            return At(node.source(), key, "\"" + text->get() + "\" is not one of " + Quoted(allowed));
        out = text->get();
        return {};
    }
    case KeyRule::YesNo: {
        const auto* yes = node.as_boolean();
        if (yes == nullptr) return wrong();
        out = yes->get();
        return {};
    }
    }
    return wrong();
}

// A single value is treated as a list of one, so the cross product handles both forms alike. After
// a problem, out may hold the items read before it and must not be used.
std::optional<StudyProblem> Reader::ReadValues(const toml::node& node, const std::string& key,
                                               KeyRule::Kind kind, const std::vector<std::string>& allowed,
                                               std::vector<Value>& out) const
{
    out.clear();
    if (const auto* list = node.as_array()) {
        if (list->empty()) return At(node.source(), key, "an empty list gives no condition");
        for (const toml::node& item : *list) {
            Value value;
            if (auto problem = ReadOne(item, key, kind, allowed, value)) return problem;
            out.push_back(value);
        }
        return {};
    }
    Value value;
    if (auto problem = ReadOne(node, key, kind, allowed, value)) return problem;
    out.push_back(value);
    return {};
}

std::optional<StudyProblem> Reader::ReadPatterns(const toml::node& node, Study& study) const
{
    const auto one = [&](const toml::node& item) -> std::optional<StudyProblem> {
        const auto* text = item.as_string();
        if (text == nullptr)
            return At(item.source(), "patterns", "the name of a pattern file in quotes is needed here");
        std::filesystem::path path(text->get());
        // A relative name is looked up in folder_; with no folder given it stays relative to the
        // working directory.
        if (path.is_relative() && !folder_.empty()) path = std::filesystem::path(folder_) / path;
        StudyPatterns patterns;
        // The name as written in the study goes into the results rows, while the joined Path
        // serves only to open the file. Rows thus do not change when the study is kept in another
        // folder.
        patterns.File = text->get();
        patterns.Path = path.string();
        patterns.Name = path.filename().string();
        // A fresh state for each file, so nothing of one pattern file carries over into the next.
        NetworkState scratch;
        if (auto error = ReadPatternFile(scratch, patterns.Path))
            return At(item.source(), "patterns", error->Message);
        patterns.Set = TrainingSetOf(scratch);
        study.PatternFiles.push_back(std::move(patterns));
        return {};
    };
    if (const auto* list = node.as_array()) {
        if (list->empty()) return At(node.source(), "patterns", "an empty list names no pattern file");
        for (const toml::node& item : *list)
            if (auto problem = one(item)) return problem;
        return {};
    }
    return one(node);
}

std::optional<StudyProblem> Reader::ReadReplications(const toml::node& node, Study& study) const
{
    const auto* table = node.as_table();
    if (table == nullptr) return At(node.source(), "replications", "a table is needed here: [replications]");
    const toml::node* first = table->get("first_seed");
    const toml::node* count = table->get("count");
    const toml::node* seeds = table->get("seeds");
    // Unknown keys are refused before the known ones are judged, so a misspelt "frist_seed" is
    // named itself rather than reported as a missing first_seed.
    for (auto&& [key, value] : *table)
        if (key.str() != "first_seed" && key.str() != "count" && key.str() != "seeds")
            return At(key.source(), "replications." + std::string(key.str()),
                      "no such key (first_seed and count, or seeds)");
    const auto seedOf = [&](const toml::node& item, const std::string& key,
                            Seed& out) -> std::optional<StudyProblem> {
        const auto* whole = item.as_integer();
        if (whole == nullptr || whole->get() < 0 || whole->get() > std::numeric_limits<Seed>::max())
            return At(item.source(), key, "a seed is a whole number from 0 to 4294967295");
        out = static_cast<Seed>(whole->get());
        return {};
    };
    if (seeds != nullptr) {
        if (first != nullptr || count != nullptr)
            return At(seeds->source(), "replications.seeds", "give seeds, or first_seed and count, not both");
        const auto* list = seeds->as_array();
        if (list == nullptr || list->empty())
            return At(seeds->source(), "replications.seeds", "a list of one or more seeds is needed here");
        for (const toml::node& item : *list) {
            Seed seed = 0;
            if (auto problem = seedOf(item, "replications.seeds", seed)) return problem;
            if (std::find(study.Seeds.begin(), study.Seeds.end(), seed) != study.Seeds.end())
                return At(item.source(), "replications.seeds",
                          "seed " + std::to_string(seed) + " is listed twice: it would repeat the same runs");
            study.Seeds.push_back(seed);
        }
        return {};
    }
    if (first == nullptr || count == nullptr)
        return At(node.source(), "replications", "first_seed and count, or seeds, are needed");
    Seed start = 0;
    if (auto problem = seedOf(*first, "replications.first_seed", start)) return problem;
    const auto* howMany = count->as_integer();
    // The upper limit also bounds the loop that fills Seeds and keeps the sum below within 64
    // bits.
    if (howMany == nullptr || howMany->get() < 1 || howMany->get() > MostRuns)
        return At(count->source(), "replications.count", "a whole number of replications from 1 is needed");
    // The last seed is first + count - 1: from 4294967290 a count of 6 ends exactly on 4294967295
    // and is taken, while 7 is refused. Without this test the cast below would wrap round to small
    // seeds.
    if (std::int64_t(start) + howMany->get() - 1 > std::int64_t(std::numeric_limits<Seed>::max()))
        return At(count->source(), "replications.count", "the last seed would pass 4294967295");
    for (std::int64_t n = 0; n < howMany->get(); ++n) study.Seeds.push_back(static_cast<Seed>(start + n));
    return {};
}

StudyResult Reader::Read(const std::string& text)
{
    toml::table table;
    try {
        table = toml::parse(text, name_);
    } catch (const toml::parse_error& error) {
        return {{}, At(error.source(), "", std::string(error.description()))};
    }

    Study study;
    // Taken over the raw text, so even a changed comment or blank in the study gives another
    // checksum. The pattern files are added further down.
    study.Checksum = Fnv1a(text);
    std::map<std::string, std::vector<Value>> given;
    const toml::node* patterns = nullptr;
    const toml::node* replications = nullptr;
    // toml++ gives the keys sorted by name, not as they stand in the file. That does no harm:
    // patterns and replications are only remembered here and read after the loop, and the
    // numbering of conditions follows SettingKeys. The remembered pointers lead into table, which
    // must stay alive and unchanged.
    for (auto&& [key, node] : table) {
        const std::string name(key.str());
        if (name == "patterns") {
            patterns = &node;
            continue;
        }
        if (name == "replications") {
            replications = &node;
            continue;
        }
        const auto& keys = SettingKeys();
        const auto rule =
            std::find_if(keys.begin(), keys.end(), [&](const KeyRule& k) { return name == k.Name; });
        if (rule == keys.end()) return {{}, At(key.source(), name, "no such key")};
        if (auto problem = ReadValues(node, name, rule->Type, rule->Allowed, given[name]))
            return {{}, problem};
    }
    if (patterns == nullptr) return {{}, At({}, "patterns", "the study names no pattern file")};
    if (replications == nullptr) return {{}, At({}, "replications", "the study has no [replications]")};
    if (auto problem = ReadPatterns(*patterns, study)) return {{}, problem};
    if (auto problem = ReadReplications(*replications, study)) return {{}, problem};

    // The cross product, the last key varying fastest.
    std::int64_t conditions = std::int64_t(study.PatternFiles.size());
    // Only keys with two or more values are listed as varying, since ConditionName uses them to
    // tell conditions apart.
    if (study.PatternFiles.size() > 1) study.VaryingKeys.push_back("patterns");
    for (const KeyRule& key : SettingKeys()) {
        const auto values = given.find(key.Name);
        if (values == given.end()) continue;
        conditions *= std::int64_t(values->second.size());
        // Tested after each list, so that a study with many long lists is refused before the
        // product can grow out of range.
        if (conditions * std::int64_t(study.Seeds.size()) > MostRuns)
            return {{},
                    At(table[key.Name].node()->source(), key.Name,
                       "the study would have more than 1,000,000,000 runs")};
        if (values->second.size() > 1) study.VaryingKeys.push_back(key.Name);
    }
    for (std::int64_t index = 0; index < conditions; ++index) {
        Condition condition;
        condition.Number = static_cast<int>(index + 1);
        std::int64_t rest = index;
        std::vector<std::pair<const KeyRule*, const Value*>> chosen;
        // Takes index apart from the fastest key to the slowest: the remainder picks the value,
        // the quotient goes on to the next key. With 2 pattern files, 3 learning rates and 2
        // values of weight_min, index 7 gives 7 % 2 = 1 (second weight_min), then 3 % 3 = 0 (first
        // rate), and leaves 1. That is the second pattern file, for condition 8.
        for (auto key = SettingKeys().rbegin(); key != SettingKeys().rend(); ++key) {
            const auto values = given.find(key->Name);
            if (values == given.end()) continue;
            const auto size = std::int64_t(values->second.size());
            chosen.emplace_back(&*key, &values->second[std::size_t(rest % size)]);
            rest /= size;
        }
        // After every given key has divided it, rest is below the number of pattern files.
        condition.Patterns = std::size_t(rest);
        const TrainingSet& set = study.PatternFiles[condition.Patterns].Set;
        // The pattern file's own count is the starting value; it has to be set before the rules
        // are applied, so that hidden_units can replace it.
        condition.HiddenUnits = set.NumHidden;
        // The network type first: choosing it puts its rate in the box, which
        // a learning rate given in the study then replaces.
        std::reverse(chosen.begin(), chosen.end());
        // With network_type "Value" alone the rate is 0.01; with learning_rate 0.2 beside it, the
        // loop below makes it 0.2. When the study gives no network_type, the rate that Condition
        // starts with stays until a learning_rate replaces it.
        for (const auto& [key, value] : chosen)
            if (std::string(key->Name) == "network_type")
                condition.LearningRate = RateOfNetworkType(TextOf(*value));
        for (const auto& [key, value] : chosen) key->Apply(condition, *value);
        study.Conditions.push_back(condition);
    }

    // Continues the hash of the study text with one checksum for each training set, in the order
    // listed. Editing a pattern file thus changes the study's checksum though the study text is
    // the same.
    for (const StudyPatterns& file : study.PatternFiles) {
        const std::uint64_t sum = PatternChecksum(file.Set);
        study.Checksum =
            Fnv1a(std::string_view(reinterpret_cast<const char*>(&sum), sizeof sum), study.Checksum);
    }

    // Every condition passes the setup page's check before anything runs.
    for (const Condition& condition : study.Conditions) {
        // The first refusal ends the reading. ConditionName needs VaryingKeys and PatternFiles, so
        // this has to come after both are filled.
        if (auto refusal = CheckCondition(study, condition))
            return {{}, StudyProblem{name_ + ", " + ConditionName(study, condition) + ": " + *refusal}};
    }
    study.Path = name_;
    return {std::move(study), {}};
}

}   // namespace

const std::vector<std::string>& ConditionKeys()
{
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> names{"patterns"};
        for (const KeyRule& key : SettingKeys()) names.emplace_back(key.Name);
        return names;
    }();
    return keys;
}

// Every setting is listed, whether the study gave it or it kept its starting value. The order is
// that of ConditionKeys: patterns, then the keys of SettingKeys.
std::vector<std::string> ConditionValues(const Study& study, const Condition& condition)
{
    const auto yes = [](bool value) { return std::string(value ? "true" : "false"); };
    return {study.PatternFiles[condition.Patterns].File,
            condition.NetworkType,
            ExactText(condition.HiddenUnits),
            yes(condition.DirectConnections),
            ExactText(condition.LearningRate),
            ExactText(condition.HitCriterion),
            ExactText(condition.MaxEpochs),
            yes(condition.StopAtMaxEpochs),
            yes(condition.StopOnAllHits),
            yes(condition.FreezeThresholds),
            yes(condition.RandomizeOrder),
            ExactText(condition.WeightMin),
            ExactText(condition.WeightMax),
            condition.WeightSign,
            ExactText(condition.ThresholdMin),
            ExactText(condition.ThresholdMax),
            condition.ThresholdSign,
            ExactText(condition.PrintInterval)};
}

// Seeds vary fastest: with 3 seeds, run 5 has index 4, so 4 / 3 = 1 picks the second condition and
// 4 % 3 = 1 the second seed. The id must lie from 1 to conditions times seeds. The result points
// into study.Conditions, so the study must outlive it and its list must not change meanwhile.
PlannedRun RunOfStudy(const Study& study, std::int64_t id)
{
    const auto replications = std::int64_t(study.Seeds.size());
    const std::int64_t index = id - 1;
    return {id, &study.Conditions[std::size_t(index / replications)],
            study.Seeds[std::size_t(index % replications)]};
}

std::string ConditionName(const Study& study, const Condition& condition)
{
    std::string name = "condition " + std::to_string(condition.Number);
    if (study.VaryingKeys.empty()) return name;
    const auto values = ConditionValues(study, condition);
    const auto& keys = ConditionKeys();
    std::string varying;
    for (const std::string& key : study.VaryingKeys) {
        // Keys and values share their positions, so the index of the name also finds the value.
        const auto at = std::size_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
        if (!varying.empty()) varying += ", ";
        varying += key + " = " + values[at];
    }
    return name + " (" + varying + ")";
}

StudyResult ReadStudy(const std::string& path)
{
    // Binary mode keeps the line ends as they are, so the checksum covers the bytes of the file
    // itself.
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(path, error))
        return {{}, StudyProblem{path + ": the study file cannot be read"}};
    std::ostringstream text;
    text << file.rdbuf();
    if (!file && !file.eof()) return {{}, StudyProblem{path + ": the study file cannot be read"}};
    // Pattern names are taken relative to the study file's own folder. For a bare "s.toml" that
    // folder is empty, which leaves them relative to the working directory, the same place. An
    // empty study file gets this far and is then refused for naming no pattern file.
    return ReadStudyText(text.str(), path, std::filesystem::path(path).parent_path().string());
}

StudyResult ReadStudyText(const std::string& text, const std::string& name, const std::string& folder)
{
    return Reader(name, folder).Read(text);
}

// Passing an earlier result as hash carries on from it: "b" hashed from the hash of "a" equals the
// hash of "ab". Read uses this to add the pattern checksums.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash)
{
    for (const char byte : bytes) {
        // Where char is signed, a byte from 0x80 up would widen to a negative number and flip the
        // upper 56 bits as well; the cast keeps it to the lowest eight. The product then wraps
        // modulo 2^64, as unsigned arithmetic does.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double, whatever the locale: 0.1 gives "0.1" and 40.0 gives "40". The longest such text has 24
// characters, so the buffer is large enough.
std::string ExactText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}   // namespace tolvane::batch
