#include "RemovalReport.h"

#include "PageControls.h"
#include "ToolRun.h"
#include "UninstallTexts.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace tolvane::uninstall {

namespace {

// Design size in twips.
constexpr QSize DesignSize(8640, 5040);

// The tool ends with these codes when it has written its closing line: all
// removed, something left in place, nothing removed.
bool isToolsOwnEnd(std::optional<int> exitCode) { return exitCode && *exitCode >= 0 && *exitCode <= 2; }

}   // namespace

RemovalReport::RemovalReport(const PageServices& services, std::unique_ptr<ToolRun> run)
    : Page(services, DesignSize), run_(std::move(run))
{
    setWindowTitle(QStringLiteral("Uninstalling Tolvane"));
    createControls();
    createLayout();
}

RemovalReport::~RemovalReport() = default;

void RemovalReport::createControls()
{
    QWidget* page = content();
    heading_ = makeLabel(page, QStringLiteral("HeadingLabel"), ReportHeading());
    report_ = new QPlainTextEdit(page);
    report_->setObjectName(QStringLiteral("ReportText"));
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    outcome_ = makeLabel(page, QStringLiteral("OutcomeLabel"), RemovalRunningText());
    QFont bold = outcome_->font();
    bold.setBold(true);
    outcome_->setFont(bold);
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    close_ = makeAnswerButton(page, QStringLiteral("CloseButton"), QStringLiteral("Close"));
    close_->setEnabled(false);
    connect(close_, &QPushButton::clicked, this, &RemovalReport::endProgram);
}

void RemovalReport::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 12);
    page->addWidget(heading_);
    page->addWidget(report_, 1);
    page->addWidget(outcome_);
    page->addWidget(close_, 0, Qt::AlignRight);
}

// The tool may have written, or even ended, before the page was made.
void RemovalReport::onLoad()
{
    connect(run_.get(), &ToolRun::outputArrived, this, &RemovalReport::takeOutput);
    connect(run_.get(), &ToolRun::ended, this, &RemovalReport::toolEnded);
    takeOutput();
    if (run_->hasEnded()) toolEnded();
}

void RemovalReport::takeOutput()
{
    partial_ += run_->takeOutput();
    for (qsizetype feed = partial_.indexOf('\n'); feed >= 0; feed = partial_.indexOf('\n')) {
        takeLine(QFile::decodeName(partial_.left(feed)));
        partial_.remove(0, feed + 1);
    }
}

void RemovalReport::takeLine(const QString& line)
{
    if (lastLine_) showLine(*lastLine_);
    lastLine_ = line;
}

void RemovalReport::showLine(const QString& line)
{
    if (shownLines_ == MaxShownLines) {
        ++hiddenLines_;
        return;
    }
    ++shownLines_;
    report_->appendPlainText(line);
}

void RemovalReport::toolEnded()
{
    takeOutput();
    if (!partial_.isEmpty()) takeLine(QFile::decodeName(std::exchange(partial_, {})));
    outcome_->setText(closingLine());
    if (hiddenLines_ > 0) report_->appendPlainText(LinesNotShownText(hiddenLines_));
    close_->setEnabled(true);
    close_->setFocus();
}

// The tool's own last line when it ended as it does once it has said what it
// did; otherwise every line it wrote stays in the report and the page says
// that the removal may be unfinished.
QString RemovalReport::closingLine()
{
    std::optional<QString> last = std::exchange(lastLine_, std::nullopt);
    if (isToolsOwnEnd(run_->exitCode()) && last && !last->isEmpty()) return *last;
    if (last) showLine(*last);
    if (!run_->exitCode()) return ToolStoppedText();
    return ToolEndedUnexpectedlyText(*run_->exitCode());
}

void RemovalReport::closeEvent(QCloseEvent* event)
{
    if (!run_->hasEnded()) {
        event->ignore();
        return;
    }
    Page::closeEvent(event);
}

}   // namespace tolvane::uninstall
