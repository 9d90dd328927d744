#pragma once
// What the analysis page tests share: a small trained-looking network (the
// exclusive-or patterns, every weight and threshold zero, so every unit's
// activity is 0.5), a print service that keeps each printout and writes it
// to a PDF file, and reading a printed PDF back with poppler's tools.

#include "PageTestSupport.h"
#include "PrintService.h"
#include "PublicStuff.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace analysistest {

inline void setUpXorNetwork(tolvane::NetworkState& state)
{
    using tolvane::NetworkState;
    state.NumOutputs = 1;
    state.NumHidden = 2;
    state.NumInputs = 2;
    state.NumPatterns = 4;
    state.NumTargets = 4;
    state.PatternFileName = "xor.net";
    state.InputPatterns.Dimension(4, 2);
    state.DesiredOutputs.Dimension(4, 1);
    state.OutputResponses.Dimension(4, 1);
    state.HiddenResponses.Dimension(4, 2);
    const double inputs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const double desired[4] = {0, 1, 1, 0};
    for (int p = 1; p <= 4; ++p) {
        state.InputPatterns(p, 1) = inputs[p - 1][0];
        state.InputPatterns(p, 2) = inputs[p - 1][1];
        state.DesiredOutputs(p, 1) = desired[p - 1];
    }
    tolvane::DimensionLayers(state);
    tolvane::SetLayerUnitType(state, "IntDev", "Out");
    tolvane::SetLayerUnitType(state, "IntDev", "Hidden");
    state.HitCriterion = 0.1;
    state.Random.PinSeed(11);
}

// Keeps every printout and writes it to a PDF in a temporary folder.
class KeptPrintService : public tolvane::PrintService {
public:
    KeptPrintService() : pdf_(folder_.path()) {}
    tolvane::PrintOutcome print(const tolvane::Printout& printout, QWidget* parent) override
    {
        printouts_.push_back(printout);
        return pdf_.print(printout, parent);
    }
    const std::vector<tolvane::Printout>& printouts() const { return printouts_; }
    const QStringList& files() const { return pdf_.files(); }

private:
    QTemporaryDir folder_;
    tolvane::PdfPrintService pdf_;
    std::vector<tolvane::Printout> printouts_;
};

// The output of one of poppler's tools on a file, empty when it fails.
inline QString popplerOutput(const QString& tool, QStringList arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text that reached the page, as pdftotext reads it in page layout.
inline QString pdfText(const QString& file)
{
    return popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// A word on a printed page with its box, in points from the top-left corner.
struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double yMax = 0;
};

inline std::vector<PdfWord> pdfWords(const QString& file)
{
    const QString html =
        popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"[-\\d.]+\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto match = word.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        words.push_back({found.captured(4), found.captured(1).toDouble(), found.captured(2).toDouble(),
                         found.captured(3).toDouble()});
    }
    return words;
}

inline int pdfPages(const QString& file)
{
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

}   // namespace analysistest
