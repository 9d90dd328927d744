/*
 * Keeps the printed lines in a list and shows them, joined by line ends, in one label that fills
 * the panel; the label's text is rebuilt from the list at each print.
 */
#include "TextDisplay.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvane {

TextDisplay::TextDisplay(QWidget* parent) : QFrame(parent), label_(new QLabel(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps a line that looks like markup from being rendered as rich text.
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 1, 3, 1);
    layout->addWidget(label_);
}

void TextDisplay::clear()
{
    lines_.clear();
    label_->clear();
}

void TextDisplay::printLine(const QString& line)
{
    lines_.append(line);
    label_->setText(text());
}

void TextDisplay::setBackground(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

QColor TextDisplay::background() const { return palette().color(QPalette::Window); }

}   // namespace tolvane
