#pragma once
// A picture box used as a text display: a sunken panel that is cleared and
// then printed to line by line, with a background colour of its own.

#include <QFrame>
#include <QStringList>

class QLabel;

namespace tolvane {

class TextDisplay : public QFrame {
    Q_OBJECT

public:
    explicit TextDisplay(QWidget* parent = nullptr);

    void clear();
    // Adds a line below those printed since the display was last cleared.
    void printLine(const QString& line);
    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

    void setBackground(const QColor& colour);
    QColor background() const;

private:
    QLabel* label_ = nullptr;
    QStringList lines_;
};

}   // namespace tolvane
