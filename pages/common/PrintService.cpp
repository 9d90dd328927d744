/*
 * Records a printout as a list of steps and replays it onto a QPrinter. Printout only collects
 * lines, fonts and pictures in order; renderPrintout walks them with one painter and a LineCursor,
 * which carries the vertical position from line to line. The two services set up the printer,
 * either the system's default, a PDF file the user names or a numbered PDF file in a folder, and
 * leave the drawing to renderPrintout. Failures travel back as a PrintOutcome, which
 * reportPrintOutcome turns into a message.
 */
#include "PrintService.h"

#include "MessageService.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextOption>

namespace tolvane {

namespace {

constexpr double ScreenDotsPerInch = 96.0;
constexpr int TabColumns = 8;

QString expandTabs(const QString& text);

// Where the next line goes; a full page turns over to a new one.
class LineCursor {
public:
    LineCursor(QPainter& painter, QPrinter& printer) : painter_(painter), printer_(printer) {}

    bool printLine(const QString& text)
    {
        // Measured for the printer, whose dots are finer than the screen's: a 12 point font size
        // is 16 dots at 96 dpi but 200 at 1200 dpi.
        const QFontMetricsF metrics(painter_.font(), &printer_);
        const double height = metrics.lineSpacing();
        // On a page 1000 dots high, lines of 300 go at 0, 300 and 600; the fourth would end at
        // 1200 and turns the page. The test y_ > 0 lets a line taller than the page print at the
        // top instead of leaving an empty page before it.
        if (y_ > 0 && y_ + height > pageHeight()) {
            if (!printer_.newPage()) return false;
            y_ = 0;
        }
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        // A long line must not wrap, since only one line's height is set aside and the next line
        // would be drawn over the rest.
        option.setWrapMode(QTextOption::NoWrap);
        painter_.drawText(QRectF(0, y_, pageWidth(), height), expandTabs(text), option);
        y_ += height;
        return true;
    }

    void paintPicture(const QImage& picture, QPoint at) const
    {
        // At 1200 dpi this is 12.5 dots per logical pixel: an image 400 pixels wide with a device
        // pixel ratio of 2 is 200 logical pixels, so 2500 dots.
        const double printerDots = printer_.resolution() / ScreenDotsPerInch;
        const QSizeF logical = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QRectF target(at.x() * printerDots, at.y() * printerDots, logical.width() * printerDots,
                            logical.height() * printerDots);
        painter_.drawImage(target, picture);
    }

private:
    double pageHeight() const
    {
        return printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
    }
    double pageWidth() const { return printer_.pageLayout().paintRectPixels(printer_.resolution()).width(); }

    QPainter& painter_;
    QPrinter& printer_;
    double y_ = 0;
};

// Tab stops every eight columns, as on a typewriter: the printouts are
// written in a fixed-pitch font, so columns line up.
QString expandTabs(const QString& text)
{
    QString expanded;
    for (const QChar c : text) {
        // The column is taken from the expanded text, so earlier tabs count at their full width:
        // after "ab" a tab adds 6 spaces, at column 8 it adds 8.
        if (c == QLatin1Char('\t'))
            expanded.append(QString(TabColumns - expanded.size() % TabColumns, QLatin1Char(' ')));
        else
            expanded.append(c);
    }
    return expanded;
}

PrintOutcome failed(const QString& problem) { return {PrintResult::Failed, problem}; }

}   // namespace

void Printout::printLine(const QString& text)
{
    // CR LF stands first in the pattern, otherwise each pair would match as two line ends and
    // print an empty line between.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    // A text ending in a line end ends its last line there, as printing it would.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    // An empty text still gives one empty line, and "a\n\n" gives "a" and one empty line.
    for (const QString& line : lines) steps_.push_back({StepKind::Line, line, {}, {}, {}});
}

void Printout::setFont(const QFont& font) { steps_.push_back({StepKind::Font, {}, font, {}, {}}); }

void Printout::paintPicture(const QImage& picture, QPoint at)
{
    steps_.push_back({StepKind::Picture, {}, {}, picture, at});
}

PrintOutcome renderPrintout(const Printout& printout, QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer)) return failed(QStringLiteral("The printer could not start the document."));
    LineCursor cursor(painter, printer);
    for (const Printout::Step& step : printout.steps()) {
        switch (step.kind) {
        case Printout::StepKind::Line:
            if (!cursor.printLine(step.text)) {
                painter.end();
                return failed(QStringLiteral("The printer could not start a new page."));
            }
            break;
        case Printout::StepKind::Font:
            // Bound to the printer so that point sizes resolve to its dots and agree with the
            // metrics printLine uses to advance.
            painter.setFont(QFont(step.font, &printer));
            break;
        case Printout::StepKind::Picture:
            cursor.paintPicture(step.picture, step.at);
            break;
        }
    }
    if (!painter.end()) return failed(QStringLiteral("The printer did not accept the document."));
    return {};
}

void reportPrintOutcome(MessageService& messages, const PrintOutcome& outcome)
{
    if (outcome.result != PrintResult::Failed) return;
    messages.messageBox(QStringLiteral("Nothing was printed.\r%1").arg(outcome.problem),
                        MessageIcon::Exclamation);
}

PrintOutcome SystemPrintService::print(const Printout& printout, QWidget* parent)
{
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    if (!printerInfo.isNull()) {
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        return renderPrintout(printout, printer);
    }
    const QString file = QFileDialog::getSaveFileName(
        parent, QStringLiteral("No printer is installed: save the printout as a PDF file"),
        QDir::home().filePath(QStringLiteral("printout.pdf")), QStringLiteral("PDF files (*.pdf)"));
    // Declining the file is not a failure, so reportPrintOutcome stays silent about it.
    if (file.isEmpty()) return {PrintResult::Cancelled, {}};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    PrintOutcome outcome = renderPrintout(printout, printer);
    if (outcome.result == PrintResult::Failed)
        outcome.problem +=
            QStringLiteral("\rThe file %1 could not be written.").arg(QDir::toNativeSeparators(file));
    return outcome;
}

PdfPrintService::PdfPrintService(QString folder) : folder_(std::move(folder)) {}

PrintOutcome PdfPrintService::print(const Printout& printout, QWidget*)
{
    // files_ grows only after a job succeeds, so a failed job's number is used again by the next
    // one.
    const QString file = QDir(folder_).filePath(QStringLiteral("printout-%1.pdf").arg(files_.size() + 1));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    PrintOutcome outcome = renderPrintout(printout, printer);
    if (outcome.result == PrintResult::Printed) files_.append(file);
    return outcome;
}

}   // namespace tolvane
