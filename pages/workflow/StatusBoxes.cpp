/*
 * Draws a run's status into five text boxes that belong to the parent widget. Showing a status
 * formats it into lines, clears and reprints each box, then recolours only the change and hits
 * boxes according to their judgements; the other backgrounds stay as they were last set.
 */
#include "StatusBoxes.h"

#include "ControlNames.h"
#include "TextDisplay.h"
#include "WorkflowText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

namespace tolvane {

QColor StatusBoxes::buttonFace() { return QApplication::palette().color(QPalette::Button); }

StatusBoxes::StatusBoxes(QWidget* parent)
{
    for (int index = 1; index <= Count; ++index) {
        boxes_[index] = named(new TextDisplay(parent), QStringLiteral("Picture1"), index);
        boxes_[index]->setBackground(buttonFace());
        // Room for the longest line a box shows, even while it is empty.
        const QFontMetrics metrics(boxes_[index]->font());
        // The sample text is measured in the box's own font, so the box has to exist first.
        boxes_[index]->setMinimumSize(
            metrics.horizontalAdvance(QStringLiteral("Change in SSE: -8.88E-88")) + 12, metrics.height() + 8);
    }
}

void StatusBoxes::clearAll()
{
    for (int index = 1; index <= Count; ++index) boxes_[index]->clear();
}

// Slot 0 holds a null pointer and at() throws above 5, so index must be 1 to 5.
void StatusBoxes::setBackground(int index, const QColor& colour) { boxes_.at(index)->setBackground(colour); }

void StatusBoxes::show(const RunStatus& status, const NumberSeparators& separators)
{
    const StatusLines lines = StatusText(status, separators);
    for (int index = 1; index <= Count; ++index) {
        boxes_[index]->clear();
        // An empty line is not printed, which leaves its box blank.
        if (!lines[index].empty()) boxes_[index]->printLine(QString::fromStdString(lines[index]));
    }
    judge(Change, status.ChangeJudgement);
    judge(Hits, status.HitsJudgement);
}

void StatusBoxes::judge(int index, Judgement judgement)
{
    switch (judgement) {
    case Judgement::Unchanged:
        break;
    case Judgement::Neutral:
        setBackground(index, buttonFace());
        break;
    case Judgement::Good:
        setBackground(index, green());
        break;
    case Judgement::Bad:
        setBackground(index, red());
        break;
    }
}

}   // namespace tolvane
