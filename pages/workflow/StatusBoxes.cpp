#include "StatusBoxes.h"

#include "ControlNames.h"
#include "PageNumbers.h"
#include "TextDisplay.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

namespace tolvane {

QColor StatusBoxes::buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

StatusBoxes::StatusBoxes(QWidget* parent)
{
    for (int index = 1; index <= Count; ++index) {
        boxes_[index] = named(new TextDisplay(parent), QStringLiteral("Picture1"), index);
        boxes_[index]->setBackground(buttonFace());
        // Room for the longest line a box shows, even while it is empty.
        const QFontMetrics metrics(boxes_[index]->font());
        boxes_[index]->setMinimumSize(metrics.horizontalAdvance(QStringLiteral("Change in SSE: -8.88E-88")) + 12,
                                      metrics.height() + 8);
    }
}

void StatusBoxes::clearAll()
{
    for (int index = 1; index <= Count; ++index)
        boxes_[index]->clear();
}

void StatusBoxes::setBackground(int index, const QColor& colour)
{
    boxes_.at(index)->setBackground(colour);
}

void StatusBoxes::printEpochs(int epochCount)
{
    boxes_[Epochs]->printLine(QStringLiteral("Epochs: ") + QString::number(epochCount));
}

void StatusBoxes::printTotalSSE(double totalSSE)
{
    boxes_[TotalSSE]->printLine(QStringLiteral("Total SSE: ") + standardText(totalSSE));
}

void StatusBoxes::printHits(int hitCount)
{
    boxes_[Hits]->printLine(QStringLiteral("  Hits: ") + standardText(hitCount));
}

void StatusBoxes::printMisses(int missCount)
{
    boxes_[Misses]->printLine(QStringLiteral("Misses: ") + standardText(missCount));
}

void StatusBoxes::judgeHits(int hitCount, int numTargets)
{
    setBackground(Hits, hitCount == numTargets ? green() : red());
}

} // namespace tolvane
