/*
 * Builds two networks in memory, a small hand-chosen one and a large pseudo-random one, and writes
 * a network with a moment as JSON. Each builder sets the counts first, sizes the arrays and layers
 * to match, and fills in values. The JSON writer relies on those counts for its loops, so a count
 * that disagrees with its array would read the wrong cells. Arrays, layers and history are indexed
 * from 1, while JSON lists start at 0, so unit 1 is the first entry of its list.
 */
#include "SummaryFixtures.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace tolvane::fixtures {

namespace {

// Each value is the one before times -1.5 plus step, so a swapped row or column would show: first
// 0.1 and step 0.2 give 0.1, 0.05, 0.125. With no rows or no columns the array is dimensioned and
// nothing is written.
void Fill(Array2D<double>& array, int rows, int columns, double first, double step)
{
    array.Dimension(rows, columns);
    double value = first;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            array(r, c) = value;
            value = value * -1.5 + step;
        }
}

std::string Number(double value)
{
    char text[32];
    // Seventeen significant digits bring back the same double when read. The longest result, such
    // as -1.7976931348623157e+308, takes 24 characters. The decimal sign follows the process's
    // LC_NUMERIC, so this must run in a locale with a point or the JSON breaks.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Text(const std::string& value)
{
    std::string quoted = "\"";
    for (char c : value) {
        // Quotes and backslashes are the only characters escaped, so the value must not hold
        // control characters, which JSON forbids inside a string.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// One list per row: four rows of no columns give [[],[],[],[]], and no rows give [].
std::string Matrix(const Array2D<double>& array, int rows, int columns)
{
    std::string text = "[";
    for (int r = 1; r <= rows; ++r) {
        text += r > 1 ? ",[" : "[";
        for (int c = 1; c <= columns; ++c) {
            if (c > 1) text += ',';
            text += Number(array(r, c));
        }
        text += "]";
    }
    return text + "]";
}

std::string Units(const Layer& units, int count)
{
    std::string text = "[";
    for (int u = 1; u <= count; ++u) {
        const UnitRecord& unit = units[static_cast<std::size_t>(u)];
        if (u > 1) text += ',';
        text += '[';
        text += Text(std::string(UnitTypeKey(unit.UnitType)));
        text += ',';
        text += Number(unit.Threshold);
        text += ']';
    }
    return text + "]";
}

// Finite values at the ends of the double range. The largest two of either
// sign are the ones whose 16-digit text rounds past the largest double.
void PutExtremes(NetworkState& s)
{
    constexpr double largest = std::numeric_limits<double>::max();
    const double second = std::nextafter(largest, 0.0);
    // These writes need at least one hidden unit; without one they would reach outside the arrays.
    s.InputHiddenWeights(1, 1) = largest;
    s.InputHiddenWeights(2, 1) = -largest;
    s.HiddenOutputWeights(1, 1) = second;
    s.OutputUnits[1].Threshold = -second;
    // One step lower again, 1.7976931348623153e308, whose 16-digit text 1.797693134862315e308
    // still fits in a double.
    s.HiddenResponses(1, 1) = std::nextafter(second, 0.0);
    s.SSEHistory[1].SSE = largest;
    // denorm_min() is the smallest positive double; min() below is the smallest with full
    // precision, not the most negative value.
    s.LearningRate = std::numeric_limits<double>::denorm_min();
    s.HitCriterion = std::numeric_limits<double>::min();
}

}   // namespace

NetworkState XorSummaryState(const SummaryFixture& fixture)
{
    NetworkState s;
    s.NumOutputs = 1;
    s.NumHidden = fixture.hidden;
    s.NumInputs = 2;
    s.NumPatterns = 4;
    s.NumTargets = 4;
    s.InputPatterns.Dimension(4, 2);
    s.DesiredOutputs.Dimension(4, 1);
    // Plain arrays count from 0 and the network's from 1, hence p - 1 in the loop below.
    const double inputs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const double desired[4] = {0, 1, 1, 0};
    // Responses whose errors are not exact in binary.
    const double responses[4] = {0.1, 0.7000000000000001, 0.9, 1.0 / 3.0};
    s.OutputResponses.Dimension(4, 1);
    for (int p = 1; p <= 4; ++p) {
        s.InputPatterns(p, 1) = inputs[p - 1][0];
        s.InputPatterns(p, 2) = inputs[p - 1][1];
        s.DesiredOutputs(p, 1) = desired[p - 1];
        s.OutputResponses(p, 1) = responses[p - 1];
    }
    Fill(s.HiddenResponses, 4, s.NumHidden, 0.2718281828459045, 0.125);
    DimensionLayer(s.InputUnits, 2);
    DimensionLayer(s.HiddenUnits, s.NumHidden);
    DimensionLayer(s.OutputUnits, 1);
    for (int j = 1; j <= s.NumHidden; ++j) {
        // Odd units are IntDev and even ones Value, so two hidden units are enough to show both
        // kinds.
        s.HiddenUnits[static_cast<std::size_t>(j)].UnitType = j % 2 == 1 ? UnitKind::IntDev : UnitKind::Value;
        s.HiddenUnits[static_cast<std::size_t>(j)].Threshold = -0.5 * j + 1e-17;
    }
    s.OutputUnits[1].UnitType = UnitKind::Value;
    s.OutputUnits[1].Threshold = 2.0 / 3.0;
    Fill(s.InputHiddenWeights, 2, s.NumHidden, 3.14159265358979, -0.0625);
    Fill(s.HiddenOutputWeights, s.NumHidden, 1, -7.25, 1e-3);
    s.DirectConnections = fixture.direct;
    // Not dimensioned here without direct connections; FixtureJson then writes an empty list
    // instead of reading it.
    if (fixture.direct) Fill(s.InputOutputWeights, 2, 1, 0.1, 0.2);
    s.NetworkType = "Hybrid1";
    s.LearningRate = 0.01;
    s.EpochCount = 1234;
    s.HitCount = 3;
    s.HitCriterion = 0.05;
    s.MaxStartWeight = 0.3;
    s.MinStartWeight = -0.3;
    s.WeightSign = "Pos";
    s.MaxStartBias = 0.2;
    s.MinStartBias = 0;
    s.BiasSign = "Neg";
    s.PatternFileName = "xor.net";
    s.SSEHistoryCount = static_cast<std::int16_t>(fixture.historyRows);
    // Three rows give 0, 100 and 200 with about 0.909, 0.476 and 0.323.
    for (int r = 1; r <= fixture.historyRows; ++r)
        s.SSEHistory[static_cast<std::size_t>(r)] = {100.0 * (r - 1), 1.0 / (r + 0.1)};
    // Last, because it replaces values set above; any earlier and the assignments and Fill calls
    // would overwrite it.
    if (fixture.extremes) PutExtremes(s);
    return s;
}

NetworkState DigitsSizeState()
{
    NetworkState s;
    s.NumOutputs = 10;
    s.NumHidden = 32;
    s.NumInputs = 64;
    s.NumPatterns = 1797;
    s.NumTargets = s.NumOutputs * s.NumPatterns;
    // A fixed seed gives the same network on each run with the same standard library. The values
    // are drawn in one sequence, so adding or reordering a fill below changes those that come
    // after it.
    std::mt19937_64 generator(1797);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    auto fill = [&](Array2D<double>& array, int rows, int columns) {
        array.Dimension(rows, columns);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) array(r, c) = value(generator);
    };
    fill(s.InputPatterns, s.NumPatterns, s.NumInputs);
    fill(s.DesiredOutputs, s.NumPatterns, s.NumOutputs);
    fill(s.OutputResponses, s.NumPatterns, s.NumOutputs);
    fill(s.HiddenResponses, s.NumPatterns, s.NumHidden);
    fill(s.InputHiddenWeights, s.NumInputs, s.NumHidden);
    fill(s.HiddenOutputWeights, s.NumHidden, s.NumOutputs);
    DimensionLayer(s.InputUnits, s.NumInputs);
    DimensionLayer(s.HiddenUnits, s.NumHidden);
    DimensionLayer(s.OutputUnits, s.NumOutputs);
    for (auto* layer : {&s.HiddenUnits, &s.OutputUnits})
        for (std::size_t u = 1; u < layer->size(); ++u)
            (*layer)[u] = {UnitKind::IntDev, 0, value(generator), 0, 0, 0};
    s.SSEHistoryCount = 2000;
    // Adding 2 moves the drawn range from -1..1 to 1..3, so the errors stay positive.
    for (std::size_t r = 1; r <= 2000; ++r)
        s.SSEHistory[r] = {static_cast<double>(r - 1), value(generator) + 2};
    s.PatternFileName = "digits.net";
    return s;
}

std::string FixtureJson(const NetworkState& s, const SummaryMoment& m)
{
    std::string json = "{";
    // The text starts as "{", so a length above 1 means a field is already there and a comma is
    // due. The value goes in as it is and must already be valid JSON, which is why strings are
    // passed through Text first.
    auto field = [&json](const char* name, const std::string& value) {
        if (json.size() > 1) json += ",\n";
        json += Text(name) + ":" + value;
    };
    field("NumInputs", std::to_string(s.NumInputs));
    field("NumHidden", std::to_string(s.NumHidden));
    field("NumOutputs", std::to_string(s.NumOutputs));
    field("NumPatterns", std::to_string(s.NumPatterns));
    field("NumTargets", std::to_string(s.NumTargets));
    field("InputPatterns", Matrix(s.InputPatterns, s.NumPatterns, s.NumInputs));
    field("DesiredOutputs", Matrix(s.DesiredOutputs, s.NumPatterns, s.NumOutputs));
    field("OutputResponses", Matrix(s.OutputResponses, s.NumPatterns, s.NumOutputs));
    field("HiddenResponses", Matrix(s.HiddenResponses, s.NumPatterns, s.NumHidden));
    field("HiddenUnits", Units(s.HiddenUnits, s.NumHidden));
    field("OutputUnits", Units(s.OutputUnits, s.NumOutputs));
    field("InputHiddenWeights", Matrix(s.InputHiddenWeights, s.NumInputs, s.NumHidden));
    field("HiddenOutputWeights", Matrix(s.HiddenOutputWeights, s.NumHidden, s.NumOutputs));
    field("DirectConnections", s.DirectConnections ? "true" : "false");
    field("InputOutputWeights",
          s.DirectConnections ? Matrix(s.InputOutputWeights, s.NumInputs, s.NumOutputs) : std::string("[]"));
    std::string history = "[";
    for (int r = 1; r <= s.SSEHistoryCount; ++r)
        history += (r > 1 ? ",[" : "[") + Number(s.SSEHistory[static_cast<std::size_t>(r)].Epoch) + ","
            + Number(s.SSEHistory[static_cast<std::size_t>(r)].SSE) + "]";
    field("SSEHistory", history + "]");
    field("PatternFileName", Text(s.PatternFileName));
    field("NetworkType", Text(s.NetworkType));
    field("LearningRate", Number(s.LearningRate));
    field("EpochCount", std::to_string(s.EpochCount));
    field("HitCount", std::to_string(s.HitCount));
    field("HitCriterion", Number(s.HitCriterion));
    field("MaxStartWeight", Number(s.MaxStartWeight));
    field("MinStartWeight", Number(s.MinStartWeight));
    field("WeightSign", Text(s.WeightSign));
    field("MaxStartBias", Number(s.MaxStartBias));
    field("MinStartBias", Number(s.MinStartBias));
    field("BiasSign", Text(s.BiasSign));
    field("Moment",
          "[" + std::to_string(m.Year) + "," + std::to_string(m.Month) + "," + std::to_string(m.Day) + ","
              + std::to_string(m.Hour) + "," + std::to_string(m.Minute) + "," + std::to_string(m.Second)
              + "]");
    return json + "}\n";
}

}   // namespace tolvane::fixtures
