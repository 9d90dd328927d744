#include "StatusBoxes.h"

#include "ControlNames.h"
#include "TextDisplay.h"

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
        boxes_[index]->setMinimumSize(
            metrics.horizontalAdvance(QStringLiteral("Change in SSE: -8.88E-88")) + 12, metrics.height() + 8);
    }
}

void StatusBoxes::clearAll()
{
    for (int index = 1; index <= Count; ++index) boxes_[index]->clear();
}

void StatusBoxes::setBackground(int index, const QColor& colour) { boxes_.at(index)->setBackground(colour); }

void StatusBoxes::show(const StatusTexts& texts)
{
    for (int index = 1; index <= Count; ++index) {
        boxes_[index]->clear();
        const std::string& text = texts.Text[index];
        if (!text.empty()) boxes_[index]->printLine(QString::fromStdString(text));
        switch (texts.Background[index]) {
        case Shade::Keep:
            break;
        case Shade::ButtonFace:
            setBackground(index, buttonFace());
            break;
        case Shade::Green:
            setBackground(index, green());
            break;
        case Shade::Red:
            setBackground(index, red());
            break;
        }
    }
}

}   // namespace tolvane
