#pragma once
// Printing, one service for the whole program. A page describes its printout
// as the steps a printer takes (print a line, set the font, paint a picture)
// and hands it to the service, which ends the document and sends it out.
//
// The program prints on the system's default printer; when no printer is
// installed it offers to save the printout as a PDF file instead. The tests
// use PdfPrintService, which writes every job to a PDF file of its own that
// they read back.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

class QPrinter;
class QWidget;

namespace tolvane {

class MessageService;

class Printout {
public:
    enum class StepKind { Line, Font, Picture };
    struct Step {
        StepKind kind = StepKind::Line;
        QString text;     // Line: its text, without line end
        QFont font;       // Font: the font of the lines that follow
        QImage picture;   // Picture: painted at `at`, at its natural size
        QPoint at;
    };

    // Text holding CR LF (or LF) line ends prints as several lines.
    void printLine(const QString& text);
    void setFont(const QFont& font);
    // Natural size: one logical pixel of the picture (its pixels divided by
    // its device pixel ratio) is 1/96 inch, as on the screen it was taken from.
    // `at` is in the same units from the top-left corner of the printable area.
    // The current line does not move.
    void paintPicture(const QImage& picture, QPoint at);

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

enum class PrintResult { Printed, Cancelled, Failed };

struct PrintOutcome {
    PrintResult result = PrintResult::Printed;
    QString problem;   // what went wrong, when Failed
};

class PrintService {
public:
    virtual ~PrintService() = default;
    // Ends the document: the printout goes out as one job. parent: the page
    // that asks, for any dialog shown.
    virtual PrintOutcome print(const Printout& printout, QWidget* parent) = 0;

protected:
    PrintService() = default;
    PrintService(const PrintService&) = default;
    PrintService& operator=(const PrintService&) = default;
};

// Draws the printout on a printer that is set up (a real one or a PDF file).
// Lines run on to a new page when the page is full.
PrintOutcome renderPrintout(const Printout& printout, QPrinter& printer);

// Tells the user about a job that failed; nothing for a printed or cancelled one.
void reportPrintOutcome(MessageService& messages, const PrintOutcome& outcome);

// The system's default printer, or a PDF file the user names when there is none.
class SystemPrintService : public PrintService {
public:
    PrintOutcome print(const Printout& printout, QWidget* parent) override;
};

// Every job becomes a PDF file of its own in a folder: printout-1.pdf,
// printout-2.pdf, ... in the order printed.
class PdfPrintService : public PrintService {
public:
    explicit PdfPrintService(QString folder);
    PrintOutcome print(const Printout& printout, QWidget* parent) override;

    const QStringList& files() const { return files_; }

private:
    QString folder_;
    QStringList files_;
};

}   // namespace tolvane
