/*
 * Builds the whole text report in one string. A writer object refers to the network and the stamp;
 * its section methods append to one shared buffer in the order they are called, and the finished
 * text is moved out at the end. Most output passes through two helpers, one for free lines and one
 * for matrix rows. Both add the CR LF, but only the matrix helper adds the extra CR itself; for a
 * free line the caller passes it. Numbers take their separators from the stamp, so the same
 * network can give different bytes under other separators.
 */
#include "ReportText.h"

#include <cmath>
#include <cstddef>
#include <string_view>

namespace tolvane {

namespace {

// Tab and CR exist twice because += takes a single char, while Line() hands its pieces to
// append(), which has no overload for one.
constexpr char Tab = '\t';
constexpr char CR = '\r';
// The same as pieces of a line.
constexpr std::string_view TabPiece = "\t";
constexpr std::string_view CRPiece = "\r";
// With the ending that Line() adds, such a line closes as CR CR CR LF.
constexpr std::string_view TwoCRs = "\r\r";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::size_t RuleLength = 45;
constexpr std::size_t DashLength = 15;

// Builds the report line by line. Each method writes whole lines, each ended
// with CR LF; the pieces inside a line, their CRs included, are the caller's.
class ReportWriter {
public:
    // Keeps references, not copies: the network and the stamp must outlive the writer.
    ReportWriter(const NetworkState& state, const ReportStamp& stamp) : state_(state), stamp_(stamp)
    {
        text_.reserve(EstimatedSize());
    }

    // Gives the buffer away, so it has to be the last call on a writer.
    std::string Finish() { return std::move(text_); }

    void Header();
    void General();
    void Responses();
    void Errors();
    void Weights();
    void InputPatterns();
    void OutputPatterns();
    void SSEHistory();

private:
    std::size_t EstimatedSize() const;

    template <typename... Pieces>
    void Line(const Pieces&... pieces)
    {
        (text_.append(pieces), ...);
        text_.append(LineEnd);
    }
    // 45 signs, the CR added here, then CR LF from Line(): 48 bytes.
    void RuleLine() { Line(std::string(RuleLength, '=') + CR); }
    void DashLine() { Line(std::string(DashLength, '-') + CR); }

    // Label, TAB, then every entry followed by TAB, then CR.
    template <typename Entry>
    void MatrixRow(std::string_view label, int columns, Entry entry)
    {
        text_.append(label);
        text_ += Tab;
        // Columns count from 1 and the last entry gets its TAB too: entries a and b under the
        // label Bias give Bias TAB a TAB b TAB CR CR LF. With no columns the row is just the
        // label, one TAB and the ending.
        for (int column = 1; column <= columns; ++column) {
            text_.append(entry(column));
            text_ += Tab;
        }
        text_ += CR;
        text_.append(LineEnd);
    }
    // One matrix row per pattern, labelled "Pattern n".
    template <typename Entry>
    void PatternRows(int columns, Entry entry)
    {
        // The inner lambda fixes the pattern number, turning entry(p, column) into the
        // one-argument form that MatrixRow() calls.
        for (int p = 1; p <= state_.NumPatterns; ++p)
            MatrixRow("Pattern " + std::to_string(p), columns, [&](int column) { return entry(p, column); });
    }
    // TAB, then "Out 1", TAB, "Out 2", TAB, ..., then CR.
    void ColumnHeadings(std::string_view heading, int columns);
    void OutputUnitRows();

    // Only the decimal separator is used for F and G; grouping is applied solely to the sweep
    // counts in SSEHistory().
    std::string F(double x) const { return FormatSigned2(x, stamp_.Separators.Decimal); }
    std::string G(double x) const { return FormatGeneral(x, stamp_.Separators.Decimal); }
    static std::string N(int n) { return std::to_string(n); }
    static std::string_view Word(bool flag) { return flag ? "True" : "False"; }

    const NetworkState& state_;
    const ReportStamp& stamp_;
    std::string text_;
};

// About eight bytes a number, so that a large report is built without
// growing its buffer again and again.
std::size_t ReportWriter::EstimatedSize() const
{
    // Widened before the multiplication, so that the products are not formed in int.
    const auto patterns = static_cast<std::size_t>(state_.NumPatterns);
    const auto outputs = static_cast<std::size_t>(state_.NumOutputs);
    const auto hidden = static_cast<std::size_t>(state_.NumHidden);
    const auto inputs = static_cast<std::size_t>(state_.NumInputs);
    // Counts the numbers of all sections, chosen or not. With 4 patterns, 2 inputs, 2 hidden units
    // and 1 output this is 4 * (3 + 2 + 2 + 1) + (2 + 4 + 2) * (1 + 2) = 56, so without history
    // 448 + 4096 bytes are reserved. A poor estimate costs memory or another growth of the buffer,
    // but does not change the text.
    const std::size_t numbers =
        patterns * (3 * outputs + hidden + inputs + outputs) + (hidden + 2 * inputs + 2) * (outputs + hidden);
    return 8 * numbers + 32 * static_cast<std::size_t>(state_.SSEHistoryCount) + 4096;
}

void ReportWriter::Header()
{
    Line("Multilayer Perceptron Training Program", CRPiece);
    RuleLine();
    Line(CRPiece);
    Line("Results Of Training With File: ", state_.PatternFileName, CRPiece);
    Line("Date Of Analysis: ", stamp_.Date, CRPiece);
    Line("Time Of Analysis: ", stamp_.Time, CRPiece);
    RuleLine();
}

void ReportWriter::General()
{
    Line(" Network Type: ", state_.NetworkType, CRPiece);
    Line("Learning rate: ", G(state_.LearningRate), CRPiece);
    Line("Training completed after ", N(state_.EpochCount), " epochs", TwoCRs);
    Line("Settings For Initial Random Weights:", CRPiece);
    Line("Maximum value: ", G(state_.MaxStartWeight), CRPiece);
    Line("Minimum value: ", G(state_.MinStartWeight), CRPiece);
    Line("   Sign value: ", state_.WeightSign, TwoCRs);
    Line("Settings For Initial Random Biases:", CRPiece);
    Line("Maximum value: ", G(state_.MaxStartBias), CRPiece);
    Line("Minimum value: ", G(state_.MinStartBias), CRPiece);
    Line("   Sign value: ", state_.BiasSign, TwoCRs);
    Line("Pattern randomization during an epoch: ", Word(state_.RandomizeOrder), CRPiece);
    RuleLine();
}

void ReportWriter::Responses()
{
    Line("Network Outputs To Each Input Pattern:", CRPiece);
    DashLine();
    PatternRows(state_.NumOutputs, [&](int p, int o) { return F(state_.OutputResponses(p, o)); });
    RuleLine();
    Line("Hidden Unit Responses To Each Input Pattern:", CRPiece);
    DashLine();
    PatternRows(state_.NumHidden, [&](int p, int h) { return F(state_.HiddenResponses(p, h)); });
    RuleLine();
}

void ReportWriter::Errors()
{
    // A run that met a fault leaves a network with no total SSE (NaN).
    const bool measured = !std::isnan(state_.TotalSSE);
    // The words replace only the total; the table of errors below is written either way.
    Line("After training, sum of squared error was: ", measured ? G(state_.TotalSSE) : "not measured",
         CRPiece);
    Line("Network Response Errors To Each Input Pattern (t - a):", CRPiece);
    DashLine();
    // Positive where the response is too low: a desired 1 with a response of 0.25 gives 0.75.
    PatternRows(state_.NumOutputs,
                [&](int p, int o) { return F(state_.DesiredOutputs(p, o) - state_.OutputResponses(p, o)); });
    RuleLine();
}

void ReportWriter::ColumnHeadings(std::string_view heading, int columns)
{
    // The leading TAB stands in for the row label, so that heading n lines up with entry n of the
    // rows from MatrixRow().
    text_ += Tab;
    for (int column = 1; column <= columns; ++column) {
        text_.append(heading).append(N(column));
        text_ += Tab;
    }
    text_ += CR;
    text_.append(LineEnd);
}

// The heading line, the unit types and the thresholds of the output units:
// the top of both tables of weights into the outputs.
void ReportWriter::OutputUnitRows()
{
    const int outputs = state_.NumOutputs;
    ColumnHeadings("Out ", outputs);
    MatrixRow("OutType", outputs, [&](int o) { return UnitTypeKey(state_.OutputUnits[o].UnitType); });
    MatrixRow("Bias", outputs, [&](int o) { return F(state_.OutputUnits[o].Threshold); });
}

void ReportWriter::Weights()
{
    const int outputs = state_.NumOutputs;
    const int hidden = state_.NumHidden;
    Line("Connection weights from hidden units (rows) to output units (columns):", CRPiece);
    DashLine();
    OutputUnitRows();
    // The weight arrays take the sending unit first and the receiving unit second, which matches
    // rows and columns here.
    for (int h = 1; h <= hidden; ++h)
        MatrixRow("HID " + N(h), outputs, [&](int o) { return F(state_.HiddenOutputWeights(h, o)); });

    // Types and biases of the output units are repeated, so this table has the same top as the one
    // before. Its rows are labelled IN, those of the hidden table below INP; a program reading the
    // fixed layout sees both spellings.
    if (state_.DirectConnections) {
        Line("Connection weights from input units (rows) to output units (columns):", CRPiece);
        DashLine();
        OutputUnitRows();
        for (int i = 1; i <= state_.NumInputs; ++i)
            MatrixRow("IN " + N(i), outputs, [&](int o) { return F(state_.InputOutputWeights(i, o)); });
    }

    Line("Connection weights from input units (rows) to hidden units (columns):", CRPiece);
    DashLine();
    ColumnHeadings("Hid ", hidden);
    MatrixRow("HidType", hidden, [&](int h) { return UnitTypeKey(state_.HiddenUnits[h].UnitType); });
    MatrixRow("Bias", hidden, [&](int h) { return F(state_.HiddenUnits[h].Threshold); });
    for (int i = 1; i <= state_.NumInputs; ++i)
        MatrixRow("INP " + N(i), hidden, [&](int h) { return F(state_.InputHiddenWeights(i, h)); });
    RuleLine();
}

void ReportWriter::InputPatterns()
{
    Line("The set of input patterns was:", CRPiece);
    DashLine();
    PatternRows(state_.NumInputs, [&](int p, int i) { return F(state_.InputPatterns(p, i)); });
    RuleLine();
}

void ReportWriter::OutputPatterns()
{
    Line("The set of desired outputs was:", CRPiece);
    DashLine();
    PatternRows(state_.NumOutputs, [&](int p, int o) { return F(state_.DesiredOutputs(p, o)); });
    RuleLine();
}

// The history rows are the one table whose rows carry no CR of their own.
void ReportWriter::SSEHistory()
{
    const NumberSeparators& separators = stamp_.Separators;
    Line("Network SSE as a function of sweeps of training was:", CRPiece);
    DashLine();
    Line("Sweeps", TabPiece, "Network SSE", CRPiece);
    // History rows are read from index 1 up to the count; index 0 is skipped, and a count of 0
    // leaves just the headings.
    for (int r = 1; r <= state_.SSEHistoryCount; ++r) {
        const SSEHistoryRow& row = state_.SSEHistory[static_cast<std::size_t>(r)];
        Line(FormatStandard(row.Epoch, separators.Decimal, separators.Group), TabPiece,
             FormatScientific(row.SSE, separators.Decimal));
    }
    RuleLine();
}

}   // namespace

std::string WriteReport(const NetworkState& state, const ReportSections& sections, const ReportStamp& stamp)
{
    ReportWriter report(state, stamp);
    // The header is written whatever the choice. The order of these calls is the order of the
    // sections, so moving one changes the layout for every reader.
    report.Header();
    if (sections.General) report.General();
    if (sections.Responses) report.Responses();
    if (sections.Errors) report.Errors();
    if (sections.Weights) report.Weights();
    if (sections.InputPatterns) report.InputPatterns();
    if (sections.OutputPatterns) report.OutputPatterns();
    if (sections.SSEHistory) report.SSEHistory();
    return report.Finish();
}

}   // namespace tolvane
