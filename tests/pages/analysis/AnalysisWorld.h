#pragma once
// What the analysis page tests share: a small trained-looking network (the
// exclusive-or patterns, every weight and threshold zero, so every unit's
// activity is 0.5), a print service that keeps each printout and writes it
// to a PDF file, and reading a printed PDF back with poppler's tools.

#include "PageTestSupport.h"
#include "PrintService.h"
#include "PublicStuff.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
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
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"[-\\d.]+\" "
                       "yMax=\"([-\\d.]+)\">([^<]*)</word>"));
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

// What is wrong with a saved picture, empty when nothing: a PNG of the shown
// size with something dark drawn on white; an SVG of that view box holding
// the text; a one-page PDF of that size in points (96 pixels an inch) whose
// text pdftotext finds.
inline QString savedPictureProblem(const QString& path, QSize size, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return QStringLiteral("no file ") + path;
    const QByteArray content = file.readAll();
    if (path.endsWith(QStringLiteral(".png"))) {
        const QImage image(path);
        if (image.size() != size) return QStringLiteral("PNG of another size");
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 64) return {};
        return QStringLiteral("nothing dark in the PNG");
    }
    if (path.endsWith(QStringLiteral(".svg"))) {
        const QByteArray viewBox =
            QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(size.width()).arg(size.height()).toUtf8();
        if (!content.contains(viewBox)) return QStringLiteral("SVG without ") + QString::fromUtf8(viewBox);
        if (!content.contains(text.toUtf8())) return QStringLiteral("SVG without the text");
        return {};
    }
    if (pdfPages(path) != 1) return QStringLiteral("not a one-page PDF");
    // The page's size in points, which the PDF writer rounds to whole points.
    const QString info = popplerOutput(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression pageSize(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch found = pageSize.match(info);
    if (!found.hasMatch() || std::abs(found.captured(1).toDouble() - size.width() * 0.75) > 1
        || std::abs(found.captured(2).toDouble() - size.height() * 0.75) > 1)
        return QStringLiteral("PDF page not %1 x %2 pts: ").arg(size.width() * 0.75).arg(size.height() * 0.75)
            + info;
    if (!pdfText(path).simplified().contains(text)) return QStringLiteral("PDF without the text");
    return {};
}

}   // namespace analysistest
